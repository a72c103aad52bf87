#pragma once

#include <QMetaType>
#include <QString>

// A page's router query with the answer the view gives it. The answer fields may be set
// through a const reference, so a slot taking `const QCefQuery&` can answer.
class QCefQuery
{
public:
    QCefQuery();
    QCefQuery(QString req, qint64 id);
    QCefQuery(const QCefQuery& other);
    QCefQuery& operator=(const QCefQuery& other);

    // The name is part of the interface plugins use.
    const QString reqeust() const;
    qint64 id() const;
    const QString response() const;
    bool result() const;
    int error() const;

    void setResponseResult(bool result, const QString& response, int error) const;

    // Registers the type by name, for queued signals; main calls it at start.
    static void registerType();

private:
    static int TYPEID;

    qint64 id_ = -1;
    QString reqeust_;
    mutable QString response_;
    mutable bool result_ = false;
    mutable int error_ = 0;
};

Q_DECLARE_METATYPE(QCefQuery)
