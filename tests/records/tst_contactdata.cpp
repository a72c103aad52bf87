/*
 * Checks the records for contacts, presence, rosters, logins, sessions, emoticons and related
 * data. The copy tests fill a record from a FieldValues source, flatten it to a string list with
 * its dump function and compare that list before and after copying; contact records go through
 * checkContactCopy, because their copies differ from the source on purpose. The other tests cover
 * defaults, avatar paths, display names, word lists, the making of a friend from a contact,
 * presence texts and roster JSON. The avatar tests depend on the head-image folder held by
 * CommonFun, which initTestCase sets and cleanupTestCase clears.
 */
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <json/json.h>

#include <memory>

#include "RecordCopyCheck.h"
#include "common/CommonFun.h"
#include "records/ContactData.h"
#include "records/EmoticonData.h"
#include "records/MultipleVcardData.h"
#include "records/WorkBenchData.h"

namespace {

// Serves both as a photo name and as a path: setPhotoName falls back to it when the name is empty,
// and the path falls back to it when no usable file name or head-image folder exists.
const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
const QString kServerPortrait = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");

// The value source is taken by reference, so a card and the record around it draw from the same
// running source. The two flags are set against their defaults (isEmployee is true and isAdmin
// false in a new card), so a copy that forgot one of them would be noticed.
VcardInfo filledCard(FieldValues &v)
{
    VcardInfo c;
    c.userId = v.text(); c.nickName = v.text(); c.sex = v.text();
    // The doubled backslash puts two characters, a backslash and an n, into the signature, not a
    // line break. Copying must not convert them.
    c.signature = v.text() + QStringLiteral("\\nsecond line");
    c.otherPhone = v.text(); c.photoName = v.text(); c.photoPath = v.text(); c.location = v.text();
    c.fullVersion = v.number(); c.version = v.number();
    c.department = v.text(); c.fullDepartment = v.text(); c.duty = v.text(); c.wordList = v.text();
    c.mobile = v.text(); c.extension = v.text(); c.email = v.text(); c.leaderName = v.text();
    c.leaderUserId = v.text(); c.isEmployee = false; c.employeeCode = v.text(); c.isAdmin = true;
    c.namePY = v.text(); c.companyCode = v.text(); c.authType = v.number(); c.shopName = v.text();
    c.lableObjectID = v.text(); c.firstNameLatterPY = v.text();
    return c;
}

// A member left out here escapes the copy tests, so a new VcardInfo member needs an entry both
// here and in filledCard.
QStringList dumpCard(const VcardInfo &c)
{
    return {c.userId, c.nickName, c.sex, c.signature, c.otherPhone, c.photoName, c.photoPath,
            c.location, asText(c.fullVersion), asText(c.version), c.department, c.fullDepartment,
            c.duty, c.wordList, c.mobile, c.extension, c.email, c.leaderName, c.leaderUserId,
            asText(c.isEmployee), c.employeeCode, asText(c.isAdmin), c.namePY, c.companyCode,
            asText(c.authType), c.shopName, c.lableObjectID, c.firstNameLatterPY};
}

// What a copy of a contact holds: signature and userId from the source's card, no
// spareText; a user record also loses its two extra texts.
template <typename T, typename Dump>
void checkContactCopy(const T &filled, Dump dump, int extraTexts)
{
    // Starts from the source's own dump and edits the places that a copy changes. The indexes
    // follow dumpBase: 0 is signature, 2 is spareText and 3 is userId. Reordering dumpBase without
    // adjusting them would make the test check the wrong members.
    QStringList expected = dump(filled);
    expected[0] = filled.card.signature;
    expected[2] = QString();
    expected[3] = filled.card.userId;
    // Clears entries from the end of the list: with extraTexts 2 these are the last two, which
    // dumpUser reserves for userExtra1 and userExtra2.
    for (int i = 0; i < extraTexts; ++i)
        expected[expected.size() - 1 - i] = QString();
    // Guards the test itself. If the filled record already looked like its copy, the comparisons
    // below would pass without proving that anything was replaced or dropped.
    QVERIFY(expected != dump(filled));

    // Copy constructor and assignment operator are separate functions, so both are exercised. A
    // failing check returns from this helper alone, not from the calling test, which is harmless
    // as long as the call is the last step of its branch.
    const T copied(filled);
    QCOMPARE(dump(copied), expected);
    T assigned;
    assigned = filled;
    QCOMPARE(dump(assigned), expected);
}

void fillBase(ContactBaseData &b, FieldValues &v)
{
    // Mirrors deliberately differ from the card, so that a copy shows where it takes them.
    b.signature = v.text(); b.card = filledCard(v); b.jid = v.text(); b.spareText = v.text();
    b.userId = v.text(); b.mySetName = v.text(); b.extension2 = v.text();
}

// checkContactCopy addresses the first four entries by index, so they have to stay in place. jid,
// mySetName, extension2 and the card entries are not edited there and therefore must survive a
// copy unchanged.
QStringList dumpBase(const ContactBaseData &b)
{
    return QStringList{b.signature, b.jid, b.spareText, b.userId, b.mySetName, b.extension2}
           + dumpCard(b.card);
}

// The friend's own members follow the base entries, which keeps the indexes used by
// checkContactCopy valid.
QStringList dumpFriend(const FriendData &f)
{
    return dumpBase(f) + QStringList{f.groupName, f.groupId, asText(f.spareNumber), f.spareText1,
                                     f.spareText2, asText(f.spareFlag1), asText(f.isMyFriend),
                                     asText(f.spareFlag2), asText(f.isOutsideFriend),
                                     f.outsideGroupName, f.extension1, asText(f.spareFlag3)};
}

// The two extra texts must stay at the very end, because checkContactCopy finds them by counting
// back from there.
QStringList dumpUser(const UserInfoData &u)
{
    return dumpBase(u) + QStringList{u.userExtra1, u.userExtra2};
}

QStringList dumpPresence(const PresenceData &p)
{
    return {p.userId, asText(p.showType), asText(p.platformType), asText(p.mobileOsType),
            p.resource, asText(p.isAvailable), asText(p.resourceCount), asText(p.resources)};
}

QStringList dumpGroup(const GroupData &g)
{
    return {g.groupId, g.groupName, asText(g.spareNumber)};
}

// Names and ids of the items are flattened alternately into one list, which then becomes a single
// entry. A lost, added or reordered item changes that entry.
QStringList dumpRoster(const CRosterInfoData &r)
{
    QStringList items;
    for (const RosterItemData &i : r.items)
        items << i.nickName << i.userId;
    return {r.groupId, asText(r.itemCount), r.groupName, asText(items)};
}

QStringList dumpLogin(const DBLoginData &l)
{
    return {l.accountName, l.trueAccount, l.spareText, l.password, l.password2, asText(l.showType),
            asText(l.isSavePassword), asText(l.isAutoLogin), l.photoUrl, l.loginTime, l.displayname,
            l.signature, l.empphonenum, l.RemCookie, asText(l.PasswordLength), l.DeviceNo};
}

QStringList dumpSession(const DBFriendData &d)
{
    return {d.ownerId, d.jid, d.spareText1, d.time, d.spareText2, d.spareText3, d.lastContent,
            d.displayTime, asText(d.isSystemNotice), d.appKey, asText(d.isTop), asText(d.isFold),
            d.attachGroupId, asText(d.isSessionGroup), d.sessionGroupId, asText(d.isGroup)};
}

QStringList dumpConcern(const ConcernPeopleData &c)
{
    return {c.concernText1, c.concernText2, c.concernText3, asText(c.concernNumber1),
            asText(c.concernNumber2), c.concernText4, c.concernText5, c.concernText6,
            c.concernText7, c.concernText8, asText(c.concernValue)};
}

QStringList dumpEmoticon(const GIFEMOTICON &e)
{
    return {asText(e.nType), e.strExplain, e.strShortCut, e.strImagePath, e.strShowImagePath,
            e.strTime, e.strRequestId};
}

QStringList dumpCloud(const CloudEmotionData &e)
{
    return {e.strLocalPath, e.strPicId, e.strRequestId, e.strTime};
}

QStringList dumpMultiple(const MULTIPLEVCARD &m)
{
    return {m.companyName, m.companyCode, m.employeeCode, m.userId, m.status, asText(m.activated),
            m.mobile};
}

QStringList dumpRole(const WorkBenchRoleData &r)
{
    return {r.text1, r.text2, r.text3, r.text4};
}

// Returns false when the text is not valid JSON; the parser's messages are dropped. The reader
// made by the builder belongs to the caller, hence the unique_ptr, and the local string keeps the
// character range alive while it is parsed.
bool parseJson(const char *text, Json::Value *out)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    const std::string s(text);
    return reader->parse(s.data(), s.data() + s.size(), out, &errors);
}

} // namespace

// Qt Test calls the private slots by name: initTestCase before the others, cleanupTestCase after
// them, and X_data ahead of X to supply its rows. Renaming one half of such a pair separates the
// test from its table.
class TestContactData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void copyKeepsEveryField_data();
    void copyKeepsEveryField();

    void defaults();

    void photoPath_data();
    void photoPath();
    void avatarPathWithoutHeadFolder();

    void showName_data();
    void showName();

    void wordList_data();
    void wordList();

    void friendFromContact();

    void showTypeFromShow_data();
    void showTypeFromShow();

    void rosterJson_data();
    void rosterJson();

private:
    // A member, not a local in initTestCase, because QTemporaryDir deletes its folder when
    // destroyed and the path is used across several tests.
    QTemporaryDir m_headDir;
};

// The validity check comes first, since a QTemporaryDir that could not be created has an empty
// path and the setting would then point at the root of the file system. The trailing slash matters
// too: photoPath puts file names directly behind this folder.
void TestContactData::initTestCase()
{
    QVERIFY(m_headDir.isValid());
    CommonFun::setHeadImageDir(m_headDir.path() + QStringLiteral("/designHeadImage/"));
}

void TestContactData::cleanupTestCase()
{
    CommonFun::setHeadImageDir(QString());
}

// The row name is also the key that copyKeepsEveryField branches on. A name listed without a
// branch ends in "unknown record", and a branch whose name is missing here is not run.
void TestContactData::copyKeepsEveryField_data()
{
    QTest::addColumn<QString>("record");
    const char *records[] = {"VcardInfo", "FriendData", "UserInfoData", "PresenceData", "GroupData",
                             "CRosterInfoData", "DBLoginData", "DBFriendData", "ConcernPeopleData",
                             "GIFEMOTICON", "CloudEmotionData", "MULTIPLEVCARD", "WorkBenchRoleData"};
    for (const char *r : records)
        QTest::newRow(r) << QString::fromLatin1(r);
}

// Each row gets its own value source. FriendData and UserInfoData use checkContactCopy because
// parts of them are replaced or dropped in a copy; the other records have to come through
// unchanged.
void TestContactData::copyKeepsEveryField()
{
    QFETCH(QString, record);
    FieldValues v;
    if (record == QLatin1String("VcardInfo")) {
        // Copy and assignment alike: the literal \n of the signature survives both.
        checkCopyKeepsEveryField(filledCard(v), dumpCard);
    } else if (record == QLatin1String("FriendData")) {
        FriendData f;
        fillBase(f, v);
        // The flags again oppose the defaults: spareFlag3 starts out true, so it is false here,
        // while isMyFriend starts out false and is set to true.
        f.groupName = v.text(); f.groupId = v.text(); f.spareNumber = v.number();
        f.spareText1 = v.text(); f.spareText2 = v.text(); f.spareFlag1 = true; f.isMyFriend = true;
        f.spareFlag2 = true; f.isOutsideFriend = true; f.outsideGroupName = v.text();
        f.extension1 = v.text(); f.spareFlag3 = false;
        // Zero extra texts means that the twelve members which FriendData adds must survive,
        // including its spareText1 and spareText2, although the base spareText is dropped.
        checkContactCopy(f, dumpFriend, 0);
    } else if (record == QLatin1String("UserInfoData")) {
        UserInfoData u;
        fillBase(u, v);
        // Both texts need content first, otherwise their loss in the copy could not be told from
        // their never having been set.
        u.userExtra1 = v.text(); u.userExtra2 = v.text();
        checkContactCopy(u, dumpUser, 2);
    } else if (record == QLatin1String("PresenceData")) {
        PresenceData p;
        p.userId = v.text(); p.showType = PresenceData::PC_SHOW_DND; p.platformType = v.number();
        p.mobileOsType = 2; p.resource = v.text(); p.isAvailable = false;
        p.resourceCount = v.number(); p.resources = v.list();
        checkCopyKeepsEveryField(p, dumpPresence);
    } else if (record == QLatin1String("GroupData")) {
        GroupData g;
        g.groupId = v.text(); g.groupName = v.text(); g.spareNumber = v.number();
        checkCopyKeepsEveryField(g, dumpGroup);
    } else if (record == QLatin1String("CRosterInfoData")) {
        CRosterInfoData r;
        r.groupId = v.text(); r.itemCount = v.number(); r.groupName = v.text();
        RosterItemData item;
        item.nickName = v.text(); item.userId = v.text();
        // The same item goes in twice: the copy has to keep duplicates and the length of the list.
        r.items << item << item;
        checkCopyKeepsEveryField(r, dumpRoster);
    } else if (record == QLatin1String("DBLoginData")) {
        DBLoginData l;
        l.accountName = v.text(); l.trueAccount = v.text(); l.spareText = v.text();
        l.password = v.text(); l.password2 = v.text(); l.showType = v.number();
        l.isSavePassword = v.number(); l.isAutoLogin = v.number(); l.photoUrl = v.text();
        l.loginTime = v.text(); l.displayname = v.text(); l.signature = v.text();
        l.empphonenum = v.text(); l.RemCookie = v.text(); l.PasswordLength = v.number();
        l.DeviceNo = v.text();
        checkCopyKeepsEveryField(l, dumpLogin);
    } else if (record == QLatin1String("DBFriendData")) {
        DBFriendData d;
        d.ownerId = v.text(); d.jid = v.text(); d.spareText1 = v.text(); d.time = v.text();
        d.spareText2 = v.text(); d.spareText3 = v.text(); d.lastContent = v.text();
        d.displayTime = v.text(); d.isSystemNotice = true; d.appKey = v.text(); d.isTop = true;
        d.isFold = true; d.attachGroupId = v.text(); d.isSessionGroup = true;
        d.sessionGroupId = v.text(); d.isGroup = true;
        checkCopyKeepsEveryField(d, dumpSession);
    } else if (record == QLatin1String("ConcernPeopleData")) {
        ConcernPeopleData c;
        c.concernText1 = v.text(); c.concernText2 = v.text(); c.concernText3 = v.text();
        c.concernNumber1 = v.wide(); c.concernNumber2 = v.wide(); c.concernText4 = v.text();
        c.concernText5 = v.text(); c.concernText6 = v.text(); c.concernText7 = v.text();
        c.concernText8 = v.text(); c.concernValue = v.number();
        checkCopyKeepsEveryField(c, dumpConcern);
    } else if (record == QLatin1String("GIFEMOTICON")) {
        // The values are matched to members by position, so this line depends on the declaration
        // order of the struct: a number first, then six texts. Braces also guarantee evaluation
        // from left to right, which fixes the member each generated value ends up in.
        const GIFEMOTICON e{v.number(), v.text(), v.text(), v.text(), v.text(), v.text(), v.text()};
        checkCopyKeepsEveryField(e, dumpEmoticon);
    } else if (record == QLatin1String("CloudEmotionData")) {
        const CloudEmotionData e{v.text(), v.text(), v.text(), v.text()};
        checkCopyKeepsEveryField(e, dumpCloud);
    } else if (record == QLatin1String("MULTIPLEVCARD")) {
        // The flag has to stay in sixth place, where the struct declares "activated".
        const MULTIPLEVCARD m{v.text(), v.text(), v.text(), v.text(), v.text(), true, v.text()};
        checkCopyKeepsEveryField(m, dumpMultiple);
    } else if (record == QLatin1String("WorkBenchRoleData")) {
        const WorkBenchRoleData r{v.text(), v.text(), v.text(), v.text()};
        checkCopyKeepsEveryField(r, dumpRole);
    } else {
        QFAIL("unknown record");
    }
}

// The copy tests rely on these starting values, as they set flags to the opposite. When a default
// changes here, the matching fill code should change with it.
void TestContactData::defaults()
{
    const VcardInfo card;
    QCOMPARE(card.fullVersion, -1);
    QCOMPARE(card.version, -1);
    QVERIFY(card.isEmployee);
    QVERIFY(!card.isAdmin);

    const FriendData f;
    QVERIFY(f.spareFlag3);
    QVERIFY(!f.isMyFriend);
    // The one-argument constructor takes the jid; showName uses it the same way.
    QCOMPARE(FriendData(QStringLiteral("a@x")).jid, QStringLiteral("a@x"));

    const PresenceData p;
    QVERIFY(p.isAvailable);
    QCOMPARE(p.showType, int(PresenceData::PC_SHOW_NONE));
    // Pins the enum to the size of an int.
    QCOMPARE(int(sizeof(PresenceData::ePcShowType)), int(sizeof(int)));
}

// The name is handed back as it was given, apart from an empty one, which becomes the default
// head. The path is worked out separately: the part of the name after the last separator, with
// ".jpg" added if it has no suffix, inside the head-image folder.
void TestContactData::photoPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedName");
    // "@head/" and "@app/" stand for the head-image folder and the program folder.
    QTest::addColumn<QString>("expectedPath");

    QTest::newRow("card empty") << "" << kDefaultHead << kDefaultHead;
    QTest::newRow("card default") << kDefaultHead << kDefaultHead << kDefaultHead;
    QTest::newRow("card service portrait") << kServerPortrait << kServerPortrait
                                           << kServerPortrait;
    QTest::newRow("card plain id") << "u123" << "u123" << "@head/u123.jpg";
    QTest::newRow("card own suffix") << "u123.png" << "u123.png" << "@head/u123.png";
    // This name leads to the avatars shipped beside the program, not to the head-image folder.
    QTest::newRow("card system avatar") << "05" << "05"
                                        << "@app/Resources/SystemAvatar/05.jpg";
    // The folders in the name are cut away, leaving x.png, so the path cannot climb out of the
    // head-image folder.
    QTest::newRow("card climbing name") << "../../etc/x.png" << "../../etc/x.png"
                                        << "@head/x.png";
    // Backslashes separate folders just as slashes do: "y" remains and gets the suffix ".jpg".
    QTest::newRow("card backslashes") << "..\\..\\win\\y" << "..\\..\\win\\y"
                                      << "@head/y.jpg";
    // Nothing usable as a file name remains after the last separator, so the path becomes the
    // default head while the name stays as given.
    QTest::newRow("card only folders") << "../.." << "../.." << kDefaultHead;
    // An absolute name does not replace the folder; its last part, "passwd", is treated like a
    // plain id.
    QTest::newRow("card absolute") << "/etc/passwd" << "/etc/passwd"
                                   << "@head/passwd.jpg";
}

void TestContactData::photoPath()
{
    QFETCH(QString, name);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedPath);

    const QString headDir = CommonFun::getHeadImageDir();
    const QString appDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // replace() edits the string in place and returns it, so both placeholders can be handled in
    // one chain. Rows that expect the default head or the service portrait contain neither and
    // pass through unchanged.
    expectedPath.replace(QLatin1String("@head/"), headDir).replace(QLatin1String("@app/"), appDir);

    VcardInfo card;
    card.setPhotoName(name);
    QCOMPARE(card.getPhotoName(), expectedName);
    QCOMPARE(card.getPhotoPath(), expectedPath);
    // Applies to rows that lead into the head-image folder. Default, service and system pictures
    // lie elsewhere on purpose.
    if (expectedPath.startsWith(headDir))
        QVERIFY(CommonFun::isPathInside(card.getPhotoPath(), headDir));
}

// With no head-image folder set, a name that would otherwise give "u123.jpg" inside it has to give
// the default head.
void TestContactData::avatarPathWithoutHeadFolder()
{
    const QString saved = CommonFun::getHeadImageDir();
    CommonFun::setHeadImageDir(QString());
    VcardInfo card;
    card.setPhotoName(QStringLiteral("u123"));
    // The folder is restored before the checks because a failing QCOMPARE leaves the function at
    // once, and later tests would then run without a folder. The order also shows that the path is
    // fixed when setPhotoName runs: worked out in the getter, it would already use the restored
    // folder.
    CommonFun::setHeadImageDir(saved);
    // Never a path relative to whatever the working folder is.
    QCOMPARE(card.getPhotoPath(), kDefaultHead);
    QCOMPARE(card.getPhotoName(), QStringLiteral("u123"));
}

// Each row blanks one more source, which walks down the order of preference: own remark, nickname,
// employee code, jid. With none of them the result is empty text, not a placeholder.
void TestContactData::showName_data()
{
    QTest::addColumn<QString>("mySetName");
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("employeeCode");
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("expected");

    QTest::newRow("remark wins") << "Remark" << "Nick" << "E1" << "j@x" << "Remark";
    QTest::newRow("nick") << "" << "Nick" << "E1" << "j@x" << "Nick";
    QTest::newRow("employee code") << "" << "" << "E1" << "j@x" << "E1";
    QTest::newRow("jid") << "" << "" << "" << "j@x" << "j@x";
    QTest::newRow("all empty") << "" << "" << "" << "" << "";
}

// Friend and user records must follow the same order. The friend is filled through its setters and
// the user through its members, so the setters are covered along the way.
void TestContactData::showName()
{
    QFETCH(QString, mySetName);
    QFETCH(QString, nickName);
    QFETCH(QString, employeeCode);
    QFETCH(QString, jid);
    QFETCH(QString, expected);

    FriendData f(jid);
    f.setMySetName(mySetName);
    VcardInfo card;
    card.setNickName(nickName);
    card.setEmployeeCode(employeeCode);
    f.setVcard(card);
    QCOMPARE(f.showName(), expected);

    UserInfoData u;
    u.jid = jid;
    u.mySetName = mySetName;
    u.card = card;
    QCOMPARE(u.showName(), expected);
}

// The text is split at blanks and joined again with single ones. "a b  a c" gives a, b, an empty
// part, a and c; the empty part and the second a fall out, leaving "a b c".
void TestContactData::wordList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("repeats and empty part") << "a b  a c" << "a b c";
    // The duplicate check looks for containment, not for equal words: "a" is dropped because it
    // occurs inside "ab".
    QTest::newRow("contained word dropped") << "ab a" << "ab";
    QTest::newRow("first word kept once") << "a a" << "a";
    QTest::newRow("outer blanks trimmed") << " x y " << "x y";
}

void TestContactData::wordList()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    VcardInfo card;
    card.setWordList(text);
    QCOMPARE(card.getWordList(), expected);
}

// Base and card get different signatures, and base.userId is left unset, so the results show that
// both values come from the card. The base spareText is dropped, while jid and mySetName are
// carried over.
void TestContactData::friendFromContact()
{
    ContactBaseData base;
    base.jid = QStringLiteral("j@x");
    base.spareText = QStringLiteral("carried");
    base.mySetName = QStringLiteral("R");
    base.signature = QStringLiteral("own");
    base.card.signature = QStringLiteral("card");
    base.card.userId = QStringLiteral("u7");
    const FriendData f(base);
    QCOMPARE(f.jid, base.jid);
    QCOMPARE(f.spareText, QString());
    QCOMPARE(f.signature, QStringLiteral("card"));
    QCOMPARE(f.userId, QStringLiteral("u7"));
    QCOMPARE(f.mySetName, base.mySetName);
    // A friend built from a contact counts as a friend at once, unlike a default FriendData, where
    // this flag is false.
    QVERIFY(f.isMyFriend);
    QVERIFY(!f.spareFlag1);
    QVERIFY(!f.spareFlag2);
    QVERIFY(!f.isOutsideFriend);
    QVERIFY(f.spareFlag3);
}

// The expected numbers are the values of the presence enum, with 1 as the fallback for texts that
// are not recognised.
void TestContactData::showTypeFromShow_data()
{
    QTest::addColumn<QString>("show");
    QTest::addColumn<int>("expected");
    QTest::newRow("away") << "away" << 2;
    QTest::newRow("xa") << "xa" << 3;
    QTest::newRow("dnd") << "dnd" << 4;
    QTest::newRow("chat") << "chat" << 5;
    QTest::newRow("empty") << "" << 1;
    // The capital letter is the point of this row: matching is case-sensitive, so "Away" ends up
    // as 1 and not as 2.
    QTest::newRow("unknown") << "Away" << 1;
}

void TestContactData::showTypeFromShow()
{
    QFETCH(QString, show);
    QFETCH(int, expected);
    QCOMPARE(int(PresenceData::showTypeFromShow(show)), expected);
}

// A roster may name its list and count in two ways: itemCount with rosterItems, or friendCount
// with friendItems. Both fill the same members.
void TestContactData::rosterJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");   // groupId|groupName|count|nick:id,...

    QTest::newRow("roster group")
        << QByteArray(R"({"groupId":"g1","groupName":"同事","itemCount":2,
                         "rosterItems":[{"nickName":"张三","userId":"u1"},{"nickName":"B","userId":"u2"}]})")
        << true << QStringLiteral("g1|同事|2|张三:u1,B:u2");
    QTest::newRow("friend group")
        << QByteArray(R"({"groupId":"f1","groupName":"F","friendCount":1,
                         "friendItems":[{"nickName":"C","userId":"u3"}]})")
        << true << QStringLiteral("f1|F|1|C:u3");
    // Missing keys are not an error. The read succeeds and clears the preset, turning "old" into
    // empty text and the count 7 into 0.
    QTest::newRow("missing keys") << QByteArray("{}") << true << QStringLiteral("||0|");
    // In this row and the next two, groupId is valid and still must not be stored: one member of
    // the wrong type makes the whole read fail and leaves the record as it was.
    QTest::newRow("name is an object")
        << QByteArray(R"({"groupId":"g","groupName":{"a":1}})") << false << QStringLiteral("old|old|7|");
    QTest::newRow("items not an array")
        << QByteArray(R"({"groupId":"g","rosterItems":{"a":1}})") << false << QStringLiteral("old|old|7|");
    QTest::newRow("count is text")
        << QByteArray(R"({"groupId":"g","itemCount":"many"})") << false << QStringLiteral("old|old|7|");
    QTest::newRow("not an object") << QByteArray("[1,2]") << false << QStringLiteral("old|old|7|");
}

void TestContactData::rosterJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, expected);

    Json::Value value;
    // Each row holds well-formed JSON, so this step has to succeed even for rows expecting false;
    // the refusal must come from readJson.
    QVERIFY(parseJson(json.constData(), &value));
    CRosterInfoData r;
    // These presets make a failed read visible as "old|old|7|". The list starts out empty, hence
    // nothing after the last bar.
    r.groupId = QStringLiteral("old");
    r.groupName = QStringLiteral("old");
    r.itemCount = 7;
    QCOMPARE(r.readJson(value), ok);

    // Turns the items into the form used by the table, for example "张三:u1,B:u2". The count is
    // printed from itemCount, so it is checked separately from the number of items actually read.
    QStringList items;
    for (const RosterItemData &i : r.items)
        items << i.nickName + QLatin1Char(':') + i.userId;
    QCOMPARE(QStringList({r.groupId, r.groupName, QString::number(r.itemCount), items.join(QLatin1Char(','))})
                 .join(QLatin1Char('|')),
             expected);
}

// The QCoreApplication created here is also what applicationDirPath() in photoPath relies on. The
// moc include has to follow the class, as it refers to its definition.
QTEST_GUILESS_MAIN(TestContactData)
#include "tst_contactdata.moc"
