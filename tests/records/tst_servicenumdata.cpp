/*
 * Checks the service-number records: copies must keep their fields, icon names must turn into
 * local paths, and menu and channel JSON must be read or refused as a whole. The _data slots
 * supply rows to the slots of the same name, and the dump helpers flatten a record into a string
 * list so that two records can be compared in one step. initTestCase points the head-image folder
 * at a temporary directory, and the path tests build their expected values from that folder, so it
 * has to run before them. The refusal tests also look at the record after the failed call, which
 * must leave it as it was.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <json/json.h>

#include <memory>

#include "RecordCopyCheck.h"
#include "common/CommonFun.h"
#include "records/ServiceNumData.h"

namespace {

// Expected for an agent or customer with an empty name, and for a customer name with nothing after
// its last slash.
const QString kCustomer = QStringLiteral("Resources/images/CommonCtrls/kvim_customer.png");
// Expected for a service with an empty icon. Given as the icon itself, it comes back unchanged
// instead of being moved into the head-image folder.
const QString kServerPortrait = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");

// Unparsable text ends the whole program through qFatal, so that a typo in a test's JSON can't
// pass for a refusal by parseJson. Rows with broken syntax therefore belong to setMenuJson, which
// takes raw text.
Json::Value json(const QByteArray &text)
{
    Json::CharReaderBuilder builder;
    // newCharReader hands ownership to the caller; the unique_ptr frees the reader on return.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.constData(), text.constData() + text.size(), &value, &errors))
        qFatal("bad test JSON: %s", errors.c_str());
    return value;
}

// "a(b,c(d))": names of the tree, children in brackets.
QString menuShape(const QList<ServiceMenuItem> &items)
{
    // Only names and nesting enter the shape. Type, value and links need their own checks, as
    // setMenuJsonAppends makes for its first entry. Names are not escaped, so a test name must not
    // hold a comma or bracket: one item "A,B" would look like two items.
    QStringList parts;
    for (const ServiceMenuItem &item : items) {
        QString part = item.name;
        // An item without children gets no brackets, so an emptied submenu reads "More", not
        // "More()".
        if (!item.children.isEmpty())
            part += QLatin1Char('(') + menuShape(item.children) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

// A field missing from this list goes unnoticed by both the copy test and the malformed-input
// test, so a new channel field has to be added here too.
QStringList dumpChannel(const CSChannelData &c)
{
    // Each work group adds five entries, which asText then packs into one, so the outer list has
    // the same length however many groups there are.
    QStringList groups;
    for (const CSWorkGroupData &g : c.workgroupList)
        groups << g.workgroupId << g.channelId << g.workgroupName << g.welcome << asText(g.status);
    return {c.channelId, c.channelName, c.photoName, c.welcome, asText(groups), asText(c.status),
            asText(c.allowClose), asText(c.version), asText(c.allowOpen), asText(c.isAgentFormExist),
            asText(c.isEnableRobot), c.namePY, c.robotNickName, c.robotIcon};
}

QStringList dumpService(const CServiceNumData &s)
{
    // The type is spelled out because a bare braced list can't be the left operand of +. The
    // channel's entries follow the service's own.
    return QStringList{s.iServiceCode, s.name, s.description, s.icon, s.iconPath, asText(s.subType),
                       asText(s.isSub), asText(s.isInteractive), s.subject, s.contactWay,
                       menuShape(s.menuList), s.menuJson, asText(s.fold), asText(s.serviceFlag),
                       asText(s.status), s.version, s.namePY, asText(s.openWatermark)}
           + dumpChannel(s.channel);
}

QStringList dumpAgent(const AgentData &a)
{
    return {a.agentJid, a.userName, asText(a.workGroupIds), a.channelId, a.name, a.iconName,
            a.iconPath, asText(a.agentExtra1), asText(a.agentExtra2), asText(a.maxChats),
            asText(a.status), asText(a.version)};
}

// Leaves are the default; for a submenu pass false and fill children afterwards.
ServiceMenuItem menuItem(const QString &name, bool leaf = true)
{
    ServiceMenuItem item;
    item.name = name;
    item.leaf = leaf;
    return item;
}

} // namespace

// QtTest runs initTestCase first and cleanupTestCase last, and calls a slot once for each row of
// its _data partner. Slots without a partner run once.
class TestServiceNumData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void defaults();
    void copyKeepsEveryField();

    void iconPaths_data();
    void iconPaths();

    void setMenuJson_data();
    void setMenuJson();
    void setMenuJsonAppends();

    void parseJson();
    void parseJsonKeepsWhatIsMissing();
    void parseJsonMalformed_data();
    void parseJsonMalformed();

private:
    // Deletes the directory and its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Ends in a slash, so a bare file name can be appended directly.
    QString m_headDir;
};

// If the directory can't be created, the failed check here makes QtTest skip the test slots, which
// would otherwise compare against a meaningless folder.
void TestServiceNumData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_headDir = m_dir.path() + QStringLiteral("/designHeadImage/");
    CommonFun::setHeadImageDir(m_headDir);
}

void TestServiceNumData::cleanupTestCase()
{
    // The folder setting is held by CommonFun, not by this object, so it doesn't go away with the
    // test and is reset by hand.
    CommonFun::setHeadImageDir(QString());
}

// The service version is text while the agent version is a 64-bit number, hence Q_INT64_C:
// QCOMPARE wants the same type on both sides.
void TestServiceNumData::defaults()
{
    const CServiceNumData s;
    QCOMPARE(s.version, QStringLiteral("-1"));
    QVERIFY(s.channel.channelId.isEmpty());
    QCOMPARE(s.channel.status, 0);
    QCOMPARE(CSWorkGroupData().status, -2);
    QCOMPARE(AgentData().version, Q_INT64_C(-1));
}

// Fills the records field by field, then has the shared check compare copies through the dump
// functions. A new field needs a value here and an entry in its dump; with only one of the two,
// its loss in a copy could pass unseen.
void TestServiceNumData::copyKeepsEveryField()
{
    FieldValues v;
    CServiceNumData s;
    s.iServiceCode = v.text(); s.name = v.text(); s.description = v.text(); s.icon = v.text();
    s.iconPath = v.text(); s.subType = v.number(); s.isSub = true; s.isInteractive = true;
    s.subject = v.text(); s.contactWay = v.text();
    // A non-leaf item with one child makes the copy check reach the second menu level, giving a
    // shape like X,Y(Z).
    ServiceMenuItem sub = menuItem(v.text(), false);
    sub.children << menuItem(v.text());
    s.menuList << menuItem(v.text()) << sub;
    s.menuJson = v.text(); s.fold = true; s.serviceFlag = true; s.status = v.number();
    s.version = v.text(); s.namePY = v.text(); s.openWatermark = true;
    s.channel.channelId = v.text(); s.channel.channelName = v.text(); s.channel.photoName = v.text();
    s.channel.welcome = v.text();
    CSWorkGroupData group;
    group.workgroupId = v.text(); group.channelId = v.text(); group.workgroupName = v.text();
    // Status must differ from its default of -2, or a copy that lost it would look the same.
    group.welcome = v.text(); group.status = 1;
    s.channel.workgroupList << group;
    s.channel.status = 1; s.channel.allowClose = true; s.channel.version = v.wide();
    s.channel.allowOpen = true; s.channel.isAgentFormExist = true; s.channel.isEnableRobot = true;
    s.channel.namePY = v.text(); s.channel.robotNickName = v.text(); s.channel.robotIcon = v.text();
    checkCopyKeepsEveryField(s, dumpService);
    // A failed check inside a helper only returns from that helper. Without this test the slot
    // would carry on with the agent record after a failure.
    if (QTest::currentTestFailed())
        return;

    AgentData a;
    a.agentJid = v.text(); a.userName = v.text(); a.workGroupIds = v.list(); a.channelId = v.text();
    a.name = v.text(); a.iconName = v.text(); a.iconPath = v.text(); a.agentExtra1 = v.number();
    a.agentExtra2 = v.number(); a.maxChats = v.number(); a.status = v.number(); a.version = v.wide();
    checkCopyKeepsEveryField(a, dumpAgent);
}

// Rows give the name as it might arrive and the path it must lead to. Folder parts are cut off
// with either separator: both "../../etc/x.png" and "..\\..\\x.png" end as x.png inside the
// head-image folder.
void TestServiceNumData::iconPaths_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");   // "@head/" stands for the head-image folder

    QTest::newRow("service empty") << "service" << "" << kServerPortrait;
    QTest::newRow("service default") << "service" << kServerPortrait << kServerPortrait;
    // A service icon that is a bare id gets ".jpg" added, so svc1 becomes svc1.jpg; the next row
    // already has an ending and keeps it.
    QTest::newRow("service id") << "service" << "svc1" << "@head/svc1.jpg";
    QTest::newRow("service climbing") << "service" << "../../etc/x.png" << "@head/x.png";
    QTest::newRow("agent empty") << "agent" << "" << kCustomer;
    QTest::newRow("agent climbing") << "agent" << "..\\..\\x.png" << "@head/x.png";
    QTest::newRow("customer empty") << "customer" << "" << kCustomer;
    QTest::newRow("customer default") << "customer" << kCustomer << kCustomer;
    // Nothing is left after the last slash, so the name counts as empty and the default picture is
    // used.
    QTest::newRow("customer only folders") << "customer" << "a/b/" << kCustomer;
    QTest::newRow("customer id") << "customer" << "c.png" << "@head/c.png";
}

void TestServiceNumData::iconPaths()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The marker is replaced together with its slash because m_headDir brings its own:
    // "@head/c.png" becomes m_headDir followed by c.png.
    expected.replace(QLatin1String("@head/"), m_headDir);

    QString path;
    if (kind == QLatin1String("service")) {
        CServiceNumData s;
        s.setIcon(name);
        // The getter returns the name exactly as set, folders included; only the path is reduced
        // to the file name.
        QCOMPARE(s.getIcon(), name);
        path = s.getIconPath();
    } else if (kind == QLatin1String("agent")) {
        AgentData a;
        a.setIconName(name);
        QCOMPARE(a.getIconName(), name);
        path = a.getIconPath();
    } else {
        path = customerIconPath(name);
    }
    QCOMPARE(path, expected);
    // The default pictures are relative paths under Resources, so the containment check applies
    // only to rows that expect the head-image folder.
    if (expected.startsWith(m_headDir))
        QVERIFY(CommonFun::isPathInside(path, m_headDir));
}

// For accepted text, shape lists just the newly added items; for refused text it is the whole menu
// that must remain, "Old".
void TestServiceNumData::setMenuJson_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("shape");

    QTest::newRow("leaf and unnamed entry")
        << QByteArray(R"([{"name":"官网","leaf":true,"type":1,"value":"v","pcLink":"https://x/pc","moLink":"https://x/mo"},
                         {"leaf":true,"type":2}])")
        << true << QStringLiteral("官网");
    // Both children lack a usable name and are dropped, but the named parent stays as an item
    // without children.
    QTest::newRow("submenu keeps itself without named children")
        << QByteArray(R"([{"name":"More","leaf":false,"child":[{"leaf":true},{"name":"","leaf":true}]}])")
        << true << QStringLiteral("More");
    // Dropping an unnamed submenu takes its children along, so "lost" disappears although it has a
    // name, while the named branch B with C survives.
    QTest::newRow("unnamed subtree dropped at depth")
        << QByteArray(R"([{"name":"A","leaf":false,"child":[
                            {"name":"B","leaf":false,"child":[{"name":"C","leaf":true}]},
                            {"leaf":false,"child":[{"name":"lost","leaf":true}]}]}])")
        << true << QStringLiteral("A(B(C))");
    QTest::newRow("leaf ignores children")
        << QByteArray(R"([{"name":"L","leaf":true,"child":[{"name":"x","leaf":true}]}])")
        << true << QStringLiteral("L");
    QTest::newRow("comments allowed")
        << QByteArray("// menu\n[{\"name\":\"A\",\"leaf\":true}]") << true << QStringLiteral("A");
    // Elements that aren't objects are skipped one by one. A wrong type inside an object is
    // treated more strictly: the rows below show it refusing the whole text.
    QTest::newRow("non-object elements dropped")
        << QByteArray(R"([1,"x",null,{"name":"A","leaf":true}])") << true << QStringLiteral("A");
    QTest::newRow("empty array") << QByteArray("[]") << true << QString();
    QTest::newRow("not JSON") << QByteArray("[{\"name\":") << false << QStringLiteral("Old");
    QTest::newRow("empty text") << QByteArray("") << false << QStringLiteral("Old");
    QTest::newRow("object, not array") << QByteArray(R"({"name":"A"})") << false << QStringLiteral("Old");
    QTest::newRow("name is an object")
        << QByteArray(R"([{"name":{"a":1},"leaf":true}])") << false << QStringLiteral("Old");
    QTest::newRow("type is text")
        << QByteArray(R"([{"name":"A","leaf":true,"type":"one"}])") << false << QStringLiteral("Old");
    QTest::newRow("child is an object")
        << QByteArray(R"([{"name":"A","leaf":false,"child":{"name":"B"}}])") << false << QStringLiteral("Old");
    // Each submenu level is an object and an array: 200 levels nest 400 deep.
    QTest::newRow("submenus beyond the nesting limit")
        << QByteArray(R"({"name":"A","leaf":false,"child":[)").repeated(200).prepend("[")
               + QByteArray("]}").repeated(200) + "]"
        << false << QStringLiteral("Old");
}

void TestServiceNumData::setMenuJson()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QString, shape);

    CServiceNumData s;
    const QString oldMenu = QString::fromUtf8(R"([{"name":"Old","leaf":true}])");
    QVERIFY(s.setMenuJson(oldMenu));
    // Replaces whatever the first call added with one known item, so the shape depends only on the
    // call under test. The stored text from the first call stays and serves as the old value.
    s.menuList.clear();
    s.menuList << menuItem(QStringLiteral("Old"));
    const QString oldJson = s.getMenuJson();

    QCOMPARE(s.setMenuJson(QString::fromUtf8(text)), ok);
    if (ok) {
        // Accepted items go after the existing one: shape "A" gives "Old,A". An empty array adds
        // nothing, so the comma must be left out too.
        const QString expected = shape.isEmpty() ? QStringLiteral("Old") : QStringLiteral("Old,") + shape;
        QCOMPARE(menuShape(s.menuList), expected);
        // The text is kept as given, including comments and entries that were dropped from the
        // list.
        QCOMPARE(s.getMenuJson(), QString::fromUtf8(text));
    } else {
        // A refusal must leave list and text alone, even when the bad value comes after entries
        // that were fine.
        QCOMPARE(menuShape(s.menuList), shape);
        QCOMPARE(s.getMenuJson(), oldJson);
    }
}

// Two calls add up to "A,B", so a caller who wants to replace the menu has to clear menuList
// first. The second call must also leave the first entry's fields intact.
void TestServiceNumData::setMenuJsonAppends()
{
    CServiceNumData s;
    const QString first = QString::fromUtf8(
        R"([{"name":"A","leaf":true,"type":3,"value":"val","pcLink":"https://pc","moLink":"https://mo"}])");
    const QString second = QString::fromUtf8(R"([{"name":"B","leaf":true}])");
    QVERIFY(s.setMenuJson(first));
    QVERIFY(s.setMenuJson(second));
    QCOMPARE(menuShape(s.menuList), QStringLiteral("A,B"));
    const ServiceMenuItem &a = s.menuList.first();
    QCOMPARE(a.type, 3);
    QCOMPARE(a.value, QStringLiteral("val"));
    QCOMPARE(a.pcLink, QStringLiteral("https://pc"));
    QCOMPARE(a.moLink, QStringLiteral("https://mo"));
}

void TestServiceNumData::parseJson()
{
    // Covers the full set of keys in one object. The second menu entry has no name, and the
    // channel version is too large for 32 bits.
    const Json::Value object = json(R"({
        "iServiceCode": "S1", "name": "Help Desk", "description": "d", "icon": "../../etc/icon.png",
        "subType": 2, "isSub": true, "isInteractive": true, "subject": "subj", "contactWay": "tel",
        "fold": true, "status": 4, "version": 17, "openWatermark": true,
        "menuList": [{"name": "菜单", "leaf": true, "type": 1, "value": "v"}, {"leaf": true}],
        "channel": {"id": "ch1", "name": "Channel", "welcome": "hi", "photoName": "../p.png",
                    "version": 6000000000, "agentCloseSession": true, "agentOpenSession": false,
                    "agentForm": true, "enableRobot": true, "robotNickName": "bot", "robotIcon": "b.png",
                    "workgroupList": [{"id": "w1", "name": "W1", "welcome": "w"}, {"id": "w2", "name": "W2"}]}
    })");

    CServiceNumData s;
    QVERIFY(s.parseJson(object));
    QCOMPARE(s.iServiceCode, QStringLiteral("S1"));
    QCOMPARE(s.name, QStringLiteral("Help Desk"));
    QCOMPARE(s.namePY, QStringLiteral("help desk"));   // pinyin keeps ASCII, lower-cased
    QCOMPARE(s.icon, QStringLiteral("../../etc/icon.png"));
    QCOMPARE(s.iconPath, m_headDir + QStringLiteral("icon.png"));
    QCOMPARE(s.subType, 2);
    QVERIFY(s.isSub && s.isInteractive && s.fold && s.openWatermark);
    QCOMPARE(s.status, 4);
    // The number 17 in the JSON ends up as text, because the service version is a string.
    QCOMPARE(s.version, QStringLiteral("17"));
    QCOMPARE(menuShape(s.menuList), QStringLiteral("菜单"));
    // Indented form: three blanks, keys in order, UTF-8 kept, final line feed.
    QVERIFY(s.menuJson.endsWith(QLatin1Char('\n')));
    // "leaf" comes first although the input lists "name" first: the writer sorts the keys, so the
    // stored text is not the input text.
    QVERIFY(s.menuJson.contains(QStringLiteral("\n   {\n      \"leaf\" : true,")));
    QVERIFY(s.menuJson.contains(QStringLiteral("\"name\" : \"\\u83dc\\u5355\"")));

    const CSChannelData &c = s.channel;
    QCOMPARE(c.channelId, QStringLiteral("ch1"));
    QCOMPARE(c.photoName, QStringLiteral("../p.png"));   // stored as given; paths come from customerIconPath
    // 6000000000 is beyond the 32-bit maximum of 2147483647, so reading the version through an int
    // would fail here.
    QCOMPARE(c.version, Q_INT64_C(6000000000));
    QVERIFY(c.allowClose && !c.allowOpen && c.isAgentFormExist && c.isEnableRobot);
    // The JSON has no channel status; the default is 0, so reading a channel is what sets it to 1.
    QCOMPARE(c.status, 1);
    QCOMPARE(c.workgroupList.size(), 2);
    QCOMPARE(c.workgroupList.at(1).workgroupId, QStringLiteral("w2"));
    // The work-group JSON carries no channel id; it is filled in from the enclosing channel.
    QCOMPARE(c.workgroupList.at(1).channelId, QStringLiteral("ch1"));
    QCOMPARE(c.workgroupList.at(1).status, -2);
    QCOMPARE(customerIconPath(c.photoName), m_headDir + QStringLiteral("p.png"));
}

// A missing menuList and a null channel leave the earlier values in place. Plain fields behave
// differently: without a version key the default "-1" is overwritten with empty text, and without
// an icon the path becomes the server portrait.
void TestServiceNumData::parseJsonKeepsWhatIsMissing()
{
    CServiceNumData s;
    const QString kept = QString::fromUtf8(R"([{"name":"Kept","leaf":true}])");
    QVERIFY(s.setMenuJson(kept));
    s.channel.channelId = QStringLiteral("previous");

    const Json::Value object = json(R"({"iServiceCode": "S2", "channel": null})");
    QVERIFY(s.parseJson(object));
    QCOMPARE(s.iServiceCode, QStringLiteral("S2"));
    QCOMPARE(s.menuJson, kept);
    QCOMPARE(menuShape(s.menuList), QStringLiteral("Kept"));
    QCOMPARE(s.channel.channelId, QStringLiteral("previous"));
    QCOMPARE(s.iconPath, kServerPortrait);
    QVERIFY(s.version.isEmpty());   // a missing key reads as empty text
}

// The texts are valid JSON with a wrong type somewhere, since json() stops the program on bad
// syntax. Most carry a good iServiceCode "X" beside the bad value, so a parser that stored fields
// as it went would show up by replacing "before".
void TestServiceNumData::parseJsonMalformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("array") << QByteArray("[1]");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("name is an array") << QByteArray(R"({"iServiceCode":"X","name":[1]})");
    QTest::newRow("subType is text") << QByteArray(R"({"iServiceCode":"X","subType":"two"})");
    QTest::newRow("isSub is text") << QByteArray(R"({"iServiceCode":"X","isSub":"yes"})");
    QTest::newRow("menu is an object") << QByteArray(R"({"iServiceCode":"X","menuList":{"name":"A"}})");
    QTest::newRow("menu entry bad") << QByteArray(R"({"iServiceCode":"X","menuList":[{"name":"A","leaf":"x"}]})");
    QTest::newRow("channel is text") << QByteArray(R"({"iServiceCode":"X","channel":"c"})");
    QTest::newRow("channel version is text")
        << QByteArray(R"({"iServiceCode":"X","channel":{"id":"c","version":"v"}})");
    QTest::newRow("workgroups not an array")
        << QByteArray(R"({"iServiceCode":"X","channel":{"id":"c","workgroupList":7}})");
}

void TestServiceNumData::parseJsonMalformed()
{
    QFETCH(QByteArray, text);
    CServiceNumData s;
    s.iServiceCode = QStringLiteral("before");
    s.channel.channelId = QStringLiteral("before");
    // The dump covers service, menu and channel, so one comparison after the refused call reveals
    // a partial write to a field it lists.
    const QStringList before = dumpService(s);
    QVERIFY(!s.parseJson(json(text)));
    QCOMPARE(dumpService(s), before);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestServiceNumData)
#include "tst_servicenumdata.moc"
