/*
 * Converts runs of sequence numbers between their text form and SeqRange lists, expands a run into
 * single numbers, and handles the naming and comparison of session groups. Reading goes from the
 * comma-separated list to one item to one strict number, and an item that fails at any step is
 * left out of the result. Writing takes the reverse path through SeqRange::toString.
 */
#include "records/SessionData.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Strict base-10 read: optional sign and ASCII digits only, within qint64.
bool readSeqNumber(const QString &part, qint64 &value)
{
    const QString text = part.trimmed();
    if (text.isEmpty())
        return false;
    int first = 0;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-'))
        first = 1;
    // A sign with no digits after it is not a number.
    if (first == text.size())
        return false;
    for (int i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    // With only digits left, this can fail just on overflow: 9223372036854775808 is refused, and
    // value stays untouched.
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok)
        return false;
    value = number;
    return true;
}

bool readSeqItem(const QString &item, SeqRange &range)
{
    // Every hyphen separates, so "12-15" gives (12, 15), while "-5" splits into an empty part and
    // "5" and is refused. A reversed pair such as "9-3" is accepted here; toNumberList turns it
    // down later.
    const QStringList parts = item.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    qint64 first = 0;
    qint64 second = 0;
    if (parts.size() == 1) {
        if (!readSeqNumber(parts.at(0), first))
            return false;
        range = SeqRange(first, first);
        return true;
    }
    if (parts.size() == 2) {
        if (!readSeqNumber(parts.at(0), first) || !readSeqNumber(parts.at(1), second))
            return false;
        range = SeqRange(first, second);
        return true;
    }
    return false;
}

} // namespace

QString SeqRange::toString() const
{
    if (m_start == m_end)
        return QString::number(m_start);
    return QString::number(m_start) + QLatin1Char('-') + QString::number(m_end);
}

QStringList SeqRange::toNumberList(bool *ok) const
{
    if (ok)
        *ok = false;
    if (m_end < m_start)
        return QStringList();
    // Unsigned difference: end - start overflows qint64 for far-apart signs.
    const quint64 span = quint64(m_end) - quint64(m_start);
    // The span is one less than the count: 1 to 100000 has span 99999 and passes, 1 to 100001 does
    // not. Comparing the span avoids adding 1, which would wrap to 0 for the full qint64 range.
    if (span >= quint64(MaxNumberListSize))
        return QStringList();

    QStringList numbers;
    numbers.reserve(int(span) + 1);
    // Counting the offset keeps the loop clear of overflow when end is INT64_MAX.
    for (quint64 offset = 0; offset <= span; ++offset)
        numbers.append(QString::number(m_start + qint64(offset)));
    if (ok)
        *ok = true;
    return numbers;
}

QList<SeqRange> parseSeqRangeList(const QString &text, bool *allRead)
{
    if (allRead)
        *allRead = true;
    QList<SeqRange> ranges;
    if (text.isEmpty())
        return ranges;

    // Empty parts are kept so that a gap is noticed: "1-3,,7" yields two runs and clears *allRead.
    const QStringList items = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &item : items) {
        SeqRange range;
        if (readSeqItem(item, range))
            ranges.append(range);
        else if (allRead)
            *allRead = false;
    }
    return ranges;
}

QString seqRangeListToString(const QList<SeqRange> &ranges)
{
    QStringList items;
    items.reserve(ranges.size());
    for (const SeqRange &range : ranges)
        items.append(range.toString());
    return items.join(QLatin1Char(','));
}

void CSessionGroupData::setSessionGroupName(const QString &name)
{
    sessionGroupName = name;
    sessionGroupName.remove(QLatin1Char('\n'));
}

QString CSessionGroupData::getSessionGroupName()
{
    // Rewrites the stored name, which is why the method is not const; the default name is returned
    // but not stored.
    sessionGroupName.remove(QLatin1Char('\n'));
    if (sessionGroupName.isEmpty())
        return QCoreApplication::translate("CSessionGroupData", "会话分组");
    return sessionGroupName;
}

bool CSessionGroupData::operator==(const CSessionGroupData &other) const
{
    if (sessionGroupId != other.sessionGroupId || sessionGroupName != other.sessionGroupName
        || isTop != other.isTop || IconType != other.IconType
        || sessionJidList.size() != other.sessionJidList.size())
        return false;
    // Sorts copies, so both groups keep their own session order. The lists a,a,b and a,b,b have
    // equal sizes but still differ here.
    QStringList mine = sessionJidList;
    QStringList theirs = other.sessionJidList;
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    return mine == theirs;
}
