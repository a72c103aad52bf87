/*
 * Checks the DBLatestFriend calls on recent contacts (latestfriendnew), open sessions
 * (unclosesession) and the saved order text per user (unclosesessionorder). Small helpers build
 * records, seed rows by SQL and read a row back as one joined text, which lets writers and readers
 * be tested apart from each other. Several readers also depend on roster, room and setting rows,
 * which the tests insert themselves. init() opens a database on a new fixture before a test or
 * data row and cleanup() drops it, so tests may leave rows behind, and one even drops a table.
 */
#include "DBTestFixture.h"

#include "db/DBInstall.h"
#include "db/DBLatestFriend.h"

#include <QtTest>

namespace {

// Also used for INSERT and DROP, where the returned list is ignored. The values are bound to the
// question marks in order, so quotes in test data need no escaping here.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

// Derives content and display time from the arguments so that a stored row can be predicted: jid
// s1 with time t gives "last of s1" and "shown t". App key, system notice and group mark are left
// unset; a test that needs them sets them on the result.
DBFriendData openSession(const QString& jid, const QString& time, bool top = false, bool fold = false,
                         const QString& group = QString())
{
    DBFriendData data;
    data.setJid(jid);
    data.setTime(time);
    data.setLastContent(QStringLiteral("last of ") + jid);
    data.setDisplayTime(QStringLiteral("shown ") + time);
    data.setIsTop(top);
    data.setIsFold(fold);
    data.setAttachGroupId(group);
    return data;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
QStringList jidsOf(const QList<DBFriendData>& list)
{
    QStringList jids;
    for (const DBFriendData& data : list)
        jids << data.getJid();
    return jids;
}

// Joins nine columns of the row for this jid. No row gives an empty string, two rows for one jid
// would show as two texts with a slash between them, and a NULL column would blank the whole text,
// so one comparison covers these cases too.
QString openRow(const QString& jid)
{
    return rows(QStringLiteral("SELECT Time || '|' || Lastcontent || '|' || Issystemnotice || '|' || Appkey || '|' || "
                               "IsTop || '|' || isFold || '|' || DisplayTime || '|' || AttachGroupID || '|' || IsGroup "
                               "FROM unclosesession WHERE Jid = ?"),
                {jid})
        .join(QLatin1Char('/'));
}

// The counterpart for latestfriendnew, with six columns; the last one, isLocalSession, comes from
// the second argument of batchSaveLatestFriend().
QString recentRow(const QString& jid)
{
    return rows(QStringLiteral("SELECT time || '|' || lastcontent || '|' || issystemnotice || '|' || appkey || '|' || "
                               "isTop || '|' || isLocalSession FROM latestfriendnew WHERE jid = ?"),
                {jid})
        .join(QLatin1Char('/'));
}

// Inserts by SQL and not through batchSaveLatestFriend(), so the time is stored exactly as given,
// even when it is no valid date. Columns not named here take their table defaults.
void addRecent(const QString& jid, const QString& time, int systemNotice = 0)
{
    rows(QStringLiteral("INSERT INTO latestfriendnew (jid, time, lastcontent, issystemnotice) VALUES (?, ?, ?, ?)"),
         {jid, time, QStringLiteral("c ") + jid, systemNotice});
}

// The fixed texts differ from one another, so a reader that mixes up two columns fails the field
// checks. The two flags decide whether the contact counts as a friend or as an outside friend.
void addRoster(const QString& jid, const QString& nick, int myFriend, int outside)
{
    rows(QStringLiteral("INSERT INTO localfriendNew (jid, nickname, accountuid, accountno, photoname, isemployee, "
                        "companycode, mysetname, extension2, namePY, firstNameLatterPY, ismyfriend, isoutsidefriend) "
                        "VALUES (?, ?, ?, 'E01', 'p.png', '1', 'C1', 'mine', 'ext', 'py', 'fl', ?, ?)"),
         {jid, nick, QStringLiteral("uid-") + jid, myFriend, outside});
}

} // namespace

// QtTest calls the private slots itself: initTestCase() once, then init() and cleanup() around
// each test function and each of its data rows. m_fx thus holds the fixture of the test that is
// running.
class TestOpenSessions : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    void initTestCase() { DBInstall(); }
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }
    void cleanup() { m_fx.reset(); }

    void recentContactsBatchAndUpdate();
    void saveOpenSessionInsertsOrReplaces();
    void partialUpdates_data();
    void partialUpdates();
    void partialUpdateResults();
    void flagAndGroupWriters();
    void mainListFilterAndOrder();
    void mainListCap();
    void listedAndFoldedSessions();
    void orderTextKeptAsGiven();
    void deleteAllAndMissingOrderTable();
    void latestSessionTimeUnderFixedClock();
    void searchRecentFriends();
    void furtherReaders();
    void withoutDatabase();
};

void TestOpenSessions::recentContactsBatchAndUpdate()
{
    // The old row differs from the incoming record in its other columns, so the comparison after
    // the batch shows which ones an update overwrites.
    rows(QStringLiteral("INSERT INTO latestfriendnew (jid, time, lastcontent, issystemnotice, appkey, isTop, "
                        "isLocalSession) VALUES (?, 't0', 'old', 0, 'key', 1, 0)"),
         {QStringLiteral("u'1")});
    DBFriendData known;
    known.setJid(QStringLiteral("u'1"));
    known.setTime(QStringLiteral("2024-01-02 03:04:05"));
    known.setLastContent(QStringLiteral("it's new"));
    known.setIsSystemNotice(true);
    known.setAppKey(QStringLiteral("ignored"));
    known.setIsTop(false);
    DBFriendData fresh;
    fresh.setJid(QStringLiteral("u2"));
    fresh.setTime(QStringLiteral("2024-01-02 03:04:06"));
    fresh.setAppKey(QStringLiteral("app"));
    fresh.setIsTop(true);
    // For the known jid, time, content, notice and local mark are overwritten, while app key and
    // top mark keep "key" and 1 although the record says "ignored" and false. The new jid does get
    // its app key, but its top mark is stored as 0 although the record says true. Callers cannot
    // set the top mark through this call.
    DBLatestFriend::batchSaveLatestFriend({known, fresh}, true);
    QCOMPARE(recentRow(QStringLiteral("u'1")), QStringLiteral("2024-01-02 03:04:05|it's new|1|key|1|1"));
    QCOMPARE(recentRow(QStringLiteral("u2")), QStringLiteral("2024-01-02 03:04:06||0|app|0|1"));
    // An empty batch is accepted and adds nothing; the count of two below covers it.
    DBLatestFriend::batchSaveLatestFriend({}, false);

    // This is an update without insert: u2 changes in time and content alone, and the unknown jid
    // "nobody" leaves the count at 2.
    DBLatestFriend::updateLatestMsg(QStringLiteral("u2"), QStringLiteral("hi"), QStringLiteral("t9"));
    DBLatestFriend::updateLatestMsg(QStringLiteral("nobody"), QStringLiteral("hi"), QStringLiteral("t9"));
    QCOMPARE(recentRow(QStringLiteral("u2")), QStringLiteral("t9|hi|0|app|0|1"));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM latestfriendnew")), QStringList{QStringLiteral("2")});

    // u1 is not u'1, so no row goes, yet the result is true: it reports that the delete ran, not
    // that it found something. The test stored "me" in no row, and the later deletes still work.
    QVERIFY(DBLatestFriend::delLatestFriend(QStringLiteral("me"), QStringLiteral("u1")));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM latestfriendnew")), QStringList{QStringLiteral("2")});
    QVERIFY(DBLatestFriend::delLatestFriend(QStringLiteral("me"), QStringLiteral("u'1")));
    QCOMPARE(rows(QStringLiteral("SELECT jid FROM latestfriendnew")), QStringList{QStringLiteral("u2")});
    QVERIFY(DBLatestFriend::delAllLatestFriend(QStringLiteral("me")));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM latestfriendnew")), QStringList{QStringLiteral("0")});
}

void TestOpenSessions::saveOpenSessionInsertsOrReplaces()
{
    // A record without a jid is refused before a row is written.
    QVERIFY(!DBLatestFriend::SaveUnCloseSession(DBFriendData()));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM unclosesession")), QStringList{QStringLiteral("0")});

    DBFriendData data = openSession(QStringLiteral("s'1"), QStringLiteral("2024-01-01 00:00:00"));
    data.setIsSystemNotice(true);
    data.setAppKey(QStringLiteral("key"));
    QVERIFY(DBLatestFriend::SaveUnCloseSession(data));
    // An unset group id is stored as the empty text, so the session shows in the main list.
    QCOMPARE(openRow(QStringLiteral("s'1")),
             QStringLiteral("2024-01-01 00:00:00|last of s'1|1|key|0|0|shown 2024-01-01 00:00:00||0"));
    QCOMPARE(jidsOf(DBLatestFriend::getUnCloseSessions({})), QStringList{QStringLiteral("s'1")});

    // Saving the same jid again replaces time, top, fold, display time, group id and group mark.
    // The notice flag and the app key stay at 1 and "key", although this record carries "other"
    // and sets no notice, so those two are fixed by the first save.
    DBFriendData changed = openSession(QStringLiteral("s'1"), QStringLiteral("t2"), true, true, QStringLiteral("G"));
    changed.setIsGroup(true);
    changed.setAppKey(QStringLiteral("other"));
    QVERIFY(DBLatestFriend::SaveUnCloseSession(changed));
    QCOMPARE(openRow(QStringLiteral("s'1")), QStringLiteral("t2|last of s'1|1|key|1|1|shown t2|G|1"));
}

// QtTest pairs this with partialUpdates() by name and runs that test once per row. An empty text
// stands for a field that is not to be written: with only the time set to t1, the row t0|c0|d0
// becomes t1|c0|d0.
void TestOpenSessions::partialUpdates_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("displayTime");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing set") << "" << "" << "" << "t0|c0|d0";
    QTest::newRow("content only") << "c1" << "" << "" << "t0|c1|d0";
    QTest::newRow("time only") << "" << "t1" << "" << "t1|c0|d0";
    QTest::newRow("display time only") << "" << "" << "d1" << "t0|c0|d1";
    QTest::newRow("time and display") << "" << "t1" << "d1" << "t1|c0|d1";
    QTest::newRow("all three") << "it's" << "t1" << "d1" << "t1|it's|d1";
}

void TestOpenSessions::partialUpdates()
{
    QFETCH(QString, content);
    QFETCH(QString, time);
    QFETCH(QString, displayTime);
    QFETCH(QString, expected);
    // The top mark 1 and app key k are there to stay: the update record does not set them, and the
    // expected text ends in "|1k" in each data row.
    rows(QStringLiteral("INSERT INTO unclosesession (Jid, Time, Lastcontent, DisplayTime, IsTop, Appkey) VALUES "
                        "('s', 't0', 'c0', 'd0', 1, 'k')"));
    DBFriendData data;
    data.setJid(QStringLiteral("s"));
    data.setLastContent(content);
    data.setTime(time);
    data.setDisplayTime(displayTime);
    // The result is left unchecked because it depends on the data row: with nothing set there is
    // nothing to update, a case that partialUpdateResults() expects to be false.
    DBLatestFriend::UpdateUnCloseSessionInfo({data}, false);
    QCOMPARE(rows(QStringLiteral("SELECT Time || '|' || Lastcontent || '|' || DisplayTime || '|' || IsTop || Appkey "
                                 "FROM unclosesession")),
             QStringList{expected + QStringLiteral("|1k")});
}

void TestOpenSessions::partialUpdateResults()
{
    QVERIFY(!DBLatestFriend::UpdateUnCloseSessionInfo({}, true));
    DBFriendData empty;
    empty.setJid(QStringLiteral("s"));
    // A jid alone gives the update no field to write, which counts as failure just like an empty
    // list.
    QVERIFY(!DBLatestFriend::UpdateUnCloseSessionInfo({empty}, true));
    // A jid without a row is not inserted; the update itself succeeds.
    DBFriendData missing = openSession(QStringLiteral("nobody"), QStringLiteral("t"));
    // One record with something to write is enough for true; the empty one beside it is passed
    // over. The result says that the update ran, not that a row matched.
    QVERIFY(DBLatestFriend::UpdateUnCloseSessionInfo({missing, empty}, true));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM unclosesession")), QStringList{QStringLiteral("0")});
}

void TestOpenSessions::flagAndGroupWriters()
{
    QVERIFY(DBLatestFriend::SaveUnCloseSession(openSession(QStringLiteral("s1"), QStringLiteral("t"), false, false,
                                                           QStringLiteral("G"))));
    // These writers report true for the unknown jid "nobody" as well, and the count of 1 below
    // shows that they do not insert it.
    QVERIFY(DBLatestFriend::UpdateServiceNumSessionIsFold(QStringLiteral("s1"), true));
    QVERIFY(DBLatestFriend::UpdateServiceNumSessionIsFold(QStringLiteral("nobody"), true));
    QVERIFY(DBLatestFriend::updateSessionTopStatus(QStringLiteral("s1"), true, false));
    QVERIFY(DBLatestFriend::updateSessionTopStatus(QStringLiteral("nobody"), true, true));
    // A null group id must be stored as empty text. A NULL in the column would make the joined row
    // text NULL, and the comparison below would fail.
    QVERIFY(DBLatestFriend::updateSessionAttachGroup(QStringLiteral("s1"), QString()));
    QCOMPARE(openRow(QStringLiteral("s1")), QStringLiteral("t|last of s1|0||1|1|shown t||0"));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM unclosesession")), QStringList{QStringLiteral("1")});

    QVERIFY(DBLatestFriend::deleteLocalSession(QStringLiteral("s1")));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM unclosesession")), QStringList{QStringLiteral("0")});
}

// Covers the three rules of the main list: folded and grouped sessions are left out, KFCNL jids
// are listed in spite of both, and top sessions precede the rest, each part running from newest to
// oldest.
void TestOpenSessions::mainListFilterAndOrder()
{
    // topOld has the oldest time, so only its top mark can bring it to the front. KFCNL7 is both
    // folded and grouped, and would be filtered out if it were an ordinary session.
    const QList<DBFriendData> sessions = {
        openSession(QStringLiteral("old"), QStringLiteral("2024-01-01 00:00:00")),
        openSession(QStringLiteral("new"), QStringLiteral("2024-03-01 00:00:00")),
        openSession(QStringLiteral("topOld"), QStringLiteral("2023-01-01 00:00:00"), true),
        openSession(QStringLiteral("folded"), QStringLiteral("2024-02-01 00:00:00"), false, true),
        openSession(QStringLiteral("grouped"), QStringLiteral("2024-02-01 00:00:00"), false, false, QStringLiteral("G")),
        openSession(QStringLiteral("KFCNL7"), QStringLiteral("2024-02-01 00:00:00"), false, true, QStringLiteral("G")),
        openSession(QStringLiteral("kfcnl8"), QStringLiteral("2024-01-15 00:00:00"), false, true),
        openSession(QStringLiteral("it's"), QStringLiteral("2024-02-15 00:00:00")),
    };
    for (const DBFriendData& data : sessions)
        QVERIFY(DBLatestFriend::SaveUnCloseSession(data));

    // After topOld the times fall from 1 March (new) through 15 February (it's), 1 February
    // (KFCNL7) and 15 January (kfcnl8) to 1 January (old).
    const QList<DBFriendData> list = DBLatestFriend::getUnCloseSessions({});
    QCOMPARE(jidsOf(list), (QStringList{QStringLiteral("topOld"), QStringLiteral("new"), QStringLiteral("it's"),
                                        QStringLiteral("KFCNL7"), QStringLiteral("kfcnl8"), QStringLiteral("old")}));
    // Index 3 is KFCNL7. It was saved with group G, but the list returns it with an empty attach
    // group and its own jid as session group id, while the fold mark is passed through.
    const DBFriendData channel = list.at(3);
    QVERIFY(channel.getIsSessionGroup());
    QCOMPARE(channel.getSessionGroupId(), QStringLiteral("KFCNL7"));
    QCOMPARE(channel.getAttachGroupId(), QString());
    QVERIFY(channel.getIsFold());
    // The statement's channel test ignores case; the channel mark does not.
    QVERIFY(!list.at(4).getIsSessionGroup());
    QCOMPARE(list.at(4).getSessionGroupId(), QString());
    QCOMPARE(list.at(1).getDisplayTime(), QStringLiteral("shown 2024-03-01 00:00:00"));

    // The listed jids are excluded from the result. The third one contains SQL syntax and has to
    // be treated as a jid that matches nothing; pasted into the statement it would change the
    // condition and with it the list.
    QCOMPARE(jidsOf(DBLatestFriend::getUnCloseSessions({QStringLiteral("it's"), QStringLiteral("KFCNL7"),
                                                        QStringLiteral("') OR ('1'='1")})),
             (QStringList{QStringLiteral("topOld"), QStringLiteral("new"), QStringLiteral("kfcnl8"),
                          QStringLiteral("old")}));
    // KFCNL7 also has group G but is missing here, so a session shown in the main list is not
    // repeated among the grouped ones.
    QCOMPARE(jidsOf(DBLatestFriend::getGroupedUnCloseSessions({})), QStringList{QStringLiteral("grouped")});
}

void TestOpenSessions::mainListCap()
{
    QSqlDatabase db = currentDatabase();
    // Puts the 1001 inserts into one transaction; otherwise each would be committed on its own.
    // rows() asks for the current database again, which must be this same connection.
    QVERIFY(db.transaction());
    for (int i = 0; i < 1001; ++i) {
        // The zeros and the empty group id keep the rows inside the main list's filter. Zero
        // padding makes text order equal to time order: i = 1000 gives jid s1000 and 00:16:40,
        // because 1000 is 16 * 60 + 40.
        rows(QStringLiteral("INSERT INTO unclosesession (Jid, Time, IsTop, isFold, AttachGroupID) VALUES (?, ?, 0, 0, '')"),
             {QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')),
              QStringLiteral("2024-01-01 00:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))});
    }
    QVERIFY(db.commit());
    const QList<DBFriendData> list = DBLatestFriend::getUnCloseSessions({});
    // One row more than the limit of 1000 was stored. The newest come first, so the one cut off is
    // the oldest, s0000, and the list ends with s0001.
    QCOMPARE(list.size(), 1000);
    QCOMPARE(list.first().getJid(), QStringLiteral("s1000"));
    QCOMPARE(list.last().getJid(), QStringLiteral("s0001"));
}

// Two readers with different filters share this data. The times t1 to t5 are plain texts that sort
// in the order of their digits.
void TestOpenSessions::listedAndFoldedSessions()
{
    DBFriendData service = openSession(QStringLiteral("svc"), QStringLiteral("t1"), false, true);
    service.setIsSystemNotice(true);
    DBFriendData channel = openSession(QStringLiteral("KFCNL1"), QStringLiteral("t2"), false, true);
    channel.setIsSystemNotice(true);
    for (const DBFriendData& data : {service, channel, openSession(QStringLiteral("a"), QStringLiteral("t3")),
                                     openSession(QStringLiteral("b"), QStringLiteral("t4"), false, false,
                                                 QStringLiteral("G")),
                                     openSession(QStringLiteral("c"), QStringLiteral("t5"), false, true)})
        QVERIFY(DBLatestFriend::SaveUnCloseSession(data));

    // An empty request yields no sessions, not the unfiltered table.
    QCOMPARE(DBLatestFriend::getUnCloseSessionByJids({}).size(), 0);
    // The folded c and the unknown zz drop out, but the grouped b stays, unlike in the main list.
    // The order follows the times, t4 before t3, and not the order of the request.
    QCOMPARE(jidsOf(DBLatestFriend::getUnCloseSessionByJids({QStringLiteral("a"), QStringLiteral("b"),
                                                             QStringLiteral("c"), QStringLiteral("zz")})),
             (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // svc is folded and a system notice. KFCNL1 is both as well and is kept out by its jid; c is
    // folded but no notice.
    QCOMPARE(jidsOf(DBLatestFriend::getServiceNumFoldSessions()), QStringList{QStringLiteral("svc")});
}

void TestOpenSessions::orderTextKeptAsGiven()
{
    // QString compares null and empty as equal, so this accepts either for a user without a saved
    // order.
    QCOMPARE(DBLatestFriend::GetUnCloseSessionListOrder(QStringLiteral("u'1")), QString());
    QVERIFY(DBLatestFriend::SaveUnCloseSessionListOrder(QStringLiteral("u'1"), QStringLiteral("a'b")));
    QCOMPARE(DBLatestFriend::GetUnCloseSessionListOrder(QStringLiteral("u'1")), QStringLiteral("a'b"));
    // A second save for the same user replaces the text, so the count stays 1. Quote and comma
    // come back unchanged: the text is stored whole and not split into jids.
    QVERIFY(DBLatestFriend::SaveUnCloseSessionListOrder(QStringLiteral("u'1"), QStringLiteral("c'd,e")));
    QCOMPARE(DBLatestFriend::GetUnCloseSessionListOrder(QStringLiteral("u'1")), QStringLiteral("c'd,e"));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM unclosesessionorder")), QStringList{QStringLiteral("1")});
}

void TestOpenSessions::deleteAllAndMissingOrderTable()
{
    QVERIFY(DBLatestFriend::SaveUnCloseSession(openSession(QStringLiteral("s"), QStringLiteral("t"))));
    QVERIFY(DBLatestFriend::SaveUnCloseSessionListOrder(QStringLiteral("u"), QStringLiteral("s")));
    // Clears the order texts together with the sessions.
    QVERIFY(DBLatestFriend::deleteLocalAllSession());
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM unclosesession")), QStringList{QStringLiteral("0")});
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM unclosesessionorder")), QStringList{QStringLiteral("0")});

    // A file whose order table is gone: the sessions still go, the result tells of the failure.
    QVERIFY(DBLatestFriend::SaveUnCloseSession(openSession(QStringLiteral("s"), QStringLiteral("t"))));
    rows(QStringLiteral("DROP TABLE unclosesessionorder"));
    QVERIFY(!DBLatestFriend::SaveUnCloseSessionListOrder(QStringLiteral("u"), QStringLiteral("s")));
    // False does not mean that the data is unchanged: the count below shows that the session is
    // gone.
    QVERIFY(!DBLatestFriend::deleteLocalAllSession());
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM unclosesession")), QStringList{QStringLiteral("0")});
}

// The clock is passed in, so the result does not depend on the day of the run. 31 May minus three
// months falls on 29 February, the last day of that month in 2024. The last check moves the clock
// to 30 June, as June has no 31st, and so the threshold to 30 March.
void TestOpenSessions::latestSessionTimeUnderFixedClock()
{
    const QDateTime now(QDate(2024, 5, 31), QTime(10, 30), Qt::LocalTime);
    // Three calendar months back, at midnight: 2024-02-29 00:00:00.000.
    addRecent(QStringLiteral("a"), QStringLiteral("2024-05-01 08:00:00"));
    addRecent(QStringLiteral("b"), QStringLiteral("2024-05-01 08:00:01.999"));
    // The window excludes its own start: this row is dropped, while the next one, a millisecond
    // later, is kept.
    addRecent(QStringLiteral("atThreshold"), QStringLiteral("2024-02-29 00:00:00.000"));
    addRecent(QStringLiteral("justAfter"), QStringLiteral("2024-02-29 00:00:00.001"));
    addRecent(QStringLiteral("before"), QStringLiteral("2024-02-28 23:59:59"));
    // Recent enough, but without a jid it gets no entry in the map.
    addRecent(QString(), QStringLiteral("2024-05-01 08:00:00"));
    // Not a date, yet as text it sorts after the threshold. It is expected in the map with the
    // value 0.
    addRecent(QStringLiteral("unreadable"), QStringLiteral("2024-13-99 xx"));

    const QMap<QString, QString> times = DBLatestFriend::getLatestSessionTime(true, now);
    QCOMPARE(times.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("justAfter"),
                                        QStringLiteral("unreadable")}));
    // The map holds 4294967295 minus the epoch seconds, so newer sessions get smaller values. In a
    // UTC zone 08:00 on 1 May 2024 is 1714550400, which gives 2580416895. For b the .999 is cut
    // off, not rounded, so its value is smaller by exactly 1.
    const qint64 a = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::LocalTime).toSecsSinceEpoch();
    QCOMPARE(times.value(QStringLiteral("a")), QString::number(4294967295LL - a));
    QCOMPARE(times.value(QStringLiteral("b")).toLongLong(), times.value(QStringLiteral("a")).toLongLong() - 1);
    QCOMPARE(times.value(QStringLiteral("unreadable")), QStringLiteral("0"));

    // The clock decides the window: a month later "justAfter" has dropped out.
    QVERIFY(!DBLatestFriend::getLatestSessionTime(true, now.addMonths(1)).contains(QStringLiteral("justAfter")));
}

void TestOpenSessions::searchRecentFriends()
{
    addRecent(QStringLiteral("friend1"), QStringLiteral("t1"));
    addRecent(QStringLiteral("stranger"), QStringLiteral("t2"));
    addRecent(QStringLiteral("outsider"), QStringLiteral("t3"));
    addRecent(QStringLiteral("noRoster"), QStringLiteral("t4"));
    addRecent(QStringLiteral("notice"), QStringLiteral("t5"), 1);
    addRecent(QStringLiteral("room9"), QStringLiteral("t6"));
    addRoster(QStringLiteral("friend1"), QStringLiteral("Ann Lee"), 1, 0);
    addRoster(QStringLiteral("stranger"), QStringLiteral("Bob O'Neil"), 0, 0);
    addRoster(QStringLiteral("outsider"), QStringLiteral("Ann Out"), 0, 1);
    addRoster(QStringLiteral("notice"), QStringLiteral("Ann Notice"), 0, 0);
    addRoster(QStringLiteral("room9"), QStringLiteral("Ann Room"), 0, 0);

    // An empty search text lists strangers. friend1 and outsider fail on their roster flags,
    // noRoster has no roster row and notice is a system notice. room9 has the same flags as
    // stranger, which leaves its jid to tell it apart.
    const QMap<QString, FriendData> strangers = DBLatestFriend::searchLatestFriend(QString());
    QCOMPARE(strangers.keys(), QStringList{QStringLiteral("stranger")});
    const FriendData bob = strangers.value(QStringLiteral("stranger"));
    QCOMPARE(bob.getJid(), QStringLiteral("stranger"));
    QCOMPARE(bob.getVcard().getNickName(), QStringLiteral("Bob O'Neil"));
    QCOMPARE(bob.getVcard().getUserId(), QStringLiteral("uid-stranger"));
    QCOMPARE(bob.getVcard().getEmployeeCode(), QStringLiteral("E01"));
    QCOMPARE(bob.getVcard().getPhotoName(), QStringLiteral("p.png"));
    QVERIFY(bob.getVcard().getIsEmployee());
    QCOMPARE(bob.getVcard().getCompanyCode(), QStringLiteral("C1"));
    QCOMPARE(bob.getVcard().getNamePY(), QStringLiteral("py"));
    QCOMPARE(bob.getVcard().getFirstNameLatterPY(), QStringLiteral("fl"));
    QCOMPARE(bob.getMySetName(), QStringLiteral("mine"));
    QCOMPARE(bob.getExtension2(), QStringLiteral("ext"));

    // With a text the friend flags no longer exclude anyone, so friend1 and outsider are found.
    // Ann Notice and Ann Room match by name but remain left out.
    QCOMPARE(DBLatestFriend::searchLatestFriend(QStringLiteral("Ann")).keys(),
             (QStringList{QStringLiteral("friend1"), QStringLiteral("outsider")}));
    QCOMPARE(DBLatestFriend::searchLatestFriend(QStringLiteral("O'Neil")).keys(), QStringList{QStringLiteral("stranger")});
}

// From newest to oldest the rows are quiet, KFCNL1, sysmsg1, c1, room1, u1. The expected lists
// below follow from this sequence and from what a reader filters out.
void TestOpenSessions::furtherReaders()
{
    addRecent(QStringLiteral("c1"), QStringLiteral("2024-01-01 00:00:03.250"));
    addRecent(QStringLiteral("room1"), QStringLiteral("2024-01-01 00:00:02"));
    addRecent(QStringLiteral("sysmsg1"), QStringLiteral("2024-01-01 00:00:04"));
    addRecent(QStringLiteral("KFCNL1"), QStringLiteral("2024-01-01 00:00:05"));
    addRecent(QStringLiteral("quiet"), QStringLiteral("2024-01-01 00:00:06"));
    addRecent(QStringLiteral("u1"), QStringLiteral("2024-01-01 00:00:01"));
    // No column names are given, so this insert depends on the table having three columns in this
    // order. The row is what keeps quiet out of the hint list below.
    rows(QStringLiteral("INSERT INTO sessionsetting VALUES ('quiet', 'F', 'T')"));
    addRoster(QStringLiteral("u1"), QStringLiteral("Cleo"), 1, 0);
    rows(QStringLiteral("INSERT INTO mucrecord (roomJid, roomName, headImage) VALUES ('room1', 'Club', 'h.png')"));

    // sysmsg1 and KFCNL1 are filtered out in both modes; mode 1 drops room1 as well.
    QCOMPARE(DBLatestFriend::getRecentChatJids(0),
             (QStringList{QStringLiteral("quiet"), QStringLiteral("c1"), QStringLiteral("room1"), QStringLiteral("u1")}));
    QCOMPARE(DBLatestFriend::getRecentChatJids(1), (QStringList{QStringLiteral("quiet"), QStringLiteral("c1"),
                                                                QStringLiteral("u1")}));
    // The arguments are a limit and an offset, counted after filtering. Without quiet, sysmsg1 and
    // KFCNL1 there remain c1, room1 and u1, so an offset of 2 leaves u1.
    QCOMPARE(DBLatestFriend::getHintSessionJids(2, 0), (QVector<QString>{QStringLiteral("c1"), QStringLiteral("room1")}));
    QCOMPARE(DBLatestFriend::getHintSessionJids(10, 2), QVector<QString>{QStringLiteral("u1")});

    // Here the offset counts unfiltered rows: skipping quiet, KFCNL1 and sysmsg1 leads to c1.
    const QVector<DBFriendData> page = DBLatestFriend::getLatestFriendPage(1, 3);
    QCOMPARE(page.size(), 1);
    QCOMPARE(page.first().getJid(), QStringLiteral("c1"));
    // The page cuts the milliseconds off the time, while getLatestFriend() keeps .250 in the
    // display time.
    QCOMPARE(page.first().getTime(), QStringLiteral("2024-01-01 00:00:03"));
    QCOMPARE(DBLatestFriend::getLatestFriend(QStringLiteral("c1")).getDisplayTime(),
             QStringLiteral("2024-01-01 00:00:03.250"));
    // An unknown jid gives a record with an empty jid, which is how a caller can tell that nothing
    // was found.
    QCOMPARE(DBLatestFriend::getLatestFriend(QStringLiteral("none")).getJid(), QString());
    const MessageData message = DBLatestFriend::getLatestMessage(QStringLiteral("u1"));
    QCOMPARE(message.time, QStringLiteral("2024-01-01 00:00:01"));
    QCOMPARE(message.content, QStringLiteral("c u1"));
    // A QMap sorts its keys, and the capital K comes before the small c, so this order says
    // nothing about time.
    QCOMPARE(DBLatestFriend::getLatestFriendMap().keys(), (QStringList{QStringLiteral("KFCNL1"), QStringLiteral("c1")}));

    // Name and icon travel in the record's first and third slots.
    const QVector<DBFriendData> found = DBLatestFriend::searchLatestSession(QStringLiteral("l"));
    // The letter occurs in the room name Club and the nickname Cleo. The room comes first because
    // its time is one second later.
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).getJid(), QStringLiteral("room1"));
    QCOMPARE(found.at(0).getOwnerId(), QStringLiteral("Club"));
    QCOMPARE(found.at(0).getSpareText1(), QStringLiteral("h.png"));
    QCOMPARE(found.at(1).getOwnerId(), QStringLiteral("Cleo"));

    // The two sessions differ in jid and top mark but share the time x, so the mark alone decides
    // which one is returned.
    QVERIFY(DBLatestFriend::SaveUnCloseSession(openSession(QStringLiteral("t1"), QStringLiteral("x"), true)));
    QVERIFY(DBLatestFriend::SaveUnCloseSession(openSession(QStringLiteral("t2"), QStringLiteral("x"))));
    QCOMPARE(DBLatestFriend::getTopSessionJids(), QStringList{QStringLiteral("t1")});
}

void TestOpenSessions::withoutDatabase()
{
    closeAllDatabases();
    QVERIFY(!DBLatestFriend::SaveUnCloseSession(openSession(QStringLiteral("s"), QStringLiteral("t"))));
    QVERIFY(!DBLatestFriend::UpdateServiceNumSessionIsFold(QStringLiteral("s"), true));
    QVERIFY(!DBLatestFriend::deleteLocalAllSession());
    QVERIFY(!DBLatestFriend::SaveUnCloseSessionListOrder(QStringLiteral("u"), QStringLiteral("s")));
    // The call returns nothing to check; it merely has to come back without an open database.
    DBLatestFriend::batchSaveLatestFriend({openSession(QStringLiteral("s"), QStringLiteral("t"))}, true);
    QVERIFY(DBLatestFriend::getUnCloseSessions({}).isEmpty());
    QVERIFY(DBLatestFriend::getLatestSessionTime().isEmpty());
    QVERIFY(DBLatestFriend::searchLatestFriend(QString()).isEmpty());
}

// Defines main() for this test, so the file must be linked into an executable of its own, apart
// from other files that use such a macro.
QTEST_GUILESS_MAIN(TestOpenSessions)
#include "tst_sessions_open.moc"
