/*
 * Turns timestamps, durations, sizes, speeds and version strings into short display texts or
 * comparisons, and hands out random numbers, sequence numbers and identifiers. The date formatters
 * that take a now parse their input into a QDateTime, compare its calendar year and then its
 * calendar day with that now, and choose a format from the result. Their overloads without now
 * read the clock once and pass it on, so one call judges everything against the same moment. The
 * only state kept between calls is the atomic sequence counter.
 */
#include "common/CommonFun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSettings>
#include <QUuid>

#include <atomic>
#include <limits>

namespace {

constexpr qint64 kKB = 1024;
constexpr qint64 kMB = 1024 * kKB;
constexpr qint64 kGB = 1024 * kMB;
// In bytes per second: 15 * 1048576 = 15728640.
constexpr qint64 kSpeedCap = 15 * kMB;

// Shared by both sequence number functions, so a number given out by one is not repeated by the
// other. It starts again at 0 with each run of the process.
std::atomic<qint64> s_sequence{0};

// Translated in the "QObject" context under these plain keys.
QString yesterdayWord()
{
    // Qt returns the key itself when no installed translator knows it, so the bare key would then
    // be displayed.
    return QCoreApplication::translate("QObject", "yesterday");
}

QString dayBeforeYesterdayWord()
{
    return QCoreApplication::translate("QObject", "thedaybeforeyesterday");
}

QString todayWord()
{
    return QCoreApplication::translate("QObject", "lgToday");
}

// "n minutes/hours/days/years ago" in the user's language; the keys are the Chinese texts.
QString minutesAgo(qint64 n)
{
    // A translation has to keep the %1, since arg puts the number there.
    return QCoreApplication::translate("QObject", "%1分钟前").arg(n);
}

QString hoursAgo(qint64 n)
{
    return QCoreApplication::translate("QObject", "%1小时前").arg(n);
}

QString daysAgo(qint64 n)
{
    return QCoreApplication::translate("QObject", "%1天前").arg(n);
}

QString yearsAgo(qint64 n)
{
    return QCoreApplication::translate("QObject", "%1年前").arg(n);
}

// Text that is not a number converts to 0 and so becomes the start of the Unix epoch, not an
// invalid time.
QDateTime fromMsText(const QString& msTimestamp)
{
    return QDateTime::fromMSecsSinceEpoch(msTimestamp.toLongLong());
}

QDateTime fromDateTimeText(const QString& text)
{
    // The length picks the format: "2024-03-05 10:20:30" has 19 characters, and any other length
    // must carry milliseconds. Text that does not parse gives an invalid QDateTime, which piece()
    // prints as an empty string.
    if (text.size() == 19)
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString piece(const QDateTime& time, const char* format)
{
    return time.toString(QLatin1String(format));
}

// Calendar days from the event's date to today's; positive for the past.
qint64 daysBefore(const QDateTime& event, const QDateTime& now)
{
    // Counts date changes, not spans of 24 hours: 23:59 to 00:01 the next day is 1.
    return event.date().daysTo(now.date());
}

bool yearsDiffer(const QDateTime& event, const QDateTime& now)
{
    return event.date().year() != now.date().year();
}

} // namespace

QString CommonFun::formatMsgTime(const QString& msTimestamp)
{
    return formatMsgTime(msTimestamp, QDateTime::currentDateTime());
}

QString CommonFun::formatMsgTime(const QString& msTimestamp, const QDateTime& now)
{
    const QDateTime event = fromMsText(msTimestamp);
    // The year is tested before the day, so on 1 January a message from 31 December shows its full
    // date rather than the word for yesterday.
    if (yearsDiffer(event, now))
        return piece(event, "yyyy-MM-dd hh:mm");
    switch (daysBefore(event, now)) {
    case 0: return piece(event, "hh:mm");
    case 1: return yesterdayWord() + piece(event, "hh:mm");
    case 2: return dayBeforeYesterdayWord() + piece(event, "hh:mm");
    // Also takes negative counts, that is, later days of the same year.
    default: return piece(event, "MM-dd hh:mm");
    }
}

QString CommonFun::getRelativeTimeText(const QString& msTimestamp)
{
    return getRelativeTimeText(msTimestamp, QDateTime::currentDateTime());
}

QString CommonFun::getRelativeTimeText(const QString& msTimestamp, const QDateTime& now)
{
    QDateTime event = fromMsText(msTimestamp);
    // A clock ahead of ours must not give "-3天前".
    if (event > now)
        event = now;

    const int yearDiff = now.date().year() - event.date().year();
    const qint64 days = daysBefore(event, now);
    // A change of year alone is not a year ago: 31 December to 1 January has yearDiff 1 but days
    // 1, and goes on to the day rules below.
    if (yearDiff != 0 && (yearDiff != 1 || days >= 365))
        return yearsAgo(yearDiff);

    const int nowHour = now.time().hour();
    const int eventHour = event.time().hour();
    const int nowMinute = now.time().minute();
    const int eventMinute = event.time().minute();
    if (days == 1) {
        // Less than a day has passed if the hour is still below the event's: 22:00 to 01:00 gives
        // 1 - 22 + 24 = 3 hours. Otherwise the word for yesterday is used.
        if (nowHour < eventHour)
            return hoursAgo(nowHour - eventHour + 24);
        return yesterdayWord();
    }
    if (days == 2)
        return dayBeforeYesterdayWord();
    if (days != 0)
        return daysAgo(days);

    if (nowHour == eventHour) {
        const int minutes = nowMinute - eventMinute;
        // The current minute, and an event moved back to now above, still read as one minute ago
        // instead of zero.
        if (minutes <= 0)
            return minutesAgo(1);
        return minutesAgo(minutes);
    }
    if (nowHour == eventHour + 1) {
        // The hour number has changed but less than 60 minutes have passed: 10:50 to 11:10 gives
        // 10 - 50 + 60 = 20 minutes.
        if (nowMinute < eventMinute)
            return minutesAgo(nowMinute - eventMinute + 60);
        return hoursAgo(1);
    }
    // Only the hour numbers are subtracted, so 10:50 to 12:10 reads as 2 hours.
    return hoursAgo(nowHour - eventHour);
}

QString CommonFun::formatDateTime(const QString& dateTime)
{
    return formatDateTime(dateTime, QDateTime::currentDateTime());
}

QString CommonFun::formatDateTime(const QString& dateTime, const QDateTime& now)
{
    const QDateTime event = fromDateTimeText(dateTime);
    const QString time = piece(event, "hh:mm");
    if (yearsDiffer(event, now))
        return piece(event, "yyyy-MM-dd") + QLatin1Char(' ') + time;
    switch (daysBefore(event, now)) {
    case 0: return todayWord() + QLatin1Char(' ') + time;
    // This word is a fixed literal that already contains its space; the other day words are
    // translated and get the space added.
    case -1: return QStringLiteral("明天 ") + time;
    case 1: return yesterdayWord() + QLatin1Char(' ') + time;
    case 2: return dayBeforeYesterdayWord() + QLatin1Char(' ') + time;
    default: return piece(event, "MM-dd") + QLatin1Char(' ') + time;
    }
}

QString CommonFun::formatDayAndTime(const QString& dateTime)
{
    return formatDayAndTime(dateTime, QDateTime::currentDateTime());
}

QString CommonFun::formatDayAndTime(const QString& dateTime, const QDateTime& now)
{
    const QDateTime event = fromDateTimeText(dateTime);
    if (yearsDiffer(event, now))
        return piece(event, "yyyy-MM-dd hh:mm");
    const qint64 days = daysBefore(event, now);
    if (days == 1)
        return yesterdayWord() + QLatin1Char(' ') + piece(event, "hh:mm");
    if (days == 2)
        return dayBeforeYesterdayWord() + QLatin1Char(' ') + piece(event, "hh:mm");
    // Days 1 and 2 have returned already, so this takes today and also negative counts: a later
    // date in the same year shows its time alone.
    if (days < 3)
        return piece(event, "hh:mm");
    return piece(event, "MM-dd hh:mm");
}

QString CommonFun::formatShortDateTime(const QString& dateTime)
{
    return formatShortDateTime(dateTime, QDateTime::currentDateTime());
}

QString CommonFun::formatShortDateTime(const QString& dateTime, const QDateTime& now)
{
    const QDateTime event = fromDateTimeText(dateTime);
    if (yearsDiffer(event, now))
        return piece(event, "yyyy-MM-dd");
    const qint64 days = daysBefore(event, now);
    if (days == 1)
        return yesterdayWord();
    if (days == 2)
        return dayBeforeYesterdayWord();
    if (days < 3)
        return piece(event, "hh:mm");
    return piece(event, "MM-dd");
}

QString CommonFun::formatTimeRange(const QString& start, const QString& end)
{
    const QDateTime from = fromDateTimeText(start);
    QString text = piece(from, "yyyy-MM-dd hh:mm");
    // An end of "-1" means the range has no end, and only the start is printed.
    if (end != QLatin1String("-1")) {
        const QDateTime to = fromDateTimeText(end);
        text += QLatin1Char('-');
        // The end's date is printed only when it falls on a later day than the start.
        text += to.date() <= from.date() ? piece(to, "hh:mm") : piece(to, "MM-dd hh:mm");
    }
    return text;
}

QString CommonFun::trimSeconds(const QString& dateTime)
{
    return piece(fromDateTimeText(dateTime), "yyyy-MM-dd hh:mm");
}

bool CommonFun::isDateBefore(const QDate& reference, const QDate& date, bool excludeSameDay)
{
    // Equal dates are settled by the flag alone; otherwise the result says whether date lies
    // before reference.
    if (date == reference)
        return !excludeSameDay;
    return date < reference;
}

bool CommonFun::isNotLater(const QDateTime& reference, const QDateTime& value)
{
    if (value.date() != reference.date())
        return value.date() < reference.date();
    // Milliseconds are dropped on both sides, so 10:00:00.900 counts as not later than
    // 10:00:00.100.
    return value.time().msecsSinceStartOfDay() / 1000
        <= reference.time().msecsSinceStartOfDay() / 1000;
}

QString CommonFun::formatDuration(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    // Two is a minimum width: 3725 seconds give "01:02:05", while 100 hours keep all three digits.
    auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (hours > 0)
        return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
    return two(minutes) + QLatin1Char(':') + two(rest);
}

QString CommonFun::formatDurationText(qint64 seconds)
{
    // Parts that are zero are left out, so 3605 gives "1小时5秒", and zero or negative input gives an
    // empty string.
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QString text;
    if (hours > 0)
        text += QString::number(hours) + QStringLiteral("小时");
    // Minutes take the longer unit when no seconds follow: 120 gives "2分钟", 125 gives "2分5秒".
    if (minutes > 0)
        text += QString::number(minutes) + (rest > 0 ? QStringLiteral("分") : QStringLiteral("分钟"));
    if (rest > 0)
        text += QString::number(rest) + QStringLiteral("秒");
    return text;
}

QString CommonFun::formatFileSize(qint64 bytes)
{
    if (bytes / kGB >= 1)
        return QString::number(double(bytes) / kGB, 'g', 3) + QLatin1String("GB");
    if (bytes / kMB >= 1) {
        const double value = double(bytes) / kMB;
        // With three significant digits, 'g' would print 1000 to 1023 as "1e+03". Values from 999
        // up therefore become one of the next unit, here and in the KB branch.
        if (qint64(value) < 999)
            return QString::number(value, 'g', 3) + QLatin1String("MB");
        return QStringLiteral("1GB");
    }
    if (bytes / kKB >= 1) {
        const double value = double(bytes) / kKB;
        if (qint64(value) < 999)
            return QString::number(value, 'g', 3) + QLatin1String("KB");
        return QStringLiteral("1MB");
    }
    return QString::number(bytes) + QLatin1Char('B');
}

QString CommonFun::formatAverageSpeed(const unsigned int& bytes, const int& seconds)
{
    // Guards the integer division below; the caller gets an empty string, not a zero speed.
    if (seconds == 0)
        return QString();
    return formatFileSize(bytes / static_cast<unsigned int>(seconds)) + QLatin1String("/s");
}

qint64 CommonFun::calcSpeed(qint64 startMs, qint64 nowMs, qint64 bytes)
{
    // A start of 0 means no start time is known. The check on nowMs also keeps elapsed above zero
    // for the division.
    if (startMs == 0 || nowMs <= startMs || bytes <= 0)
        return 0;
    const quint64 elapsed = quint64(nowMs) - quint64(startMs);
    // Keep bytes * 1000 inside 64 bits; anything that large is far above the cap anyway.
    if (bytes > std::numeric_limits<qint64>::max() / 1000)
        return kSpeedCap;
    // Times are in milliseconds, hence the factor 1000: 1048576 bytes in 2000 ms give 524288 bytes
    // per second.
    return qint64(qMin<quint64>(quint64(bytes) * 1000 / elapsed, quint64(kSpeedCap)));
}

QString CommonFun::formatSpeed(qint64 startMs, qint64 nowMs, qint64 bytes)
{
    // The result is already capped, so the highest text is "15.0MB/S"; 524288 gives "512.0KB/S".
    const qint64 speed = calcSpeed(startMs, nowMs, bytes);
    if (speed / kGB >= 1)
        return QString::number(float(speed) / kGB, 'f', 1) + QLatin1String("GB/S");
    if (speed / kMB >= 1)
        return QString::number(float(speed) / kMB, 'f', 1) + QLatin1String("MB/S");
    if (speed / kKB >= 1)
        return QString::number(float(speed) / kKB, 'f', 1) + QLatin1String("KB/S");
    return QString::number(speed) + QLatin1String("B/S");
}

// True when a is the older version. Parts compare as numbers, so "1.2" comes before "1.10"; a part
// that is not a number counts as 0.
bool CommonFun::compareVersion(const QString& a, const QString& b)
{
    const QStringList partsA = a.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList partsB = b.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const int common = qMin(partsA.size(), partsB.size());
    for (int i = 0; i < common; ++i) {
        const qint64 left = partsA.at(i).toLongLong();
        const qint64 right = partsB.at(i).toLongLong();
        if (left != right)
            return left < right;
    }
    // With all common parts equal the shorter one is older: "1.2" comes before "1.2.0". Equal
    // versions give false.
    return partsA.size() < partsB.size();
}

QString CommonFun::padNumber(int number)
{
    // Pads to four digits, 7 becoming "0007"; longer numbers stay uncut.
    const QString text = QString::number(number);
    switch (text.size()) {
    case 1: return QLatin1String("000") + text;
    case 2: return QLatin1String("00") + text;
    case 3: return QLatin1String("0") + text;
    default: return text;
    }
}

qint64 CommonFun::getRandomNumber(qint64 bound)
{
    if (bound <= 0)
        return 0;
    // Rejection sampling keeps the result uniform for any bound.
    const quint64 range = quint64(bound);
    // The largest multiple of range that fits. For bound 10 only the top six 64-bit values are
    // drawn again; without that, the low remainders would come up slightly more often. The result
    // runs from 0 to bound - 1.
    const quint64 limit = std::numeric_limits<quint64>::max() / range * range;
    quint64 value = 0;
    do {
        value = QRandomGenerator::global()->generate64();
    } while (value >= limit);
    return qint64(value % range);
}

QString CommonFun::getSequenceNumber()
{
    // fetch_add reads and increments in one step, so threads calling at the same time get
    // different numbers.
    return QString::number(s_sequence.fetch_add(1));
}

QString CommonFun::getPrefixedSequenceNumber()
{
    return QLatin1String("impc") + QString::number(s_sequence.fetch_add(1));
}

QString CommonFun::createUuidBase64()
{
    // The 16 raw bytes become 22 characters, using the URL alphabet with - and _ and no trailing
    // =.
    const QByteArray bytes = QUuid::createUuid().toRfc4122();
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString CommonFun::getVersion()
{
    return QStringLiteral("1.1.1");
}

QString CommonFun::getProductShowName()
{
    // A title in the version ini takes precedence; the translated name is only the fallback for a
    // missing or empty one.
    const QString title = getConfigValue(getVersionIniPath(), QStringLiteral("/ThisVersion/title"), QVariant()).toString();
    if (!title.isEmpty())
        return title;
    return QCoreApplication::translate("QObject", "pellowShowName");
}
