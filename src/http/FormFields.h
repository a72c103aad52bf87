#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Form or query fields in order, each value kept exactly as given: a "%" in a value is a
// percent sign, never the start of an escape (QUrlQuery reads "%41" in a value as "A").
class FormFields
{
public:
    using Item = QPair<QString, QString>;

    FormFields() = default;
    FormFields(std::initializer_list<Item> items) : m_items(items) {}

    void addQueryItem(const QString& name, const QString& value) { m_items.append(qMakePair(name, value)); }
    // A value that arrives percent-encoded already (an encrypted password): decoded here, so
    // the body carries it encoded once.
    void addEncodedItem(const QString& name, const QString& encoded)
    {
        addQueryItem(name, QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8())));
    }
    bool isEmpty() const { return m_items.isEmpty(); }
    // The value of the first field of that name; empty when there is none.
    QString queryItemValue(const QString& name) const
    {
        for (const Item& item : m_items)
            if (item.first == name)
                return item.second;
        return QString();
    }
    const QList<Item>& queryItems() const { return m_items; }

private:
    QList<Item> m_items;
};
