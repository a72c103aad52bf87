/*
 * Checks CommonFun's helpers that turn times, sizes, speeds, versions and counters into text or
 * numbers. Most tests are table-driven: Qt Test runs a slot ending in _data first, and the slot of
 * the same name then runs once per row and fetches the columns by name. The current time is passed
 * in as an argument, so the time rows do not depend on the day of the run. Without a translator
 * the day words come back as bare text keys, which is what most expected texts contain. The last
 * slot redirects the home folder before it writes an ini file.
 */
#include "common/CommonFun.h"

#include "TempHome.h"

#include <QDir>
#include <QSet>
#include <QSettings>
#include <QTranslator>
#include <QtTest>

namespace {

// Builds a local time with zero seconds. Since the expected texts are local clock times too, the
// rows do not depend on the machine's time zone.
QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Gives the form the message helpers take: milliseconds since the epoch as decimal text.
QString ms(const QDateTime& time)
{
    return QString::number(time.toMSecsSinceEpoch());
}

// The fixed "now" of most rows: Friday 2024-03-15 11:10.
const QDateTime kNow = at(2024, 3, 15, 11, 10);

// The qint64 type matters twice: 1500 * kGB would overflow an int, and the values have to match
// the qint64 columns they are streamed into.
constexpr qint64 kMB = 1024 * 1024;
constexpr qint64 kGB = 1024 * kMB;

} // namespace

// Qt Test runs the private slots in the order they are declared and leaves the _data slots out of
// the count of tests. A new _data slot must carry the exact name of its test.
class TestTimeFormat : public QObject
{
    Q_OBJECT

private slots:
    void msgTime_data();
    void msgTime();
    void relativeTime_data();
    void relativeTime();
    void relativeTimeTranslated_data();
    void relativeTimeTranslated();
    void dayWords_data();
    void dayWords();
    void timeRangeAndTrim();
    void dateComparisons();
    void durations_data();
    void durations();
    void fileSize_data();
    void fileSize();
    void speed_data();
    void speed();
    void compareVersion_data();
    void compareVersion();
    void numbersAndIds();
    void productShowName();
};

// The calendar day decides the form, not the hours passed: 23:59 on the 14th is little more than
// eleven hours before kNow and still counts as yesterday. Day word and time are joined without a
// space, unlike in formatDateTime.
void TestTimeFormat::msgTime_data()
{
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");

    QTest::newRow("today") << ms(at(2024, 3, 15, 9, 5)) << kNow << "09:05";
    QTest::newRow("yesterday 23:59") << ms(at(2024, 3, 14, 23, 59)) << kNow << "yesterday23:59";
    QTest::newRow("two days") << ms(at(2024, 3, 13, 0, 0)) << kNow
                              << "thedaybeforeyesterday00:00";
    QTest::newRow("earlier this year") << ms(at(2024, 1, 2, 8, 0)) << kNow << "01-02 08:00";
    // There is no word for tomorrow here; a later date in the same year takes the same month-day
    // form as an earlier one.
    QTest::newRow("later this year") << ms(at(2024, 3, 16, 8, 0)) << kNow << "03-16 08:00";
    // The two times are eleven minutes apart, but the year differs, and that wins over the
    // yesterday form.
    QTest::newRow("year change") << ms(at(2023, 12, 31, 23, 59)) << at(2024, 1, 1, 0, 10)
                                 << "2023-12-31 23:59";
    // Empty text counts as 0. The expected value is computed, not written out, because the epoch
    // falls on 1969-12-31 in zones west of Greenwich.
    QTest::newRow("empty is the epoch")
        << "" << kNow << QDateTime::fromMSecsSinceEpoch(0).toString("yyyy-MM-dd hh:mm");
}

void TestTimeFormat::msgTime()
{
    QFETCH(QString, timestamp);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::formatMsgTime(timestamp, now), expected);
}

// Below a day the elapsed time counts, above it the calendar. The rows sit on both sides of each
// switch, so moving a limit in getRelativeTimeText should break one of them.
void TestTimeFormat::relativeTime_data()
{
    QTest::addColumn<QDateTime>("event");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");

    QTest::newRow("30 minutes same hour") << at(2024, 3, 15, 11, 5) << at(2024, 3, 15, 11, 35)
                                          << "30分钟前";
    // Zero elapsed minutes are raised to 1, so "0 minutes ago" is not shown.
    QTest::newRow("same minute") << kNow << kNow << "1分钟前";
    // The hour numbers differ by one, yet 10:50 to 11:10 is 20 minutes, so minutes are shown.
    QTest::newRow("across the hour") << at(2024, 3, 15, 10, 50) << kNow << "20分钟前";
    // 70 minutes are cut down to one whole hour.
    QTest::newRow("one hour") << at(2024, 3, 15, 10, 10) << at(2024, 3, 15, 11, 20) << "1小时前";
    QTest::newRow("hours ago") << at(2024, 3, 15, 8, 0) << kNow << "3小时前";
    // The date has changed, but ten hours is less than a day, so hours win over "yesterday". The
    // next row is 27 hours back and gets the word.
    QTest::newRow("last night") << at(2024, 3, 14, 22, 0) << at(2024, 3, 15, 8, 0) << "10小时前";
    QTest::newRow("yesterday") << at(2024, 3, 14, 8, 0) << kNow << "yesterday";
    QTest::newRow("two days") << at(2024, 3, 13, 8, 0) << kNow << "thedaybeforeyesterday";
    QTest::newRow("days") << at(2024, 3, 10, 8, 0) << kNow << "5天前";
    QTest::newRow("new year's eve") << at(2023, 12, 31, 22, 0) << at(2024, 1, 1, 8, 0)
                                    << "10小时前";
    // A new calendar year alone does not bring in years; 12 days stay days.
    QTest::newRow("last year, days") << at(2023, 12, 20, 8, 0) << at(2024, 1, 1, 8, 0)
                                     << "12天前";
    // 396 days have passed, and the calendar years differ by one.
    QTest::newRow("last year, over 365 days") << at(2023, 1, 1, 8, 0) << at(2024, 2, 1, 8, 0)
                                              << "1年前";
    // Only 366 days have passed, but the answer is 2: past the 365 days the calendar years are
    // subtracted, 2024 - 2022.
    QTest::newRow("two calendar years") << at(2022, 12, 31, 8, 0) << at(2024, 1, 1, 8, 0)
                                        << "2年前";
    // Times ahead of now, as from a clock that runs behind the sender's, give the smallest text
    // whether they are hours, days or a year ahead.
    QTest::newRow("future hour") << at(2024, 3, 15, 13, 0) << kNow << "1分钟前";
    QTest::newRow("future days") << at(2024, 3, 18, 8, 0) << kNow << "1分钟前";
    QTest::newRow("future year") << at(2025, 3, 18, 8, 0) << kNow << "1分钟前";
}

void TestTimeFormat::relativeTime()
{
    QFETCH(QDateTime, event);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::getRelativeTimeText(ms(event), now), expected);
}

// The page in the user's language: every relative time through a text key.
void TestTimeFormat::relativeTimeTranslated_data()
{
    // There is no column for now: the test passes kNow, so the events are counted back from
    // 2024-03-15 11:10.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDateTime>("event");
    QTest::addColumn<QString>("expected");
    // Exactly 60 minutes, the first value shown as an hour and not as "60 min ago".
    QTest::newRow("en, one hour") << "en" << at(2024, 3, 15, 10, 10) << "1 h ago";
    QTest::newRow("en, minutes") << "en" << at(2024, 3, 15, 10, 50) << "20 min ago";
    QTest::newRow("en, same minute") << "en" << kNow << "1 min ago";
    QTest::newRow("en, hours") << "en" << at(2024, 3, 15, 8, 0) << "3 h ago";
    QTest::newRow("en, days") << "en" << at(2024, 3, 10, 8, 0) << "5 d ago";
    QTest::newRow("en, years") << "en" << at(2022, 3, 10, 8, 0) << "2 yr ago";
    QTest::newRow("en, yesterday") << "en" << at(2024, 3, 14, 8, 0) << "Yesterday";
    QTest::newRow("zh_CN, one hour") << "zh_CN" << at(2024, 3, 15, 10, 10) << "1小时前";
    QTest::newRow("zh_CN, days") << "zh_CN" << at(2024, 3, 10, 8, 0) << "5天前";
}

void TestTimeFormat::relativeTimeTranslated()
{
    QFETCH(QString, language);
    QFETCH(QDateTime, event);
    QFETCH(QString, expected);
    QTranslator translator;
    // The .qm files come from the build output, so this fails when the translations have not been
    // built. The macro has to be a string literal for the two parts to join.
    QVERIFY(translator.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_%1.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    // QCOMPARE leaves the slot on a mismatch. The text is therefore taken and the translator
    // removed before the comparison, so other slots still see the bare keys.
    const QString shown = CommonFun::getRelativeTimeText(ms(event), kNow);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, expected);
}

// One input goes through three formats. The full one names the day in both directions, the day
// form drops the day for today and later, and the brief form also drops the time for past days.
void TestTimeFormat::dayWords_data()
{
    QTest::addColumn<QString>("dateTime");
    QTest::addColumn<QString>("full");   // formatDateTime
    QTest::addColumn<QString>("day");    // formatDayAndTime
    QTest::addColumn<QString>("brief");  // formatShortDateTime

    QTest::newRow("tomorrow") << "2024-03-16 09:05:00" << "明天 09:05" << "09:05" << "09:05";
    QTest::newRow("today") << "2024-03-15 09:05:00" << "lgToday 09:05" << "09:05" << "09:05";
    // The fraction of a second must not make the text unreadable.
    QTest::newRow("today with ms") << "2024-03-15 09:05:00.250" << "lgToday 09:05" << "09:05"
                                   << "09:05";
    // Seconds are cut, not rounded: 23:59:59 stays 23:59.
    QTest::newRow("yesterday") << "2024-03-14 23:59:59" << "yesterday 23:59" << "yesterday 23:59"
                               << "yesterday";
    QTest::newRow("two days") << "2024-03-13 09:05:00" << "thedaybeforeyesterday 09:05"
                              << "thedaybeforeyesterday 09:05" << "thedaybeforeyesterday";
    QTest::newRow("three days") << "2024-03-12 09:05:00" << "03-12 09:05" << "03-12 09:05"
                                << "03-12";
    // Two days ahead the full form falls back to the date, while the other two show the bare time
    // as they do for today.
    QTest::newRow("in two days") << "2024-03-17 09:05:00" << "03-17 09:05" << "09:05"
                                 << "09:05";
    // Same month and day as kNow, so a comparison that left out the year would call it today.
    QTest::newRow("last year") << "2023-03-15 09:05:00" << "2023-03-15 09:05"
                               << "2023-03-15 09:05" << "2023-03-15";
    // The full form of an unreadable date is one space, so isEmpty() is false for it; the other
    // two are empty.
    QTest::newRow("unreadable") << "15.03.2024" << " " << "" << "";
}

void TestTimeFormat::dayWords()
{
    QFETCH(QString, dateTime);
    QFETCH(QString, full);
    QFETCH(QString, day);
    QFETCH(QString, brief);
    QCOMPARE(CommonFun::formatDateTime(dateTime, kNow), full);
    QCOMPARE(CommonFun::formatDayAndTime(dateTime, kNow), day);
    QCOMPARE(CommonFun::formatShortDateTime(dateTime, kNow), brief);
}

void TestTimeFormat::timeRangeAndTrim()
{
    const QString start = "2024-03-15 09:05:00";
    // An end of "-1" stands for no end, and the start is shown alone.
    QCOMPARE(CommonFun::formatTimeRange(start, "-1"), QString("2024-03-15 09:05"));
    // On the same day the end is reduced to its time; on a later day it also gets month and day,
    // without the year.
    QCOMPARE(CommonFun::formatTimeRange(start, "2024-03-15 10:30:00"),
             QString("2024-03-15 09:05-10:30"));
    QCOMPARE(CommonFun::formatTimeRange(start, "2024-03-16 10:30:00.500"),
             QString("2024-03-15 09:05-03-16 10:30"));
    QCOMPARE(CommonFun::formatTimeRange(start, "2024-03-14 08:00:00"),
             QString("2024-03-15 09:05-08:00"));
    // 59.999 seconds are dropped without carrying into the minute.
    QCOMPARE(CommonFun::trimSeconds("2024-03-15 09:05:59.999"), QString("2024-03-15 09:05"));
}

// In both helpers the reference comes first and the value under test second. The last argument of
// isDateBefore decides about equal dates: true refuses them, false lets them pass.
void TestTimeFormat::dateComparisons()
{
    const QDate ref(2024, 3, 15);
    // December has a higher month number than March, so this passes only if the year is compared
    // first.
    QVERIFY(CommonFun::isDateBefore(ref, QDate(2023, 12, 31), true));
    QVERIFY(!CommonFun::isDateBefore(ref, QDate(2024, 3, 16), false));
    QVERIFY(CommonFun::isDateBefore(ref, ref, false));
    QVERIFY(!CommonFun::isDateBefore(ref, ref, true));

    // Starting at 100 ms leaves room to add 800 ms within the same second; isNotLater compares
    // whole seconds.
    const QDateTime base(ref, QTime(10, 0, 0, 100));
    QVERIFY(CommonFun::isNotLater(base, base));
    QVERIFY(CommonFun::isNotLater(base, base.addMSecs(800)));   // same second
    QVERIFY(!CommonFun::isNotLater(base, base.addSecs(1)));
    // The day goes before the clock: yesterday 12:00 is not later than today 10:00, and tomorrow
    // 08:00 is.
    QVERIFY(CommonFun::isNotLater(base, base.addDays(-1).addSecs(7200)));
    QVERIFY(!CommonFun::isNotLater(base, base.addDays(1).addSecs(-7200)));
}

// The clock form gains an hour field at 3600. The word form leaves out units that are zero, so 0
// seconds gives an empty text, and minutes use the longer word when no seconds follow, as 120 and
// 90 show.
void TestTimeFormat::durations_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("words");

    QTest::newRow("0") << qint64(0) << "00:00" << "";
    QTest::newRow("59") << qint64(59) << "00:59" << "59秒";
    QTest::newRow("90") << qint64(90) << "01:30" << "1分30秒";
    QTest::newRow("120") << qint64(120) << "02:00" << "2分钟";
    QTest::newRow("3600") << qint64(3600) << "01:00:00" << "1小时";
    QTest::newRow("3661") << qint64(3661) << "01:01:01" << "1小时1分1秒";
    QTest::newRow("3720") << qint64(3720) << "01:02:00" << "1小时2分钟";
    // There is no day unit: hours simply grow past two digits.
    QTest::newRow("360000") << qint64(360000) << "100:00:00" << "100小时";
}

void TestTimeFormat::durations()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, clock);
    QFETCH(QString, words);
    QCOMPARE(CommonFun::formatDuration(seconds), clock);
    QCOMPARE(CommonFun::formatDurationText(seconds), words);
}

// Units step by 1024, and values are shown with three significant digits. From KB on, the next
// unit already starts at 999 of the current one, whereas bytes run up to 1023.
void TestTimeFormat::fileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << qint64(0) << "0B";
    QTest::newRow("512") << qint64(512) << "512B";
    QTest::newRow("1023") << qint64(1023) << "1023B";
    QTest::newRow("1024") << qint64(1024) << "1KB";
    QTest::newRow("1536") << qint64(1536) << "1.5KB";
    // 1022900 / 1024 is about 998.9, just under the limit, so rounding gives 999KB.
    QTest::newRow("998.9KB") << qint64(1022900) << "999KB";
    // This is exactly 999 * 1024. It is shown as 1MB, not as the 0.976MB that plain division would
    // give.
    QTest::newRow("999KB rounds up a unit") << qint64(1022976) << "1MB";
    QTest::newRow("1048575") << qint64(1048575) << "1MB";
    QTest::newRow("1MB") << kMB << "1MB";
    QTest::newRow("12.3MB") << qint64(12.3 * kMB) << "12.3MB";
    QTest::newRow("999MB") << 999 * kMB << "1GB";
    QTest::newRow("5GB") << 5 * kGB << "5GB";
    // GB is the last unit, so four digits before the point no longer fit into three significant
    // ones and the number turns to exponent form.
    QTest::newRow("1500GB") << 1500 * kGB << "1.5e+03GB";
}

void TestTimeFormat::fileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::formatFileSize(bytes), expected);
}

// Start and now are in milliseconds, the result is in bytes per second: 1000 bytes from 1000 to
// 3000 give 500.
void TestTimeFormat::speed_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("perSecond");
    QTest::addColumn<QString>("text");

    // A start of 0 means the transfer has not begun, so the speed is 0 although 4096 bytes in 5
    // seconds would give 819.
    QTest::newRow("start 0") << qint64(0) << qint64(5000) << qint64(4096) << qint64(0) << "0B/S";
    // Equal times must not lead to a division by zero.
    QTest::newRow("no time passed") << qint64(5000) << qint64(5000) << qint64(4096) << qint64(0)
                                    << "0B/S";
    QTest::newRow("clock went back") << qint64(5000) << qint64(4000) << qint64(4096) << qint64(0)
                                     << "0B/S";
    QTest::newRow("bytes") << qint64(1000) << qint64(3000) << qint64(1000) << qint64(500)
                           << "500B/S";
    QTest::newRow("1.5KB") << qint64(1000) << qint64(3000) << qint64(3072) << qint64(1536)
                           << "1.5KB/S";
    QTest::newRow("2.5MB") << qint64(1000) << qint64(2000) << qint64(2.5 * kMB)
                           << qint64(2.5 * kMB) << "2.5MB/S";
    QTest::newRow("capped") << qint64(1000) << qint64(2000) << 4 * kGB << 15 * kMB << "15.0MB/S";
    // 2^62 bytes times 1000 does not fit in qint64, so the cap has to hold without that product
    // being formed in 64 bits.
    QTest::newRow("huge count") << qint64(1) << qint64(2) << (qint64(1) << 62) << 15 * kMB
                                << "15.0MB/S";
}

void TestTimeFormat::speed()
{
    QFETCH(qint64, start);
    QFETCH(qint64, now);
    QFETCH(qint64, bytes);
    QFETCH(qint64, perSecond);
    QFETCH(QString, text);
    QCOMPARE(CommonFun::calcSpeed(start, now, bytes), perSecond);
    QCOMPARE(CommonFun::formatSpeed(start, now, bytes), text);
}

// The result is true when a is older than b; equal versions give false.
void TestTimeFormat::compareVersion_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("older");

    // Parts compare as numbers; as text "10" would sort before "9".
    QTest::newRow("numeric parts") << "1.10.0" << "1.9.9" << false;
    QTest::newRow("last part") << "1.1.1" << "1.1.2" << true;
    QTest::newRow("equal") << "1.2" << "1.2" << false;
    QTest::newRow("longer is newer") << "1.2" << "1.2.1" << true;
    QTest::newRow("shorter is older") << "1.2.1" << "1.2" << false;
    QTest::newRow("two against ten") << "2" << "10" << true;
    // With x read as 0 the middle parts are equal, and the last ones decide: 5 against 4.
    QTest::newRow("non-number is 0") << "1.x.5" << "1.0.4" << false;
    // The empty part keeps its place and counts as 0, giving 1.0.2 against 1.0.3. If it were
    // dropped, 1.2 would be the newer one.
    QTest::newRow("empty part") << "1..2" << "1.0.3" << true;
}

void TestTimeFormat::compareVersion()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, older);
    QCOMPARE(CommonFun::compareVersion(a, b), older);
}

void TestTimeFormat::numbersAndIds()
{
    QCOMPARE(CommonFun::padNumber(7), QString("0007"));
    QCOMPARE(CommonFun::padNumber(12), QString("0012"));
    QCOMPARE(CommonFun::padNumber(123), QString("0123"));
    QCOMPARE(CommonFun::padNumber(12345), QString("12345"));
    // The padding goes to four characters, sign included, and the zeros land in front of the
    // minus.
    QCOMPARE(CommonFun::padNumber(-5), QString("00-5"));

    // A limit of zero or less has no valid draw and gives 0. Otherwise the limit itself is
    // excluded, so a limit of 1 leaves 0 alone.
    QCOMPARE(CommonFun::getRandomNumber(0), qint64(0));
    QCOMPARE(CommonFun::getRandomNumber(-3), qint64(0));
    QSet<qint64> seen;
    for (int i = 0; i < 1000; ++i) {
        QCOMPARE(CommonFun::getRandomNumber(1), qint64(0));
        const qint64 n = CommonFun::getRandomNumber(10);
        QVERIFY(n >= 0 && n < 10);
        seen.insert(n);
        // A limit above 32 bits must not come back negative or out of range.
        const qint64 big = CommonFun::getRandomNumber(qint64(1) << 40);
        QVERIFY(big >= 0 && big < (qint64(1) << 40));
    }
    // A thousand draws miss one of ten values with a chance far below one in a billion, so this
    // does not fail at random. A generator reseeded with the current second would repeat itself
    // and fail.
    QCOMPARE(seen.size(), 10);   // not one number per second

    // One counter behind both forms.
    bool ok = false;
    // The start value depends on earlier calls, so the test reads it and then expects first + 1
    // and first + 2. Another caller in between would break the sequence.
    const qint64 first = CommonFun::getSequenceNumber().toLongLong(&ok);
    QVERIFY(ok);
    QCOMPARE(CommonFun::getPrefixedSequenceNumber(), "impc" + QString::number(first + 1));
    QCOMPARE(CommonFun::getSequenceNumber(), QString::number(first + 2));

    const QString uuid = CommonFun::createUuidBase64();
    // 16 bytes make 24 Base64 characters, two of them padding; without the padding 22 remain, in
    // the URL alphabet.
    QCOMPARE(uuid.size(), 22);
    QVERIFY(!uuid.contains('+') && !uuid.contains('/') && !uuid.contains('='));
    QCOMPARE(QByteArray::fromBase64(uuid.toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);
    QVERIFY(uuid != CommonFun::createUuidBase64());

    // This literal has to change together with the value getVersion returns.
    QCOMPARE(CommonFun::getVersion(), QString("1.1.1"));
}

void TestTimeFormat::productShowName()
{
    TempHome home;
    QVERIFY(home.isValid());
    // Without an ini file the name falls back to its bare text key.
    QCOMPARE(CommonFun::getProductShowName(), QString("pellowShowName"));

    const QString path = CommonFun::getVersionIniPath();
    // Makes sure the path lies in the temporary home before anything is written there.
    QVERIFY(path.startsWith(home.path()));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The block ends the life of settings, whose destructor writes the file; without it the
        // next call could still find nothing on disk.
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue("/ThisVersion/title", QString("协同办公"));
    }
    // The first call must not have remembered its fallback, or the new title would not show.
    QCOMPARE(CommonFun::getProductShowName(), QString("协同办公"));
}

// A QCoreApplication is enough: translators need one, but nothing here needs a display.
QTEST_GUILESS_MAIN(TestTimeFormat)
#include "tst_timeformat.moc"
