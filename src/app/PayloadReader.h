#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <stdexcept>

// An event the shell will not act on: its payload cannot be read, or a field the case
// needs is empty. The handler drops the event with one warning carrying the reason.
class DroppedEvent : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a plugin's payload field by field, in the stream format the plugins write. A field
// the payload does not reach reads as its zero value (plugins have always sent short
// payloads); a field cut off in the middle, or a text, list or map longer than the bytes
// left, throws DroppedEvent before anything is allocated for it.
class PayloadReader
{
public:
    explicit PayloadReader(const QByteArray& payload);

    PayloadReader& operator>>(bool& value);
    PayloadReader& operator>>(qint32& value);
    PayloadReader& operator>>(qint64& value);
    PayloadReader& operator>>(QPoint& value);
    PayloadReader& operator>>(QString& value);
    PayloadReader& operator>>(QStringList& value);
    PayloadReader& operator>>(QMap<QString, QString>& value);

private:
    qint64 bytesLeft() const;
    bool absent() const;
    // The count or length at the read position, not consumed.
    quint32 peekCount();
    void readText(QString& value);
    template <class T>
    PayloadReader& readFixed(T& value, int size);
    [[noreturn]] void fail(const QString& what) const;

    QByteArray m_payload;
    QDataStream m_in;
    int m_field = 0;
};

// Throws DroppedEvent naming the field when the text is empty.
void requireText(const QString& value, const char* field);
