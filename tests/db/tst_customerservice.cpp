/*
 * Runs the customer-service database classes against a real basic-info database and checks what
 * they store, return and log. Each test, and each data row of a test, starts on a new fixture
 * whose database is opened beforehand and dropped afterwards. Records come from small builder
 * functions, go in through the class under test, and are read back through that class or by raw
 * SQL. Log lines naming DBCaldune serve as the second witness: many tests expect none after normal
 * work, and some expect exactly one after a provoked key conflict.
 */
#include "DBTestFixture.h"
#include "../appcore/TestLog.h"

#include "db/DBAgentInfo.h"
#include "db/DBAgentSession.h"
#include "db/DBChannel.h"
#include "db/DBChannelQuickRply.h"
#include "db/DBChatAndQuickVersion.h"
#include "db/DBChatSum.h"
#include "db/DBChatSummary.h"
#include "db/DBCommentAgent.h"
#include "db/DBInstall.h"
#include "db/DBWorkgroup.h"

#include <QtTest>

namespace {

// Reads one column by raw SQL on the current connection, past the classes under test, so a check
// sees the stored values themselves. Results are strings, so a count is compared with "1", not 1.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

// The apostrophe in the welcome text makes each saved workgroup a quoting test too. The channel
// argument lets a test give a workgroup an owner that differs from the channel it is saved under.
CSWorkGroupData workgroup(const QString& id, const QString& channel = QString())
{
    CSWorkGroupData w;
    w.workgroupId = id;
    w.channelId = channel;
    w.workgroupName = QStringLiteral("group ") + id;
    w.welcome = QStringLiteral("Welcome, it's ") + id;
    return w;
}

CSChannelData channel(const QString& id, const QList<CSWorkGroupData>& workgroups = {})
{
    CSChannelData c;
    c.channelId = id;
    c.channelName = QStringLiteral("Sales ") + id;
    c.photoName = QStringLiteral("photo.png");
    c.welcome = QStringLiteral("Hello, we're here");
    c.status = 2;
    c.allowClose = true;
    // Above 4294967295, the largest unsigned 32-bit value, so a version narrowed to 32 bits on the
    // way in or out would not compare equal.
    c.version = Q_INT64_C(5000000000);
    c.allowOpen = true;
    c.isAgentFormExist = true;
    c.isEnableRobot = true;
    c.namePY = QStringLiteral("xs");
    c.robotNickName = QStringLiteral("Robo");
    c.robotIcon = QStringLiteral("robot.png");
    c.workgroupList = workgroups;
    return c;
}

QStringList workgroupsOf(const QString& channelId)
{
    QStringList ids;
    for (const CSWorkGroupData& w : DBWorkgroup::getWorkgroupByChannel(channelId))
        ids.append(w.workgroupId);
    // Sorted so that the tests do not depend on the order in which the database returns rows;
    // expected lists must therefore be written in sorted order.
    ids.sort();
    return ids;
}

AgentData agent(const QString& jid, const QStringList& workgroups, qint64 version = 1)
{
    AgentData a;
    a.agentJid = jid;
    a.name = QStringLiteral("Agent ") + jid;
    a.userName = QStringLiteral("user.") + jid;
    a.workGroupIds = workgroups;
    a.channelId = QStringLiteral("c1");
    // The icon goes in through its setter and iconPath is not assigned here; agentBatchUpsert
    // compares a loaded agent's iconPath with that of an agent built by this function.
    a.setIconName(QStringLiteral("agent.png"));
    a.status = 1;
    a.maxChats = 8;
    a.version = version;
    return a;
}

// The three tree tables behind one face, so one table of cases covers them all.
struct TreeStore
{
    const char* name;
    // Placed directly into SQL text by treeNodes, because a table name cannot be bound as a
    // statement value.
    const char* table;
    const char* idColumn;
    // Text the log must contain when an insert into this table fails. It is matched literally,
    // full-width punctuation included, so it has to follow the message in the class exactly.
    const char* insertFailed;
    // Plain function pointers: only a lambda that captures nothing converts to them, so an entry
    // can use its arguments and globals but no local state.
    void (*save)(const QString& id, bool group, const QString& text);
    void (*remove)(const QString& id);
    bool (*exists)(const QString& id);
    QStringList (*texts)();
};

CstSrvQukRplyData reply(const QString& id, bool group, const QString& text)
{
    CstSrvQukRplyData r;
    r.quikrplyId = id;
    r.quikrplyIsGrp = group;
    r.quikrplyName = QStringLiteral("name ") + id;
    r.quikrplyCont = text;
    r.quikrplyPId = QStringLiteral("root");
    return r;
}

ChatSummaryData summary(const QString& id, bool group, const QString& text)
{
    ChatSummaryData s;
    s.chatsumId = id;
    s.chatsumIsGrp = group;
    s.chatsumName = QStringLiteral("name ") + id;
    s.chatsumCont = text;
    s.chatsumPId = QStringLiteral("root");
    return s;
}

// The choice of field has to be made with if constexpr: in an ordinary if both branches would be
// compiled for each record type, and the member named in the other branch would have to exist. A
// type other than ChatSummaryData must have quikrplyCont.
template <typename Record>
QStringList textsOf(const QList<Record>& records)
{
    QStringList texts;
    for (const Record& r : records) {
        if constexpr (std::is_same_v<Record, ChatSummaryData>)
            texts.append(r.chatsumCont);
        else
            texts.append(r.quikrplyCont);
    }
    texts.sort();
    return texts;
}

// The order matters: treeSearches picks the search call by index 0, 1 or the rest, and
// treeSearches_data takes index 2 for the summaries. Inserting or moving an entry means changing
// both.
const TreeStore kTreeStores[] = {
    {"personal quick replies", "cs_quikrply", "quikrplyId", "DBChannel::saveQuickReply（）,ERROR:保存频道信息失败",
     [](const QString& id, bool g, const QString& t) { DBChannel::saveQuickReply(reply(id, g, t)); },
     &DBChannel::deleteQuickReply, &DBChannel::isQuickReplyExist,
     [] { return textsOf(DBChannel::getQuickReplies()); }},
    {"channel quick replies", "cs_channelquikrply", "quikrplyId",
     "DBChannelQuickRply::saveChannelQuickReply（）,ERROR:保存频道信息失败",
     [](const QString& id, bool g, const QString& t) { DBChannelQuickRply::saveChannelQuickReply(reply(id, g, t)); },
     &DBChannelQuickRply::deleteChannelQuickReply, &DBChannelQuickRply::isChannelQuickReplyExist,
     [] { return textsOf(DBChannelQuickRply::getChannelQuickReplies()); }},
    {"chat summaries", "cs_chatsummary", "chatsumId", "DBChatSummary::saveChatSum（）,ERROR:保存频道信息失败",
     [](const QString& id, bool g, const QString& t) { DBChatSummary::saveChatSum(summary(id, g, t)); },
     &DBChatSummary::deleteChatSum, &DBChatSummary::isChatSumExist,
     [] { return textsOf(DBChatSummary::getChatSums(QString())); }},
};

// Texts stored for the searches: two groups and leaves with wildcards and apostrophes.
const QStringList kSearchTexts{"50% off", "500 items", "a_b", "aXb", "it's fine", "c\\d"};

// Stores the leaves under n0 to n5 and one group under g1, seven records in all. The group's text
// also contains "50%", so a search for that shows whether groups are part of the result.
void storeSearchTexts(const TreeStore& store)
{
    for (int i = 0; i < kSearchTexts.size(); ++i)
        store.save(QStringLiteral("n%1").arg(i), false, kSearchTexts.at(i));
    store.save(QStringLiteral("g1"), true, QStringLiteral("50% group"));
}

} // namespace

class TestCustomerService : public QObject
{
    Q_OBJECT

    TestLog m_log;
    // Held by pointer so that init() can build a new fixture for each run and cleanup() can
    // destroy it at a set moment.
    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        DBInstall();
    }

    void cleanupTestCase() { m_log.stop(); }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what another stored. If a check here fails, the test it precedes is not run.
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
        // The returned lines are dropped on purpose: what was logged while the database was opened
        // should not count in a test's own log checks.
        m_log.newLines();
    }

    // Runs after a failed test as well, so a failure does not leave its fixture to the next one.
    void cleanup() { m_fx.reset(); }

    void channelSaveReplacesWorkgroups();
    void conflictingWorkgroupIsLoggedRestStored();
    void channelReads();
    void channelSearch_data();
    void channelSearch();
    void topChannelList();
    void agentBatchUpsert();
    void agentSessions();
    void treeNodes_data();
    void treeNodes();
    void treeSearches_data();
    void treeSearches();
    void sessionMarks();
    void versionKinds_data();
    void versionKinds();
};

// Follows one channel through repeated saves: the channel row is updated in place, while its
// workgroups are replaced as a set, so {w1, w2} followed by {w3} leaves only w3.
void TestCustomerService::channelSaveReplacesWorkgroups()
{
    // w2 is built with the channel "elsewhere", yet must be stored under c'1: the id of the
    // channel being saved wins over the one in the workgroup record.
    DBChannel::saveChannel(channel("c'1", {workgroup("w1"), workgroup("w2", "elsewhere")}));
    QCOMPARE(workgroupsOf("c'1"), (QStringList{"w1", "w2"}));
    QCOMPARE(rows("SELECT channelId FROM cs_workgroup WHERE workgroupId = 'w2'"), QStringList{"c'1"});

    CSChannelData second = channel("c'1", {workgroup("w3")});
    second.channelName = QStringLiteral("Support's desk");
    second.allowClose = false;
    DBChannel::saveChannel(second);
    QCOMPARE(rows("SELECT count(*) FROM cs_channel"), QStringList{"1"});
    QCOMPARE(workgroupsOf("c'1"), QStringList{"w3"});

    const CSChannelData read = DBChannel::getChannel("c'1");
    QCOMPARE(read.channelId, QStringLiteral("c'1"));
    QCOMPARE(read.channelName, QStringLiteral("Support's desk"));
    QCOMPARE(read.welcome, QStringLiteral("Hello, we're here"));
    QCOMPARE(read.status, 2);
    QVERIFY(!read.allowClose);
    QVERIFY(read.allowOpen && read.isAgentFormExist && read.isEnableRobot);
    QCOMPARE(read.version, Q_INT64_C(5000000000));
    QCOMPARE(read.namePY, QStringLiteral("xs"));
    QCOMPARE(read.robotNickName, QStringLiteral("Robo"));
    QCOMPARE(read.robotIcon, QStringLiteral("robot.png"));
    QCOMPARE(read.workgroupList.size(), 1);
    QCOMPARE(read.workgroupList.first().welcome, QStringLiteral("Welcome, it's w3"));
    QCOMPARE(read.workgroupList.first().channelId, QStringLiteral("c'1"));
    // workgroup() assigns no status, so -2 is what a status nobody set reads back as.
    QCOMPARE(read.workgroupList.first().status, -2);

    // An empty list counts as a replacement too: it removes the stored workgroups instead of
    // leaving them alone.
    DBChannel::saveChannel(channel("c'1"));
    QVERIFY(workgroupsOf("c'1").isEmpty());
    QVERIFY(m_log.newLinesWith({"DBCaldune"}).isEmpty());

    // The update-and-replace path outside the save.
    DBChannel::updateChannel(channel("c'1", {workgroup("w4"), workgroup("w5")}));
    QCOMPARE(workgroupsOf("c'1"), (QStringList{"w4", "w5"}));
    // Deleting the channel has to take its workgroups along, otherwise w4 and w5 would still be
    // found under c'1.
    DBChannel::deleteChannel("c'1");
    QVERIFY(!DBChannel::isChannelExist("c'1"));
    QVERIFY(workgroupsOf("c'1").isEmpty());
}

// A workgroup id is unique across channels. w1 already belongs to c1, so saving it with c2 fails
// for that one row and is logged, while c2 itself and w2 are stored and c1 keeps w1.
void TestCustomerService::conflictingWorkgroupIsLoggedRestStored()
{
    DBChannel::saveChannel(channel("c1", {workgroup("w1")}));
    DBChannel::saveChannel(channel("c2", {workgroup("w1"), workgroup("w2")}));
    QVERIFY(DBChannel::isChannelExist("c2"));
    QCOMPARE(workgroupsOf("c1"), QStringList{"w1"});
    QCOMPARE(workgroupsOf("c2"), QStringList{"w2"});
    const QStringList logged = m_log.newLinesWith({"[ERROR]", "DBCaldune.cpp:", "UNIQUE"});
    QCOMPARE(logged.size(), 1);
    // The save committed: the connection takes a new transaction, and another reader sees c2.
    QSqlDatabase db = currentDatabase();
    QVERIFY(db.transaction());
    QVERIFY(db.commit());
    QCOMPARE(DBTest::sqlite3(m_fx->userFolder() + "/basicInfo.db", "SELECT workgroupId FROM cs_workgroup "
                                                                     "WHERE channelId = 'c2'"),
             QStringLiteral("w2"));
}

void TestCustomerService::channelReads()
{
    DBChannel::saveChannel(channel("c1"));
    // Sets flag values that the save would not write, to pin down how each is read: 2 counts as
    // true for allowClose but as false for isAgentFormExist and isEnableRobot.
    rows("UPDATE cs_channel SET allowClose = 2, allowOpen = 0, isAgentFormExist = 2, isEnableRobot = 2");
    const CSChannelData read = DBChannel::getChannel("c1");
    QVERIFY(read.allowClose);
    QVERIFY(!read.allowOpen);
    QVERIFY(!read.isAgentFormExist);
    QVERIFY(!read.isEnableRobot);
    QCOMPARE(DBChannel::getChannelVersion("c1"), Q_INT64_C(5000000000));

    // Workgroups stored under an unknown channel still come with its default record.
    DBWorkgroup::saveWorkgroup("ghost", {workgroup("w9")});
    const CSChannelData ghost = DBChannel::getChannel("ghost");
    QCOMPARE(ghost.channelId, QString());
    QCOMPARE(ghost.channelName, QString());
    QCOMPARE(ghost.workgroupList.size(), 1);
    // An unknown channel has version 0 even when workgroups are stored under its id.
    QCOMPARE(DBChannel::getChannelVersion("ghost"), qint64(0));
    QVERIFY(!DBChannel::isChannelExist(QString()));
}

void TestCustomerService::channelSearch_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("everything") << "" << QStringList{"c1", "c2", "c3", "c4"};
    // The channel names are chosen so that a wildcard would show: with % as a wildcard "50%" would
    // also find "Bob's 500" (c3), and with _ as one "a_b" would also find "aXb" (c4).
    QTest::newRow("percent literally") << "50%" << QStringList{"c1"};
    QTest::newRow("underscore literally") << "a_b" << QStringList{"c2"};
    QTest::newRow("apostrophe") << "Bob's" << QStringList{"c3"};
    // Only c4 has the namePY "zx", and its name does not contain it, so this hit comes from that
    // field and shows that case is ignored.
    QTest::newRow("pinyin") << "ZX" << QStringList{"c4"};
}

void TestCustomerService::channelSearch()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, ids);
    const QStringList names{"50% desk", "a_b desk", "Bob's 500", "aXb"};
    for (int i = 0; i < names.size(); ++i) {
        // Channels are numbered from 1 and workgroups from 0. Each channel gets a workgroup id of
        // its own, since a repeated one would be refused by the unique key.
        CSChannelData c = channel(QStringLiteral("c%1").arg(i + 1), {workgroup(QStringLiteral("w%1").arg(i))});
        c.channelName = names.at(i);
        c.namePY = i == 3 ? QStringLiteral("zx") : QStringLiteral("p");
        DBChannel::saveChannel(c);
    }
    QStringList found;
    for (const CSChannelData& c : DBChannel::searchChannels(keyword)) {
        found.append(c.channelId);
        // Search results leave the workgroup list empty although each channel was saved with one;
        // a caller that needs the workgroups has to load them separately.
        QVERIFY(c.workgroupList.isEmpty());
        QCOMPARE(c.robotIcon, QStringLiteral("robot.png"));
    }
    found.sort();
    QCOMPARE(found, ids);
}

void TestCustomerService::topChannelList()
{
    QVERIFY(DBChannel::getChannelTopList("u1").isEmpty());
    // Empty parts between, before and after the commas are dropped, so this text gives the two ids
    // c'1 and c2.
    QVERIFY(DBChannel::saveChannelTopList("u1", ",c'1,,c2,"));
    QCOMPARE(DBChannel::getChannelTopList("u1"), (QStringList{"c'1", "c2"}));
    QVERIFY(DBChannel::saveChannelTopList("u1", "c3"));
    QCOMPARE(DBChannel::getChannelTopList("u1"), QStringList{"c3"});
    QVERIFY(DBChannel::saveChannelTopList("u1", ""));
    QVERIFY(DBChannel::getChannelTopList("u1").isEmpty());
    // Each save overwrites the user's single row; saving an empty list empties that row and does
    // not delete it.
    QCOMPARE(rows("SELECT count(*) FROM cs_topchannelIdlist"), QStringList{"1"});
}

void TestCustomerService::agentBatchUpsert()
{
    const qint64 big = Q_INT64_C(7000000000);
    // One batch with the awkward cases together: an empty jid, which is skipped; an agent without
    // workgroups; and a1 twice, where the later record wins, so its groups end as "a,c" and its
    // version as 7000000000.
    DBAgentInfo::saveAgentInfoList({agent("", {"x"}), agent("a1", {"a", "", "b"}), agent("a2", {}),
                                    agent("o'neil", {"g"}), agent("a1", {"a", "c"}, big)});
    DBAgentInfo::saveAgentInfoList({agent("o'neil", {"h"})});
    QCOMPARE(rows("SELECT agentJid || '=' || workGroupId FROM cs_agentInfo ORDER BY agentJid"),
             (QStringList{"a1=a,c", "a2=", "o'neil=h"}));
    QVERIFY(m_log.newLinesWith({"DBCaldune"}).isEmpty());

    const AgentData a1 = DBAgentInfo::getAgentInfo("a1");
    QCOMPARE(a1.agentJid, QStringLiteral("a1"));
    QCOMPARE(a1.workGroupIds, (QStringList{"a", "c"}));
    QCOMPARE(a1.version, big);
    QCOMPARE(DBAgentInfo::getAgentVersion("a1"), big);
    QCOMPARE(a1.name, QStringLiteral("Agent a1"));
    QCOMPARE(a1.userName, QStringLiteral("user.a1"));
    QCOMPARE(a1.iconName, QStringLiteral("agent.png"));
    QCOMPARE(a1.iconPath, agent("a1", {}).iconPath);
    QCOMPARE(a1.maxChats, 8);
    QCOMPARE(a1.status, 1);
    QVERIFY(DBAgentInfo::getAgentInfo("a2").workGroupIds.isEmpty());

    const AgentData unknown = DBAgentInfo::getAgentInfo("nobody");
    QCOMPARE(unknown.agentJid, QString());
    // The two ways of asking differ for an unknown agent: the default record carries version -1,
    // while getAgentVersion returns 0.
    QCOMPARE(unknown.version, qint64(-1));
    QCOMPARE(DBAgentInfo::getAgentVersion("nobody"), qint64(0));
    QVERIFY(!DBAgentInfo::isAgentExist(QString()));

    AgentData changed = agent("a2", {"z"});
    changed.maxChats = 3;
    DBAgentInfo::updateAgentInfo(changed);
    QCOMPARE(DBAgentInfo::getAgentInfo("a2").maxChats, 3);
    DBAgentInfo::deleteAgent("a2");
    QVERIFY(!DBAgentInfo::isAgentExist("a2"));
}

void TestCustomerService::agentSessions()
{
    QCOMPARE(DBAgentSession::getAgentSessionId("s'1"), QString());
    DBAgentSession::saveAgentSessionId("s'1", "as1");
    // A second save for the same session replaces the value and logs nothing, unlike the empty id
    // further down.
    DBAgentSession::saveAgentSessionId("s'1", "as2");
    QCOMPARE(DBAgentSession::getAgentSessionId("s'1"), QStringLiteral("as2"));
    QVERIFY(DBAgentSession::isSessionExist("s'1"));
    QVERIFY(!DBAgentSession::isSessionExist(QString()));
    DBAgentSession::deleteAgentSessionId("s'1");
    QVERIFY(!DBAgentSession::isSessionExist("s'1"));
    QVERIFY(m_log.newLinesWith({"DBCaldune"}).isEmpty());

    // An empty session id is inserted without a lookup, so the second one fails on the key.
    DBAgentSession::saveAgentSessionId(QString(), "e1");
    DBAgentSession::saveAgentSessionId(QString(), "e2");
    QCOMPARE(rows("SELECT agentSessionId FROM cs_agent_session"), QStringList{"e1"});
    // Exactly one line: the first insert with the empty id succeeded, and e1 stays because the
    // failed second insert changes nothing.
    QCOMPARE(m_log.newLinesWith({"DBCaldune.cpp:", "保存agentSessionId信息失败", "，数据库错误:"}).size(), 1);
}

void TestCustomerService::treeNodes_data()
{
    QTest::addColumn<int>("store");
    // The row carries the table index, not the entry, as a struct of function pointers would first
    // need to be registered as a meta type to be a data column.
    for (int i = 0; i < int(std::size(kTreeStores)); ++i)
        QTest::addRow("%s", kTreeStores[i].name) << i;
}

void TestCustomerService::treeNodes()
{
    QFETCH(int, store);
    const TreeStore& s = kTreeStores[store];
    s.save("n'1", false, "first");
    // Same id with both the group flag and the text changed: the record is replaced, so one row
    // with the new text remains.
    s.save("n'1", true, "second's");
    QVERIFY(s.exists("n'1"));
    QCOMPARE(s.texts(), QStringList{"second's"});
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM %1").arg(s.table)), QStringList{"1"});
    QVERIFY(m_log.newLinesWith({"DBCaldune"}).isEmpty());

    s.save(QString(), false, "no id");
    // An empty id is reported as not existing even when such a row is stored, so this save inserts
    // again instead of updating. The insert fails, "no id" stays, and one error is logged.
    s.save(QString(), false, "no id again");
    QVERIFY(!s.exists(QString()));
    QCOMPARE(s.texts(), (QStringList{"no id", "second's"}));
    QCOMPARE(m_log.newLinesWith({"[ERROR]", "DBCaldune.cpp:", s.insertFailed, "，数据库错误:"}).size(), 1);

    s.remove("n'1");
    QVERIFY(!s.exists("n'1"));
    QCOMPARE(s.texts(), QStringList{"no id"});
}

void TestCustomerService::treeSearches_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("found");
    for (int i = 0; i < int(std::size(kTreeStores)); ++i) {
        // Only the summary read returns groups, so "50%" finds "50% group" there besides "50%
        // off"; the reply searches return the leaf alone. "500 items" would appear in either if %
        // acted as a wildcard.
        const bool summaries = i == 2;
        QTest::addRow("%s: percent", kTreeStores[i].name)
            << i << "50%" << (summaries ? QStringList{"50% group", "50% off"} : QStringList{"50% off"});
        QTest::addRow("%s: underscore", kTreeStores[i].name) << i << "a_b" << QStringList{"a_b"};
        QTest::addRow("%s: apostrophe", kTreeStores[i].name) << i << "it's" << QStringList{"it's fine"};
        // The C++ literal stands for c\d with one backslash, which must be matched as an ordinary
        // character even if the search uses a backslash to escape wildcards.
        QTest::addRow("%s: backslash", kTreeStores[i].name) << i << "c\\d" << QStringList{"c\\d"};
    }
}

// Reply searches return leaf texts after what the list held; summary reads include groups.
void TestCustomerService::treeSearches()
{
    QFETCH(int, store);
    QFETCH(QString, keyword);
    QFETCH(QStringList, found);
    storeSearchTexts(kTreeStores[store]);
    // An entry already in the list shows that the reply searches append to it and do not clear it.
    // The summary branch appends its own results, so the checks below fit all three stores.
    QStringList texts{"kept"};
    if (store == 0) {
        QVERIFY(DBChannel::searchQuickReply(keyword, texts));
    } else if (store == 1) {
        QVERIFY(DBChannelQuickRply::searchChannelQuickReply(keyword, texts));
    } else {
        texts.append(textsOf(DBChatSummary::getChatSums(keyword)));
        QCOMPARE(DBChatSummary::getChatSums(QString()).size(), kSearchTexts.size() + 1);
    }
    // Has to come before the sort: "50% off", for one, sorts ahead of "kept", and the first entry
    // would then be a search result.
    QCOMPARE(texts.takeFirst(), QStringLiteral("kept"));
    texts.sort();
    QCOMPARE(texts, found);
}

void TestCustomerService::sessionMarks()
{
    QVERIFY(!DBChatSum::isChatSumAgentSession("as1"));
    DBChatSum::saveChatSumAgentSession("as1");
    // Marking the same session twice is harmless: the count below stays at one row and nothing is
    // logged.
    DBChatSum::saveChatSumAgentSession("as1");
    QVERIFY(DBChatSum::isChatSumAgentSession("as1"));
    // The two kinds of mark are kept apart: as1 is marked for the chat summary and must not appear
    // as marked for the comment.
    QVERIFY(!DBCommentAgent::isCommentAgentSession("as1"));
    DBCommentAgent::saveCommentAgentSession("as'2");
    QVERIFY(DBCommentAgent::isCommentAgentSession("as'2"));
    QVERIFY(!DBChatSum::isChatSumAgentSession(QString()));
    QCOMPARE(rows("SELECT count(*) FROM cs_chatsum"), QStringList{"1"});
    QVERIFY(m_log.newLinesWith({"DBCaldune"}).isEmpty());
}

void TestCustomerService::versionKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("others");
    QTest::newRow("summaries") << "0" << QStringList{"1", "2"};
    QTest::newRow("personal replies") << "1" << QStringList{"0", "2"};
    QTest::newRow("channel replies") << "2" << QStringList{"0", "1"};
}

// Separates two kinds of "no version": "-1" while the account has nothing stored, and "0" for a
// kind not yet saved once another kind of the same account has been.
void TestCustomerService::versionKinds()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, others);
    QCOMPARE(DBChatAndQuickVersion::getVersion("me@im", kind), QStringLiteral("-1"));
    DBChatAndQuickVersion::saveVersion("me@im", kind, "7");
    QCOMPARE(DBChatAndQuickVersion::getVersion("me@im", kind), QStringLiteral("7"));
    for (const QString& other : others)
        QCOMPARE(DBChatAndQuickVersion::getVersion("me@im", other), QStringLiteral("0"));

    // An empty version is kept as it is and does not block the next one.
    DBChatAndQuickVersion::saveVersion("me@im", kind, "");
    QCOMPARE(DBChatAndQuickVersion::getVersion("me@im", kind), QString(""));
    DBChatAndQuickVersion::saveVersion("me@im", kind, "8");
    QCOMPARE(DBChatAndQuickVersion::getVersion("me@im", kind), QStringLiteral("8"));
    // Saving one kind must leave the other's value alone, as both sit in the account's single row.
    DBChatAndQuickVersion::saveVersion("me@im", others.first(), "9");
    QCOMPARE(DBChatAndQuickVersion::getVersion("me@im", kind), QStringLiteral("8"));
    QCOMPARE(DBChatAndQuickVersion::getVersion("me@im", others.first()), QStringLiteral("9"));

    // Kind "3" is not one of the known ones: saving it creates no row for other@im, so the count
    // stays 1, and reading it gives "-1" even for an account that has versions.
    DBChatAndQuickVersion::saveVersion("other@im", "3", "1");
    QCOMPARE(DBChatAndQuickVersion::getVersion("me@im", "3"), QStringLiteral("-1"));
    QCOMPARE(rows("SELECT count(*) FROM cs_chatandquickversion"), QStringList{"1"});
}

// Supplies a main() built on QCoreApplication, so the tests need no display. The .moc include
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCustomerService)
#include "tst_customerservice.moc"
