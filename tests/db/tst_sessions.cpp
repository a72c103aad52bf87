#include "DBTestFixture.h"
#include "../appcore/TestLog.h"

#include "db/DBInstall.h"
#include "db/DBSession.h"
#include "db/DBSql.h"
#include "db/DBSessionSetting.h"
#include "db/DBUnreadSession.h"

#include <QtTest>

namespace {

QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

QString storedRow(const QString& sessionId)
{
    return rows(QStringLiteral("SELECT localDelete || '|' || serverDelete || '|' || localRead || '|' || serverRead "
                               "|| '|' || localReadStatus || '|' || serverReadStatus || '|' || archSeq || '|' || "
                               "startSeq || '|' || endSeq || '|' || maxSeq || '|' || recall || '|' || noticeid || "
                               "'|' || noticestatus || '|' || atList FROM message_session WHERE sessionId = ?"),
                {sessionId})
        .join(QLatin1Char('/'));
}

// Every stored member of the record, as one text, so a mismatch shows what differs.
QString describe(const SessionData& data)
{
    return QStringList{data.sessionId,
                       seqRangeListToString(data.localDelete),
                       seqRangeListToString(data.serverDelete),
                       seqRangeListToString(data.localRead),
                       seqRangeListToString(data.serverRead),
                       seqRangeListToString(data.localReadStatus),
                       seqRangeListToString(data.serverReadStatus),
                       QString::number(data.archSeq),
                       QString::number(data.startSeq),
                       QString::number(data.endSeq),
                       QString::number(data.maxSeq),
                       seqRangeListToString(data.recall),
                       data.noticeid,
                       data.noticestatus ? QStringLiteral("notice") : QStringLiteral("-"),
                       data.atList}
        .join(QLatin1Char('|'));
}

SessionData session(const QString& id, qint64 base)
{
    SessionData data;
    data.sessionId = id;
    data.localDelete = {SeqRange(base, base + 2)};
    data.serverDelete = {SeqRange(base + 3)};
    data.localRead = {SeqRange(3), SeqRange(5, 9)};
    data.serverRead = {SeqRange(1, 5), SeqRange(7), SeqRange(9, 12)};
    data.localReadStatus = {SeqRange(base)};
    data.serverReadStatus = {};
    data.archSeq = base;
    data.startSeq = base + 1;
    data.endSeq = 9007199254740993LL; // beyond a double's exact range
    data.maxSeq = base + 100;
    data.recall = {SeqRange(base + 50, base + 51)};
    data.noticeid = QStringLiteral("n'%1").arg(base);
    data.noticestatus = true;
    data.atList = QStringLiteral("[\"u1\",\"u'2\"]");
    return data;
}

} // namespace

class TestSessions : public QObject
{
    Q_OBJECT

    TestLog m_log;
    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        DBInstall();
    }
    void cleanupTestCase() { m_log.stop(); }

    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
        m_log.newLines();
    }
    void cleanup() { m_fx.reset(); }

    void batchSaveInsertsThenUpdates();
    void rangeTextRoundTrip_data();
    void rangeTextRoundTrip();
    void singleWritersAndTheirErrors();
    void readersByIdAndList();
    void isLocalReadEndSeq_data();
    void isLocalReadEndSeq();

    void settingFlagsDecideTheRow();
    void settingReadsOnlyUpperT_data();
    void settingReadsOnlyUpperT();

    void unreadSingleAndBatch();

    void withoutDatabase();
    void failedBatchIsLogged_data();
    void failedBatchIsLogged();
    void fullFileStoresNothing();
    void refusedRecordIsSkipped();
};

void TestSessions::batchSaveInsertsThenUpdates()
{
    DBSession::batchSaveSession({}, true);
    QCOMPARE(DBSession::getAllSession().size(), 0);

    const SessionData first = session(QStringLiteral("room'1"), 10);
    DBSession::batchSaveSession({first, session(QStringLiteral("u2"), 20)}, false);
    QCOMPARE(DBSession::getAllSession().size(), 2);
    QCOMPARE(describe(DBSession::getSessionById(QStringLiteral("room'1"))), describe(first));
    QCOMPARE(storedRow(QStringLiteral("room'1")),
             QStringLiteral("10-12|13|3,5-9|1-5,7,9-12|10||10|11|9007199254740993|110|60-61|n'10|1|[\"u1\",\"u'2\"]"));

    // Every column is replaced, and the last record of an id wins.
    SessionData cleared;
    cleared.sessionId = QStringLiteral("room'1");
    const SessionData last = session(QStringLiteral("room'1"), 30);
    DBSession::batchSaveSession({cleared, last}, true);
    QCOMPARE(DBSession::getAllSession().size(), 2);
    QCOMPARE(describe(DBSession::getSessionById(QStringLiteral("room'1"))), describe(last));
    DBSession::batchSaveSession({cleared}, true);
    QCOMPARE(describe(DBSession::getSessionById(QStringLiteral("room'1"))), describe(cleared));
    QCOMPARE(storedRow(QStringLiteral("room'1")), QStringLiteral("||||||0|0|0|0|||0|"));
}

void TestSessions::rangeTextRoundTrip_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("single and run") << "3,5-9" << "3,5-9";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("order kept, nothing merged") << "9-12,1-5,5" << "9-12,1-5,5";
    // Unreadable items are dropped rather than turned into sequence 0.
    QTest::newRow("empty item") << "1,,4" << "1,4";
    QTest::newRow("not a number") << "1,x,4-5" << "1,4-5";
}

void TestSessions::rangeTextRoundTrip()
{
    QFETCH(QString, stored);
    QFETCH(QString, readBack);
    rows(QStringLiteral("INSERT INTO message_session (sessionId, localRead, archSeq) VALUES ('s', ?, 'junk')"),
         {stored});
    const SessionData data = DBSession::getSessionById(QStringLiteral("s"));
    QCOMPARE(data.sessionId, QStringLiteral("s"));
    QCOMPARE(seqRangeListToString(data.localRead), readBack);
    QCOMPARE(data.archSeq, qint64(0));
    QVERIFY(data.localDelete.isEmpty());
}

void TestSessions::singleWritersAndTheirErrors()
{
    const SessionData data = session(QStringLiteral("u3"), 1);
    DBSession::saveSession(data);
    QCOMPARE(describe(DBSession::getSessionById(QStringLiteral("u3"))), describe(data));
    QVERIFY(m_log.newLinesWith({QStringLiteral("ERROR")}).isEmpty());

    // A second insert fails on the key, logs and leaves the row alone.
    DBSession::saveSession(session(QStringLiteral("u3"), 500));
    QCOMPARE(m_log.newLinesWith({QStringLiteral("DBSession::saveSession(),ERROR:保存消息区间失败.sessionId=u3，数据库错误:")})
                 .size(),
             1);
    QCOMPARE(describe(DBSession::getSessionById(QStringLiteral("u3"))), describe(data));

    const SessionData changed = session(QStringLiteral("u3"), 7);
    DBSession::updateSession(changed);
    DBSession::updateSession(session(QStringLiteral("nobody"), 7));
    DBSession::deleteSession(QStringLiteral("nobody"));
    QCOMPARE(describe(DBSession::getSessionById(QStringLiteral("u3"))), describe(changed));
    QVERIFY(!DBSession::isExistSession(QStringLiteral("nobody")));
    QVERIFY(m_log.newLinesWith({QStringLiteral("ERROR")}).isEmpty());

    DBSession::deleteSession(QStringLiteral("u3"));
    QVERIFY(!DBSession::isExistSession(QStringLiteral("u3")));
}

void TestSessions::readersByIdAndList()
{
    DBSession::batchSaveSession({session(QStringLiteral("a'1"), 1), session(QStringLiteral("b"), 2),
                                 session(QStringLiteral("c"), 3)},
                                true);
    QVERIFY(DBSession::isExistSession(QStringLiteral("a'1")));
    QVERIFY(!DBSession::isExistSession(QStringLiteral("a1")));
    QVERIFY(!DBSession::isExistSession(QString()));
    QCOMPARE(DBSession::getSessionById(QStringLiteral("missing")).sessionId, QString());
    QCOMPARE(DBSession::getSessionListByIds({}).size(), 0);

    QStringList ids;
    for (const SessionData& data : DBSession::getSessionListByIds({QStringLiteral("a'1"), QStringLiteral("c"),
                                                                  QStringLiteral("zz"), QStringLiteral("') OR 1=1 --")}))
        ids << data.sessionId;
    ids.sort();
    QCOMPARE(ids, (QStringList{QStringLiteral("a'1"), QStringLiteral("c")}));
}

void TestSessions::isLocalReadEndSeq_data()
{
    QTest::addColumn<QString>("localRead");
    QTest::addColumn<qint64>("seq");
    QTest::addColumn<bool>("expected");
    QTest::newRow("single range ending there") << "1-20" << qint64(20) << true;
    QTest::newRow("single number") << "20" << qint64(20) << true;
    QTest::newRow("single range ending elsewhere") << "1-20" << qint64(19) << false;
    QTest::newRow("last of two ranges") << "1-10,15-20" << qint64(20) << true;
    QTest::newRow("not the last end") << "1-10,15-20" << qint64(19) << false;
    QTest::newRow("end of the first range") << "1-10,15-20" << qint64(10) << false;
    QTest::newRow("nothing read") << "" << qint64(0) << false;
}

void TestSessions::isLocalReadEndSeq()
{
    QFETCH(QString, localRead);
    QFETCH(qint64, seq);
    QFETCH(bool, expected);
    SessionData data;
    data.sessionId = QStringLiteral("s1");
    data.localRead = parseSeqRangeList(localRead);
    DBSession::batchSaveSession({data}, true);
    QCOMPARE(DBSession::isLocalReadEndSeq(QStringLiteral("s1"), seq), expected);
    QVERIFY(!DBSession::isLocalReadEndSeq(QStringLiteral("other"), seq));
    QVERIFY(!DBSession::isLocalReadEndSeq(QString(), seq));
}

void TestSessions::settingFlagsDecideTheRow()
{
    const auto setting = [](const QString& jid, bool top, bool notHint) {
        SessionSettingData data;
        data.sessionJid = jid;
        data.isTop = top;
        data.isNotHint = notHint;
        return data;
    };
    const QString stored = QStringLiteral("SELECT sessionJid || ':' || isTop || isNotHint FROM sessionsetting");
    QVERIFY(!DBSessionSetting::hasSettingData());

    DBSessionSetting::saveSettingData(setting(QString(), true, true));
    DBSessionSetting::saveSettingData(setting(QStringLiteral("s'1"), false, false));
    QCOMPARE(rows(stored), QStringList());

    DBSessionSetting::saveSettingData(setting(QStringLiteral("s'1"), true, false));
    QCOMPARE(rows(stored), QStringList{QStringLiteral("s'1:TF")});
    DBSessionSetting::saveSettingData(setting(QStringLiteral("s'1"), true, true));
    QCOMPARE(rows(stored), QStringList{QStringLiteral("s'1:TT")});
    // An update of a missing row inserts it.
    DBSessionSetting::updateSettingData(setting(QStringLiteral("s2"), false, true));
    DBSessionSetting::updateSettingData(setting(QStringLiteral("s'1"), false, true));
    QCOMPARE(rows(stored + QStringLiteral(" ORDER BY sessionJid")),
             (QStringList{QStringLiteral("s'1:FT"), QStringLiteral("s2:FT")}));

    const SessionSettingData read = DBSessionSetting::getSettingData(QStringLiteral("s'1"));
    QCOMPARE(read.sessionJid, QStringLiteral("s'1"));
    QVERIFY(!read.isTop && read.isNotHint);
    QCOMPARE(DBSessionSetting::getAllSettingData().keys(), (QStringList{QStringLiteral("s'1"), QStringLiteral("s2")}));
    QVERIFY(DBSessionSetting::hasSettingData());

    // Both flags false, by save or by update, deletes the row.
    DBSessionSetting::saveSettingData(setting(QStringLiteral("s'1"), false, false));
    DBSessionSetting::updateSettingData(setting(QStringLiteral("s2"), false, false));
    QCOMPARE(rows(stored), QStringList());
    QVERIFY(!DBSessionSetting::hasSettingData());
    QCOMPARE(DBSessionSetting::getSettingData(QStringLiteral("s2")).sessionJid, QString());
    QVERIFY(m_log.newLinesWith({QStringLiteral("ERROR")}).isEmpty());
}

void TestSessions::settingReadsOnlyUpperT_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("T") << "T" << true;
    QTest::newRow("lower t") << "t" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("TT") << "TT" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSessions::settingReadsOnlyUpperT()
{
    QFETCH(QString, value);
    QFETCH(bool, expected);
    rows(QStringLiteral("INSERT INTO sessionsetting VALUES ('s', ?, ?)"), {value, value});
    const SessionSettingData data = DBSessionSetting::getAllSettingData().value(QStringLiteral("s"));
    QCOMPARE(data.isTop, expected);
    QCOMPARE(data.isNotHint, expected);
}

void TestSessions::unreadSingleAndBatch()
{
    const QString all = QStringLiteral("SELECT sessionId FROM message_unread_session ORDER BY sessionId");
    DBUnreadSession::saveUnreadSession(QStringLiteral("a'1"));
    DBUnreadSession::saveUnreadSession(QStringLiteral("a'1"));
    QCOMPARE(m_log.newLinesWith({QStringLiteral(
                                    "DBUnreadSession::saveUnreadSession(),ERROR:保存消息区间失败.sessionId=a'1，数据库错误:")})
                 .size(),
             1);
    QCOMPARE(rows(all), QStringList{QStringLiteral("a'1")});

    // Repeats and ids already present fail alone; the rest of the batch is kept.
    DBUnreadSession::saveUnreadSessionList({QStringLiteral("b"), QStringLiteral("a'1"), QStringLiteral("b"),
                                            QString(), QStringLiteral("c")});
    QCOMPARE(rows(all), (QStringList{QString(), QStringLiteral("a'1"), QStringLiteral("b"), QStringLiteral("c")}));
    QVERIFY(m_log.newLinesWith({QStringLiteral("ERROR")}).isEmpty());
    QCOMPARE(DBUnreadSession::getAllUnreadSession().size(), 4);

    DBUnreadSession::deleteUnreadSession(QStringLiteral("nobody"));
    DBUnreadSession::deleteUnreadSession(QStringLiteral("a'1"));
    DBUnreadSession::deleteUnreadSession(QString());
    QVERIFY(m_log.newLinesWith({QStringLiteral("ERROR")}).isEmpty());
    QCOMPARE(rows(all), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));

    DBUnreadSession::clearUnreadSession();
    QCOMPARE(DBUnreadSession::getAllUnreadSession(), QStringList());
}

void TestSessions::withoutDatabase()
{
    closeAllDatabases();
    DBSession::batchSaveSession({session(QStringLiteral("x"), 1)}, true);
    DBUnreadSession::saveUnreadSessionList({QStringLiteral("x")});
    QCOMPARE(DBSession::getAllSession().size(), 0);
    QCOMPARE(DBSession::getSessionById(QStringLiteral("x")).sessionId, QString());
    QVERIFY(!DBSession::isExistSession(QStringLiteral("x")));
    QVERIFY(DBSessionSetting::getAllSettingData().isEmpty());
    QVERIFY(!DBSessionSetting::hasSettingData());
    QVERIFY(DBUnreadSession::getAllUnreadSession().isEmpty());

    // Writers that log say so without a connection too.
    DBSession::deleteSession(QStringLiteral("x"));
    DBUnreadSession::clearUnreadSession();
    QCOMPARE(m_log.newLinesWith({QStringLiteral("DBSession::deleteSession(),ERROR:")}).size()
                 + m_log.newLinesWith({QStringLiteral("DBUnreadSession::clearUnreadSession(),ERROR:清除区间信息失败.,数据库错误:")})
                       .size(),
             1);
}

void TestSessions::failedBatchIsLogged_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("file full") << true;
    QTest::newRow("no file open") << false;
}

// A batch of sessions that cannot be stored leaves a line that says so, with the reason; the
// sessions stored before stay.
void TestSessions::failedBatchIsLogged()
{
    QFETCH(bool, full);
    DBSession::batchSaveSession({session(QStringLiteral("kept"), 1)}, true);
    if (full) {
        const QSqlDatabase db = currentDatabase();
        const QString pages = DBTest::column(db, "PRAGMA page_count").value(0);
        DBTest::column(db, "PRAGMA max_page_count = " + pages);
    } else {
        closeBasicInfoDatabase();
    }
    QList<SessionData> batch;
    for (int i = 0; i < 200; ++i) {
        SessionData data = session(QStringLiteral("s%1").arg(i), i);
        data.atList = QString(500, QLatin1Char('x'));
        batch.append(data);
    }
    m_log.newLines();
    DBSession::batchSaveSession(batch, true);
    const QStringList logged = m_log.newLinesWith({QStringLiteral("DBSession::batchSaveSession(),ERROR:")});
    QVERIFY(!logged.isEmpty());
    QVERIFY2(logged.constFirst().contains(full ? QStringLiteral("full") : QStringLiteral("not open")),
             qPrintable(logged.constFirst()));
    if (!full)
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    DBTest::column(currentDatabase(), "PRAGMA max_page_count = 1073741823");
    QVERIFY(DBSession::isExistSession(QStringLiteral("kept")));
    QCOMPARE(DBTest::integrityCheck(currentDatabase().databaseName()), QStringLiteral("ok"));
}

// A file that fills up in the middle of a batch stores none of it, and says so once: not a
// line per record, not a count of records that were in fact stored.
void TestSessions::fullFileStoresNothing()
{
    QVERIFY(DBSession::batchSaveSession({session(QStringLiteral("kept"), 1)}, true));
    const QSqlDatabase db = currentDatabase();
    const int pages = DBTest::column(db, "PRAGMA page_count").value(0).toInt();
    // Room for a few records, not for the batch.
    DBTest::column(db, QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 4));
    QList<SessionData> batch;
    for (int i = 0; i < 2000; ++i) {
        SessionData data = session(QStringLiteral("s%1").arg(i), i);
        data.atList = QString(200, QLatin1Char('x'));
        batch.append(data);
    }
    m_log.newLines();
    SessionBatchOutcome outcome;
    QVERIFY(!DBSession::batchSaveSession(batch, true, &outcome));
    QCOMPARE(outcome.stored, 0);
    QCOMPARE(outcome.skippedIds.size(), 2000);
    const QStringList errors = m_log.newLinesWith({QStringLiteral("ERROR")});
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("DBSession::batchSaveSession(),ERROR:2000 sessions not saved, none stored"))
                 && errors.first().contains(QStringLiteral("full")),
             qPrintable(errors.first()));
    DBTest::column(db, "PRAGMA max_page_count = 1073741823");
    QCOMPARE(rows("SELECT sessionId FROM message_session"), QStringList{QStringLiteral("kept")});
    QCOMPARE(DBTest::integrityCheck(db.databaseName()), QStringLiteral("ok"));
    // The connection is in no transaction afterwards: the next batch stores.
    QVERIFY(DBSession::batchSaveSession({session(QStringLiteral("after"), 1)}, true));
    QVERIFY(DBSession::isExistSession(QStringLiteral("after")));
}

// A record the table refuses is skipped and logged; the others of the batch are stored.
void TestSessions::refusedRecordIsSkipped()
{
    QVERIFY(DBSql::exec(currentDatabase(),
                        "CREATE TRIGGER refuse_bad BEFORE INSERT ON message_session WHEN NEW.sessionId = 'bad' "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the table'); END"));
    SessionBatchOutcome outcome;
    QVERIFY(!DBSession::batchSaveSession({session(QStringLiteral("a"), 1), session(QStringLiteral("bad"), 2),
                                          session(QStringLiteral("c"), 3)},
                                         true, &outcome));
    QCOMPARE(outcome.stored, 2);
    QCOMPARE(outcome.skippedIds, QStringList{QStringLiteral("bad")});
    QCOMPARE(rows("SELECT sessionId FROM message_session ORDER BY sessionId"),
             (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    const QStringList errors = m_log.newLinesWith({QStringLiteral("ERROR")});
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).contains(QStringLiteral("sessionId=bad")) && errors.at(0).contains(QStringLiteral("refused by the table")),
             qPrintable(errors.at(0)));
    QVERIFY2(errors.at(1).contains(QStringLiteral("1 of 3 sessions refused")), qPrintable(errors.at(1)));
}

QTEST_GUILESS_MAIN(TestSessions)
#include "tst_sessions.moc"
