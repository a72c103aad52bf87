/*
 * Checks how group rooms, their members, the room-list version and room notices are stored and
 * read back through DBMuc and DBRoomNotice. A test fills the database that init has just opened,
 * mostly with records from the small builders below, then compares what the reading methods return
 * and, where the columns themselves matter, what raw SQL finds. Raw SQL also plants odd values,
 * such as NULL marks or text in a number column, before a read. Tests that join or search members
 * by name first save roster rows through DBFriendInfo. The expected values therefore pin down both
 * the column conventions and the answers for unknown rooms.
 */
#include "DBTestFixture.h"

#include "db/DBFriendInfo.h"
#include "db/DBInstall.h"
#include "db/DBMuc.h"
#include "db/DBRoomNotice.h"

#include <QtTest>

#include <functional>

namespace {

// Gives back one text per row, so checks on several columns join them with || and a separator in
// the SQL. In SQL a NULL makes the whole joined text NULL, so an expected "|" also shows that both
// columns hold empty text and not NULL. Updates and inserts go through here too, with the result
// dropped.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

// Leaves managerJid unset, so a save has to take the manager from ownerJid. The fixed version "3"
// is what the version checks start from.
MucData room(const QString& roomJid, const QString& name = QStringLiteral("Room"))
{
    MucData muc;
    muc.roomJid = roomJid;
    muc.roomName = name;
    muc.ownerJid = QStringLiteral("owner");
    muc.version = QStringLiteral("3");
    return muc;
}

// Without a signature and py the record carries no nickname inside the group, which is how the
// merge tests send a member that must keep its stored one.
MucMemberData member(const QString& jid, const QString& signature = QString(), const QString& py = QString())
{
    MucMemberData m;
    m.memberJid = jid;
    m.mucSignature = signature;
    m.mucSignaturePY = py;
    return m;
}

// Builds a roster row, joined to group members by jid. The card version 2 is read back as the
// member's version, and employee decides whether searchLocalMucDataByMember may find rooms through
// this person.
FriendData contact(const QString& jid, const QString& nickName, bool employee = true)
{
    FriendData f;
    f.jid = jid;
    f.groupId = QStringLiteral("g1");
    f.isMyFriend = true;
    VcardInfo card;
    card.nickName = nickName;
    card.isEmployee = employee;
    card.version = 2;
    f.card = card;
    return f;
}

// Sorted, so a comparison does not depend on the order in which the query returns the rooms.
QStringList roomJids(const QList<MucData>& rooms)
{
    QStringList jids;
    for (const MucData& muc : rooms)
        jids.append(muc.roomJid);
    jids.sort();
    return jids;
}

QStringList sortedKeys(const QMap<QString, MucMemberData>& map)
{
    QStringList keys = map.keys();
    keys.sort();
    return keys;
}

// The roomjid set here must never reach the table: updateNotice stores the notice under the room
// passed to it. The content is derived from the title, so "Today's plan" carries the text "Today's
// plan text".
NoticeData notice(const QString& id, const QString& title, bool read, qint64 time)
{
    NoticeData n;
    n.roomjid = QStringLiteral("ignored@muc");
    n.noticeid = id;
    n.noticetitle = title;
    n.noticecontent = title + QStringLiteral(" text");
    n.userid = QStringLiteral("publisher");
    n.modifier = QStringLiteral("editor");
    n.readstatus = read;
    n.updatetime = time;
    return n;
}

} // namespace

// Qt Test runs init and cleanup around each test function and again around each data row, so rows
// of one table cannot see each other's records.
class TestGroupChats : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    // Runs once, before the first init opens a database.
    void initTestCase() { DBInstall(); }

    // The fixture comes first because its root is the folder the database is opened under. If the
    // open fails, QVERIFY marks init as failed and Qt Test does not run the test body.
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }

    void cleanup() { m_fx.reset(); }

    void insertThenMerge();
    void subOwners_data();
    void subOwners();
    void columnConventions_data();
    void columnConventions();
    void listReadsFollowTheMarks();
    void leftRooms();
    void versions();
    void singleColumnUpdates_data();
    void singleColumnUpdates();
    void memberUpsert();
    void memberRowsJoinTheRoster();
    void searchRoomMember_data();
    void searchRoomMember();
    void searchRoomsByMember_data();
    void searchRoomsByMember();
    void signatures();
    void memberDeletesAndCounts();
    void removedNoticeIsRemoved_data();
    void removedNoticeIsRemoved();
    void noticesRoundTrip();
    void noticeColumns();
    void withoutDatabase();
};

// A new group is inserted whole; a known one takes the record whole: the manager falls back
// to the owner, owner, user jid and version stay, empty texts are stored empty (a removed
// notice is gone), and the group counts as present and joined again.
void TestGroupChats::insertThenMerge()
{
    MucData first = room("r1@muc", "Bob's room");
    first.noticesubject = QStringLiteral("Hello");
    first.isAutoRelease = true;
    first.isOpenBarCode = true;
    first.maxUsers = 500;
    first.classify = MucData::MucClassify(4);
    first.roomnumber = QStringLiteral("88");
    QVERIFY(DBMuc::updateMuc("me", first));

    // Reads as jid me, manager owner (taken from ownerJid), sign type 0, no sign date, both
    // presence marks T, not large, classify 4. The two marks are joined without a separator, hence
    // "TT".
    QCOMPARE(rows("SELECT jid || '|' || managerJid || '|' || topsigntype || '|' || topsigndate || '|' || "
                  "localExist || isExist || '|' || isLargeRoom || '|' || classify FROM mucrecord"),
             QStringList{"me|owner|0||TT|0|4"});
    MucData read = DBMuc::getRoomMucData("r1@muc");
    QCOMPARE(read.roomName, QStringLiteral("Bob's room"));
    QCOMPARE(read.managerJid, QStringLiteral("owner"));
    QCOMPARE(read.version, QStringLiteral("3"));
    QCOMPARE(read.classify, 4);
    QCOMPARE(read.maxUsers, 500);
    QVERIFY(read.isAutoRelease);
    QVERIFY(read.isOpenBarCode);
    QCOMPARE(read.roomnumber, QStringLiteral("88"));

    // Leaving the room and marking it large by hand gives the next save something to undo: without
    // these lines "TT" and 0 further down would prove nothing.
    DBMuc::updateMucIsExit("r1@muc", "F");
    rows("UPDATE mucrecord SET isLargeRoom = 1");
    // A left room reads as an empty record, though its row is still there.
    QVERIFY(DBMuc::getRoomMucData("r1@muc").roomJid.isEmpty());

    // Carries another owner and version and is saved by another user, so each of the fields that
    // must stay differs from its stored value.
    MucData second = room("r1@muc", "Ann's room");
    second.ownerJid = QStringLiteral("newowner");
    second.version = QStringLiteral("9");
    second.memberCount = QStringLiteral("12");
    second.isAutoRelease = false;
    second.isInnerMuc = true;
    QVERIFY(DBMuc::updateMuc("other", second));

    QCOMPARE(rows("SELECT count(*) FROM mucrecord"), QStringList{"1"});
    // The owner stays "owner" and the version stays 3, although the record says newowner and 9.
    // The manager does change, to newowner, because the fallback uses the incoming owner and not
    // the stored one.
    QCOMPARE(rows("SELECT jid || '|' || ownerJid || '|' || managerJid || '|' || version || '|' || "
                  "localExist || isExist || '|' || isLargeRoom FROM mucrecord"),
             QStringList{"me|owner|newowner|3|TT|0"});
    read = DBMuc::getRoomMucData("r1@muc");
    QCOMPARE(read.roomName, QStringLiteral("Ann's room"));
    QCOMPARE(read.memberCount, QStringLiteral("12"));
    QVERIFY(!read.isAutoRelease);
    QVERIFY(read.isInnerMuc);
    // The second record does not set the bar code switch, maxUsers or classify, yet the stored
    // true, 500 and 4 are overwritten: a caller that saves a partly filled record loses the rest.
    QVERIFY(!read.isOpenBarCode);
    QCOMPARE(read.maxUsers, 1500);
    QCOMPARE(read.classify, 0);
    // Left empty by the incoming record: removed.
    QCOMPARE(read.noticesubject, QString());
    QCOMPARE(read.roomnumber, QString());
}

void TestGroupChats::removedNoticeIsRemoved_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("stored");

    QTest::newRow("notice removed") << "" << "" << "|";
    QTest::newRow("subject kept, text removed") << "Rules" << "" << "Rules|";
    // Null texts must end up as empty text. Stored as NULL they would make the joined column NULL,
    // and it would not equal "|".
    QTest::newRow("null texts") << QString() << QString() << "|";
    QTest::newRow("replaced") << "New" << "new text" << "New|new text";
}

void TestGroupChats::removedNoticeIsRemoved()
{
    QFETCH(QString, subject);
    QFETCH(QString, content);
    QFETCH(QString, stored);

    MucData first = room("r1@muc", "Room");
    first.noticesubject = QStringLiteral("Hello");
    first.noticecontent = QStringLiteral("old text");
    QVERIFY(DBMuc::updateMuc("me", first));
    // Starts as a copy of the stored record, so the notice is the one thing that differs between
    // the two saves.
    MucData next = first;
    next.noticesubject = subject;
    next.noticecontent = content;
    QVERIFY(DBMuc::updateMuc("me", next));
    QCOMPARE(rows("SELECT noticesubject || '|' || noticecontent FROM mucrecord"), QStringList{stored});
}

void TestGroupChats::subOwners_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("stored");

    // Splitting an empty text while keeping empty parts would give one empty entry, so the reader
    // has to treat an empty column as no sub-owners at all.
    QTest::newRow("none") << QStringList{} << "";
    QTest::newRow("one") << QStringList{"a@im"} << "a@im";
    QTest::newRow("three") << QStringList{"a@im", "b@im", "c@im"} << "a@im,b@im,c@im";
    // The middle entry survives both ways: three entries are stored as "a@im,,b@im" and split back
    // into three, so positions do not shift.
    QTest::newRow("empty entry") << QStringList{"a@im", "", "b@im"} << "a@im,,b@im";
}

// Sub-owners are joined with "," by the group save and by updateSubOwners, and split back
// keeping empty entries; an empty list clears them.
void TestGroupChats::subOwners()
{
    QFETCH(QStringList, list);
    QFETCH(QString, stored);

    MucData muc = room("r1@muc");
    // An older list is stored first, so the "none" row shows that an empty list really replaces
    // something.
    muc.subOwners = QStringList{"old@im"};
    DBMuc::updateMuc("me", muc);
    muc.subOwners = list;
    DBMuc::updateMuc("me", muc);
    QCOMPARE(rows("SELECT subOwners FROM mucrecord"), QStringList{stored});
    QCOMPARE(DBMuc::getSubOwners("r1@muc"), list);
    QCOMPARE(DBMuc::getRoomMucData("r1@muc").subOwners, list);
    QCOMPARE(DBMuc::getAllMyLocalMucData().value(0).subOwners, list);

    // Writes a different value in between. Otherwise the column would already hold the list from
    // the room save, and an updateSubOwners that did nothing would pass.
    QVERIFY(DBMuc::updateSubOwners("r1@muc", {"x@im"}));
    QVERIFY(DBMuc::updateSubOwners("r1@muc", list));
    QCOMPARE(DBMuc::getSubOwners("r1@muc"), list);
    QVERIFY(DBMuc::getSubOwners("nothere@muc").isEmpty());
}

void TestGroupChats::columnConventions_data()
{
    // switchValue and classifyValue are pieces of SQL pasted into the UPDATE, so text carries its
    // own quotes: "'7'" stores the text 7, while "NULL" stores a real NULL.
    QTest::addColumn<QString>("switchValue");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("classifyValue");
    QTest::addColumn<int>("classify");

    QTest::newRow("1, number") << "1" << true << "'7'" << 7;
    // 2 must read as off, so the switch is compared with 1 and not tested for being non-zero. The
    // read flag of a notice follows another rule, see noticeColumns.
    QTest::newRow("2, empty") << "2" << false << "''" << 0;
    QTest::newRow("NULL, not a number") << "NULL" << false << "'x7'" << 0;
    QTest::newRow("0, NULL") << "0" << false << "NULL" << 0;
}

// Switches are on only at 1, and classify reads 0 unless it is a number. A row with an empty
// head image gets the default one, whatever the row before it held.
void TestGroupChats::columnConventions()
{
    QFETCH(QString, switchValue);
    QFETCH(bool, on);
    QFETCH(QString, classifyValue);
    QFETCH(int, classify);

    // This room is read before r1@muc and has switches on and an image of its own. A reader that
    // reuses one record for all rows would carry these values over into the next room.
    MucData custom = room("r0@muc");
    custom.isChatDisable = custom.isOpenWaterMark = custom.isOwnerAtAll = true;
    custom.headImage = QStringLiteral("custom.png");
    DBMuc::updateMuc("me", custom);
    DBMuc::updateMuc("me", room("r1@muc"));
    // One value goes to all eight switches through the repeated %1. The WHERE leaves r0@muc as it
    // was saved.
    rows(QStringLiteral("UPDATE mucrecord SET isOpenBarCode = %1, isOpenJoinValidate = %1, isAutoRelease = %1, "
                        "isOpenWaterMark = %1, isInnerMuc = %1, isChatDisable = %1, isnumsearchable = %1, "
                        "isOwnerAtAll = %1, classify = %2, headImage = '' WHERE roomJid = 'r1@muc'")
             .arg(switchValue, classifyValue));

    const QList<MucData> all = DBMuc::getAllMyLocalMucData();
    // Must stay ahead of the indexing below: on a mismatch QCOMPARE returns from the test, so
    // all[1] is not reached with a shorter list.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0].headImage, QStringLiteral("custom.png"));
    // The same row is fetched through the full list, the single read and the read by several jids,
    // so the conventions cannot drift apart between the three.
    for (const MucData& muc : {all[1], DBMuc::getRoomMucData("r1@muc"), DBMuc::getRoomsMucData({"r1@muc"})["r1@muc"]}) {
        QCOMPARE(muc.roomJid, QStringLiteral("r1@muc"));
        QCOMPARE(muc.isOpenBarCode, on);
        QCOMPARE(muc.isOpenJoinValidate, on);
        QCOMPARE(muc.isAutoRelease, on);
        QCOMPARE(muc.isOpenWaterMark, on);
        QCOMPARE(muc.isInnerMuc, on);
        QCOMPARE(muc.isChatDisable, on);
        QCOMPARE(muc.isnumsearchable, on);
        QCOMPARE(muc.isOwnerAtAll, on);
        QCOMPARE(muc.classify, classify);
        QCOMPARE(muc.headImage, QString::fromLatin1(DEFAULT_MUC_HEAD_IMAGE));
    }
}

// Two marks decide what a read returns: isExist says whether the user is in the room, localExist
// whether it is present on this computer. The rooms here cover the combinations that the readers
// treat differently, plus a jid with an apostrophe and an empty jid.
void TestGroupChats::listReadsFollowTheMarks()
{
    DBMuc::updateMuc("me", room("joined@muc", "Alpha"));
    DBMuc::updateMuc("me", room("left@muc", "Alpha left"));
    DBMuc::updateMucIsExit("left@muc", "F");
    DBMuc::updateMuc("me", room("gone@muc", "Alpha gone"));
    rows("UPDATE mucrecord SET localExist = 'F' WHERE roomJid = 'gone@muc'");
    DBMuc::updateMuc("me", room("o'quote@muc", "Beta"));
    // The empty jid is stored like any other, but the readers disagree on it: the name search
    // returns this room, while the full list, the read by jids and the jid list leave it out.
    DBMuc::updateMuc("me", room("", "Alpha without jid"));
    DBMuc::updateMuc("me", room("nullexist@muc", "Gamma"));
    // A NULL mark counts as not joined, so this room is missing from the full list and the single
    // read, yet it still appears among the jids present on this computer.
    rows("UPDATE mucrecord SET isExist = NULL WHERE roomJid = 'nullexist@muc'");

    QCOMPARE(roomJids(DBMuc::getAllMyLocalMucData()), (QStringList{"joined@muc", "o'quote@muc"}));
    // The search ignores case and looks at joined, present rooms: "Alpha left" and "Alpha gone"
    // also contain the text but are not returned.
    QCOMPARE(roomJids(DBMuc::searchLocalMucData("alpha")), (QStringList{"", "joined@muc"}));
    // The underscore acts as a wildcard for one character, so "Alph_" matches "Alpha". Search text
    // is not escaped.
    QCOMPARE(roomJids(DBMuc::searchLocalMucData("Alph_")), (QStringList{"", "joined@muc"}));
    QCOMPARE(roomJids(DBMuc::searchLocalMucData("100%")), QStringList{});

    // Reading by jids ignores the marks, so the left room is returned. "oquote@muc" must not match
    // the room with the apostrophe, and the empty jid is skipped although a row has it.
    const QMap<QString, MucData> some = DBMuc::getRoomsMucData({"left@muc", "o'quote@muc", "oquote@muc", ""});
    QCOMPARE(some.keys(), (QStringList{"left@muc", "o'quote@muc"}));
    QVERIFY(DBMuc::getRoomsMucData({}).isEmpty());

    // The single read looks at isExist and not at localExist: the room marked as gone from this
    // computer is still found.
    QCOMPARE(DBMuc::getRoomMucData("gone@muc").roomName, QStringLiteral("Alpha gone"));
    QVERIFY(DBMuc::getRoomMucData("left@muc").roomJid.isEmpty());
    QVERIFY(DBMuc::getRoomMucData("nullexist@muc").roomJid.isEmpty());
    // An unknown room gives a default record, recognisable by its version "-1" and an empty jid.
    // Its maxUsers of 1500 is a default and not a stored value.
    const MucData none = DBMuc::getRoomMucData("nothere@muc");
    QCOMPARE(none.version, QStringLiteral("-1"));
    QCOMPARE(none.maxUsers, 1500);

    // Rooms present on this computer, joined or not.
    QCOMPARE(DBMuc::getAllMyLocalRoomJid(),
             (QStringList{"joined@muc", "left@muc", "o'quote@muc", "nullexist@muc"}));
}

void TestGroupChats::leftRooms()
{
    MucData a = room("a@muc", "A");
    a.headImage = QStringLiteral("a.png");
    a.namePY = QStringLiteral("a");
    DBMuc::updateMuc("me", a);
    DBMuc::updateMuc("me", room("b@muc", "B"));
    DBMuc::updateMuc("someone", room("c@muc", "C"));
    // A second row for the same room, with another name and no head image, shows what happens to
    // duplicates when left rooms are read.
    rows("INSERT INTO mucrecord (jid, roomJid, roomName, isExist, headImage) VALUES ('me', 'a@muc', 'A2', 'F', '')");
    // The update goes by room jid alone, so it also marks the room that "someone" saved.
    for (const char* jid : {"a@muc", "b@muc", "c@muc"})
        DBMuc::updateMucIsExit(jid, "F");

    // Room a@muc is listed once despite its two rows, and c@muc is missing because its row belongs
    // to another user.
    QCOMPARE(DBMuc::getExitRoomJidList("me"), (QStringList{"a@muc", "b@muc"}));
    const QMap<QString, MucData> left = DBMuc::getAllExitMucData("me");
    QCOMPARE(left.keys(), (QStringList{"a@muc", "b@muc"}));
    // In the map the later row wins as a whole: the name is A2 and the image is the default one,
    // with nothing of a.png left from the first row.
    QCOMPARE(left["a@muc"].roomName, QStringLiteral("A2"));
    QCOMPARE(left["a@muc"].headImage, QString::fromLatin1(DEFAULT_MUC_HEAD_IMAGE));
    // Unlike the two lists above, this check takes no user, so the room of "someone" counts as
    // left.
    QVERIFY(DBMuc::isExitRoom("c@muc"));

    DBMuc::updateMucIsExit("b@muc", "T");
    QVERIFY(!DBMuc::isExitRoom("b@muc"));
    QCOMPARE(DBMuc::getExitRoomJidList("me"), QStringList{"a@muc"});
}

// Room versions: "-1" for an unknown room. Room-list versions: "0" without a row, and a save
// always lands, over an empty stored version too.
void TestGroupChats::versions()
{
    QCOMPARE(DBMuc::getMucVersion("r1@muc"), QStringLiteral("-1"));
    DBMuc::updateMuc("me", room("r1@muc"));
    QCOMPARE(DBMuc::getMucVersion("r1@muc"), QStringLiteral("3"));
    // Saving the room again would leave the version at 3, as insertThenMerge shows. This separate
    // call is what moves it to 4.
    DBMuc::updateMucVersion("r1@muc", "4");
    QCOMPARE(DBMuc::getMucVersion("r1@muc"), QStringLiteral("4"));

    QCOMPARE(DBMuc::getRoomIdVersion("me"), QStringLiteral("0"));
    DBMuc::saveRoomIdVersion("me", "100");
    DBMuc::saveRoomIdVersion("me", "101");
    QCOMPARE(DBMuc::getRoomIdVersion("me"), QStringLiteral("101"));
    // An empty version in an existing row must neither block the next save nor lead to a second
    // row, which the count at the end confirms.
    rows("UPDATE mucroomidversion SET version = ''");
    DBMuc::saveRoomIdVersion("me", "102");
    QCOMPARE(DBMuc::getRoomIdVersion("me"), QStringLiteral("102"));
    QCOMPARE(DBMuc::getRoomIdVersion("you"), QStringLiteral("0"));
    QCOMPARE(rows("SELECT count(*) FROM mucroomidversion"), QStringList{"1"});
}

using RoomUpdate = std::function<void(const QString&)>;
// Lets addColumn and QFETCH carry the function in a test table. The macro specialises a Qt
// template, so it stands at global scope and ahead of the first use of the type.
Q_DECLARE_METATYPE(RoomUpdate)

void TestGroupChats::singleColumnUpdates_data()
{
    QTest::addColumn<RoomUpdate>("update");
    // Holds an SQL expression and not always a plain name: updates that change two columns join
    // them with "/", so one text covers both.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");

    // A failing QVERIFY inside a lambda returns from the lambda alone: the failure is recorded,
    // but the test goes on to its own checks.
    QTest::newRow("classify") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateMucClassify(r, MucData::MucClassify(5))); })
                              << "classify" << "5";
    // The apostrophe would end the SQL text early if the value were pasted into the statement. The
    // notice row uses the same trick for both of its texts.
    QTest::newRow("head") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateMucHeadImage(r, "h'1.png")); })
                          << "headImage" << "h'1.png";
    QTest::newRow("chat disabled") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateMucIsChatDisable(r, true)); })
                                   << "isChatDisable" << "1";
    QTest::newRow("bar code") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateMucIsOpenBarCode(r, true)); })
                              << "isOpenBarCode" << "1";
    QTest::newRow("join validation")
        << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateMucIsOpenJoinValidate(r, true)); })
        << "isOpenJoinValidate" << "1";
    QTest::newRow("watermark") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateMucIsOpenWaterMark(r, true)); })
                               << "isOpenWaterMark" << "1";
    QTest::newRow("notice") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateMucNotice(r, "S'1", "C'1")); })
                            << "noticesubject || '/' || noticecontent" << "S'1/C'1";
    QTest::newRow("searchable") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateRoomNumberEnableSearch(r, true)); })
                                << "isnumsearchable" << "1";
    QTest::newRow("owner at all") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateRoomOwnerAtAll(r, true)); })
                                  << "isOwnerAtAll" << "1";
    QTest::newRow("large room") << RoomUpdate([](const QString& r) { DBMuc::updateLargRoomType(r, 2, 3000); })
                                << "largeRoomType || '/' || maxUsers" << "2/3000";
    QTest::newRow("manager") << RoomUpdate([](const QString& r) { QVERIFY(DBMuc::updateMucManager(r, "m2")); })
                             << "managerJid" << "m2";
    QTest::newRow("left") << RoomUpdate([](const QString& r) { DBMuc::updateMucIsExit(r, "F"); }) << "isExist" << "F";
}

// Each changes its column of every row of the room; a room without a row stays without.
void TestGroupChats::singleColumnUpdates()
{
    QFETCH(RoomUpdate, update);
    QFETCH(QString, column);
    QFETCH(QString, value);

    DBMuc::updateMuc("me", room("r1@muc"));
    DBMuc::updateMuc("me", room("r2@muc"));
    // A second row for r1@muc with nothing but the jid set, so an update that stops at the first
    // matching row is caught.
    rows("INSERT INTO mucrecord (roomJid) VALUES ('r1@muc')");
    update("r1@muc");
    // For the rows whose lambda checks the result, this also requires the update to report success
    // when no row matches: true means the statement ran, not that something changed.
    update("nothere@muc");
    QCOMPARE(rows(QStringLiteral("SELECT %1 FROM mucrecord WHERE roomJid = 'r1@muc'").arg(column)),
             (QStringList{value, value}));
    // The untouched room must differ from the new value, so a new table row needs a value other
    // than the one room() leaves in that column.
    QVERIFY(rows(QStringLiteral("SELECT %1 FROM mucrecord WHERE roomJid = 'r2@muc'").arg(column)) != QStringList{value});
    // Two rows of r1@muc and one of r2@muc: the update of the unknown room has not inserted any.
    QCOMPARE(rows("SELECT count(*) FROM mucrecord"), QStringList{"3"});
}

// The member save adds new members and merges known ones without a second row, keeping a
// stored nickname the incoming record lacks; members not listed stay.
void TestGroupChats::memberUpsert()
{
    DBMuc::saveMucMember("r1@muc", {member("m1", "Al's", "als"), member("m2", "Bo", "bo"), member("m3")});
    DBMuc::saveMucMember("r1@muc", {});
    // Member m1 comes twice in one list and is merged in order: first "Al's new" with "alsnew",
    // then "Again" without pinyin. The result is "Again" with "alsnew", because each text is kept
    // on its own when the incoming one is empty.
    DBMuc::saveMucMember("r1@muc", {member("m1", "Al's new", "alsnew"), member("m2"), member("m1", "Again")});
    // The same member in another room gets a row of its own, so the key is the room and the member
    // together.
    DBMuc::saveMucMember("r2@muc", {member("m1", "Elsewhere")});

    QCOMPARE(rows("SELECT count(*) FROM mucmembers WHERE roomJid = 'r1@muc'"), QStringList{"3"});
    const QMap<QString, MucMemberData> members = DBMuc::getRoomMemberByJid("r1@muc");
    QCOMPARE(members.keys(), (QStringList{"m1", "m2", "m3"}));
    QCOMPARE(members["m1"].mucSignature, QStringLiteral("Again"));
    QCOMPARE(members["m1"].mucSignaturePY, QStringLiteral("alsnew"));
    QCOMPARE(members["m2"].mucSignature, QStringLiteral("Bo"));
    QCOMPARE(members["m2"].mucSignaturePY, QStringLiteral("bo"));
    QCOMPARE(DBMuc::getRoomMemberSignature("r2@muc", "m1"), QStringLiteral("Elsewhere"));
    QCOMPARE(DBMuc::getRoomMemberJids("r1@muc"), (QStringList{"m1", "m2", "m3"}));
    QCOMPARE(DBMuc::getRoomMemberJidList("r1@muc"), (QStringList{"m1", "m2", "m3"}));
}

// Members are stored with little more than a jid and the nickname in the group; names, photo and
// flags come from the roster row with the same jid. The three members stand for a full roster row,
// no roster row and a roster row with odd values.
void TestGroupChats::memberRowsJoinTheRoster()
{
    FriendData known = contact("m1", "Known");
    known.mySetName = QStringLiteral("K");
    known.extension2 = QStringLiteral("k");
    known.card.employeeCode = QStringLiteral("E1");
    known.card.companyCode = QStringLiteral("C1");
    known.card.namePY = QStringLiteral("known");
    known.card.setPhotoName(QStringLiteral("k.png"));
    known.isOutsideFriend = true;
    DBFriendInfo::batchSaveFriendInfoList({known, contact("m3", "Odd")});
    // Plants values outside the usual range. The reads at the end expect version -5 to become -1,
    // isemployee '2' to count as yes and ismyfriend 2 to count as no, so the two flags follow
    // different rules.
    rows("UPDATE localfriendNew SET samllversion = -5, isemployee = '2', ismyfriend = 2 WHERE jid = 'm3'");
    DBMuc::saveMucMember("r1@muc", {member("m1", "sig"), member("m2"), member("m3")});
    // A member row with an empty jid must not show up in the result, whose keys are m1 to m3.
    rows("INSERT INTO mucmembers (roomJid, memberJid) VALUES ('r1@muc', '')");

    const QMap<QString, MucMemberData> members = DBMuc::getRoomMemberByJid("r1@muc");
    QCOMPARE(members.keys(), (QStringList{"m1", "m2", "m3"}));
    const MucMemberData m1 = members["m1"];
    QCOMPARE(m1.nickName, QStringLiteral("Known"));
    QCOMPARE(m1.mucSignature, QStringLiteral("sig"));
    QCOMPARE(m1.mySetName, QStringLiteral("K"));
    QCOMPARE(m1.extension2, QStringLiteral("k"));
    QCOMPARE(m1.employeeCode, QStringLiteral("E1"));
    QCOMPARE(m1.companyCode, QStringLiteral("C1"));
    QCOMPARE(m1.namePY, QStringLiteral("known"));
    QCOMPARE(m1.photoName, QStringLiteral("k.png"));
    QCOMPARE(m1.version, 2);
    QVERIFY(m1.isMyFriend && m1.isEmployee && m1.isOutsideFriend);

    // Without a roster row the member is still returned, with no nickname, the default image as
    // both photo name and path, version 0 and all flags off. Dropping such members would hide
    // people who are not contacts.
    const MucMemberData m2 = members["m2"];
    QCOMPARE(m2.nickName, QString());
    QCOMPARE(m2.photoName, QString::fromLatin1(DEFAULT_HEAD_IMAGE));
    QCOMPARE(m2.photoPath, QString::fromLatin1(DEFAULT_HEAD_IMAGE));
    QCOMPARE(m2.version, 0);
    QVERIFY(!m2.isMyFriend && !m2.isEmployee && !m2.isOutsideFriend);

    const MucMemberData m3 = members["m3"];
    QCOMPARE(m3.version, -1);
    QVERIFY(m3.isEmployee);
    QVERIFY(!m3.isMyFriend);
}

void TestGroupChats::searchRoomMember_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    // Lower case finds "Zhang San", so the search ignores case.
    QTest::newRow("nickname") << "zhang" << QStringList{"m1"};
    QTest::newRow("remark name") << "Boss" << QStringList{"m1"};
    QTest::newRow("remark pinyin") << "laoban" << QStringList{"m1"};
    // The nickname "Zhang San" has a space and does not contain this text, so the hit has to come
    // from the pinyin column.
    QTest::newRow("name pinyin") << "zhangsan" << QStringList{"m1"};
    QTest::newRow("account") << "E42" << QStringList{"m1"};
    // Part of the number is enough: 13911 is the start of 13911112222.
    QTest::newRow("mobile") << "13911" << QStringList{"m1"};
    // m2 is known through its member row alone, so the search must not require a roster row.
    QTest::newRow("nickname in group, no roster row") << "Captain" << QStringList{"m2"};
    QTest::newRow("its pinyin") << "chuanchang" << QStringList{"m2"};
    QTest::newRow("apostrophe") << "O'K" << QStringList{"m2"};
    // The percent sign spans "tai" in "Captain". Text from the user works as a pattern here, as it
    // does in the room search.
    QTest::newRow("percent is a wildcard") << "Cap%n" << QStringList{"m2"};
    QTest::newRow("other room's member") << "Stranger" << QStringList{};
}

void TestGroupChats::searchRoomMember()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    FriendData f = contact("m1", "Zhang San");
    f.mySetName = QStringLiteral("Boss");
    f.extension2 = QStringLiteral("laoban");
    f.card.namePY = QStringLiteral("zhangsan");
    f.card.employeeCode = QStringLiteral("E42");
    f.card.mobile = QStringLiteral("13911112222");
    DBFriendInfo::batchSaveFriendInfoList({f, contact("m9", "Stranger")});
    // m1 gets no nickname in the group, so its hits can come from the roster alone, and those of
    // m2 from the member row alone.
    DBMuc::saveMucMember("r1@muc", {member("m1"), member("m2", "Captain O'K", "chuanchang")});
    DBMuc::saveMucMember("r2@muc", {member("m9")});

    QCOMPARE(sortedKeys(DBMuc::searchRoomMember("r1@muc", text)), found);
}

void TestGroupChats::searchRoomsByMember_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rooms");

    // Member li is also in c@muc, but that room has been left and must not be returned.
    QTest::newRow("employee nickname") << "li" << QStringList{"a@muc", "b@muc"};
    QTest::newRow("initials") << "ls" << QStringList{"a@muc", "b@muc"};
    QTest::newRow("only a non-employee") << "Temp" << QStringList{};
    // The text is the jid of a member of a@muc, but without a roster row that member cannot count
    // as an employee.
    QTest::newRow("only a member without roster row") << "m-unknown" << QStringList{};
    QTest::newRow("only in a left room") << "Wang" << QStringList{};
}

// Joined rooms with an employee member whose names contain the text, each room once, with
// the nickname of a matching member.
void TestGroupChats::searchRoomsByMember()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rooms);

    FriendData li = contact("li", "Li Si");
    li.card.firstNameLatterPY = QStringLiteral("ls");
    DBFriendInfo::batchSaveFriendInfoList({li, contact("temp", "Temp", false), contact("wang", "Wang")});
    for (const char* jid : {"a@muc", "b@muc", "c@muc"})
        DBMuc::updateMuc("me", room(jid));
    DBMuc::updateMucIsExit("c@muc", "F");
    DBMuc::saveMucMember("a@muc", {member("li"), member("temp"), member("m-unknown")});
    // In this room li goes by "Lily", yet the nickname checked below is "Li Si": the result
    // carries the roster name and not the one used in the group.
    DBMuc::saveMucMember("b@muc", {member("li", "Lily")});
    DBMuc::saveMucMember("c@muc", {member("wang"), member("li")});

    const QList<MucData> found = DBMuc::searchLocalMucDataByMember(text);
    // Comparing the whole list of jids also catches a room returned twice.
    QCOMPARE(roomJids(found), rooms);
    for (const MucData& muc : found) {
        QCOMPARE(muc.nickname, QStringLiteral("Li Si"));
        QCOMPARE(muc.roomName, QStringLiteral("Room"));
    }
}

void TestGroupChats::signatures()
{
    // No member row exists yet, so the first call has to create it. The second must find and
    // change it, as the single row in the check shows.
    DBMuc::updateMuSignature("r1@muc", "m1", "It's me", "itsme");
    DBMuc::updateMuSignature("r1@muc", "m1", "Renamed", "renamed");
    QCOMPARE(rows("SELECT mucsignature || '/' || mucsignaturePY FROM mucmembers"), QStringList{"Renamed/renamed"});

    MucMemberSignatureData s1;
    s1.mucSignature = QStringLiteral("One's");
    s1.mucSignaturePY = QStringLiteral("ones");
    // Both texts stay empty. Here that clears the stored nickname, whereas saveMucMember treats an
    // empty one as missing and keeps the old: the two ways of writing are not interchangeable.
    MucMemberSignatureData cleared;
    DBMuc::updateMuSignatureList("r1@muc", {{"m2", s1}, {"m1", cleared}});
    QCOMPARE(DBMuc::getRoomMemberSignature("r1@muc", "m2"), QStringLiteral("One's"));
    // Setting a nickname inside the group as empty removes it.
    QCOMPARE(DBMuc::getRoomMemberSignature("r1@muc", "m1"), QString());
    // m2 was added by the list update, and m1 keeps its row after losing the nickname.
    QCOMPARE(rows("SELECT count(*) FROM mucmembers"), QStringList{"2"});
    // A stranger reads the same as a member without a nickname. Use isMucMember to tell them
    // apart.
    QCOMPARE(DBMuc::getRoomMemberSignature("r1@muc", "nobody"), QString());
}

void TestGroupChats::memberDeletesAndCounts()
{
    DBMuc::updateMuc("me", room("r1@muc"));
    DBMuc::saveMucMember("r1@muc", {member("me"), member("a"), member("b'c"), member("d")});
    DBMuc::saveMucMember("r2@muc", {member("a")});

    // The second argument is the member to leave out: four are stored, and three remain without
    // "me".
    QCOMPARE(DBMuc::getMucMemberCount("r1@muc", "me"), 3);
    QVERIFY(DBMuc::isMucMember("r1@muc", "b'c"));
    QVERIFY(!DBMuc::isMucMember("r1@muc", "bc"));
    QVERIFY(DBMuc::isExistRoom("r1@muc"));
    QVERIFY(!DBMuc::isExistRoom("r3@muc"));

    // An empty list must delete nobody; a condition built carelessly from it could match the whole
    // room.
    DBMuc::batchDeleteMucMember("r1@muc", {});
    QCOMPARE(DBMuc::getMucMemberCount("r1@muc", "me"), 3);
    // "zz" is not a member and must not keep the other two from being deleted.
    DBMuc::batchDeleteMucMember("r1@muc", {"a", "b'c", "zz"});
    QCOMPARE(DBMuc::getRoomMemberJids("r1@muc"), (QStringList{"me", "d"}));
    QVERIFY(DBMuc::isMucMember("r2@muc", "a"));
    DBMuc::deleteMucMember("r1@muc", "d");
    // One row is left, but it is that of "me", so the count is 0.
    QCOMPARE(DBMuc::getMucMemberCount("r1@muc", "me"), 0);

    DBMuc::deleteMuc("r1@muc");
    QVERIFY(!DBMuc::isExistRoom("r1@muc"));
    // r2@muc was never saved as a room and has member rows alone, so isExistRoom answers from the
    // members table.
    QVERIFY(DBMuc::isExistRoom("r2@muc"));
    // deleteMuc has removed the members, yet the room record stays and can still be read. Code
    // that wants the room gone from the lists has to change its marks as well.
    QCOMPARE(DBMuc::getRoomMucData("r1@muc").roomJid, QStringLiteral("r1@muc"));
}

// A notice is stored under the given room, read back whole and replaced whole.
void TestGroupChats::noticesRoundTrip()
{
    // Before the first save the readers answer with empty values, unread and time 0, so a caller
    // needs no separate check for a missing notice.
    QVERIFY(DBRoomNotice::getAllNotice().isEmpty());
    QCOMPARE(DBRoomNotice::getNoticeId("r1@muc"), QString());
    QVERIFY(!DBRoomNotice::getNoticeReadStatus("r1@muc"));
    const NoticeData none = DBRoomNotice::getNotice("r1@muc");
    QCOMPARE(none.roomjid, QString());
    QCOMPARE(none.updatetime, qint64(0));
    QVERIFY(!none.readstatus);

    // A time of this size does not fit in 32 bits, whose signed limit is 2147483647, so a narrower
    // type anywhere on the way would change the digits.
    const qint64 time = Q_INT64_C(1715000000123);
    QVERIFY(DBRoomNotice::updateNotice("r1@muc", notice("n1", "Today's plan", true, time)));
    QCOMPARE(rows("SELECT roomjid || '|' || updatetime || '|' || readstatus FROM roomnotice"),
             QStringList{"r1@muc|1715000000123|1"});
    NoticeData read = DBRoomNotice::getNotice("r1@muc");
    QCOMPARE(read.roomjid, QStringLiteral("r1@muc"));
    QCOMPARE(read.noticeid, QStringLiteral("n1"));
    QCOMPARE(read.noticetitle, QStringLiteral("Today's plan"));
    QCOMPARE(read.noticecontent, QStringLiteral("Today's plan text"));
    QCOMPARE(read.userid, QStringLiteral("publisher"));
    QCOMPARE(read.modifier, QStringLiteral("editor"));
    QCOMPARE(read.updatetime, time);
    QVERIFY(read.readstatus);

    NoticeData next = notice("n2", "Tomorrow's", false, time + 1);
    // An empty modifier must replace "editor": the new notice takes over the row whole, with no
    // merging of single fields.
    next.modifier.clear();
    QVERIFY(DBRoomNotice::updateNotice("r1@muc", next));
    QVERIFY(DBRoomNotice::updateNotice("r2@muc", notice("n3", "Other", true, 5)));
    // Three saves for two rooms give two rows, so the second save for r1@muc replaced the first.
    QCOMPARE(rows("SELECT count(*) FROM roomnotice"), QStringList{"2"});
    read = DBRoomNotice::getNotice("r1@muc");
    QCOMPARE(read.noticeid, QStringLiteral("n2"));
    QCOMPARE(read.noticetitle, QStringLiteral("Tomorrow's"));
    QCOMPARE(read.modifier, QString());
    QCOMPARE(read.updatetime, time + 1);
    QVERIFY(!read.readstatus);
    QVERIFY(!DBRoomNotice::getNoticeReadStatus("r1@muc"));
    QCOMPARE(DBRoomNotice::getNoticeId("r2@muc"), QStringLiteral("n3"));

    const QMap<QString, NoticeData> all = DBRoomNotice::getAllNotice();
    QCOMPARE(all.keys(), (QStringList{"r1@muc", "r2@muc"}));
    QCOMPARE(all["r2@muc"].noticetitle, QStringLiteral("Other"));
    QVERIFY(all["r2@muc"].readstatus);
}

// The read flag is on for any value but 0 and NULL; a time that is not a number reads 0.
void TestGroupChats::noticeColumns()
{
    // Row a holds a flag of 2 and a text as time, row b NULL in both. The 2 reads as on here,
    // while a room switch with the same value reads as off.
    rows("INSERT INTO roomnotice (roomjid, readstatus, updatetime) VALUES ('a', 2, 'soon'), ('b', NULL, NULL)");
    QVERIFY(DBRoomNotice::getNoticeReadStatus("a"));
    QVERIFY(!DBRoomNotice::getNoticeReadStatus("b"));
    const QMap<QString, NoticeData> all = DBRoomNotice::getAllNotice();
    QVERIFY(all["a"].readstatus);
    QCOMPARE(all["a"].updatetime, qint64(0));
    QVERIFY(!all["b"].readstatus);
}

// With every database closed, reads must answer as they do for an unknown room and writes that
// report a result must return false. Callers may then run before login or after logout without a
// check of their own.
void TestGroupChats::withoutDatabase()
{
    closeAllDatabases();
    QVERIFY(!DBMuc::updateMuc("me", room("r1@muc")));
    QVERIFY(DBMuc::getAllMyLocalMucData().isEmpty());
    QCOMPARE(DBMuc::getMucVersion("r1@muc"), QStringLiteral("-1"));
    QCOMPARE(DBMuc::getRoomIdVersion("me"), QStringLiteral("0"));
    QVERIFY(!DBMuc::updateMucManager("r1@muc", "m"));
    // Has no result to check: it is enough that the call returns without a database to write to.
    DBMuc::saveMucMember("r1@muc", {member("m1")});
    QVERIFY(DBMuc::getRoomMemberByJid("r1@muc").isEmpty());
    QCOMPARE(DBMuc::getMucMemberCount("r1@muc", "m1"), 0);
    QVERIFY(!DBMuc::isExistRoom("r1@muc"));
    QVERIFY(!DBRoomNotice::updateNotice("r1@muc", notice("n1", "t", true, 1)));
    QCOMPARE(DBRoomNotice::getNotice("r1@muc").noticeid, QString());
}

// Runs the tests with a core application and no GUI. The moc include after it is needed because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestGroupChats)
#include "tst_groupchats.moc"
