#include "app/PayloadReader.h"

#include <QIODevice>
#include <QtEndian>

namespace {

// The smallest a stored text can be: its length word.
constexpr qint64 kPayloadTextMinimum = 4;
constexpr quint32 kPayloadNullText = 0xffffffffu;

} // namespace

PayloadReader::PayloadReader(const QByteArray& payload)
    : m_payload(payload)
    , m_in(&m_payload, QIODevice::ReadOnly)
{
}

qint64 PayloadReader::bytesLeft() const
{
    return m_payload.size() - m_in.device()->pos();
}

bool PayloadReader::absent() const
{
    return bytesLeft() <= 0;
}

void PayloadReader::fail(const QString& what) const
{
    throw DroppedEvent(QStringLiteral("field %1 %2").arg(m_field).arg(what).toStdString());
}

quint32 PayloadReader::peekCount()
{
    if (bytesLeft() < 4)
        fail(QStringLiteral("is cut off"));
    const QByteArray word = m_in.device()->peek(4);
    return qFromBigEndian<quint32>(word.constData());
}

template <class T>
PayloadReader& PayloadReader::readFixed(T& value, int size)
{
    ++m_field;
    value = T();
    if (absent())
        return *this;
    if (bytesLeft() < size)
        fail(QStringLiteral("is cut off"));
    m_in >> value;
    return *this;
}

PayloadReader& PayloadReader::operator>>(bool& value)
{
    return readFixed(value, 1);
}

PayloadReader& PayloadReader::operator>>(qint32& value)
{
    return readFixed(value, 4);
}

PayloadReader& PayloadReader::operator>>(qint64& value)
{
    return readFixed(value, 8);
}

PayloadReader& PayloadReader::operator>>(QPoint& value)
{
    return readFixed(value, 8);
}

void PayloadReader::readText(QString& value)
{
    const quint32 length = peekCount();
    if (length == kPayloadNullText) {
        m_in.skipRawData(4);
        value = QString();
        return;
    }
    if ((length & 1u) != 0 || qint64(length) > bytesLeft() - 4)
        fail(QStringLiteral("claims a text of %1 bytes with %2 left").arg(length).arg(bytesLeft() - 4));
    m_in >> value;
    if (m_in.status() != QDataStream::Ok)
        fail(QStringLiteral("holds no readable text"));
}

PayloadReader& PayloadReader::operator>>(QString& value)
{
    ++m_field;
    value = QString();
    if (!absent())
        readText(value);
    return *this;
}

PayloadReader& PayloadReader::operator>>(QStringList& value)
{
    ++m_field;
    value.clear();
    if (absent())
        return *this;
    const quint32 count = peekCount();
    if (qint64(count) > (bytesLeft() - 4) / kPayloadTextMinimum)
        fail(QStringLiteral("claims %1 texts with %2 bytes left").arg(count).arg(bytesLeft() - 4));
    m_in.skipRawData(4);
    value.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QString text;
        readText(text);
        value.append(text);
    }
    return *this;
}

PayloadReader& PayloadReader::operator>>(QMap<QString, QString>& value)
{
    ++m_field;
    value.clear();
    if (absent())
        return *this;
    const quint32 count = peekCount();
    if (qint64(count) > (bytesLeft() - 4) / (2 * kPayloadTextMinimum))
        fail(QStringLiteral("claims %1 pairs with %2 bytes left").arg(count).arg(bytesLeft() - 4));
    m_in.skipRawData(4);
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QString text;
        readText(key);
        readText(text);
        value.insert(key, text);
    }
    return *this;
}

void requireText(const QString& value, const char* field)
{
    if (value.isEmpty())
        throw DroppedEvent(std::string("empty ") + field);
}
