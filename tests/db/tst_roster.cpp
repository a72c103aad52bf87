/*
 * Tests how contacts, deleted contacts and contact groups are stored in and read back from the
 * basic info database. Every test starts on a new fixture with that database open, saves records
 * through the DB classes, and checks them through the readers or by direct SQL on the same
 * connection. Saves merge into an existing row by jid, so much of the work is to pin down which
 * columns a save overwrites and which it keeps. The readers fall into two kinds: list and search
 * apply membership rules, while lookups by jid do not. The last test closes everything and fixes
 * what each class returns then.
 */
#include "DBTestFixture.h"

#include "db/DBDeletedFriend.h"
#include "db/DBFriendInfo.h"
#include "db/DBGroup.h"
#include "db/DBInstall.h"

#include <QtTest>

namespace {

// Returns one column of the result as text. Some tests also pass an UPDATE and ignore the result,
// to bring about states that the classes do not produce themselves.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

// Fills only what most tests need. The versions 3 and 4 are expected again in the reading tests,
// and fields not set here stay empty, which matters because a later save takes empty values too.
FriendData friendRecord(const QString& jid, const QString& nickName, const QString& groupId = QStringLiteral("g1"),
                        bool inner = true, bool outside = false)
{
    FriendData f;
    f.jid = jid;
    f.groupId = groupId;
    f.isMyFriend = inner;
    f.isOutsideFriend = outside;
    VcardInfo card;
    card.nickName = nickName;
    card.version = 3;
    card.fullVersion = 4;
    card.isEmployee = true;
    f.card = card;
    return f;
}

CRosterInfoData rosterGroup(const QString& id, const QString& name)
{
    CRosterInfoData group;
    group.groupId = id;
    group.groupName = name;
    return group;
}

// Sorted, so the comparisons do not depend on the order in which a reader returns its rows.
QStringList jidsOf(const QList<FriendData>& list)
{
    QStringList jids;
    for (const FriendData& f : list)
        jids.append(f.jid);
    jids.sort();
    return jids;
}

} // namespace

using ClearField = std::function<void(FriendData&)>;
// Needed to carry the function through a data column. It takes the record by reference, because
// each case changes the copy it is given.
Q_DECLARE_METATYPE(ClearField)

class TestRoster : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    void initTestCase() { DBInstall(); }

    // Runs before every test function, so no rows carry over from one test to the next.
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }

    void cleanup() { m_fx.reset(); }

    void insertThenMergeKeepsStoredColumns();
    void clearedFieldsAreCleared_data();
    void clearedFieldsAreCleared();
    void initialsFollowTheNickname();
    void readerFilters_data();
    void readerFilters();
    void groupNamesAndServiceAccount();
    void searchFriend_data();
    void searchFriend();
    void flagsAndSingleColumnUpdates();
    void smallReaders();
    void readByManyJids();
    void deletedFriends();
    void groups();
    void groupVersions_data();
    void groupVersions();
    void withoutDatabase();
};

// A save inserts every column of the record; a later save of the same jid takes the record
// whole, empty values included (what the contact cleared is cleared here too), and keeps the
// columns that are not the record's.
void TestRoster::insertThenMergeKeepsStoredColumns()
{
    // The apostrophe would end a text literal early if the name were pasted into the SQL.
    FriendData first = friendRecord(QStringLiteral("f1"), QStringLiteral("O'Neil"));
    first.mySetName = QStringLiteral("Neil");
    first.extension1 = QStringLiteral("og1");
    first.card.signature = QStringLiteral("hello");
    first.card.email = QStringLiteral("o@x.org");
    first.card.mobile = QStringLiteral("13800000000");
    first.card.department = QStringLiteral("R&D");
    first.card.isAdmin = true;
    first.card.authType = 2;
    first.card.setPhotoName(QStringLiteral("p1.png"));
    DBFriendInfo::batchSaveFriendInfoList({first});

    // The record has no value for iscooperate, issys and birthday. A first save leaves 0 in the
    // one and NULL in the other two.
    QCOMPARE(rows("SELECT iscooperate FROM localfriendNew"), QStringList{"0"});
    QCOMPARE(rows("SELECT issys IS NULL AND birthday IS NULL FROM localfriendNew"), QStringList{"1"});
    // The two flags are stored in different forms, isadmin as the text true and isemployee as 1.
    // The reader has to turn both into a true bool, as checked below.
    QCOMPARE(rows("SELECT isadmin || '/' || isemployee FROM localfriendNew"), QStringList{"true/1"});

    FriendData read = DBFriendInfo::getFriendInfoByJid(QString(), QStringLiteral("f1"));
    QCOMPARE(read.jid, QStringLiteral("f1"));
    QCOMPARE(read.card.nickName, QStringLiteral("O'Neil"));
    QCOMPARE(read.mySetName, QStringLiteral("Neil"));
    QCOMPARE(read.card.signature, QStringLiteral("hello"));
    QCOMPARE(read.card.department, QStringLiteral("R&D"));
    QCOMPARE(read.card.version, 3);
    QCOMPARE(read.card.fullVersion, 4);
    QCOMPARE(read.card.authType, 2);
    QVERIFY(read.card.isAdmin);
    QVERIFY(read.card.isEmployee);
    QVERIFY(read.isMyFriend);
    QVERIFY(!read.isOutsideFriend);
    QCOMPARE(read.extension1, QStringLiteral("og1"));
    QCOMPARE(read.card.photoName, QStringLiteral("p1.png"));
    // The path is not set directly but follows from setPhotoName(), so the value read back has to
    // match the one derived in the saved record.
    QCOMPARE(read.card.photoPath, first.card.photoPath);

    // Gives values to the three columns outside the record, so the next save can show that it
    // leaves them alone.
    rows("UPDATE localfriendNew SET iscooperate = 1, issys = 's', birthday = 'b'");

    // Two records of one jid in a batch: the first merges, the second merges over it.
    FriendData second = friendRecord(QStringLiteral("f1"), QStringLiteral("D'Arcy"));
    second.card.version = 9;
    second.card.isAdmin = false;
    second.card.mobile = QStringLiteral("13900000000");
    // A copy that differs only in its version, so the 10 read below shows that the later record of
    // the batch won over the 9.
    FriendData third = second;
    third.card.version = 10;
    DBFriendInfo::batchSaveFriendInfoList({second, third});

    QCOMPARE(rows("SELECT count(*) FROM localfriendNew"), QStringList{"1"});
    // Joined, the three columns read 1, s and b, exactly as set before the merge.
    QCOMPARE(rows("SELECT iscooperate || issys || birthday FROM localfriendNew"), QStringList{"1sb"});
    read = DBFriendInfo::getFriendInfoByJid(QString(), QStringLiteral("f1"));
    QCOMPARE(read.card.nickName, QStringLiteral("D'Arcy"));
    QCOMPARE(read.card.version, 10);
    QCOMPARE(read.card.mobile, QStringLiteral("13900000000"));
    QVERIFY(!read.card.isAdmin);
    // Empty in the incoming record: cleared by the contact, cleared here.
    QCOMPARE(read.mySetName, QString());
    // The second batch never set these fields, and the values of the first save must not shine
    // through.
    QCOMPARE(read.card.signature, QString());
    QCOMPARE(read.card.email, QString());
    QCOMPARE(read.card.department, QString());
    QCOMPARE(read.extension1, QString());
    // No photo reads as the default head.
    QCOMPARE(rows("SELECT photoname FROM localfriendNew"), QStringList{""});
}

void TestRoster::clearedFieldsAreCleared_data()
{
    // The first column names the stored field to look at, which need not match the record's name:
    // mobile is kept in systemmobile and email in mail.
    QTest::addColumn<QString>("column");
    QTest::addColumn<ClearField>("clear");

    QTest::newRow("signature") << "signature" << ClearField([](FriendData& f) { f.card.signature.clear(); });
    QTest::newRow("mobile") << "systemmobile" << ClearField([](FriendData& f) { f.card.mobile.clear(); });
    QTest::newRow("remark") << "mysetname" << ClearField([](FriendData& f) { f.mySetName.clear(); });
    // A null QString has to end up as an empty text in the column, just like a cleared one, and
    // not as SQL NULL.
    QTest::newRow("null text") << "mail" << ClearField([](FriendData& f) { f.card.email = QString(); });
}

// A contact who clears a field: the next save of the roster blanks the stored column, and
// leaves the others as the record gives them.
void TestRoster::clearedFieldsAreCleared()
{
    QFETCH(QString, column);
    QFETCH(ClearField, clear);

    FriendData full = friendRecord(QStringLiteral("f1"), QStringLiteral("Zhang San"));
    full.mySetName = QStringLiteral("Boss");
    full.card.signature = QStringLiteral("on leave");
    full.card.mobile = QStringLiteral("13800000000");
    full.card.email = QStringLiteral("z@x.org");
    DBFriendInfo::batchSaveFriendInfoList({full});
    // Stored separately, since the initials come from the back-fill and not from the saved record.
    DBFriendInfo::updateFriendFirstNamePY({{"f1", "zs"}});

    // Everything but one field equals the first save, so any other change in the row would come
    // from the merge itself.
    FriendData cleared = full;
    clear(cleared);
    DBFriendInfo::batchSaveFriendInfoList({cleared});
    QCOMPARE(rows("SELECT " + column + " FROM localfriendNew"), QStringList{""});
    // The nickname is the same in both saves, so the initials stay although the incoming record
    // has none.
    QCOMPARE(rows("SELECT nickname || '|' || firstNameLatterPY FROM localfriendNew"),
             QStringList{"Zhang San|zs"});
}

// Initials computed by the back-fill stay while the nickname stays, and are cleared for the
// back-fill to redo them when a merge brings another nickname.
void TestRoster::initialsFollowTheNickname()
{
    // A table without contacts needs no back-fill.
    QVERIFY(!DBFriendInfo::bExistFriendWithoutNamePY());
    DBFriendInfo::batchSaveFriendInfoList({friendRecord("f1", "Zhang San"), friendRecord("f2", QString())});
    QVERIFY(DBFriendInfo::bExistFriendWithoutNamePY());
    // An update for a jid that is not stored is passed over and does not disturb the one that is.
    DBFriendInfo::updateFriendFirstNamePY({{"f1", "zs"}, {"unknown", "x"}});
    QVERIFY(!DBFriendInfo::bExistFriendWithoutNamePY()); // f2 has no nickname
    DBFriendInfo::updateFriendFirstNamePY({});

    // The record's initials are empty here. They are the exception to the rule that empty values
    // overwrite, as long as the nickname is unchanged.
    DBFriendInfo::batchSaveFriendInfoList({friendRecord("f1", "Zhang San")});
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "f1").card.firstNameLatterPY, QStringLiteral("zs"));

    DBFriendInfo::batchSaveFriendInfoList({friendRecord("f1", "Li Si")});
    // Li Si replaces Zhang San, so zs would be wrong now. The empty value makes the contact count
    // as one without initials again.
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "f1").card.firstNameLatterPY, QString());
    QVERIFY(DBFriendInfo::bExistFriendWithoutNamePY());
}

void TestRoster::readerFilters_data()
{
    // The last column tells whether list and search should show the contact; the lookups by jid
    // must find it in every row.
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<bool>("inner");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<bool>("listed");

    QTest::newRow("inner friend") << "g1" << true << false << true;
    QTest::newRow("outside friend") << "g1" << false << true << true;
    QTest::newRow("both flags") << "g1" << true << true << true;
    // A group id that has no row in the group table does not hide the contact.
    QTest::newRow("group without row") << "nogroup" << true << false << true;
    // Both flags are set, so only the group can be what hides this contact.
    QTest::newRow("group -1") << "-1" << true << true << false;
    QTest::newRow("no flag") << "g1" << false << false << false;
    // The text only marks the case and is replaced by a real NULL in the test. A contact without a
    // group is not listed, although its flag is set.
    QTest::newRow("group NULL") << "<null>" << true << false << false;
}

// The listed readers need a group other than -1 and a membership flag; the readers by jid
// return any stored contact.
void TestRoster::readerFilters()
{
    QFETCH(QString, groupId);
    QFETCH(bool, inner);
    QFETCH(bool, outside);
    QFETCH(bool, listed);

    DBGroup::saveGroup(rosterGroup("g1", "Colleagues"));
    FriendData f = friendRecord("f1", "Wang Wu", groupId, inner, outside);
    DBFriendInfo::batchSaveFriendInfoList({f});
    // The record was saved with the marker as its group id; only direct SQL turns it into NULL.
    if (groupId == QLatin1String("<null>"))
        rows("UPDATE localfriendNew SET groupid = NULL");

    QCOMPARE(DBFriendInfo::getFriendList().size(), listed ? 1 : 0);
    // The lower-case text has to find Wang Wu, so a missing hit points to the filter and not to
    // the spelling.
    QCOMPARE(DBFriendInfo::searchFriend("wang").size(), listed ? 1 : 0);
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "f1").jid, QStringLiteral("f1"));
    QCOMPARE(jidsOf(DBFriendInfo::getFriendListByJids({"f1"})), QStringList{"f1"});
    // The flags are read back as saved even for contacts that the list leaves out.
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "f1").isMyFriend, inner);
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "f1").isOutsideFriend, outside);
}

void TestRoster::groupNamesAndServiceAccount()
{
    DBGroup::saveGroup(rosterGroup("g1", "Colleagues"));
    DBGroup::saveOutsideFriendGroup(rosterGroup("og1", "Partners"));
    FriendData f = friendRecord("f1", "A", "g1", true, true);
    // The outside group is linked through extension1, whereas the inner one is linked through
    // groupId.
    f.extension1 = QStringLiteral("og1");
    // The third contact points to a group that was never saved, to show what its group name
    // becomes.
    DBFriendInfo::batchSaveFriendInfoList({f, friendRecord("kv6005626532", "Service", "g1"),
                                           friendRecord("f3", "C", "gone")});

    const FriendData one = DBFriendInfo::getFriendInfoByJid(QString(), "f1");
    QCOMPARE(one.groupName, QStringLiteral("Colleagues"));
    QCOMPARE(one.outsideGroupName, QStringLiteral("Partners"));
    // The lookup by jid gives this account the name of its real group. Only list and search
    // replace it with the translated word, as checked below.
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "kv6005626532").groupName, QStringLiteral("Colleagues"));

    QMap<QString, QString> groupNames;
    for (const FriendData& listed : DBFriendInfo::getFriendList())
        groupNames.insert(listed.jid, listed.groupName);
    QCOMPARE(groupNames.value("kv6005626532"), QObject::tr("service"));
    QCOMPARE(groupNames.value("f1"), QStringLiteral("Colleagues"));
    QCOMPARE(groupNames.value("f3"), QString());
    // value() also returns an empty text for a key that is not there, so contains() is what proves
    // that f3 is listed.
    QVERIFY(groupNames.contains("f3"));
    QCOMPARE(DBFriendInfo::searchFriend("Service").value("kv6005626532").groupName, QObject::tr("service"));

    // A deleted group leaves its members listed with an empty group name.
    QVERIFY(DBGroup::delGroupById("g1"));
    // Only the group rows go. The contact keeps its group id g1, while both group names turn
    // empty.
    QVERIFY(DBGroup::delOutsideFriendGroupById("og1"));
    const FriendData after = DBFriendInfo::getFriendInfoByJid(QString(), "f1");
    QCOMPARE(after.groupName, QString());
    QCOMPARE(after.outsideGroupName, QString());
    QCOMPARE(after.groupId, QStringLiteral("g1"));
}

void TestRoster::searchFriend_data()
{
    // Every row searches the same two contacts and lists the jids that must be found, in sorted
    // order.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("remark name") << "boss" << QStringList{"f1"};
    // The pinyin of the remark name is kept in extension2.
    QTest::newRow("remark pinyin") << "laoda" << QStringList{"f1"};
    QTest::newRow("nickname, ASCII case-insensitive") << "ZHAO" << QStringList{"f1"};
    // The nickname has a space between its parts, so this text can match only the name's pinyin.
    QTest::newRow("nickname pinyin") << "zhaoliu" << QStringList{"f1"};
    QTest::newRow("account") << "E1001" << QStringList{"f1"};
    // A part of the number is enough: 1380013 is the start of 13800138000.
    QTest::newRow("mobile") << "1380013" << QStringList{"f1"};
    QTest::newRow("other phone") << "0755" << QStringList{"f1"};
    QTest::newRow("extension") << "8086" << QStringList{"f1"};
    // Signature and mail hold texts found nowhere else in the record, so an empty result shows
    // that those fields are not searched.
    QTest::newRow("not the signature") << "motto" << QStringList{};
    QTest::newRow("not the mail") << "mailbox" << QStringList{};
    // In an SQL LIKE pattern the underscore stands for any one character, so a_b finds the axb in
    // the second nickname.
    QTest::newRow("underscore is a wildcard") << "a_b" << QStringList{"f2"};
    QTest::newRow("apostrophe") << "O'Br" << QStringList{"f2"};
    // An empty text matches every listed contact.
    QTest::newRow("everyone") << "" << QStringList{"f1", "f2"};
}

void TestRoster::searchFriend()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    // The fields get different kinds of text, so a failed row points to the column that was
    // missed.
    FriendData f1 = friendRecord("f1", "Zhao Liu");
    f1.mySetName = QStringLiteral("Boss");
    f1.extension2 = QStringLiteral("laoda");
    f1.card.namePY = QStringLiteral("zhaoliu");
    f1.card.employeeCode = QStringLiteral("E1001");
    f1.card.mobile = QStringLiteral("13800138000");
    f1.card.otherPhone = QStringLiteral("0755-1234");
    f1.card.extension = QStringLiteral("8086");
    f1.card.signature = QStringLiteral("motto");
    f1.card.email = QStringLiteral("mailbox@x.org");
    DBFriendInfo::batchSaveFriendInfoList({f1, friendRecord("f2", "axb O'Brien")});

    // Only the keys are compared, sorted so that the order of the returned container does not
    // matter.
    QStringList keys = DBFriendInfo::searchFriend(text).keys();
    keys.sort();
    QCOMPARE(keys, found);
}

void TestRoster::flagsAndSingleColumnUpdates()
{
    // Both flags are needed at the start, so that clearing one leaves the other to be seen.
    DBFriendInfo::batchSaveFriendInfoList({friendRecord("f1", "Both", "g1", true, true)});

    // Clearing the inner flag leaves an outside friend, still listed.
    QVERIFY(DBFriendInfo::delFriendInfoByJid("me", "f1", true));
    FriendData f = DBFriendInfo::getFriendInfoByJid(QString(), "f1");
    QVERIFY(!f.isMyFriend);
    QVERIFY(f.isOutsideFriend);
    QCOMPARE(DBFriendInfo::getFriendList().size(), 1);
    // The last argument selects the flag: true clears the inner one, false the outside one. With
    // both cleared the contact leaves the list, but its row stays and still counts as existing.
    QVERIFY(DBFriendInfo::delFriendInfoByJid("me", "f1", false));
    QCOMPARE(DBFriendInfo::getFriendList().size(), 0);
    QVERIFY(DBFriendInfo::isExistFriend("f1"));

    // The remark name and its pinyin are written together, the latter to extension2.
    QVERIFY(DBFriendInfo::updateFriendMysetName("f1", "Mr O'Hara", "mrohara"));
    QVERIFY(DBFriendInfo::updateFriendPhotoName("f1", "head'1.png"));
    f = DBFriendInfo::getFriendInfoByJid(QString(), "f1");
    QCOMPARE(f.mySetName, QStringLiteral("Mr O'Hara"));
    QCOMPARE(f.extension2, QStringLiteral("mrohara"));
    QCOMPARE(f.card.photoName, QStringLiteral("head'1.png"));

    // Setting an empty remark name removes it.
    QVERIFY(DBFriendInfo::updateFriendMysetName("f1", QString(), QString()));
    // The empty remark has to reach the column; treating it as no change would leave the old name
    // in place.
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "f1").mySetName, QString());
    // An unknown jid: the statement runs, nothing changes.
    QVERIFY(DBFriendInfo::updateFriendPhotoName("nobody", "x.png"));
    // The update for nobody must not insert a row, so the count stays at one.
    QCOMPARE(rows("SELECT count(*) FROM localfriendNew"), QStringList{"1"});
}

void TestRoster::smallReaders()
{
    // A contact that is not stored gives a default record, so an empty jid is the sign for not
    // found. The version readers say the same with -1.
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "nobody").jid, QString());
    QCOMPARE(DBFriendInfo::getFullVersionByJid("nobody"), -1);
    QCOMPARE(DBFriendInfo::getSmallVersionByJid("nobody"), -1);
    QVERIFY(!DBFriendInfo::isExistFriend("nobody"));

    DBFriendInfo::batchSaveFriendInfoList({friendRecord("f1", "A")});
    QCOMPARE(DBFriendInfo::getSmallVersionByJid("f1"), 3);
    QCOMPARE(DBFriendInfo::getFullVersionByJid("f1"), 4);
    // A stored contact whose version is NULL reads as 0, which keeps it apart from the -1 of an
    // unknown one.
    rows("UPDATE localfriendNew SET fullversion = NULL");
    QCOMPARE(DBFriendInfo::getFullVersionByJid("f1"), 0);
    QVERIFY(DBFriendInfo::isExistFriend("f1"));
}

// Long id lists are read in several statements; ids are bound, so quotes match themselves.
void TestRoster::readByManyJids()
{
    QList<FriendData> list;
    QStringList jids;
    // Builds f0 to f1202 with one batch save, so the jid list is long enough to be split on
    // reading.
    for (int i = 0; i < 1203; ++i) {
        jids.append(QStringLiteral("f%1").arg(i));
        list.append(friendRecord(jids.last(), QStringLiteral("n%1").arg(i)));
    }
    list.append(friendRecord("o'k", "Quote"));
    DBFriendInfo::batchSaveFriendInfoList(list);

    // The table holds 1204 contacts at this point, and the one not asked for must stay out of the
    // result. No jid may be lost or read twice where the list is split.
    QCOMPARE(DBFriendInfo::getFriendListByJids(jids).size(), 1203);
    // The jid without the apostrophe must not match the one with it, and unknown jids are left out
    // without an error.
    QCOMPARE(jidsOf(DBFriendInfo::getFriendListByJids({"o'k", "ok", "missing"})), QStringList{"o'k"});
    // An empty list gives an empty result, not all contacts.
    QVERIFY(DBFriendInfo::getFriendListByJids({}).isEmpty());
}

void TestRoster::deletedFriends()
{
    QCOMPARE(DBDeletedFriend::getDeletedFriendCount(), 0);
    QVERIFY(DBDeletedFriend::getAllDeletedFriend().isEmpty());

    FriendData f = friendRecord("f1", "Known");
    f.mySetName = QStringLiteral("K");
    f.card.employeeCode = QStringLiteral("E7");
    // Set to false against the helper's true, so the value read back must come from this record.
    f.card.isEmployee = false;
    f.card.setPhotoName(QStringLiteral("k.png"));
    DBFriendInfo::batchSaveFriendInfoList({f});

    QVERIFY(DBDeletedFriend::saveDeletedFriend("f1"));
    // This jid has no contact row. It can be marked as deleted all the same.
    QVERIFY(DBDeletedFriend::saveDeletedFriend("gone"));
    // A second save of the same jid is reported as a failure and adds no row, so the count stays
    // at two.
    QVERIFY(!DBDeletedFriend::saveDeletedFriend("f1"));
    QCOMPARE(DBDeletedFriend::getDeletedFriendCount(), 2);

    const QMap<QString, FriendData> all = DBDeletedFriend::getAllDeletedFriend();
    QCOMPARE(all.keys(), (QStringList{"f1", "gone"}));
    // Only the jid was handed over when saving, so these details have to come from the contact row
    // that is still stored.
    QCOMPARE(all["f1"].card.nickName, QStringLiteral("Known"));
    QCOMPARE(all["f1"].mySetName, QStringLiteral("K"));
    QCOMPARE(all["f1"].card.employeeCode, QStringLiteral("E7"));
    QVERIFY(!all["f1"].card.isEmployee);
    QCOMPARE(all["f1"].card.photoName, QStringLiteral("k.png"));
    // A default record supplies the expected value for a contact without a row, so the test
    // follows a change of that default.
    const FriendData defaults;
    QCOMPARE(all["gone"].jid, QStringLiteral("gone"));
    QCOMPARE(all["gone"].card.nickName, QString());
    QCOMPARE(all["gone"].card.isEmployee, defaults.card.isEmployee);
    // Without a contact row there is no photo either, and both name and path fall back to the
    // default head image.
    QCOMPARE(all["gone"].card.photoName, QString::fromLatin1(DEFAULT_HEAD_IMAGE));
    QCOMPARE(all["gone"].card.photoPath, QString::fromLatin1(DEFAULT_HEAD_IMAGE));

    QVERIFY(DBDeletedFriend::deleteFromTable("me", "f1"));
    // Taking f1 off the list leaves the entry for gone.
    QCOMPARE(DBDeletedFriend::getDeletedFriendCount(), 1);
}

void TestRoster::groups()
{
    // The saves include a repeated id and one without a name, so the list below shows how a second
    // save merges into the stored group.
    QVERIFY(DBGroup::saveGroup(rosterGroup("g1", "Team")));
    QVERIFY(DBGroup::saveGroup(rosterGroup("g2", "Bob's")));
    QVERIFY(DBGroup::saveGroup(rosterGroup("-1", "Hidden")));
    QVERIFY(DBGroup::saveGroup(rosterGroup("g1", "Team's new name")));
    QVERIFY(DBGroup::saveGroup(rosterGroup("g2", QString()))); // no name: the stored one stays
    QVERIFY(DBGroup::updateGroup("g2", "Bob's friends"));
    // An update of an unknown id succeeds as a statement but must not create a group.
    QVERIFY(DBGroup::updateGroup("unknown", "x"));

    const QList<GroupData> inner = DBGroup::getGroupList();
    // Three rows are stored, but group -1 is left out of the inner list, so two are returned.
    QCOMPARE(inner.size(), 2);
    QCOMPARE(inner[0].groupId, QStringLiteral("g1"));
    QCOMPARE(inner[0].groupName, QStringLiteral("Team's new name"));
    QCOMPARE(inner[1].groupName, QStringLiteral("Bob's friends"));
    // The rows are g1, g2 and -1. Neither the second saves nor the update of an unknown id added
    // any.
    QCOMPARE(rows("SELECT count(*) FROM grouptable"), QStringList{"3"});

    // The outside list is kept apart and lists group -1 too.
    QVERIFY(DBGroup::saveOutsideFriendGroup(rosterGroup("-1", "Hidden")));
    // Saved under another id, so the list has one special and one normal group and shows the order
    // by its first entry.
    QVERIFY(DBGroup::saveOutsideFriendGroup(rosterGroup("o1", "Partners")));
    QVERIFY(DBGroup::updateOutsideFriendGroup("o1", "Partner's"));
    const QList<GroupData> outside = DBGroup::getOutsideFriendGroupList();
    QCOMPARE(outside.size(), 2);
    QCOMPARE(outside[0].groupId, QStringLiteral("-1"));
    QCOMPARE(outside[1].groupName, QStringLiteral("Partner's"));

    QVERIFY(DBGroup::delGroupById("g1"));
    QCOMPARE(DBGroup::getGroupList().size(), 1);
    // Deleting an inner group must not touch the outside list.
    QCOMPARE(DBGroup::getOutsideFriendGroupList().size(), 2);
}

void TestRoster::groupVersions_data()
{
    // The same steps run for both lists; the flag swaps the functions and the table.
    QTest::addColumn<bool>("outside");
    QTest::newRow("inner groups") << false;
    QTest::newRow("outside groups") << true;
}

// No row reads "-1"; every save lands, over an empty stored version too; the two lists and
// the users keep their own versions.
void TestRoster::groupVersions()
{
    QFETCH(bool, outside);
    // Holding the functions in variables lets one body test either list. The third one reads the
    // list that was not written, to catch a save into the wrong table.
    const auto save = outside ? &DBGroup::saveOutsideGroupFriendVersion : &DBGroup::saveGroupFriendVersion;
    const auto get = outside ? &DBGroup::getOutsideGroupFriendVersion : &DBGroup::getGroupFriendVersion;
    const auto other = outside ? &DBGroup::getGroupFriendVersion : &DBGroup::getOutsideGroupFriendVersion;
    const QString table = outside ? "outsidegroupfriendversionNew" : "groupfriendversionNew";

    QCOMPARE(get("u1"), QStringLiteral("-1"));
    save("u1", "5");
    QCOMPARE(get("u1"), QStringLiteral("5"));
    // A second save for the same user has to replace the version, not add a row beside it.
    save("u1", "6");
    QCOMPARE(get("u1"), QStringLiteral("6"));
    // Neither the other list nor another user may see the version saved for u1.
    QCOMPARE(other("u1"), QStringLiteral("-1"));
    QCOMPARE(get("u2"), QStringLiteral("-1"));

    // Makes a row whose version is an empty text. Reading it must give that empty text, not the
    // "-1" that stands for no row at all.
    rows(QStringLiteral("UPDATE %1 SET version = ''").arg(table));
    QCOMPARE(get("u1"), QString());
    save("u1", "7");
    QCOMPARE(get("u1"), QStringLiteral("7"));
    // A save that took the empty version for a missing row would have tried to insert another. One
    // row shows that it updated the existing one.
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM %1").arg(table)), QStringList{"1"});
}

void TestRoster::withoutDatabase()
{
    // Closes what init() opened, so all calls below run with no database behind them.
    closeAllDatabases();
    // The save returns nothing to check, so the point here is that it comes back without a crash.
    DBFriendInfo::batchSaveFriendInfoList({friendRecord("f1", "A")});
    QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), "f1").jid, QString());
    QVERIFY(DBFriendInfo::getFriendList().isEmpty());
    // The version readers answer as they do for an unknown contact, so a caller cannot tell a
    // closed database from a missing row by this value.
    QCOMPARE(DBFriendInfo::getFullVersionByJid("f1"), -1);
    // Writers that return a bool must report the failure, while list readers give empty lists and
    // counts give 0.
    QVERIFY(!DBFriendInfo::delFriendInfoByJid("me", "f1", true));
    QVERIFY(!DBGroup::saveGroup(rosterGroup("g1", "x")));
    QCOMPARE(DBGroup::getGroupFriendVersion("u1"), QStringLiteral("-1"));
    QVERIFY(DBGroup::getGroupList().isEmpty());
    QVERIFY(!DBDeletedFriend::saveDeletedFriend("f1"));
    QCOMPARE(DBDeletedFriend::getDeletedFriendCount(), 0);
}

QTEST_GUILESS_MAIN(TestRoster)
#include "tst_roster.moc"
