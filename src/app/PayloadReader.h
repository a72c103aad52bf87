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
// Deny by default: a text keeps OutsideBounds::kAnswerTextChars characters and a list
// kAnswerListElements elements unless the field is read as a Long; what lies past is passed
// over unread. A map's pairs are looked up by name and kept, their texts cut. The handler logs
// once what a payload had cut.
class PayloadReader
{
public:
    // A text field its case keeps past the default, up to bound characters.
    struct Long
    {
        QString& text;
        qint64 bound;
    };

    explicit PayloadReader(const QByteArray& payload);
    ~PayloadReader();
    PayloadReader(const PayloadReader&) = delete;
    PayloadReader& operator=(const PayloadReader&) = delete;

    PayloadReader& operator>>(bool& value);
    PayloadReader& operator>>(qint32& value);
    PayloadReader& operator>>(qint64& value);
    PayloadReader& operator>>(QPoint& value);
    PayloadReader& operator>>(QString& value);
    PayloadReader& operator>>(QStringList& value);
    PayloadReader& operator>>(QMap<QString, QString>& value);
    PayloadReader& operator>>(Long value);

    // Texts and elements this payload had cut so far.
    qint64 textsCut() const { return m_textsCut; }
    qint64 elementsCut() const { return m_elementsCut; }

private:
    qint64 bytesLeft() const;
    bool absent() const;
    // The count or length at the read position, not consumed.
    quint32 peekCount();
    void readText(QString& value, qint64 bound);
    template <class T>
    PayloadReader& readFixed(T& value, int size);
    [[noreturn]] void fail(const QString& what) const;

    QByteArray m_payload;
    QDataStream m_in;
    int m_field = 0;
    qint64 m_textsCut = 0;
    qint64 m_elementsCut = 0;
};

// Throws DroppedEvent naming the field when the text is empty.
void requireText(const QString& value, const char* field);
