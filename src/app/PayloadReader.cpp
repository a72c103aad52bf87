/*
 * Decodes a big-endian QDataStream payload field by field. The operators count the field, reset
 * the value, return early when nothing is left, and otherwise check the size before reading.
 * Lengths and counts are peeked and checked before they are consumed. Texts are decoded straight
 * from m_payload while m_in keeps the position, and a bound limits what is stored, not how far the
 * position moves, so the next field starts at the right byte.
 */
#include "app/PayloadReader.h"

#include "constants/OutsideBounds.h"
#include "records/DefaultCuts.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

// The smallest a stored text can be: its length word.
constexpr qint64 kPayloadTextMinimum = 4;
// QDataStream writes a null QString as this length word with no characters after it.
constexpr quint32 kPayloadNullText = 0xffffffffu;

} // namespace

// m_in reads through a pointer to the member copy, so m_payload must stay declared before it.
PayloadReader::PayloadReader(const QByteArray& payload)
    : m_payload(payload)
    , m_in(&m_payload, QIODevice::ReadOnly)
{
}

PayloadReader::~PayloadReader() = default;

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

// The size is the width in the stream, 8 for a QPoint's two 32-bit numbers. With 0 bytes left an
// int reads as 0; with 3 left it throws.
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

void PayloadReader::readText(QString& value, qint64 bound)
{
    const quint32 length = peekCount();
    if (length == kPayloadNullText) {
        m_in.skipRawData(4);
        value = QString();
        return;
    }
    // The length counts bytes, two per UTF-16 unit, so an odd one is invalid. A length of 6 needs
    // 10 bytes left, its own word included.
    if ((length & 1u) != 0 || qint64(length) > bytesLeft() - 4)
        fail(QStringLiteral("claims a text of %1 bytes with %2 left").arg(length).arg(bytesLeft() - 4));
    m_in.skipRawData(4);
    // Only the kept characters are read; the rest is passed over.
    const qint64 units = length / 2;
    const qint64 at = m_in.device()->pos();
    const auto* bytes = reinterpret_cast<const uchar*>(m_payload.constData() + at);
    QString text(int(std::min(units, bound)), Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < text.size(); ++i)
        out[i] = QChar(qFromBigEndian<quint16>(bytes + 2 * i));
    if (units > bound) {
        text.truncate(DefaultCuts::keptUnits(text.constData(), units, bound));
        ++m_textsCut;
    }
    // Skips the whole text, not just the kept part: 10 units with a bound of 4 decode 8 bytes but
    // move on by 20.
    m_in.skipRawData(int(length));
    value = text;
}

PayloadReader& PayloadReader::operator>>(QString& value)
{
    return *this >> Long{value, OutsideBounds::kAnswerTextChars};
}

PayloadReader& PayloadReader::operator>>(Long value)
{
    ++m_field;
    value.text = QString();
    if (!absent())
        readText(value.text, value.bound);
    return *this;
}

PayloadReader& PayloadReader::operator>>(QStringList& value)
{
    ++m_field;
    value.clear();
    if (absent())
        return *this;
    const quint32 count = peekCount();
    // With 20 bytes left, 16 follow the count, room for at most 4 texts; a count of 5 throws
    // before reserve.
    if (qint64(count) > (bytesLeft() - 4) / kPayloadTextMinimum)
        fail(QStringLiteral("claims %1 texts with %2 bytes left").arg(count).arg(bytesLeft() - 4));
    m_in.skipRawData(4);
    const quint32 kept = std::min<quint32>(count, OutsideBounds::kAnswerListElements);
    value.reserve(int(kept));
    QString text;
    for (quint32 i = 0; i < kept; ++i) {
        readText(text, OutsideBounds::kAnswerTextChars);
        value.append(text);
    }
    // Past the kept elements each text is checked and passed over, none built.
    const qint64 textsCut = m_textsCut;
    for (quint32 i = kept; i < count; ++i)
        readText(text, 0);
    // Undoes the cuts counted by the loop above, since those texts are reported as cut elements
    // instead.
    m_textsCut = textsCut;
    m_elementsCut += count - kept;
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
        readText(key, OutsideBounds::kAnswerTextChars);
        readText(text, OutsideBounds::kAnswerTextChars);
        // A repeated key keeps its last value, and so do long keys that become equal once cut.
        value.insert(key, text);
    }
    return *this;
}

void requireText(const QString& value, const char* field)
{
    if (value.isEmpty())
        throw DroppedEvent(std::string("empty ") + field);
}
