/*
 * Checks group records and group member records: their starting values, copying, the comparison of
 * group content, the text forms of flags and sub-owners, the photo path and the choice of a
 * display name. For copying, a record with filled fields goes to checkCopyKeepsEveryField together
 * with a function that dumps it to a list of texts. Most other checks run from tables, one row per
 * case. memberPhoto changes the head image directory set through CommonFun and has to set it back,
 * because that setting outlives the record.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "RecordCopyCheck.h"
#include "common/CommonFun.h"
#include "records/MucData.h"

namespace {

const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");

// Turns the fields into texts in a fixed order, so that two records can be compared as lists. A
// field missing from this list escapes the copy check, so a new MucData field belongs here and in
// filledMuc().
QStringList dumpMuc(const MucData &m)
{
    return {m.roomName, m.namePY, m.roomJid, m.memberCount, m.createTime, m.groupExtra1, m.ownerJid,
            asText(m.groupFlag1), asText(m.groupFlag2), asText(m.groupFlag3), m.managerJid,
            asText(m.maxUsers), m.version, m.groupExtra2, asText(m.classify), m.noticesubject,
            m.noticecontent, asText(m.groupFlag5), asText(m.groupFlag6), m.headImage, m.groupExtra3,
            asText(m.isOpenBarCode), asText(m.isOpenJoinValidate), asText(m.isAutoRelease),
            asText(m.isOpenWaterMark), asText(m.isInnerMuc), m.companyCode, m.groupExtra4,
            asText(m.isChatDisable), asText(m.subOwners), asText(m.groupList1), asText(m.groupList2),
            asText(m.groupFlag4), asText(m.isnumsearchable), m.roomnumber, asText(m.isOwnerAtAll),
            asText(m.largeRoomType)};
}

QStringList dumpMember(const MucMemberData &m)
{
    return {m.nickName, m.mucSignature, m.mucSignaturePY, m.memberJid, m.mySetName, m.extension2,
            m.employeeCode, m.photoName, asText(m.version), asText(m.isMyFriend), asText(m.isEmployee),
            m.photoPath, m.companyCode, asText(m.memberFlag), asText(m.isOutsideFriend), m.namePY,
            asText(m.memberNumber)};
}

// A field that a copy skipped would go unnoticed if it held its default here. groupFlag3,
// groupFlag5 and groupFlag6 start as true and therefore get false, while groupFlag1 starts as
// false and gets true.
MucData filledMuc()
{
    FieldValues v;
    MucData m;
    m.roomName = v.text(); m.namePY = v.text(); m.roomJid = v.text(); m.memberCount = v.text();
    m.createTime = v.text(); m.groupExtra1 = v.text(); m.ownerJid = v.text(); m.groupFlag1 = true;
    m.groupFlag2 = true; m.groupFlag3 = false; m.managerJid = v.text(); m.maxUsers = v.number();
    m.version = v.text(); m.groupExtra2 = v.text(); m.classify = v.number(); m.noticesubject = v.text();
    m.noticecontent = v.text(); m.groupFlag5 = false; m.groupFlag6 = false; m.headImage = v.text();
    m.groupExtra3 = v.text(); m.isOpenBarCode = true; m.isOpenJoinValidate = true;
    m.isAutoRelease = true; m.isOpenWaterMark = true; m.isInnerMuc = true; m.companyCode = v.text();
    m.groupExtra4 = v.text(); m.isChatDisable = true; m.subOwners = v.list(); m.groupList1 = v.list();
    m.groupList2 = v.list(); m.groupFlag4 = true; m.isnumsearchable = true; m.roomnumber = v.text();
    m.isOwnerAtAll = true; m.largeRoomType = v.number();
    return m;
}

// Puts the seven texts in the order in which displayNames() reads them by index, 0 to 6. All
// parameters have the same type, so the compiler does not notice two that are exchanged.
QStringList member(const char *mySetName, const char *extension2, const char *mucSignature,
                   const char *mucSignaturePY, const char *nickName, const char *namePY,
                   const char *employeeCode)
{
    return {mySetName, extension2, mucSignature, mucSignaturePY, nickName, namePY, employeeCode};
}

} // namespace

class TestMucData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void copyKeepsEveryField();

    void isSameContent_data();
    void isSameContent();

    void subOwnersText_data();
    void subOwnersText();

    void flagText_data();
    void flagText();

    void memberPhoto_data();
    void memberPhoto();

    void displayNames_data();
    void displayNames();
};

void TestMucData::defaults()
{
    const MucData m;
    QCOMPARE(m.maxUsers, 1500);
    // The group version is text and the member version below a number, so the same starting value
    // is "-1" here and -1 there.
    QCOMPARE(m.version, QStringLiteral("-1"));
    QVERIFY(m.groupFlag3);
    QVERIFY(m.groupFlag5);
    QVERIFY(m.groupFlag6);
    QVERIFY(!m.groupFlag1);
    QCOMPARE(m.headImage, QStringLiteral("Resources/images/CommonCtrls/kvim_muchead_max.png"));
    QVERIFY(m.roomJid.isEmpty());
    QCOMPARE(MucData(QStringLiteral("r@muc")).roomJid, QStringLiteral("r@muc"));
    QVERIFY(MucData(QStringLiteral("r@muc")) == MucData(QStringLiteral("r@muc")));

    const MucMemberData member(QStringLiteral("m@x"));
    QCOMPARE(member.memberJid, QStringLiteral("m@x"));
    QCOMPARE(member.version, -1);
    QVERIFY(member.isEmployee);
}

void TestMucData::copyKeepsEveryField()
{
    checkCopyKeepsEveryField(filledMuc(), dumpMuc);
    // A check that fails inside a helper returns from the helper alone, so without this question
    // the slot would carry on with the member record.
    if (QTest::currentTestFailed())
        return;

    FieldValues v;
    MucMemberData m;
    m.nickName = v.text(); m.mucSignature = v.text(); m.mucSignaturePY = v.text();
    m.memberJid = v.text(); m.mySetName = v.text(); m.extension2 = v.text();
    m.employeeCode = v.text(); m.photoName = v.text(); m.version = v.number(); m.isMyFriend = true;
    m.isEmployee = false; m.photoPath = v.text(); m.companyCode = v.text(); m.memberFlag = true;
    m.isOutsideFriend = true; m.namePY = v.text(); m.memberNumber = v.number();
    checkCopyKeepsEveryField(m, dumpMember);
}

void TestMucData::isSameContent_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("same");

    QTest::newRow("nothing") << "" << true;
    QTest::newRow("notice content") << "noticecontent" << false;
    QTest::newRow("notice subject") << "noticesubject" << false;
    QTest::newRow("room name") << "roomName" << false;
    QTest::newRow("owner without manager") << "ownerJid" << false;
    QTest::newRow("classify") << "classify" << false;
    QTest::newRow("head image") << "headImage" << false;
    QTest::newRow("max users") << "maxUsers" << false;
    QTest::newRow("sub owners") << "subOwners" << false;
    QTest::newRow("large room type") << "largeRoomType" << false;
    // b gets managerJid "o@x", the same as ownerJid, while a keeps its default, and the two still
    // count as the same content.
    QTest::newRow("manager equals owner") << "managerIsOwner" << true;
    QTest::newRow("carried text") << "groupExtra1" << true;
    QTest::newRow("carried flag") << "groupFlag1" << true;
    QTest::newRow("name pinyin") << "namePY" << true;
}

void TestMucData::isSameContent()
{
    QFETCH(QString, change);
    QFETCH(bool, same);

    MucData a(QStringLiteral("r@muc"));
    a.roomName = QStringLiteral("群");
    a.ownerJid = QStringLiteral("o@x");
    // Two entries, so that removeLast() leaves b with "s1" while a still has "s1" and "s2".
    a.subOwners = QStringList{QStringLiteral("s1"), QStringLiteral("s2")};
    a.noticesubject = QStringLiteral("subject");
    a.noticecontent = QStringLiteral("content");
    MucData b = a;

    // The text names the field to change. One that matches no branch leaves b equal to a, as the
    // empty text of the first row does, so a new row needs a branch here.
    if (change == QLatin1String("noticecontent")) b.noticecontent += QLatin1Char('!');
    else if (change == QLatin1String("noticesubject")) b.noticesubject += QLatin1Char('!');
    else if (change == QLatin1String("roomName")) b.roomName += QLatin1Char('!');
    else if (change == QLatin1String("ownerJid")) b.ownerJid = QStringLiteral("p@x");
    else if (change == QLatin1String("classify")) b.classify = 3;
    else if (change == QLatin1String("headImage")) b.headImage = QStringLiteral("h.png");
    else if (change == QLatin1String("maxUsers")) b.maxUsers = 500;
    else if (change == QLatin1String("subOwners")) b.subOwners.removeLast();
    else if (change == QLatin1String("largeRoomType")) b.largeRoomType = 1;
    else if (change == QLatin1String("managerIsOwner")) b.managerJid = a.ownerJid;
    else if (change == QLatin1String("groupExtra1")) b.groupExtra1 = QStringLiteral("x");
    else if (change == QLatin1String("groupFlag1")) b.groupFlag1 = !b.groupFlag1;
    else if (change == QLatin1String("namePY")) b.namePY = QStringLiteral("qun");

    QCOMPARE(a.isSameContent(b), same);
    QCOMPARE(b.isSameContent(a), same);
}

void TestMucData::subOwnersText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    // Splitting an empty text at commas would give one empty entry, so the expected 0 needs this
    // case treated apart.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one") << "a@x" << 1;
    // The empty part counts: "a@x", "" and "b@x" make three entries. Dropping it would give 2, and
    // joining would then return "a@x,b@x" instead of the text that came in.
    QTest::newRow("three with empty part") << "a@x,,b@x" << 3;
}

void TestMucData::subOwnersText()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    MucData m;
    m.setSubOwnersText(text);
    QCOMPARE(m.subOwners.size(), count);
    QCOMPARE(m.subOwnersText(), text);
}

void TestMucData::flagText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("flag");
    QTest::newRow("T") << "T" << true;
    QTest::newRow("F") << "F" << false;
    QTest::newRow("lower t") << "t" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("1") << "1" << false;
}

void TestMucData::flagText()
{
    QFETCH(QString, text);
    QFETCH(bool, flag);
    QCOMPARE(flagTextToBool(text), flag);
    // The way back starts from the flag, not from the text, because "t", "1" and the empty text
    // all read as false and come back as "F".
    QCOMPARE(boolToFlagText(flag), flag ? QStringLiteral("T") : QStringLiteral("F"));
}

void TestMucData::memberPhoto_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedFile");   // empty: the default head image

    QTest::newRow("empty") << "" << kDefaultHead << "";
    QTest::newRow("default") << kDefaultHead << kDefaultHead << "";
    QTest::newRow("plain id") << "m1" << "m1" << "m1.jpg";
    // The name is kept as given, but the file uses only its last part: "a/../../b.png" leads to
    // "b.png" directly inside the head image folder.
    QTest::newRow("climbing") << "a/../../b.png" << "a/../../b.png" << "b.png";
    QTest::newRow("into etc") << "../../etc/x.png" << "../../etc/x.png" << "x.png";
}

void TestMucData::memberPhoto()
{
    QFETCH(QString, name);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedFile);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The closing slash is needed since the expected path below is formed by appending the file
    // name. Nothing in this slot creates the folder, so the path is expected without the file
    // being there.
    const QString headDir = dir.path() + QStringLiteral("/designHeadImage/");
    CommonFun::setHeadImageDir(headDir);
    MucMemberData m;
    m.setPhotoName(name);
    // Set back before the first check, because a failing QCOMPARE leaves the slot at once. The
    // path checked below must therefore be fixed when setPhotoName() runs, not looked up on
    // reading.
    CommonFun::setHeadImageDir(QString());

    QCOMPARE(m.getPhotoName(), expectedName);
    if (expectedFile.isEmpty()) {
        QCOMPARE(m.getPhotoPath(), kDefaultHead);
    } else {
        QCOMPARE(m.getPhotoPath(), headDir + expectedFile);
        QVERIFY(CommonFun::isPathInside(m.getPhotoPath(), headDir));
    }
}

void TestMucData::displayNames_data()
{
    // remark, its pinyin, group nick, its pinyin, nick, its pinyin, employee code
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("prefer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("namePY");

    // The name comes from the remark, then the group nick if preferred, then the nick, then the
    // employee code; the pinyin is looked up along the same chain.
    QTest::newRow("remark first") << member("Remark", "remark", "GroupNick", "groupnick", "Nick", "nick", "E1") << true << "Remark" << "remark";
    // Name and pinyin may come from different steps. The remark has no pinyin, so the search goes
    // on to "groupnick" here, and to "nick" in the next row, where the group nick is not
    // preferred.
    QTest::newRow("remark without pinyin, preferred")
        << member("Remark", "", "GroupNick", "groupnick", "Nick", "nick", "E1") << true << "Remark" << "groupnick";
    QTest::newRow("remark without pinyin, not preferred")
        << member("Remark", "", "GroupNick", "groupnick", "Nick", "nick", "E1") << false << "Remark" << "nick";
    QTest::newRow("group nick preferred")
        << member("", "", "GroupNick", "groupnick", "Nick", "nick", "E1") << true << "GroupNick" << "groupnick";
    QTest::newRow("group nick skipped")
        << member("", "", "GroupNick", "groupnick", "Nick", "nick", "E1") << false << "Nick" << "nick";
    // A pinyin counts only when its own name is filled: "groupnick" is passed over because the
    // group nick is empty.
    QTest::newRow("group pinyin without nick")
        << member("", "", "", "groupnick", "Nick", "nick", "E1") << true << "Nick" << "nick";
    QTest::newRow("nick without pinyin")
        << member("", "", "", "", "Nick", "", "E1") << true << "Nick" << "E1";
    // The same holds for the nick: its pinyin "nick" is ignored since the nick itself is empty,
    // and both results are "E1".
    QTest::newRow("employee code") << member("", "", "", "", "", "nick", "E1") << true << "E1" << "E1";
    QTest::newRow("nothing") << member("", "", "", "", "", "", "") << true << "" << "";
}

void TestMucData::displayNames()
{
    QFETCH(QStringList, fields);
    // Guards the at() calls below, which must not be given an index past the end.
    QCOMPARE(fields.size(), 7);
    MucMemberData m;
    m.mySetName = fields.at(0);
    m.extension2 = fields.at(1);
    m.mucSignature = fields.at(2);
    m.mucSignaturePY = fields.at(3);
    m.nickName = fields.at(4);
    m.namePY = fields.at(5);
    m.employeeCode = fields.at(6);
    QFETCH(bool, prefer);
    QFETCH(QString, name);
    QFETCH(QString, namePY);
    QCOMPARE(m.displayName(prefer), name);
    QCOMPARE(m.displayNamePY(prefer), namePY);
}

QTEST_GUILESS_MAIN(TestMucData)
#include "tst_mucdata.moc"
