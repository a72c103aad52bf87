#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A closed run of per-session sequence numbers; one number n is the run (n, n).
class SeqRange
{
public:
    // Most numbers one run may expand to: ranges come from the server and from
    // stored text, and a single bad run must not exhaust memory.
    static constexpr qint64 MaxNumberListSize = 100000;

    SeqRange() = default;
    SeqRange(qint64 start, qint64 end) : m_start(start), m_end(end) {}
    explicit SeqRange(qint64 number) : m_start(number), m_end(number) {}

    qint64 start() const { return m_start; }
    qint64 end() const { return m_end; }
    void setStart(qint64 start) { m_start = start; }
    void setEnd(qint64 end) { m_end = end; }

    bool operator==(const SeqRange &other) const
    {
        return m_start == other.m_start && m_end == other.m_end;
    }
    bool operator!=(const SeqRange &other) const { return !(*this == other); }

    bool isInvalid() const { return m_end < m_start || m_end == 0; }

    // "12" for (12, 12), "12-15" for (12, 15).
    QString toString() const;

    // Every number of the run as decimal text, ascending. A reversed run, or
    // one of more than MaxNumberListSize numbers, gives an empty list and
    // clears *ok; *ok is set otherwise.
    QStringList toNumberList(bool *ok = nullptr) const;

private:
    qint64 m_start = 0;
    qint64 m_end = 0;
};

// Reads the text form "1-3,7" in the given order, without sorting or merging.
// Items that are not a number or a pair of numbers are skipped, so they never
// turn into sequence 0; *allRead tells whether every item could be read.
QList<SeqRange> parseSeqRangeList(const QString &text, bool *allRead = nullptr);

// Writes runs in list order joined by ",".
QString seqRangeListToString(const QList<SeqRange> &ranges);

// Sequence bookkeeping of one session (a message_session row).
class SessionData
{
public:
    QString sessionId;
    QList<SeqRange> localDelete;
    QList<SeqRange> serverDelete;
    QList<SeqRange> localRead;
    QList<SeqRange> serverRead;
    QList<SeqRange> localReadStatus;
    QList<SeqRange> serverReadStatus;
    qint64 archSeq = 0;
    qint64 startSeq = 0;
    qint64 endSeq = 0;
    qint64 maxSeq = 0;
    QString atList;
    QList<SeqRange> recall;
    QString noticeid;
    bool noticestatus = false;
    bool spareFlag = false;
};

// One sessionsetting row.
class SessionSettingData
{
public:
    QString sessionJid;
    bool isTop = false;
    bool isNotHint = false;
};

// A user-made group of sessions.
class CSessionGroupData
{
public:
    QString sessionGroupId;
    QString sessionGroupName;
    QStringList sessionJidList;
    bool isTop = false;
    qint64 IconType = 0;

    void setSessionGroupName(const QString &name);
    // Drops line feeds that reached the stored name directly, keeps the result,
    // and answers the default name while it is empty.
    QString getSessionGroupName();

    // The JID lists compare as multisets: order is free, duplicates count.
    bool operator==(const CSessionGroupData &other) const;
    bool operator!=(const CSessionGroupData &other) const { return !(*this == other); }
};
