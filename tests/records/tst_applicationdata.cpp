/*
 * Feeds small JSON replies to the readers of CApplicationDataNew and WorkBenchMenuTree and
 * compares the resulting trees with expected text. Most cases print a whole tree through a
 * recursive shape helper, so one string comparison covers fields, nesting and sibling order
 * together. Known records are put on the node before a read, because the readers consult them
 * while parsing. The failure cases check that a rejected reply leaves earlier content as it was.
 * The data-driven tests pair a slot with its _data slot, and the columns are fetched by name.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <json/json.h>

#include <memory>

#include "common/CommonFun.h"
#include "records/ApplicationData.h"
#include "records/WorkBenchData.h"

namespace {

// Turns a literal into a value for the readers. Malformed text ends the whole program through
// qFatal, so a typo in a test literal can't pass for a reader that refused its input; replies
// meant to fail must therefore still be well-formed JSON.
Json::Value json(const QByteArray &text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    // jsoncpp takes a begin and an end pointer, so the length comes from the byte array and not
    // from a terminating zero.
    if (!reader->parse(text.constData(), text.constData() + text.size(), &value, &errors))
        qFatal("bad test JSON: %s", errors.c_str());
    return value;
}

// A category holding an application, a folder of two applications and
// another application.
const QByteArray kCenterTree = R"({"type":"1","id":"c1","name":"Cat","isAdded":true,"child":[
    {"type":"3","appCode":"a1","name":"A1","version":"1.1","remind":true,"isAdded":true},
    {"type":"2","name":"F","content":[{"type":"3","appCode":"a2","name":"A2"},{"type":"3","appCode":"a3"}]},
    {"type":"3","appCode":"a4","frequentlyUsed":true}]})";

// code[kind level parent,popular,common index center,popular,common flags](children)
QString centerShape(const CApplicationDataNew &node)
{
    // A node without a code prints its name, which is how the folder shows up as "F". Each arg()
    // call fills the lowest place markers still open, so the calls must stay in the order of the
    // numbers; the three parent ids go in together as %4 to %6.
    QString shape = QStringLiteral("%1[k%2 L%3 p%4,%5,%6 i%7,%8,%9")
                        .arg(node.appCode.isEmpty() ? node.name : node.appCode)
                        .arg(node.nodeKind)
                        .arg(node.pclevel)
                        .arg(node.parentId, node.popularParentId, node.commonParentId)
                        .arg(node.centerIndex)
                        .arg(node.popularIndex)
                        .arg(node.commonIndex);
    // The folder part appears just for nodes inside one: " fF#1" is the second entry of folder F.
    // A node wrongly marked as being in a folder would therefore change the text.
    if (node.inFolder)
        shape += QStringLiteral(" f%1#%2").arg(node.folderName).arg(node.folderIndex);
    if (node.hasRemind)
        shape += QStringLiteral(" R");
    if (node.frequentlyUsed)
        shape += QStringLiteral(" U");
    if (node.isAdded)
        shape += QStringLiteral(" A");
    shape += QLatin1Char(']');
    QStringList children;
    // Children are printed in list order, so a reader that reorders siblings fails the comparison
    // too.
    for (const CApplicationDataNew &child : node.children)
        children << centerShape(child);
    if (!children.isEmpty())
        shape += QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
    return shape;
}

// code[sortKey kind level parent count flags](children)
QString groupShape(const CApplicationDataNew &node)
{
    // No fallback to the name here: a node without a code starts directly with "[". For example,
    // "g2[20012200-1 k1 L4 pg1 n1]" is group g2 with sort key 20012200-1, kind 1, level 4, parent
    // g1 and count 1.
    QString shape = QStringLiteral("%1[%2 k%3 L%4 p%5 n%6")
                        .arg(node.appCode, node.sortKey)
                        .arg(node.nodeKind)
                        .arg(node.pclevel)
                        .arg(node.parentId)
                        .arg(node.count);
    if (node.hasRemind)
        shape += QStringLiteral(" R");
    if (node.hasNewRemind)
        shape += QStringLiteral(" N");
    if (node.bindService)
        shape += QStringLiteral(" B");
    shape += QLatin1Char(']');
    QStringList children;
    for (const CApplicationDataNew &child : node.children)
        children << groupShape(child);
    if (!children.isEmpty())
        shape += QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
    return shape;
}

// Builds a record for knownApps. The level 7 and the "known " prefix match nothing in the replies,
// so a test can tell a value copied from this record from one that was read or left at its
// default.
CApplicationDataNew knownApp(const QString &code, const QString &version, bool hasRemind = false)
{
    CApplicationDataNew app;
    app.appCode = code;
    app.name = QStringLiteral("known ") + code;
    app.version = version;
    app.hasRemind = hasRemind;
    app.pclevel = 7;
    return app;
}

// Prints ids with their order, such as "a@1,b@2", so one comparison shows both the sequence and
// which node holds each position.
QString menuOrder(const QList<WorkBenchMenuNode> &nodes)
{
    QStringList ids;
    for (const WorkBenchMenuNode &node : nodes)
        ids << node.menuId + QLatin1Char('@') + QString::number(node.orderIndex);
    return ids.join(QLatin1Char(','));
}

WorkBenchMenuNode menuNode(const QString &id, int order)
{
    WorkBenchMenuNode node;
    node.menuId = id;
    node.orderIndex = order;
    return node;
}

} // namespace

// Each test builds its own nodes, so the slots share no members; the head-image folder set through
// CommonFun is the one setting that outlives a node, and the slot that changes it clears it again.
class TestApplicationData : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAndIcon()
    {
        // Index fields start at -1, meaning no position yet, except centerIndex, which starts at
        // 0. Kind 2 is also what a read gives to applications, so an unread node already looks
        // like one.
        const CApplicationDataNew app;
        QCOMPARE(app.nodeKind, 2);
        QCOMPARE(app.pclevel, -1);
        QCOMPARE(app.popularIndex, -1);
        QCOMPARE(app.commonIndex, -1);
        QCOMPARE(app.folderIndex, -1);
        QCOMPARE(app.centerIndex, 0);

        QTemporaryDir heads;
        QVERIFY(heads.isValid());
        // The folder is handed over with its trailing slash, while the expected path below adds
        // the slash itself.
        CommonFun::setHeadImageDir(heads.path() + QLatin1Char('/'));
        CApplicationDataNew icon;
        icon.setIcon(QString());
        QCOMPARE(icon.iconPath, QString::fromLatin1(DEFAULT_APP_ICON));
        // A name from outside never leaves the head-image folder.
        icon.setIcon(QStringLiteral("../../etc/app"));
        // The name is kept unchanged in icon; just the path is reduced, from "../../etc/app" to
        // its last part "app" with ".jpg" added.
        QCOMPARE(icon.icon, QStringLiteral("../../etc/app"));
        QCOMPARE(icon.iconPath, heads.path() + QStringLiteral("/app.jpg"));
        // The setting is static and the temporary folder is deleted at the end of this scope, so
        // it is cleared before later slots run.
        CommonFun::setHeadImageDir(QString());
    }

    // The mode decides which parent id and which index are filled: 4 uses the first parent id and
    // the centre index, 2 the common pair, 1 the popular pair. JSON types "1", "2" and "3" come
    // out as kinds 1, 0 and 2. In mode 4 folder contents get level 3 and their own code as parent,
    // as in "a2[k2 L3 pa2".
    void appCentreTree_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("parentId");
        QTest::addColumn<bool>("knowA1");
        QTest::addColumn<QString>("shape");

        // Siblings share their level, one below the parent.
        QTest::newRow("centre") << 4 << QString() << false
            << "c1[k1 L1 pc1,, i0,-1,-1 A]("
               "a1[k2 L2 pc1,, i0,-1,-1 A],"
               "F[k0 L2 p,, i1,-1,-1](a2[k2 L3 pa2,, i0,-1,-1 fF#0],a3[k2 L3 pa3,, i1,-1,-1 fF#1]),"
               "a4[k2 L2 pc1,, i2,-1,-1 U])";
        // a1 goes from the known 1.0 to 1.1 and gets the mark, which also shows on the category
        // c1. Folder contents keep level -1 here and take the category's id, not the folder's, as
        // their common parent.
        QTest::newRow("common, a1 newer than known") << 2 << QString() << true
            << "c1[k1 L1 p,,c1 i0,-1,-1 R]("
               "a1[k2 L2 p,,c1 i0,-1,0 R],"
               "F[k0 L2 p,, i0,-1,1](a2[k2 L-1 p,,c1 i0,-1,-1 fF#0],a3[k2 L-1 p,,c1 i0,-1,-1 fF#1]),"
               "a4[k2 L2 p,,c1 i0,-1,2 U])";
        // The given parent "p" lands in the popular slot of the root, while the entries below
        // carry c1 there. Every node shows U, although the reply sets frequentlyUsed on a4 alone.
        QTest::newRow("popular under a given parent") << 1 << QStringLiteral("p") << false
            << "c1[k1 L1 p,p, i0,-1,-1 U]("
               "a1[k2 L2 p,c1, i0,0,-1 U],"
               "F[k0 L2 p,, i0,1,-1 U](a2[k2 L-1 p,c1, i0,-1,-1 fF#0 U],a3[k2 L-1 p,c1, i0,-1,-1 fF#1 U]),"
               "a4[k2 L2 p,c1, i0,2,-1 U])";
        // Mode 0 takes neither id nor kind nor children from the reply, so the node keeps its
        // defaults and prints its name.
        QTest::newRow("recommended reads the node only") << 0 << QString() << false
            << "Cat[k2 L-1 p,, i0,-1,-1]";
    }

    void appCentreTree()
    {
        QFETCH(int, mode);
        QFETCH(QString, parentId);
        QFETCH(bool, knowA1);
        QFETCH(QString, shape);

        CApplicationDataNew root;
        // Must happen before the read: the remind mark is worked out during parsing by comparing
        // versions with this record.
        if (knowA1)
            root.knownApps.insert(QStringLiteral("a1"), knownApp(QStringLiteral("a1"), QStringLiteral("1.0")));
        // The first argument is the level of the root, which is why c1 prints L1 and its direct
        // children L2.
        QVERIFY(root.parseAppCenterJson(1, parentId, json(kCenterTree), mode));
        QCOMPARE(centerShape(root), shape);
    }

    // For an application in a folder, the known record wins over the reply: the reply names a2
    // "A2", but the result carries the known name, level, version and mark. What the position in
    // the tree decides, such as inFolder, is still set by the read.
    void knownAppsFillFolderContents()
    {
        CApplicationDataNew root;
        CApplicationDataNew known = knownApp(QStringLiteral("a2"), QStringLiteral("3"), true);
        known.setIcon(QStringLiteral("k.png"));
        // Set apart from the icon name on purpose: setIcon would not produce this path, so finding
        // it later proves that the path was copied and not worked out again.
        known.iconPath = QStringLiteral("kept/path.png");
        root.knownApps.insert(QStringLiteral("a2"), known);
        QVERIFY(root.parseAppCenterJson(1, QString(), json(kCenterTree), 2));
        const CApplicationDataNew &a2 = root.children.at(1).children.at(0);
        QCOMPARE(a2.name, QStringLiteral("known a2"));
        QCOMPARE(a2.icon, QStringLiteral("k.png"));
        QCOMPARE(a2.iconPath, QStringLiteral("kept/path.png"));
        QCOMPARE(a2.pclevel, 7);
        QCOMPARE(a2.version, QStringLiteral("3"));
        QVERIFY(a2.hasRemind);
        QVERIFY(a2.inFolder);
    }

    // In mode 5 "child" and "content" may be a single object instead of an array. The same form of
    // "child" is refused in mode 4, as the failed reads below show.
    void addedGroupHoldsSingleObjects()
    {
        CApplicationDataNew root;
        root.knownApps.insert(QStringLiteral("a9"), knownApp(QStringLiteral("a9"), QStringLiteral("1")));
        const QByteArray reply = R"({"type":"1","id":"c5","child":{"type":"2","name":"F",
            "content":{"type":"3","appCode":"a9","version":"2","remind":true}}})";
        QVERIFY(root.parseAppCenterJson(1, QString(), json(reply), 5));
        // The single child starts without the known records, so a9 keeps no mark.
        QCOMPARE(centerShape(root),
                 QStringLiteral("c5[k1 L1 p,,c5 i0,-1,-1](F[k0 L2 p,, i0,-1,-1](a9[k2 L3 p,,a9 i0,-1,-1]))"));
    }

    // A mark needs remind set in the reply and a known record with a version. Given both, it
    // appears if the known record is already marked or the new version is higher.
    void remindMarks_data()
    {
        QTest::addColumn<bool>("remind");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("knownVersion");
        QTest::addColumn<bool>("knownHasRemind");
        QTest::addColumn<QString>("newVersion");
        QTest::addColumn<bool>("hasRemind");

        QTest::newRow("no remind asked") << false << true << "1.0" << true << "2.0" << false;
        QTest::newRow("unknown app keeps false") << true << false << "" << false << "2.0" << false;
        // The known mark does not carry over here: without a known version there is nothing to
        // compare, and the result is false.
        QTest::newRow("known without version") << true << true << "" << true << "2.0" << false;
        QTest::newRow("known with a mark") << true << true << "1.0" << true << "1.0" << true;
        QTest::newRow("1.0 -> 1.1") << true << true << "1.0" << false << "1.1" << true;
        QTest::newRow("same version") << true << true << "1.1" << false << "1.1" << false;
        QTest::newRow("older version") << true << true << "1.1" << false << "1.0" << false;
        // Text order would get these wrong.
        QTest::newRow("1.9 -> 1.10") << true << true << "1.9" << false << "1.10" << true;
        // Versions are compared number by number: 9 is below 10, so this is a step back and gives
        // no mark, although as text "1.9" sorts after "1.10".
        QTest::newRow("1.10 -> 1.9") << true << true << "1.10" << false << "1.9" << false;
        QTest::newRow("2.0 -> 10.0") << true << true << "2.0" << false << "10.0" << true;
        // When the shared parts are equal, the longer version counts as newer.
        QTest::newRow("1.0 -> 1.0.1") << true << true << "1.0" << false << "1.0.1" << true;
    }

    void remindMarks()
    {
        QFETCH(bool, remind);
        QFETCH(bool, known);
        QFETCH(QString, knownVersion);
        QFETCH(bool, knownHasRemind);
        QFETCH(QString, newVersion);
        QFETCH(bool, hasRemind);

        CApplicationDataNew app;
        if (known)
            app.knownApps.insert(QStringLiteral("x"), knownApp(QStringLiteral("x"), knownVersion, knownHasRemind));
        Json::Value reply(Json::objectValue);
        reply["type"] = "3";
        reply["appCode"] = "x";
        reply["remind"] = remind;
        reply["version"] = newVersion.toStdString();
        // Read as a lone application at the root, so the mark can come from this node's own
        // versions and not from a child.
        QVERIFY(app.parseAppCenterJson(1, QString(), reply, 4));
        QCOMPARE(app.hasRemind, hasRemind);
    }

    // A sort key is the parent's key, then 1 for global or 2 otherwise, then pcSort padded with
    // zeros to four places. With pcSort 12 and global false the root gets "20012"; its global
    // child a1 with pcSort 3 adds "10003", giving "2001210003". A negative value is padded before
    // the sign, so -1 becomes "00-1".
    void appGroups_data()
    {
        QTest::addColumn<int>("reader");   // 0 plain, 1 level, 2 depth
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shape");

        // g1 counts its three children, while g3 has none and shows the 7 from its "count" field.
        // The marks from a1's remindVersion also reach g1.
        QTest::newRow("plain, remind mode") << 0 << 3
            << "g1[20012 k1 L1 p n3 R N]("
               "a1[2001210003 k2 L-1 pg1 n0 R N B],"
               "g2[20012200-1 k1 L4 pg1 n1](a2[20012200-120001 k2 L-1 pg2 n0]),"
               "g3[2001220005 k1 L0 pg1 n7])";
        QTest::newRow("plain, other mode clears marks") << 0 << 1
            << "g1[20012 k1 L1 p n3]("
               "a1[2001210003 k2 L-1 pg1 n0 B],"
               "g2[20012200-1 k1 L4 pg1 n1](a2[20012200-120001 k2 L-1 pg2 n0]),"
               "g3[2001220005 k1 L0 pg1 n7])";
        // Without "groupType" the top object is an application for this reader.
        QTest::newRow("level") << 1 << 3 << "[20012 k2 L-1 p n0]";
        // The sort key is still built, but groupId is not taken as a code and the children are not
        // read.
        QTest::newRow("depth, no groupType: an application") << 2 << 0
            << "[20012 k2 L-1 p n0]";
    }

    void appGroups()
    {
        QFETCH(int, reader);
        QFETCH(int, mode);
        QFETCH(QString, shape);

        const QByteArray reply = R"({"groupId":"g1","name":"G","global":false,"pcSort":12,"pclevel":1,"child":[
            {"appCode":"a1","global":true,"pcSort":3,"remindVersion":2,"bindService":"true"},
            {"groupId":"g2","groupType":1,"pcSort":-1,"pclevel":4,"child":[{"appCode":"a2","pcSort":1}]},
            {"groupId":"g3","groupType":1,"pcSort":5,"count":7}]})";
        CApplicationDataNew root;
        bool ok = false;
        if (reader == 0)
            ok = root.parseAppGroupJson(QString(), json(reply), mode);
        else if (reader == 1)
            ok = root.parseAppGroupLevelJson(QString(), json(reply), mode);
        else
            ok = root.parseAppGroupDepthJson(1, QString(), json(reply), mode);
        QVERIFY(ok);
        QCOMPARE(groupShape(root), shape);
    }

    // Entries with groupType 1 or 2 become groups, while -1 gives an application without a code.
    // An entry with an appCode stays an application even with groupType 1, as "a" shows. The
    // passed "9" is the prefix of every sort key: "9" + "1" + "0001" gives "910001".
    void groupDepthAndLevelReaders()
    {
        // With "groupType" on the top object both readers see a group.
        const QByteArray reply = R"({"groupId":"g1","groupType":1,"pcSort":1,"global":true,"child":[
            {"groupId":"g2","groupType":1,"pcSort":2,"child":[{"appCode":"a","groupType":1,"pcSort":1}]},
            {"groupId":"g3","groupType":-1,"pcSort":3},
            {"groupId":"g4","groupType":2,"pcSort":4}]})";
        CApplicationDataNew depth;
        // The depth reader fills counts and levels itself, and siblings need not share a level: g2
        // gets 2 and g4 gets 4.
        QVERIFY(depth.parseAppGroupDepthJson(1, QStringLiteral("9"), json(reply), 0));
        QCOMPARE(groupShape(depth),
                 QStringLiteral("g1[910001 k1 L1 p n3](g2[91000120002 k1 L2 pg1 n1](a[9100012000220001 k2 L-1 pg2 n0]),"
                                "[91000120003 k2 L-1 pg1 n0],g4[91000120004 k1 L4 pg1 n0])"));
        CApplicationDataNew level;
        // The same reply through the level reader leaves each group at level 0 with count 0, since
        // the reply holds neither "pclevel" nor "count".
        QVERIFY(level.parseAppGroupLevelJson(QStringLiteral("9"), json(reply), 0));
        QCOMPARE(groupShape(level),
                 QStringLiteral("g1[910001 k1 L0 p n0](g2[91000120002 k1 L0 pg1 n0](a[9100012000220001 k2 L-1 pg2 n0]),"
                                "[91000120003 k2 L-1 pg1 n0],g4[91000120004 k1 L0 pg1 n0])"));
    }

    // Each reply is valid JSON with a wrong type or too much nesting. A fault below the top must
    // fail the whole read, not just drop the faulty entry.
    void failedReadKeepsTheNode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("not an object") << QByteArray("[1]");
        QTest::newRow("name is an object") << QByteArray(R"({"type":"3","name":{}})");
        QTest::newRow("flag is text") << QByteArray(R"({"type":"3","remind":"yes"})");
        QTest::newRow("child not an array") << QByteArray(R"({"type":"1","id":"c","child":{}})");
        QTest::newRow("bad grandchild") << QByteArray(R"({"type":"1","id":"c","child":[{"type":"3","version":[]}]})");
        // Each level is an object and an array: 200 levels nest 400 deep.
        QByteArray deep;
        // The 400 nested values stay under jsoncpp's default stack limit of 1000, so the text
        // still parses and the refusal has to come from the reader itself.
        for (int i = 0; i < 200; ++i)
            deep += R"({"type":"1","groupType":1,"child":[)";
        deep += "{}";
        for (int i = 0; i < 200; ++i)
            deep += "]}";
        QTest::newRow("nested beyond the limit") << deep;
    }

    void failedReadKeepsTheNode()
    {
        QFETCH(QByteArray, reply);
        CApplicationDataNew node;
        // A code and one child are set first, so a reader that clears or fills the node before it
        // has checked the whole reply would be noticed.
        node.appCode = QStringLiteral("before");
        node.children.append(CApplicationDataNew());
        QVERIFY(!node.parseAppCenterJson(1, QString(), json(reply), 4));
        // The second reader runs on the same node, so the two comparisons below cover both
        // failures. Here the fault is a text in the child's pcSort.
        QVERIFY(!node.parseAppGroupJson(QString(), json(R"({"groupId":"g","child":[{"pcSort":"x"}]})"), 3));
        QCOMPARE(node.appCode, QStringLiteral("before"));
        QCOMPARE(node.children.size(), 1);
    }

    void descendants()
    {
        CApplicationDataNew root;
        QVERIFY(root.parseAppCenterJson(1, QString(), json(kCenterTree), 4));
        // A child replaces an earlier entry of its code; descendants are added
        // beside what is there. The folder has no code.
        root.children[0].appCode = QStringLiteral("a2");
        // The direct children are now a2, the folder and a3, and the folder holds another a2 and
        // a3. Codes are listed parent before contents, without the root, and the folder adds an
        // empty entry.
        root.children[2].appCode = QStringLiteral("a3");
        QCOMPARE(root.allDescendantCodes(), QStringList({"a2", "", "a2", "a3", "a3"}));
        QCOMPARE(root.allDescendants().size(), 5);
        const QMultiMap<QString, CApplicationDataNew> map = root.descendantMap();
        // Four of the five remain: both a2 entries, the folder under its empty code, and one a3,
        // because the last direct child replaced the a3 from the folder.
        QCOMPARE(map.size(), 4);
        QCOMPARE(map.count(QStringLiteral("a2")), 2);
        QCOMPARE(map.count(QStringLiteral("a3")), 1);
        // The flag identifies the survivor: it was set on a4, which was renamed to a3 above.
        QVERIFY(map.value(QStringLiteral("a3")).frequentlyUsed);   // the last child won
        QVERIFY(root.children.at(0) == QStringLiteral("a2"));
        // Upper case sorts before lower case, so the comparison respects case. The next check
        // shows that it is strict, as sorting requires.
        QVERIFY(CApplicationDataNew::codeLessThan(QStringLiteral("B"), QStringLiteral("a")));
        QVERIFY(!CApplicationDataNew::codeLessThan(QStringLiteral("a"), QStringLiteral("a")));
    }

    void menuArray()
    {
        WorkBenchMenuTree tree;
        // Present before the read, to show that parsing adds to the tree instead of starting it
        // afresh.
        tree.nodes.insert(QStringLiteral("old"), menuNode(QStringLiteral("old"), 9));
        const QByteArray entries = R"([
            {"menuId":"m1","isLeaf":"1","menuResourceName":"One","parentId":"0","functionId":"f","menuResourceUrl":"u"},
            {"menuId":"m2","isLeaf":"0"},
            {"menuId":"m3","isLeaf":1},
            {"menuId":"m4"},
            {"menuId":"m2","isLeaf":"1","parentId":7}])";
        // The result counts array entries, including the repeated m2. The five nodes below are a
        // different sum: m1 to m4 plus "old".
        QCOMPARE(tree.parseMenuArray(json(entries)), 5);
        QCOMPARE(tree.nodes.size(), 5);
        const WorkBenchMenuNode m1 = tree.nodes.value(QStringLiteral("m1"));
        QCOMPARE(QStringList({m1.menuResourceName, m1.parentId, m1.functionId, m1.menuResourceUrl}),
                 QStringList({"One", "0", "f", "u"}));
        QVERIFY(!m1.isParent);
        QVERIFY(!tree.nodes.value(QStringLiteral("m3")).isParent);   // the number 1 reads as "1"
        // A missing isLeaf makes the node a parent, just as "0" does.
        QVERIFY(tree.nodes.value(QStringLiteral("m4")).isParent);
        // The later m2 replaced the earlier one.
        QCOMPARE(tree.nodes.value(QStringLiteral("m2")).orderIndex, 4);
        // The number 7 is accepted for parentId and stored as text.
        QCOMPARE(tree.nodes.value(QStringLiteral("m2")).parentId, QStringLiteral("7"));
        QVERIFY(!tree.nodes.value(QStringLiteral("m2")).isParent);
        QVERIFY(tree.nodes.contains(QStringLiteral("old")));

        QCOMPARE(tree.parseMenuArray(json("[]")), 0);
        // Null counts as an empty list and gives 0, whereas an object gives -1.
        QCOMPARE(tree.parseMenuArray(Json::Value()), 0);
        QCOMPARE(tree.parseMenuArray(json(R"({"menuId":"x"})")), -1);
        // All or nothing: the first entry is fine, but the bad menuId in the second stops "new"
        // from being added.
        QCOMPARE(tree.parseMenuArray(json(R"([{"menuId":"new"},{"menuId":{}}])")), -1);
        QCOMPARE(tree.nodes.size(), 5);
        QVERIFY(!tree.nodes.contains(QStringLiteral("new")));
    }

    void menuChildrenStayOrdered()
    {
        WorkBenchMenuNode parent;
        parent.addChild(menuNode(QStringLiteral("c"), 3));
        parent.addChild(menuNode(QStringLiteral("a"), 1));
        parent.addChild(menuNode(QStringLiteral("b"), 2));
        QCOMPARE(menuOrder(parent.children), QStringLiteral("a@1,b@2,c@3"));
        // The order index acts as the key among children: b2 has the same 2 as b and takes its
        // place instead of standing beside it.
        parent.addChild(menuNode(QStringLiteral("b2"), 2));
        QCOMPARE(menuOrder(parent.children), QStringLiteral("a@1,b2@2,c@3"));

        // A copy (and a copy made by a list) keeps its children for later additions.
        parent.text1 = QStringLiteral("carried");
        WorkBenchMenuNode copy(parent);
        // Order 0 puts d in front. The parent's list is compared again below to show that the copy
        // has children of its own.
        copy.addChild(menuNode(QStringLiteral("d"), 0));
        QCOMPARE(menuOrder(copy.children), QStringLiteral("d@0,a@1,b2@2,c@3"));
        QCOMPARE(copy.text1, QStringLiteral("carried"));
        QCOMPARE(menuOrder(parent.children), QStringLiteral("a@1,b2@2,c@3"));

        QList<WorkBenchMenuNode> list{parent};
        // Non-const access yields a reference to the element stored in the list, so the addition
        // changes that element and not a temporary.
        list[0].addChild(menuNode(QStringLiteral("e"), 4));
        QCOMPARE(menuOrder(list.at(0).children), QStringLiteral("a@1,b2@2,c@3,e@4"));
    }
};

// Runs with a QCoreApplication, so no display is needed. As the Q_OBJECT class is defined in a
// .cpp file, its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestApplicationData)
#include "tst_applicationdata.moc"
