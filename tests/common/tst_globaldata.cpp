/*
 * Checks the application-wide context object and the CommonFun forwarders that reach it through
 * one published pointer. A test either publishes a context and goes through CommonFun, or builds a
 * CGlobalData of its own and calls it directly. The forwarder table runs each getter in three
 * states: no context, fresh context, and after a write. Helpers turn records and maps into short
 * texts so that one string comparison covers a whole result. The published pointer, the two object
 * factories and the month reader outlive a single test, so each test has to leave them cleared for
 * the next one.
 */
#include "common/CGlobalData.h"
#include "common/CServerSettings.h"
#include "common/CommonFun.h"

#include <QNetworkInterface>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using Reader = std::function<QString()>;
using Writer = std::function<void()>;
// Qt Test keeps table cells by meta type, so both function types have to be declared before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Writer)

namespace {

// Publishes a context with server settings for one scope and withdraws it on exit.
struct PublishedContext
{
    // Declared before the context on purpose: members are destroyed in reverse order, so the
    // settings object outlives the context that holds a pointer to it.
    CServerSettings settings;
    CGlobalData context;

    PublishedContext()
    {
        context.setServerSettings(&settings);
        CommonFun::setGlobalData(&context);
    }
    // The destructor body runs before the members are destroyed, so the pointer is withdrawn while
    // both objects still exist.
    ~PublishedContext() { CommonFun::setGlobalData(nullptr); }
};

// Gives flags and pointer checks the same text form as other values, so they fit the QString
// columns of the forwarder table.
QString boolText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Null while no context is published. Table rows that call the context directly must check it,
// because their writer also runs once without a context.
CGlobalData* ctx()
{
    return CGlobalData::instance();
}

FriendData friendWithGroup(const QString& jid, const QString& group)
{
    FriendData data(jid);
    data.groupName = group;
    return data;
}

// "key=jid/group" per entry, in key order.
QString describe(const QMap<QString, FriendData>& map)
{
    // QMap iterates in ascending key order, so the text does not depend on the order of insertion.
    // An entry with a default record shows up as "b=/", which tells it apart from a key that is
    // absent.
    QStringList parts;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().jid + QLatin1Char('/') + it.value().groupName;
    return parts.join(QLatin1Char(','));
}

// An empty record reads as "/0", while a record made for an unknown id "a" reads as "a/0". The
// tables rely on that difference.
QString describe(const PresenceData& p)
{
    return p.userId + QLatin1Char('/') + QString::number(p.showType);
}

QString describe(const QMap<QString, PresenceData>& map)
{
    QStringList parts;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + describe(it.value());
    return parts.join(QLatin1Char(','));
}

QString describe(const QMap<QString, MucData>& map)
{
    // The two flags are printed as adjacent digits, flag 1 first and flag 6 second. "of1=of1/9/01"
    // therefore means room of1, limit 9, flag 1 off and flag 6 on.
    QStringList parts;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().roomJid + QLatin1Char('/')
                     + QString::number(it.value().maxUsers) + QLatin1Char('/')
                     + QString::number(it.value().groupFlag1) + QString::number(it.value().groupFlag6);
    return parts.join(QLatin1Char(','));
}

QString describe(const QMap<QString, CServiceNumData>& map)
{
    QStringList parts;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().name;
    return parts.join(QLatin1Char(','));
}

QString describe(const QMap<QString, FlaggedText>& map)
{
    // The flag follows the text as a digit, so the text "t" with its flag set under the key "k"
    // gives "k=t/1".
    QStringList parts;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().text + QLatin1Char('/')
                     + QString::number(it.value().flag);
    return parts.join(QLatin1Char(','));
}

MucData room(const QString& jid, int maxUsers)
{
    MucData data(jid);
    data.maxUsers = maxUsers;
    return data;
}

CServiceNumData service(const QString& name)
{
    CServiceNumData data;
    data.name = name;
    return data;
}

// A global, so the factory lambda that counts with it needs no capture. A plain int is enough
// because that factory is asked from the test thread alone.
int g_factoryCalls = 0;
// Only the addresses of these two tags matter. They stand in for writer objects, so the test can
// compare pointers without starting real database threads.
char g_basicWriterTag;
char g_messageWriterTag;

// Ignores its argument, which lets the test pass a made-up cache pointer that must not be
// dereferenced.
QString monthDirOf(const CUserConfigCache*)
{
    return QStringLiteral("202401");
}

} // namespace

class TestGlobalData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. A context left
    // published by the previous run is reported here instead of distorting the next result.
    void init() { QVERIFY(!CGlobalData::instance()); }

    // Each forwarder: the default without a context (a write changes nothing), then the
    // value of a fresh context, then the value after a write through the forwarder.
    void forwarders_data()
    {
        // The column names and types must match the QFETCH calls in forwarders(), since Qt Test
        // looks the cells up by name at run time.
        QTest::addColumn<Reader>("read");
        QTest::addColumn<Writer>("write");
        QTest::addColumn<QString>("withoutContext");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("afterWrite");

        // bool
        QTest::newRow("bool/isConnected")
            << Reader([] { return boolText(CommonFun::isConnected()); })
            << Writer([] { CommonFun::setConnected(true); }) << "false" << "false" << "true";
        QTest::newRow("bool/isNetworkLimited")
            << Reader([] { return boolText(CommonFun::isNetworkLimited()); })
            << Writer([] { CommonFun::setNetworkLimited(true); }) << "false" << "false" << "true";
        QTest::newRow("bool/getAuxFlag")
            << Reader([] { return boolText(CommonFun::getAuxFlag()); })
            << Writer([] { CommonFun::setAuxFlag(true); }) << "false" << "false" << "true";
        // This flag is on in fresh server settings, so the row writes false; writing true would
        // not show whether the write arrived. Without a context it still reads false.
        QTest::newRow("bool/isServerFlag1")
            << Reader([] { return boolText(CommonFun::isServerFlag1()); })
            << Writer([] { CommonFun::setServerFlag1(false); }) << "false" << "true" << "false";
        QTest::newRow("bool/isServerFlag2")
            << Reader([] { return boolText(CommonFun::isServerFlag2()); })
            << Writer([] { CommonFun::setServerFlag2(true); }) << "false" << "false" << "true";

        // numbers
        QTest::newRow("int/getPresenceStatus")
            << Reader([] { return QString::number(CommonFun::getPresenceStatus()); })
            << Writer([] { CommonFun::setPresenceStatus(3); }) << "0" << "0" << "3";
        // Five thousand million does not fit in 32 bits, so a forwarder that narrowed the size on
        // the way in or out would fail this row.
        QTest::newRow("qint64/getFileTransferMaxSize")
            << Reader([] { return QString::number(CommonFun::getFileTransferMaxSize()); })
            << Writer([] { CommonFun::updateServerSetting(5000000000LL); })
            << "0" << "0" << "5000000000";
        // The room is not cached and a fresh server default is 0, so the getter falls back to
        // 1500. Once the default is 200, the same call gives 200.
        QTest::newRow("int/getRoomMaxUsers+setDefaultRoomMaxUsers")
            << Reader([] { return QString::number(CommonFun::getRoomMaxUsers(QStringLiteral("of1"))); })
            << Writer([] { CommonFun::setDefaultRoomMaxUsers(200); }) << "1500" << "1500" << "200";

        // texts
        QTest::newRow("text/getStatusText+setStatusText")
            << Reader([] { return CommonFun::getStatusText(QStringLiteral("k")); })
            << Writer([] { CommonFun::setStatusText(QStringLiteral("k"), QStringLiteral("v")); })
            << "" << "2" << "1v";
        QTest::newRow("text/getStatusText+setStatusTextMap")
            << Reader([] { return CommonFun::getStatusText(QStringLiteral("k")); })
            << Writer([] { CommonFun::setStatusTextMap({{QStringLiteral("k"), QStringLiteral("w")}}); })
            << "" << "2" << "1w";

        // pointers
        static char cacheTag;
        QTest::newRow("pointer/getUserConfigCache")
            << Reader([] { return boolText(CommonFun::getUserConfigCache() == reinterpret_cast<CUserConfigCache*>(&cacheTag)); })
            << Writer([] { CommonFun::setUserConfigCache(reinterpret_cast<CUserConfigCache*>(&cacheTag)); })
            << "false" << "false" << "true";
        QTest::newRow("pointer/getUserConfigCache null")
            << Reader([] { return boolText(CommonFun::getUserConfigCache() == nullptr); })
            << Writer([] {}) << "true" << "true" << "true";
        // With nothing stored the getter gives null in all three states, so the writer is empty.
        // Storing and releasing real buffers is covered by pluginBuffersAreFreed().
        QTest::newRow("pointer/getPluginBuffer1")
            << Reader([] { return boolText(CommonFun::getPluginBuffer1() == nullptr); })
            << Writer([] {}) << "true" << "true" << "true";
        QTest::newRow("pointer/getPluginBuffer2")
            << Reader([] { return boolText(CommonFun::getPluginBuffer2() == nullptr); })
            << Writer([] {}) << "true" << "true" << "true";
        // A context without a stored object asks a factory for one. No factory is set while this
        // table runs, so the result stays null even with a context published.
        QTest::newRow("pointer/getBasicInfoDBOperateThread")
            << Reader([] { return boolText(CommonFun::getBasicInfoDBOperateThread() == nullptr); })
            << Writer([] {}) << "true" << "true" << "true";
        QTest::newRow("pointer/getDBMessageOperateThread")
            << Reader([] { return boolText(CommonFun::getDBMessageOperateThread() == nullptr); })
            << Writer([] {}) << "true" << "true" << "true";

        // records
        QTest::newRow("record/getUserInfoData")
            << Reader([] { return CommonFun::getUserInfoData().jid; })
            << Writer([] { UserInfoData me; me.jid = QStringLiteral("me@x"); CommonFun::setUserInfoData(me); })
            << "" << "" << "me@x";
        QTest::newRow("record/getPresence")
            << Reader([] { return describe(CommonFun::getPresence(QStringLiteral("a@x"))); })
            << Writer([] {
                   PresenceData p;
                   p.userId = QStringLiteral("a@x");
                   p.showType = 2;
                   CommonFun::setPresenceMap({{QStringLiteral("a@x"), p}});
               })
            << "/0" << "a@x/0" << "a@x/2";

        // lists
        QTest::newRow("list/getSkinList")
            << Reader([] { return QString::number(CommonFun::getSkinList().size()); })
            << Writer([] { if (ctx()) ctx()->setSkinList({SysUIData(), SysUIData()}); })
            << "0" << "0" << "2";
        QTest::newRow("list/getBubbleList")
            << Reader([] { return QString::number(CommonFun::getBubbleList().size()); })
            << Writer([] { if (ctx()) ctx()->setBubbleList({BubblePackData()}); })
            << "0" << "0" << "1";
        QTest::newRow("list/getMultipleVcardList")
            << Reader([] {
                   QStringList codes;
                   for (const MULTIPLEVCARD& v : CommonFun::getMultipleVcardList())
                       codes << v.companyCode;
                   return codes.join(QLatin1Char(','));
               })
            << Writer([] {
                   MULTIPLEVCARD a, c;
                   a.companyCode = QStringLiteral("A");
                   c.companyCode = QStringLiteral("C");
                   CommonFun::setMultipleVcardList({a, c});
               })
            << "" << "" << "A,C";
        QTest::newRow("list/getWorkBenchRoleList")
            << Reader([] { return QString::number(CommonFun::getWorkBenchRoleList().size()); })
            << Writer([] { CommonFun::setWorkBenchRoleList({WorkBenchRoleData()}); })
            << "0" << "0" << "1";
        QTest::newRow("list/getHeadRequestedJids")
            << Reader([] { return CommonFun::getHeadRequestedJids().join(QLatin1Char(',')); })
            << Writer([] {
                   // The same id is added twice and expected back twice: the list keeps
                   // duplicates, so its length is not the number of distinct ids.
                   CommonFun::addHeadRequestedJid(QStringLiteral("a"));
                   CommonFun::addHeadRequestedJid(QStringLiteral("a"));
               })
            << "" << "" << "a,a";

        // maps
        QTest::newRow("map/getFriendMapA")
            << Reader([] { return describe(CommonFun::getFriendMapA()); })
            << Writer([] { CommonFun::setFriendMapA({{QStringLiteral("a"), friendWithGroup("a", "g")}}); })
            << "" << "" << "a=a/g";
        // Asked for a and b, a context answers for both, filling in a default record for a key it
        // does not hold. Without a context the result is an empty map, not a map of defaults.
        QTest::newRow("map/getFriendsA")
            << Reader([] { return describe(CommonFun::getFriendsA({QStringLiteral("a"), QStringLiteral("b")})); })
            << Writer([] { CommonFun::setFriendMapA({{QStringLiteral("a"), friendWithGroup("a", "g")}}); })
            << "" << "a=/,b=/" << "a=a/g,b=/";
        QTest::newRow("map/insertFriendB")
            << Reader([] { return describe(CommonFun::getFriendMapB()); })
            << Writer([] {
                   // The first update comes before the key exists and must be dropped. Only after
                   // the insert does an update take effect, so the final group is g2 and "ignored"
                   // never appears.
                   CommonFun::updateFriendB(QStringLiteral("a"), friendWithGroup("a", "ignored"));
                   CommonFun::insertFriendB(QStringLiteral("a"), friendWithGroup("a", "g1"));
                   CommonFun::updateFriendB(QStringLiteral("a"), friendWithGroup("a", "g2"));
               })
            << "" << "" << "a=a/g2";
        QTest::newRow("map/setFriendMapC+insert+update")
            << Reader([] { return describe(CommonFun::getFriendMapC()); })
            << Writer([] {
                   CommonFun::setFriendMapC({{QStringLiteral("a"), friendWithGroup("a", "g")}});
                   // Key b is not in the map just set, so this update must not add it. Key c is
                   // inserted first, so its later update counts, giving a/g and c/g2.
                   CommonFun::updateFriendC(QStringLiteral("b"), friendWithGroup("b", "ignored"));
                   CommonFun::insertFriendC(QStringLiteral("c"), friendWithGroup("c", "g1"));
                   CommonFun::updateFriendC(QStringLiteral("c"), friendWithGroup("c", "g2"));
               })
            << "" << "" << "a=a/g,c=c/g2";
        QTest::newRow("map/getPresences")
            << Reader([] { return describe(CommonFun::getPresences({QStringLiteral("a"), QStringLiteral("b")})); })
            << Writer([] {
                   PresenceData p;
                   p.userId = QStringLiteral("a");
                   p.showType = 4;
                   CommonFun::setPresenceMap({{QStringLiteral("a"), p}});
               })
            << "" << "a=a/0,b=b/0" << "a=a/4,b=b/0";
        // The last text equals the initial one on purpose: after the clear, the stored type 4 is
        // gone and the reader gets a default record for the asked id again.
        QTest::newRow("map/clearPresenceMap")
            << Reader([] { return describe(CommonFun::getPresence(QStringLiteral("a"))); })
            << Writer([] {
                   PresenceData p;
                   p.userId = QStringLiteral("a");
                   p.showType = 4;
                   CommonFun::setPresenceMap({{QStringLiteral("a"), p}});
                   CommonFun::clearPresenceMap();
               })
            << "/0" << "a/0" << "a/0";
        QTest::newRow("map/mergeMucRooms")
            << Reader([] { return describe(CommonFun::getMucRoomMap()); })
            << Writer([] { CommonFun::mergeMucRooms({{QStringLiteral("of1"), room("of1", 9)}}); })
            << "" << "" << "of1=of1/9/01";
        // An uncached room reads as a default record with an empty jid, limit 1500 and flags 01.
        // The empty jid is what tells it apart from a cached room.
        QTest::newRow("map/getMucRooms")
            << Reader([] { return describe(CommonFun::getMucRooms({QStringLiteral("of1")})); })
            << Writer([] { CommonFun::mergeMucRooms({{QStringLiteral("of1"), room("of1", 9)}}); })
            << "" << "of1=/1500/01" << "of1=of1/9/01";
        QTest::newRow("map/resetMucRoomFlags")
            << Reader([] { return describe(CommonFun::getMucRoomMap()); })
            << Writer([] {
                   MucData r = room("of1", 9);
                   // Flag 1 is off by default, so it is switched on first. Otherwise the reset
                   // from 11 to 00 would prove nothing about this flag.
                   r.groupFlag1 = true;
                   CommonFun::mergeMucRooms({{QStringLiteral("of1"), r}});
                   CommonFun::resetMucRoomFlags(QStringLiteral("of1"));
               })
            << "" << "" << "of1=of1/9/00";
        QTest::newRow("map/mergeServiceNumbers")
            << Reader([] { return describe(CommonFun::getServiceNumberMap()); })
            << Writer([] { CommonFun::mergeServiceNumbers({{QStringLiteral("s1"), service("one")}}); })
            << "" << "" << "s1=one";
        // The empty key in the request is skipped, so a fresh context answers with the single
        // entry "s1=" and not with a second, nameless one.
        QTest::newRow("map/getServiceNumberMapByKeys")
            << Reader([] { return describe(CommonFun::getServiceNumberMapByKeys({QStringLiteral("s1"), QString()})); })
            << Writer([] { CommonFun::mergeServiceNumbers({{QStringLiteral("s1"), service("one")}}); })
            << "" << "s1=" << "s1=one";
        QTest::newRow("map/getFlaggedTextMap")
            << Reader([] { return describe(CommonFun::getFlaggedTextMap()); })
            << Writer([] { CommonFun::setFlaggedTextMap({{QStringLiteral("k"), FlaggedText{QStringLiteral("t"), true}}}); })
            << "" << "" << "k=t/1";
    }

    void forwarders()
    {
        QFETCH(Reader, read);
        QFETCH(Writer, write);
        QFETCH(QString, withoutContext);
        QFETCH(QString, initial);
        QFETCH(QString, afterWrite);

        // Runs with no context published: the write must neither crash nor be kept for later. The
        // check of the initial value below would expose a write that was held back and applied to
        // the next context.
        write();
        QCOMPARE(read(), withoutContext);

        // Published only now, so the reads above and below go through the same forwarder but find
        // a different state.
        PublishedContext published;
        QCOMPARE(read(), initial);
        write();
        QCOMPARE(read(), afterWrite);
    }

    void destroyedContextIsWithdrawn()
    {
        {
            // The inner block ends the context without calling setGlobalData(nullptr). The pointer
            // must be cleared by the destruction itself, otherwise instance() would keep pointing
            // at a dead object.
            CGlobalData context;
            CommonFun::setGlobalData(&context);
            QCOMPARE(CGlobalData::instance(), &context);
        }
        QVERIFY(!CGlobalData::instance());
        QVERIFY(!CommonFun::isConnected());
    }

    void newContextDefaults()
    {
        CGlobalData context;
        QCOMPARE(context.getVoicePersonSize(), qint64(32));
        QCOMPARE(context.getVideoPersonSize(), qint64(8));
        QCOMPARE(context.getVoiceMicSize(), qint64(16));
        QCOMPARE(context.getLiveTestSecond(), qint64(5));
        QCOMPARE(context.getBigMeetingPersonSize(), qint64(50));
        QCOMPARE(context.getEnvironment(), 0);
        QVERIFY(!context.isFeatureListLoaded());
        // Until a feature list has been set, the context reports features as enabled, including
        // numbers such as -1. The message names the number that failed.
        for (int number : {0, 1, 15, 29, 41, 99, -1})
            QVERIFY2(context.isFeatureEnabled(number), qPrintable(QString::number(number)));
        // Features 1 and 3 have built-in values that apply before a list is loaded. Feature 2 has
        // none and gives an empty string.
        QCOMPARE(context.getFeatureValue(1), QStringLiteral("5"));
        QCOMPARE(context.getFeatureValue(3), QStringLiteral("20"));
        QCOMPARE(context.getFeatureValue(2), QString());
        // Without a settings object the server values read as their defaults.
        QVERIFY(!context.isServerFlag1());
        QCOMPARE(context.getDefaultRoomMaxUsers(), qint64(0));
        // The value has no settings object to go to, so it is dropped and the getter still gives 0
        // instead of 7.
        context.setFileTransferMaxSize(7);
        QCOMPARE(context.getFileTransferMaxSize(), qint64(0));

        CServerSettings settings;
        // Fresh settings have this flag on, while a context without settings reports it as off.
        // The two defaults differ, so attaching a settings object changes the answer.
        QVERIFY(settings.isServerFlag1());
        QVERIFY(!settings.isServerFlag2());
        QCOMPARE(settings.getFileTransferMaxSize(), qint64(0));
        QCOMPARE(settings.getDefaultRoomMaxUsers(), qint64(0));
    }

    void featureSwitchesBecomeAWhitelist()
    {
        CGlobalData context;
        // Once a list is set, only what it names is enabled. The name VOIP switches on number 7,
        // and numbers 6 and 1, enabled before, are now off.
        context.setFeatureSwitchMap({{QStringLiteral("VOIP"), QString()}});
        QVERIFY(context.isFeatureEnabled(7));
        QVERIFY(!context.isFeatureEnabled(6));
        QVERIFY(!context.isFeatureEnabled(1));
        // Being disabled does not remove the value: feature 1 is off here but still gives its
        // built-in "5" until a list supplies another one.
        QCOMPARE(context.getFeatureValue(1), QStringLiteral("5"));
        // A new map replaces the old one instead of adding to it. Number 7 goes off again because
        // VOIP is not in this map, and feature 1 takes the value "10".
        context.setFeatureSwitchMap({{QStringLiteral("MUC_FILE_SIZE"), QStringLiteral("10")}});
        QCOMPARE(context.getFeatureValue(1), QStringLiteral("10"));
        QVERIFY(!context.isFeatureEnabled(7));
        // An empty map still counts as a loaded list, so everything tested is off afterwards. It
        // does not bring back the state before loading, where features were enabled.
        context.setFeatureSwitchMap({});
        QVERIFY(context.isFeatureListLoaded());
        QVERIFY(!context.isFeatureEnabled(0));
    }

    void getFriendsASelectsEachNonEmptyKeyOnce()
    {
        CGlobalData context;
        context.setFriendMapA({{QStringLiteral("a@x"), friendWithGroup("a@x", "g")},
                               {QStringLiteral("c@x"), friendWithGroup("c@x", "h")}});
        // Four requested keys give two entries: the empty one is skipped, the repeated a@x appears
        // once, and the unknown b@x gets a default record. The cached c@x was not asked for and
        // stays out.
        const QMap<QString, FriendData> got = context.getFriendsA(
            {QStringLiteral("a@x"), QString(), QStringLiteral("a@x"), QStringLiteral("b@x")});
        QCOMPARE(describe(got), QStringLiteral("a@x=a@x/g,b@x=/"));
        QCOMPARE(got.value(QStringLiteral("b@x")).spareFlag3, FriendData().spareFlag3);
        QVERIFY(context.getFriendsA({}).isEmpty());
    }

    void getPresences()
    {
        CGlobalData context;
        QVERIFY(context.getPresences({}).isEmpty());
        // An unknown id gets a record that carries the id, type 0 and the available flag set, so a
        // caller cannot tell from these fields that nothing was cached.
        QCOMPARE(describe(context.getPresences({QStringLiteral("n@x"), QString()})),
                 QStringLiteral("n@x=n@x/0"));
        QVERIFY(context.getPresences({QStringLiteral("n@x")}).value(QStringLiteral("n@x")).isAvailable);
    }

    void friendBUpdateOnlyChangesCachedKeys()
    {
        CGlobalData context;
        // An update for a key that is not cached must leave the map empty. An insert, by contrast,
        // adds the key, and a second insert replaces the record, so group h wins over g.
        context.updateFriendB(QStringLiteral("a"), friendWithGroup("a", "g"));
        QVERIFY(context.getFriendMapB().isEmpty());
        context.insertFriendB(QStringLiteral("a"), friendWithGroup("a", "g"));
        context.insertFriendB(QStringLiteral("a"), friendWithGroup("a", "h"));
        QCOMPARE(describe(context.getFriendMapB()), QStringLiteral("a=a/h"));
    }

    void statusText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << "missing" << "2";
        QTest::newRow("present") << "k" << "1abc";
        // A key stored with an empty text gives "1", not "2". The marker is what separates an
        // empty text from a missing key.
        QTest::newRow("present empty") << "e" << "1";
        QTest::newRow("key differs in case") << "K" << "2";
    }

    void statusText()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        CGlobalData context;
        context.setStatusTextMap({{QStringLiteral("e"), QString()}});
        // Sets the key twice, so "abc" has to replace "old". The row for e also shows that setting
        // a single text keeps the entries of the map set before it.
        context.setStatusText(QStringLiteral("k"), QStringLiteral("old"));
        context.setStatusText(QStringLiteral("k"), QStringLiteral("abc"));
        QCOMPARE(context.getStatusText(key), expected);
    }

    void findEmoticon_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        // The result is the key of the list that holds the id. e1 is in both pa and pb, and the
        // smaller key pa is expected although pb is written first in the test map.
        QTest::newRow("in two lists: smallest key") << "e1" << "pa";
        QTest::newRow("in one list") << "e3" << "pb";
        QTest::newRow("case differs") << "E1" << "";
        QTest::newRow("nowhere") << "zz" << "";
        QTest::newRow("empty") << "" << "";
    }

    void findEmoticon()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        CGlobalData context;
        context.setEmoticonDiagramMap({{QStringLiteral("pb"), {QStringLiteral("e1"), QStringLiteral("e3")}},
                                       {QStringLiteral("pa"), {QStringLiteral("e2"), QStringLiteral("e1")}}});
        QCOMPARE(context.findEmoticon(id), expected);
    }

    void mergeEmoticonDiagramMapReplacesPerKey()
    {
        CGlobalData context;
        context.setEmoticonDiagramMap({{QStringLiteral("pa"), {QStringLiteral("e1")}},
                                       {QStringLiteral("pb"), {QStringLiteral("e2")}}});
        // The merge replaces the whole list under pa instead of appending to it, so e1 can no
        // longer be found while e9 can. The list under pb is not in the merged map and stays.
        context.mergeEmoticonDiagramMap({{QStringLiteral("pa"), {QStringLiteral("e9")}}});
        QCOMPARE(context.findEmoticon(QStringLiteral("e1")), QString());
        QCOMPARE(context.findEmoticon(QStringLiteral("e9")), QStringLiteral("pa"));
        QCOMPARE(context.findEmoticon(QStringLiteral("e2")), QStringLiteral("pb"));
    }

    // Table names match in either letter case, as SQLite matches them; the two caches stay apart.
    void knownTables()
    {
        CGlobalData context;
        context.addMessageTable(QStringLiteral("msg_a"));
        context.addMessageTable(QStringLiteral("msg_a"));
        // The same name in other letter case may be added again without harm; lookups for msg_a
        // and Msg_a both succeed.
        context.addMessageTable(QStringLiteral("MSG_A"));
        QVERIFY(context.isMessageTableExist(QStringLiteral("msg_a")));
        QVERIFY(context.isMessageTableExist(QStringLiteral("Msg_a")));
        QVERIFY(!context.isMessageTableExist(QStringLiteral("msg_b")));
        QVERIFY(!context.isAgentTableExist(QStringLiteral("msg_a")));
        context.addAgentTable(QStringLiteral("agent_1"));
        QVERIFY(context.isAgentTableExist(QStringLiteral("AGENT_1")));
        // Clears only the message tables. The agent table added above must still be known
        // afterwards.
        context.clearMessageTables();
        QVERIFY(!context.isMessageTableExist(QStringLiteral("msg_a")));
        QVERIFY(context.isAgentTableExist(QStringLiteral("agent_1")));
    }

    void roomMaxUsers_data()
    {
        QTest::addColumn<bool>("withContext");
        QTest::addColumn<int>("cachedLimit"); // -1: room not cached
        QTest::addColumn<qint64>("serverDefault");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("expected");
        QTest::newRow("cached with limit") << true << 300 << qint64(200) << "of1" << 300;
        // A cached limit of 0 counts as not set, so the lookup goes on to the server default of
        // 200.
        QTest::newRow("cached limit 0 -> server") << true << 0 << qint64(200) << "of1" << 200;
        // The server default must win here. The default record for an uncached room carries the
        // limit 1500, so a lookup that took its limit from that record would give 1500 instead of
        // 200.
        QTest::newRow("not cached -> server") << true << -1 << qint64(200) << "of1" << 200;
        QTest::newRow("empty jid -> server") << true << 300 << qint64(200) << "" << 200;
        QTest::newRow("no server default") << true << -1 << qint64(0) << "of1" << 1500;
        QTest::newRow("cached limit 0, no default") << true << 0 << qint64(0) << "of1" << 1500;
        // The server value is 64 bits wide and the result is an int. 4294967296 + 77 keeps only
        // its low 32 bits, which gives 77.
        QTest::newRow("server default low 32 bits") << true << -1 << (qint64(1) << 32 | 77) << "of1" << 77;
        // Without a context neither the cached limit nor the server default can be reached, so the
        // row's 300 and 200 are unused and the fixed 1500 comes back.
        QTest::newRow("no context") << false << 300 << qint64(200) << "of1" << 1500;
    }

    void roomMaxUsers()
    {
        QFETCH(bool, withContext);
        QFETCH(int, cachedLimit);
        QFETCH(qint64, serverDefault);
        QFETCH(QString, asked);
        QFETCH(int, expected);
        if (withContext) {
            PublishedContext published;
            // A limit of 0 still caches the room, which is a different case from -1, where the
            // cache stays empty.
            if (cachedLimit >= 0)
                published.context.mergeMucRooms({{QStringLiteral("of1"), room("of1", cachedLimit)}});
            published.settings.setDefaultRoomMaxUsers(serverDefault);
            QCOMPARE(CommonFun::getRoomMaxUsers(asked), expected);
        } else {
            QCOMPARE(CommonFun::getRoomMaxUsers(asked), expected);
        }
    }

    void mergeKeepsOtherKeysAndSkipsEmptyOnes()
    {
        CGlobalData context;
        context.mergeMucRooms({{QStringLiteral("of1"), room("of1", 10)}, {QStringLiteral("of2"), room("of2", 20)}});
        // Replaces of2, leaves of1 alone, and drops the entry with the empty key even though its
        // record has a jid of its own.
        context.mergeMucRooms({{QStringLiteral("of2"), room("of2", 21)}, {QString(), room("x", 1)}});
        QCOMPARE(describe(context.getMucRoomMap()), QStringLiteral("of1=of1/10/01,of2=of2/21/01"));
        QCOMPARE(describe(context.getMucRooms({QStringLiteral("of2"), QString(), QStringLiteral("of9")})),
                 QStringLiteral("of2=of2/21/01,of9=/1500/01"));
        // The default record for an uncached room has the version "-1", not an empty string.
        QCOMPARE(context.getMucRoom(QStringLiteral("of9")).version, QStringLiteral("-1"));

        context.mergeServiceNumbers({{QStringLiteral("s1"), service("one")}, {QString(), service("bad")}});
        context.mergeServiceNumbers({{QStringLiteral("s2"), service("two")}});
        QCOMPARE(describe(context.getServiceNumberMap()), QStringLiteral("s1=one,s2=two"));
        QCOMPARE(describe(context.getServiceNumbers({QStringLiteral("s2"), QStringLiteral("s3")})),
                 QStringLiteral("s2=two,s3="));
    }

    void resetMucRoomFlagsClearsOnlyTheTwoFlags()
    {
        CGlobalData context;
        MucData r = room("of1", 10);
        r.groupFlag1 = true;
        r.groupFlag2 = true;
        context.mergeMucRooms({{QStringLiteral("of1"), r}});
        context.resetMucRoomFlags(QStringLiteral("of1"));
        // Resetting a room that is not cached must do nothing. The size check at the end would
        // show an entry created by this call.
        context.resetMucRoomFlags(QStringLiteral("missing"));
        const MucData got = context.getMucRoom(QStringLiteral("of1"));
        QVERIFY(!got.groupFlag1);
        QVERIFY(!got.groupFlag6);
        // Flag 2 was set above and must survive, as must flags 3 and 5, which the test expects to
        // be on without setting them.
        QVERIFY(got.groupFlag2);
        QVERIFY(got.groupFlag3);
        QVERIFY(got.groupFlag5);
        QCOMPARE(got.maxUsers, 10);
        QCOMPARE(context.getMucRoomMap().size(), 1);
    }

    void macAddressMustNameAnInterface()
    {
        CGlobalData context;
        // The setter accepts only an address found on this machine, so the test has to borrow a
        // real one from the first interface that reports any.
        QString real;
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
            if (!iface.hardwareAddress().isEmpty()) {
                real = iface.hardwareAddress();
                break;
            }
        }
        if (real.isEmpty())
            QSKIP("no interface with a hardware address on this machine");
        context.setMacAddress(real);
        QCOMPARE(context.getMacAddress(), real);
        // Neither an empty text nor an address without a matching interface may overwrite the
        // stored one. The suffix on the second value makes sure no real interface can have it.
        context.setMacAddress(QString());
        QCOMPARE(context.getMacAddress(), real);
        context.setMacAddress(QStringLiteral("12:34:56:78:9A:BC-not-here"));
        QCOMPARE(context.getMacAddress(), real);
    }

    void pluginBuffersAreFreed()
    {
        PublishedContext published;
        // The buffer comes from malloc and is handed over to the context, so the test must not
        // free it itself. The text takes 7 of the 16 bytes, terminator included.
        char* buffer = static_cast<char*>(std::malloc(16));
        std::strcpy(buffer, "plugin");
        published.context.setPluginBuffer1(buffer);
        QCOMPARE(CommonFun::getPluginBuffer1(), buffer);
        QVERIFY(!CommonFun::getPluginBuffer2());
        CommonFun::releasePluginBuffer1();   // ASan reports a leak or a double free here
        QVERIFY(!CommonFun::getPluginBuffer1());
        // The first release has already set the pointer to null, so a second one must be a
        // harmless no-op.
        CommonFun::releasePluginBuffer1();
        published.context.setPluginBuffer2(static_cast<char*>(std::malloc(8)));
        CommonFun::releasePluginBuffer2();
        QVERIFY(!published.context.getPluginBuffer2());
    }

    void writerObjectsAreCreatedOnceThroughTheFactory()
    {
        PublishedContext published;
        // Even with a context published there is nothing to return until a factory is set.
        QVERIFY(!CommonFun::getBasicInfoDBOperateThread());

        // The factories are static, so they belong to the class and not to this context. They can
        // therefore be set before or after a context is published.
        g_factoryCalls = 0;
        std::atomic<int> calls{0};
        CGlobalData::setBasicInfoDBOperateThreadFactory([&calls] {
            ++calls;
            return reinterpret_cast<BasicInfoDBOperateThread*>(&g_basicWriterTag);
        });
        CGlobalData::setDBMessageOperateThreadFactory([] {
            ++g_factoryCalls;
            return reinterpret_cast<DBMessageOperateThread*>(&g_messageWriterTag);
        });

        // Eight threads make 1600 calls between them while no object is stored yet. They must all
        // get the same pointer, and the factory must run once, which fails if two threads both see
        // null and both create.
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                for (int j = 0; j < 200; ++j) {
                    if (CommonFun::getBasicInfoDBOperateThread()
                        != reinterpret_cast<BasicInfoDBOperateThread*>(&g_basicWriterTag))
                        ++wrong;
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(calls.load(), 1);

        QCOMPARE(CommonFun::getDBMessageOperateThread(),
                 reinterpret_cast<DBMessageOperateThread*>(&g_messageWriterTag));
        QCOMPARE(CommonFun::getDBMessageOperateThread(),
                 reinterpret_cast<DBMessageOperateThread*>(&g_messageWriterTag));
        QCOMPARE(g_factoryCalls, 1);

        // A stored object wins over the factory; null asks the factory again.
        static char other;
        published.context.setBasicInfoDBOperateThread(reinterpret_cast<BasicInfoDBOperateThread*>(&other));
        QCOMPARE(CommonFun::getBasicInfoDBOperateThread(), reinterpret_cast<BasicInfoDBOperateThread*>(&other));
        QCOMPARE(calls.load(), 1);
        // Storing null forgets the object, so the next get runs the factory a second time and the
        // count goes from 1 to 2.
        published.context.setBasicInfoDBOperateThread(nullptr);
        QCOMPARE(CommonFun::getBasicInfoDBOperateThread(),
                 reinterpret_cast<BasicInfoDBOperateThread*>(&g_basicWriterTag));
        QCOMPARE(calls.load(), 2);

        // The factories outlive this test, and the first one refers to the local counter. Clearing
        // them keeps later calls from using a counter that no longer exists.
        CGlobalData::setBasicInfoDBOperateThreadFactory(nullptr);
        CGlobalData::setDBMessageOperateThreadFactory(nullptr);
    }

    void currentMonthDir()
    {
        // The month folder needs three things: a reader, a published context and a stored cache.
        // The steps add them one at a time, and the result stays empty until the last one is
        // there.
        QCOMPARE(CommonFun::getCurrentMonthDir(), QString());
        // Set while no context exists, yet still in effect once one is published below, so the
        // reader is not part of the context.
        CommonFun::setMonthDirReader(&monthDirOf);
        QCOMPARE(CommonFun::getCurrentMonthDir(), QString());
        {
            PublishedContext published;
            QCOMPARE(CommonFun::getCurrentMonthDir(), QString()); // no cache stored
            static char cacheTag;
            CommonFun::setUserConfigCache(reinterpret_cast<CUserConfigCache*>(&cacheTag));
            QCOMPARE(CommonFun::getCurrentMonthDir(), QStringLiteral("202401"));
        }
        // The reader stays set after the context is gone, so it has to be cleared separately.
        CommonFun::setMonthDirReader(nullptr);
    }

    void emoticonMapsSurviveALoaderThread()
    {
        // The loader stores while the GUI thread copies; under ASan a missing lock shows
        // up as a use-after-free of the shared map data.
        CGlobalData context;
        std::atomic<bool> done{false};
        std::thread loader([&] {
            // Each round stores a fresh map with exactly one entry, which drops the previous one
            // while the other thread may be copying it.
            for (int i = 0; i < 2000; ++i) {
                QMap<QString, GIFEMOTICON> map;
                GIFEMOTICON e;
                e.strShortCut = QString::number(i);
                map.insert(e.strShortCut, e);
                context.setCloudEmoticonMap(map);
                context.setSysEmoticonTextMap({{e.strShortCut, e.strShortCut}});
            }
            done = true;
        });
        int reads = 0;
        // Collects the result instead of checking inside the loop. A failing QVERIFY would return
        // with the loader thread still joinable, and destroying such a std::thread ends the whole
        // program.
        bool sizesOk = true;
        while (!done) {
            const QMap<QString, GIFEMOTICON> copy = context.getCloudEmoticonMap();
            const QMap<QString, QString> text = context.getSysEmoticonTextMap();
            // A copy holds no entry before the first store and one entry after it; a larger size
            // would mean that maps had been mixed.
            sizesOk = sizesOk && copy.size() <= 1 && text.size() <= 1;
            ++reads;
        }
        loader.join();
        QVERIFY(sizesOk);
        // The last round stores the key 1999, and the join guarantees that this store is finished
        // before it is read.
        QCOMPARE(context.getCloudEmoticonMap().firstKey(), QStringLiteral("1999"));
        QVERIFY(reads > 0);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGlobalData)
#include "tst_globaldata.moc"
