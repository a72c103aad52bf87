/*
 * Checks BasicInfoDBOperateThread, the object that takes requests to change or read an account's
 * database and answers the reading ones through signals. A short request made on the writer's own
 * thread is done when the call returns, one from another thread waits for the writer's event loop,
 * and a long list is written in slices between turns of that loop. init() makes a new fixture and
 * opens its file, and results are read back through the DB classes or from the file by its path.
 * For the kill test the executable starts itself again, and main() picks the child's role by an
 * environment variable.
 */
#include "DBTestFixture.h"

#include "db/BasicInfoDBOperateThread.h"
#include "db/DBAgentInfo.h"
#include "db/DBCloudImg.h"
#include "db/DBDingMsg.h"
#include "db/DBDuuMsg.h"
#include "db/DBFriendInfo.h"
#include "db/DBGroup.h"
#include "db/DBInstall.h"
#include "db/DBLatestFriend.h"
#include "db/DBMuc.h"
#include "db/DBSession.h"
#include "db/DBUnreadSession.h"
#include "db/DBWorkBenchMenu.h"
#include "db/SlicedListWrites.h"

#include <QMetaMethod>
#include <QProcess>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

#include <signal.h>
#include <unistd.h>

namespace {

// The file's folder for the child that is killed in the middle of a list, and its room.
const char* const kChildRoot = "VEMBRO_BASICWRITER_CHILD_ROOT";
// Parent and child are separate processes and share no variables, so both take the room's name
// from here. With a different name on one side the parent would count a room the child never wrote
// to.
const char* const kKilledRoom = "r9@muc";

// Three members stored before a long list comes; the list names o0 again.
QList<MucMemberData> oldMembers()
{
    // Yields o0, o1 and o2 with the nicknames "old o0" to "old o2". New members start with m, so
    // apart from o0 the long list names none of these, and o1 later shows whether an old row was
    // left as it was.
    QList<MucMemberData> members;
    for (int i = 0; i < 3; ++i) {
        MucMemberData member;
        member.memberJid = QStringLiteral("o%1").arg(i);
        member.mucSignature = QStringLiteral("old o%1").arg(i);
        members << member;
    }
    return members;
}

// rows new members m0.., every seventh with a nickname, and o0 again with a new one.
QList<MucMemberData> newMembers(int rows)
{
    // For 50,000 rows the result has 50,001 entries: m0 to m49999, and o0 at index 25,000. Stored
    // over the three old members this makes 50,003 rows, because o0 replaces a row instead of
    // adding one.
    QList<MucMemberData> members;
    for (int i = 0; i < rows; ++i) {
        MucMemberData member;
        member.memberJid = QStringLiteral("m%1").arg(i);
        // Numbers that divide by seven, such as m0, m7 and m14, get a nickname and the others
        // none, so a list holds both kinds of row.
        if (i % 7 == 0)
            member.mucSignature = QStringLiteral("new m%1").arg(i);
        members << member;
    }
    MucMemberData again;
    again.memberJid = QStringLiteral("o0");
    again.mucSignature = QStringLiteral("new o0");
    // The repeated member goes into the middle, so its row is replaced while the sliced write is
    // under way and not at its very start or end.
    members.insert(rows / 2, again);
    return members;
}

// Requests as plugins name them: X stands for signal_X and slot_X.
const char* const kRequests[] = {
    "batchSaveSession(QList<SessionData>,bool)",
    "deleteSession(QString)",
    "saveSettingData(SessionSettingData)",
    "updateSettingData(SessionSettingData)",
    "deleteSessionSetting(QString)",
    "saveSessionGroup(QString,QString,bool,qlonglong)",
    "resetSessionGroupName(QString,QString)",
    "updateSessionGroupTop(QString,bool)",
    "updateSessionGroupIconType(QString,qlonglong)",
    "deleteSessionGroupById(QString)",
    "addSessionToGroup(QString,QString)",
    "moveSessionById(QString,QString)",
    "deleteSessionsFromGroup(QString,QStringList)",
    "addSessionsToGroup(QString,QStringList)",
    "saveUnreadSession(QString)",
    "saveUnreadSessionList(QStringList)",
    "deleteUnreadSession(QString)",
    "clearUnreadSession()",
    "updateLastTime(QString)",
    "updateLatestSessionSettingTime(QString)",
    "updateLatestGroupTime(QString)",
    "saveMyFavRoomsVersion(qlonglong)",
    "delLatestFriend(QString,QString)",
    "delAllLatestFriend(QString)",
    "updateLatestMsg(QString,QString,QString)",
    "batchSaveLatestFriend(QList<DBFriendData>,bool)",
    "updateSessionTopStatus(QString,bool,bool)",
    "deleteLocalSession(QString)",
    "deleteLocalAllSession()",
    "SaveUnCloseSession(DBFriendData)",
    "UpdateUnCloseSessionInfo(QList<DBFriendData>,bool)",
    "SaveUnCloseSessionListOrder(QString,QString)",
    "UpdateServiceNumSessionIsFold(QString,bool)",
    "updateSessionAttachGroup(QString,QString)",
    "searchLatestFriend(QString)",
    "getLatestSessionTime()",
    "getUnCloseSessionData(QStringList)",
    "saveLoginAccount(DBLoginData)",
    "upDateAutoLogin(QString,int)",
    "upDatePhotoUrl(QString,QString)",
    "delLoginAccount(QString)",
    "updateLoginPassWord(QString,QString)",
    "deleteLoginPassWord(QString)",
    "saveFileRecevieStatus(QString,QString)",
    "saveCloudFileLocalPath(QString,QString)",
    "DeleteCloudFileLocalPath(QString)",
    "saveShareFileLocalPath(QString,QString)",
    "DeleteShareFileLocalPath(QString)",
    "SaveFileStatus(QString,int,int)",
    "SaveVideoMessageInfo(QString,QString,QString,QString,QString,QString)",
    "SaveFileDisplayStatusInfo(QString,QString)",
    "saveLocalFileInfo(LocalFileData)",
    "deleteLocalFileInfo(QString,QString)",
    "saveResumeFileInfo(QString,QString)",
    "deleteResumeFileInfo(QString)",
    "saveDingMsg(DingMsgData)",
    "updateDingMsg(DingMsgData)",
    "updateReplyCountSeq(qlonglong,QString)",
    "updateReadSeq(qlonglong,QString)",
    "updateConfirm(QString,QString,QString)",
    "updateAtReply(bool,QString)",
    "updateRplyed(bool,QString)",
    "updateCategory(bool,QString)",
    "saveFileInfo(QString,QString)",
    "deleteFileInfo(QString)",
    "updateDingMsgLastTime(QString)",
    "saveDuuMsg(DuuMsgData)",
    "updateDuuMsg(DuuMsgData)",
    "updateDuuMsgReplyCountSeq(qlonglong,QString)",
    "updateDuuMsgReadSeq(qlonglong,QString)",
    "updateDuuMsgConfirm(QString,QString,QString)",
    "updateDuuMsgAtReply(bool,QString)",
    "updateDuuMsgRplyed(bool,QString)",
    "updateDuuMsgCategory(bool,QString)",
    "updateDuuMsgMethod(QString,QString)",
    "saveDuuMsgFileInfo(QString,QString)",
    "deleteDuuMsgFileInfo(QString)",
    "batchSaveFriendInfoList(QList<FriendData>)",
    "delFriendInfoByJid(QString,QString,bool)",
    "updateFriendMysetName(QString,QString,QString)",
    "updateFriendPhotoName(QString,QString)",
    "updateFriendFirstNamePY(QMap<QString,QString>)",
    "saveDeletedFriend(QString)",
    "deleteFromTable(QString,QString)",
    "saveGroup(CRosterInfoData)",
    "delGroupById(QString)",
    "updateGroup(QString,QString)",
    "saveGroupFriendVersion(QString,QString)",
    "saveOutsideFriendGroup(CRosterInfoData)",
    "delOutsideFriendGroupById(QString)",
    "updateOutsideFriendGroup(QString,QString)",
    "saveOutsideGroupFriendVersion(QString,QString)",
    "getGroupVersionInfo(QString)",
    "updateMuc(QString,MucData)",
    "saveMucMember(QString,QList<MucMemberData>)",
    "deleteMucMember(QString,QString)",
    "batchDeleteMucMember(QString,QStringList)",
    "deleteMuc(QString)",
    "updateMucClassify(QString,MucData::MucClassify)",
    "updateMucManager(QString,QString)",
    "updateMucNotice(QString,QString,QString)",
    "updateMucVersion(QString,QString)",
    "updateMucIsExit(QString,QString)",
    "updateMucHeadImage(QString,QString)",
    "updateMuSignature(QString,QString,QString,QString)",
    "updateMuSignatureList(QString,QMap<QString,MucMemberSignatureData>)",
    "updateMucIsOpenBarCode(QString,bool)",
    "updateMucIsOpenJoinValidate(QString,bool)",
    "updateMucIsOpenWaterMark(QString,bool)",
    "updateMucIsChatDisable(QString,bool)",
    "updateSubOwners(QString,QStringList)",
    "saveRoomIdVersion(QString,QString)",
    "updateRoomNumberEnableSearch(QString,bool)",
    "updateRoomOwnerAtAll(QString,bool)",
    "updateLargRoomType(QString,int,int)",
    "searchLocalMucDataByMember(QString)",
    "getAllMyLocalMucData()",
    "getRoomMemberByJid(QString)",
    "updateNotice(QString,NoticeData)",
    "saveSericeNum(DBServiceData)",
    "delSericeNum(QStringList)",
    "saveServiceVersion(QString,QString)",
    "saveLocalServiceNumberData(DBServiceData)",
    "saveWorkBenchAllAplication(QString,DBApplicationDataNew,int)",
    "saveApplication(DBApplicationDataNew)",
    "delApplicationInRole(QString,QString,int)",
    "delApplicationInCenter(QString)",
    "saveWorkBenchVersion(QString,int,QString)",
    "saveWorkBenchCenterVersion(QString)",
    "saveWorkBenchAllCenterApplication(DBApplicationDataNew)",
    "updateApplicationTip(QString,QString,bool)",
    "updateApplication(QString,bool)",
    "delRecommendApplication(QString)",
    "saveApplicationTaskList(QMap<QString,QString>)",
    "delApplicationTaskList(QStringList)",
    "saveWorkBenchMenuTree(DBMenuTreeData,QString)",
    "saveWorkBenchFunctionVersion(QString,QString)",
    "saveWorkBenchMenuTreeAndVersion(QList<DBMenuTreeData>,QString,QString)",
    "updateEmoVersion(int,QString)",
    "saveChannel(CSChannelData)",
    "saveQuickReply(CstSrvQukRplyData)",
    "deleteQuickReply(QString)",
    "saveChannelTopList(QString,QString)",
    "saveChannelQuickReply(CstSrvQukRplyData)",
    "deleteChannelQuickReply(QString)",
    "saveAgentSessionId(QString,QString)",
    "saveCommentAgentSession(QString)",
    "saveChatSum(ChatSummaryData)",
    "deleteChatSum(QString)",
    "saveChatSumAgentSession(QString)",
    "saveVersion(QString,QString,QString)",
    "saveAgentInfoList(QList<AgentData>)",
};

// The answers to reading requests. They have no slot of the same name, so they stand here with
// their full signature and are not built from a prefix as the requests are.
const char* const kResultSignals[] = {
    "signal_getGroupVersionInfoResult(QList<GroupData>,QList<GroupData>,int,int)",
    "signal_getSessionTimeResult(QMap<QString,QString>)",
    "signal_getLatestFriendDataResult(QString,QMap<QString,FriendData>)",
    "signal_searchLocalMucDataByMemberResult(QString,QList<MucData>)",
    "signal_getAllMyLocalMucDataResult(QList<MucData>)",
    "signal_getLocalRoomMembersDataResult(QString,QMap<QString,MucMemberData>)",
    "signal_getUnCloseSessionDataResult(QList<DBFriendData>,QList<DBFriendData>,QList<DBFriendData>)",
};

using Step = std::function<void(BasicInfoDBOperateThread*)>;
using Check = std::function<bool()>;

// The content follows from the jid, so session("o1") holds "last of o1" and a test that later
// stores other text for the same jid can tell the two apart.
DBFriendData session(const QString& jid, bool fold = false)
{
    DBFriendData data;
    data.setJid(jid);
    data.setTime(QStringLiteral("2024-01-01 00:00:00"));
    data.setLastContent(QStringLiteral("last of ") + jid);
    data.setIsFold(fold);
    return data;
}

// classify is not set here; requestsFromAnotherThreadAreQueuedCopies expects to read it back as 0
// until its queued change has run.
MucData room(const QString& roomJid)
{
    MucData muc;
    muc.roomJid = roomJid;
    muc.roomName = QStringLiteral("Room");
    muc.ownerJid = QStringLiteral("owner");
    return muc;
}

// Runs work on a new thread and blocks the caller until it ends. A blocked thread turns no event
// loop, so calls that work queues to the caller's thread are still waiting when this returns, and
// a test can look at the database before and after they run. For the same reason work must not
// wait for the caller, or both stand still until the time limit.
void runOnWorker(const std::function<void()>& work)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    // wait() comes before the unique_ptr deletes the thread, since Qt aborts the program when a
    // running QThread is destroyed. A failed QVERIFY returns from this helper only; the calling
    // test is marked as failed but goes on with its next line.
    QVERIFY(worker->wait(TestWait::scaled(30000)));
}

} // namespace

// QTest keeps data columns as QVariant, so both function types must be known to the meta-type
// system before addColumn and QFETCH can use them. The macro specialises a Qt template and
// therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Check)

class TestBasicWriter : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

    // Asks the context anew on each call and keeps nothing, because opening another account's file
    // changes which writer is handed out. A test that wants to follow one writer across a switch
    // has to store the pointer itself.
    BasicInfoDBOperateThread* writer() const { return m_fx->context->getBasicInfoDBOperateThread(); }

private slots:
    // Runs once, before the first init() opens a database. The child process does not pass through
    // here and makes the same call for itself.
    void initTestCase() { DBInstall(); }

    void init()
    {
        // The fixture comes first because its root is the folder the database is opened in. A new
        // one for each test function and data row keeps stored rows from reaching the next.
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }

    void cleanup()
    {
        // The fixture goes first, and then the deletions its end may have scheduled with
        // deleteLater() are carried out. Without the second step they would wait for an event loop
        // and could fall into the next test.
        m_fx.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void metaObjectMethods_data();
    void metaObjectMethods();
    void metaObjectHasNoOtherMethods();
    void requestIsDoneOnReturn_data();
    void requestIsDoneOnReturn();
    void emoVersionType_data();
    void emoVersionType();
    void requestsFromAnotherThreadAreQueuedCopies();
    void immediateSavesEmitNoRequest();
    void immediateSaveFromAnotherThreadRunsOnWriterThread();
    void batchSaveSessionCarriesFalse();
    void groupVersionInfo_data();
    void groupVersionInfo();
    void readingRequestsAnswer();
    void readingRequestFromAnotherThreadAnswers();
    void writersStayValidAcrossASwitch();
    void requestsAfterCloseChangeNothing();
    void longListsLeaveTheLoopRunning_data();
    void longListsLeaveTheLoopRunning();
    void memberListIsWholeWhenRead_data();
    void memberListIsWholeWhenRead();
    void memberListSurvivesAKill();
};

// Gives two rows for each request and one for each result signal. The signature is also the row's
// label, so a failure names the method that is missing or has changed its type.
void TestBasicWriter::metaObjectMethods_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<int>("type");
    for (const char* request : kRequests) {
        const QByteArray name(request);
        QTest::newRow(("signal_" + name).constData()) << "signal_" + name << int(QMetaMethod::Signal);
        QTest::newRow(("slot_" + name).constData()) << "slot_" + name << int(QMetaMethod::Slot);
    }
    for (const char* result : kResultSignals)
        QTest::newRow(result) << QByteArray(result) << int(QMetaMethod::Signal);
}

void TestBasicWriter::metaObjectMethods()
{
    QFETCH(QByteArray, signature);
    QFETCH(int, type);
    const QMetaObject& meta = BasicInfoDBOperateThread::staticMetaObject;
    // indexOfMethod() compares the text with moc's normalized signature, so the entries above must
    // be spelled that way: no spaces, no const reference. It gives -1 if nothing matches. Methods
    // below methodOffset() belong to base classes, so the next check turns down both a missing
    // method and one that is merely inherited.
    const int index = meta.indexOfMethod(signature.constData());
    QVERIFY2(index >= meta.methodOffset(), signature.constData());
    QCOMPARE(int(meta.method(index).methodType()), type);
    QCOMPARE(meta.method(index).access(), QMetaMethod::Public);
    // Every type a request carries is known, or a queued request would be dropped.
    const QMetaMethod method = meta.method(index);
    for (int i = 0; i < method.parameterCount(); ++i)
        QVERIFY2(method.parameterType(i) != QMetaType::UnknownType, method.parameterTypes().at(i).constData());
}

void TestBasicWriter::metaObjectHasNoOtherMethods()
{
    // Looks from the other side than metaObjectMethods: whatever the class itself declares as
    // signal, slot or invokable must be in the lists above. Adding a request therefore means
    // adding its line to kRequests and raising both numbers below. A default argument on a signal
    // or slot shows up as well, because moc records an extra, shorter signature for it.
    const QMetaObject& meta = BasicInfoDBOperateThread::staticMetaObject;
    QSet<QByteArray> expected;
    for (const char* request : kRequests)
        expected << QByteArray("signal_") + request << QByteArray("slot_") + request;
    for (const char* result : kResultSignals)
        expected << result;
    // 152 requests with a signal and a slot each make 304, and the 7 result signals bring it to
    // 311. A set keeps equal entries once, so a line that stands twice in the lists makes this
    // number too small.
    QCOMPARE(expected.size(), 311);

    int signalCount = 0;
    QSet<QByteArray> actual;
    // methodCount() includes the methods of the base classes, so the loop starts at methodOffset()
    // to see just those of this class.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        actual << meta.method(i).methodSignature();
        signalCount += meta.method(i).methodType() == QMetaMethod::Signal;
    }
    // The first difference finds methods the lists do not name, the second finds listed ones the
    // class lacks. Either alone would let the other kind pass.
    QCOMPARE(actual - expected, QSet<QByteArray>());
    QCOMPARE(expected - actual, QSet<QByteArray>());
    // 152 request signals and 7 result signals.
    QCOMPARE(signalCount, 159);
}

void TestBasicWriter::requestIsDoneOnReturn_data()
{
    // A Step makes the request and a Check reads the database afterwards. The writer is a
    // parameter because QTest calls this function before init() has made a fixture for the row:
    // writer() could not be used here, and the lambdas run only later, inside
    // requestIsDoneOnReturn().
    QTest::addColumn<Step>("request");
    QTest::addColumn<Check>("done");

    QTest::newRow("unread session") << Step([](BasicInfoDBOperateThread* w) { w->saveUnreadSession("s1"); })
                                    << Check([] { return DBUnreadSession::getAllUnreadSession() == QStringList{"s1"}; });
    QTest::newRow("agents run the list save")
        << Step([](BasicInfoDBOperateThread* w) {
               AgentData agent;
               agent.agentJid = QStringLiteral("a1");
               w->saveAgentInfoList({agent});
           })
        << Check([] { return DBAgentInfo::isAgentExist("a1"); });
    // The test body stores u1 in both tables with readSeq 1. After this request the ding row must
    // hold 7 and the duu row still 1; a request that reached the wrong table would give 1 and 7.
    QTest::newRow("ding read sequence leaves duu alone")
        << Step([](BasicInfoDBOperateThread* w) { w->updateReadSeq(7, "u1"); })
        << Check([] { return DBDingMsg::getDingMsg("u1").readSeq == 7 && DBDuuMsg::getDuuMsg("u1").readSeq == 1; });
    QTest::newRow("duu read sequence leaves ding alone")
        << Step([](BasicInfoDBOperateThread* w) { w->updateDuuMsgReadSeq(8, "u1"); })
        << Check([] { return DBDuuMsg::getDuuMsg("u1").readSeq == 8 && DBDingMsg::getDingMsg("u1").readSeq == 1; });
    // What the request calls the reply count is read back as maxSeq, which starts at 2 in both
    // tables: 9 for ding, still 2 for duu.
    QTest::newRow("ding reply count leaves duu alone")
        << Step([](BasicInfoDBOperateThread* w) { w->updateReplyCountSeq(9, "u1"); })
        << Check([] { return DBDingMsg::getDingMsg("u1").maxSeq == 9 && DBDuuMsg::getDuuMsg("u1").maxSeq == 2; });
    QTest::newRow("duu reply count leaves ding alone")
        << Step([](BasicInfoDBOperateThread* w) { w->updateDuuMsgReplyCountSeq(9, "u1"); })
        << Check([] { return DBDuuMsg::getDuuMsg("u1").maxSeq == 9 && DBDingMsg::getDingMsg("u1").maxSeq == 2; });
    // The same file id is looked up in both classes, so a path stored on the wrong side shows even
    // though the id is found.
    QTest::newRow("duu file path leaves ding alone")
        << Step([](BasicInfoDBOperateThread* w) { w->saveDuuMsgFileInfo("f1", "/tmp/a.txt"); })
        << Check([] { return DBDuuMsg::getFilePath("f1") == "/tmp/a.txt" && DBDingMsg::getFilePath("f1").isEmpty(); });
    // invokeMethod() without a connection type calls directly when the object lives on the current
    // thread, so this row is done on return like the others. Name and argument types are matched
    // at run time: a renamed slot would still compile and only fail here.
    QTest::newRow("invoked by name")
        << Step([](BasicInfoDBOperateThread* w) {
               QMetaObject::invokeMethod(w, "slot_saveUnreadSessionList", Q_ARG(QStringList, QStringList({"s2", "s3"})));
           })
        << Check([] { return DBUnreadSession::getAllUnreadSession().size() == 2; });
}

void TestBasicWriter::requestIsDoneOnReturn()
{
    QFETCH(Step, request);
    QFETCH(Check, done);
    // Ding and duu rows share the session id and the starting values 1 and 2. With different ids a
    // request that went to the wrong table would change no row there and could pass unnoticed.
    DingMsgData ding;
    ding.sessionId = QStringLiteral("u1");
    ding.readSeq = 1;
    ding.maxSeq = 2;
    DBDingMsg::saveDingMsg(ding);
    DuuMsgData duu;
    duu.sessionId = QStringLiteral("u1");
    duu.readSeq = 1;
    duu.maxSeq = 2;
    DBDuuMsg::saveDuuMsg(duu);

    // No event loop turns between these two lines, so a request that was merely queued would not
    // be stored yet and done() would be false.
    request(writer());
    QVERIFY(done());
}

void TestBasicWriter::emoVersionType_data()
{
    // The column that holds "v" names the version the type must reach; the other one must not
    // become "v".
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("cloud");
    QTest::addColumn<QString>("promotion");
    QTest::newRow("0 cloud") << 0 << "v" << "";
    QTest::newRow("1 promotion") << 1 << "" << "v";
    QTest::newRow("2 promotion") << 2 << "" << "v";
    // Of the types tried, 0 alone means the cloud version. 1, 2 and the negative -1 all go to the
    // promotion version, so an unexpected type is still stored and not dropped.
    QTest::newRow("-1 promotion") << -1 << "" << "v";
}

void TestBasicWriter::emoVersionType()
{
    QFETCH(int, type);
    QFETCH(QString, cloud);
    QFETCH(QString, promotion);
    writer()->updateEmoVersion(type, QStringLiteral("v"));
    // Two truth values are compared here, not two texts: the version that is not concerned may
    // hold anything except "v".
    QCOMPARE(DBCloudImg::getCloudImgVersion() == "v", cloud == "v");
    QCOMPARE(DBCloudImg::getPromotionImgVersion() == "v", promotion == "v");
}

void TestBasicWriter::requestsFromAnotherThreadAreQueuedCopies()
{
    // The room is stored first so that the queued change of its classify has a row to act on.
    QVERIFY(DBMuc::updateMuc(QStringLiteral("r1"), room(QStringLiteral("r1"))));
    BasicInfoDBOperateThread* w = writer();
    runOnWorker([w] {
        w->updateMucClassify(QStringLiteral("r1"), MucData::MucClassify(3));

        DBMenuTreeData node;
        node.id = QStringLiteral("n1");
        node.parentid = QStringLiteral("0");
        node.name = QStringLiteral("node");
        w->saveWorkBenchMenuTreeAndVersion({node}, QStringLiteral("fX"), QStringLiteral("7"));

        QMap<QString, MucMemberSignatureData> signatures;
        signatures[QStringLiteral("m1")].mucSignature = QStringLiteral("sig");
        w->updateMuSignatureList(QStringLiteral("r1"), signatures);

        // The list is altered after the request: f2 is appended and f1 gets another jid. Only f1
        // may arrive below, which shows that the request holds a copy. Had it kept a reference,
        // the writer's thread would later read a local variable of a function that has already
        // ended.
        QList<DBFriendData> recent{session(QStringLiteral("f1"))};
        w->batchSaveLatestFriend(recent, false);
        recent.append(session(QStringLiteral("f2")));
        recent.first().setJid(QStringLiteral("changed"));
    });
    // Nothing ran on the worker: the GUI thread has not taken the queued calls yet.
    QCOMPARE(DBMuc::getRoomMucData(QStringLiteral("r1")).classify, 0);
    // QTRY_COMPARE turns the event loop, which lets the queued calls run. Events posted to one
    // object arrive in the order they were posted, and the friend list was asked for last, so once
    // f1 is there the three requests before it are done and the plain compares below are enough.
    QTRY_COMPARE(DBLatestFriend::getLatestFriendJids(), QStringList{"f1"});
    QCOMPARE(DBMuc::getRoomMucData(QStringLiteral("r1")).classify, 3);
    QCOMPARE(DBWorkBenchMenu::getWorkBenchFunctionVersions().value(QStringLiteral("fX")), QStringLiteral("7"));
    QCOMPARE(DBMuc::getRoomMemberSignature(QStringLiteral("r1"), QStringLiteral("m1")), QStringLiteral("sig"));
}

void TestBasicWriter::immediateSavesEmitNoRequest()
{
    BasicInfoDBOperateThread* w = writer();
    // The spies count how often a request travels through its signal, which tells the immediate
    // way from the ordinary one even though both leave the same rows.
    QSignalSpy open(w, &BasicInfoDBOperateThread::signal_UpdateUnCloseSessionInfo);
    QSignalSpy recent(w, &BasicInfoDBOperateThread::signal_batchSaveLatestFriend);

    QVERIFY(DBLatestFriend::SaveUnCloseSession(session(QStringLiteral("o1"))));
    // The jid is that of the session just stored, so the update has a row to change from "last of
    // o1" to "now".
    DBFriendData changed = session(QStringLiteral("o1"));
    changed.setLastContent(QStringLiteral("now"));
    // With true as the last argument both calls save at once and emit nothing, so the spies must
    // still be at 0 while the rows are already there.
    w->UpdateUnCloseSessionInfo({changed}, true);
    w->batchSaveLatestFriend({session(QStringLiteral("f1"))}, true);
    QCOMPARE(open.count(), 0);
    QCOMPARE(recent.count(), 0);
    QCOMPARE(DBLatestFriend::getLatestFriendJids(), QStringList{"f1"});
    // value(0) gives a default entry if the list is empty, so a lost session ends in a failed
    // compare and not in an access outside the list.
    QCOMPARE(DBLatestFriend::getUnCloseSessions({}).value(0).getLastContent(), QStringLiteral("now"));

    // With false the same two calls go through their signals, which carry the flag as second
    // argument. On this thread the slots have run when the calls return, so f2 stands beside f1
    // without a turn of the loop.
    w->UpdateUnCloseSessionInfo({changed}, false);
    w->batchSaveLatestFriend({session(QStringLiteral("f2"))}, false);
    QCOMPARE(open.count(), 1);
    QCOMPARE(open.first().at(1).toBool(), false);
    QCOMPARE(recent.count(), 1);
    QCOMPARE(recent.first().at(1).toBool(), false);
    QCOMPARE(DBLatestFriend::getLatestFriendJids().size(), 2);
}

void TestBasicWriter::immediateSaveFromAnotherThreadRunsOnWriterThread()
{
    BasicInfoDBOperateThread* w = writer();
    QSignalSpy recent(w, &BasicInfoDBOperateThread::signal_batchSaveLatestFriend);
    // An immediate save asked for on another thread still has to run on the writer's thread.
    // Nothing is stored while that thread is blocked in runOnWorker(), f1 appears once the loop
    // turns, and the signal stays silent as it does for a call on the writer's own thread.
    runOnWorker([w] { w->batchSaveLatestFriend({session(QStringLiteral("f1"))}, true); });
    QCOMPARE(DBLatestFriend::getLatestFriendJids(), QStringList());
    QTRY_COMPARE(DBLatestFriend::getLatestFriendJids(), QStringList{"f1"});
    QCOMPARE(recent.count(), 0);
}

void TestBasicWriter::batchSaveSessionCarriesFalse()
{
    BasicInfoDBOperateThread* w = writer();
    QSignalSpy spy(w, &BasicInfoDBOperateThread::signal_batchSaveSession);
    SessionData data;
    data.sessionId = QStringLiteral("s1");
    // The second argument is left out on purpose: the signal has to carry it all the same, as
    // false, because slots connected to it take both.
    w->batchSaveSession({data});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(1).toBool(), false);
    QVERIFY(DBSession::isExistSession(QStringLiteral("s1")));
}

void TestBasicWriter::groupVersionInfo_data()
{
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("outer");
    QTest::addColumn<int>("innerVersion");
    QTest::addColumn<int>("outerVersion");
    QTest::newRow("number and empty") << "12" << "" << 12 << 0;
    // A text that is not a number throughout counts as 0 and not as its leading digits: "1a2"
    // gives 0, neither 1 nor 12, while "30" beside it is read as 30.
    QTest::newRow("letter inside") << "1a2" << "30" << 0 << 30;
    QTest::newRow("none stored") << QString() << QString() << 0 << 0;
}

void TestBasicWriter::groupVersionInfo()
{
    QFETCH(QString, inner);
    QFETCH(QString, outer);
    QFETCH(int, innerVersion);
    QFETCH(int, outerVersion);
    const QString me = QStringLiteral("me@host");
    // A null text means that nothing is saved, so the last data row meets an account without any
    // version record.
    if (!inner.isNull())
        DBGroup::saveGroupFriendVersion(me, inner);
    if (!outer.isNull())
        DBGroup::saveOutsideGroupFriendVersion(me, outer);
    CRosterInfoData group;
    group.groupId = QStringLiteral("g1");
    group.groupName = QStringLiteral("Team");
    QVERIFY(DBGroup::saveGroup(group));

    BasicInfoDBOperateThread* w = writer();
    QList<int> versions;
    // -1 cannot be a size, so an answer that never came is told apart from an answer without
    // groups.
    int innerGroups = -1;
    connect(w, &BasicInfoDBOperateThread::signal_getGroupVersionInfoResult, this,
            [&](const QList<GroupData>& in, const QList<GroupData>& out, int nIn, int nOut) {
                innerGroups = in.size();
                versions << nIn << nOut << out.size();
            });
    w->getGroupVersionInfo(me);
    // One answer adds the inner version, the outer version and the number of outer groups, so the
    // row with "1a2" and "30" must give 0, 30, 0. A second answer would make the list longer and
    // fail. The group saved above has to be counted among the inner ones only.
    QCOMPARE(versions, (QList<int>{innerVersion, outerVersion, 0}));
    QCOMPARE(innerGroups, 1);
}

void TestBasicWriter::readingRequestsAnswer()
{
    QVERIFY(DBMuc::updateMuc(QStringLiteral("r1"), room(QStringLiteral("r1"))));
    MucMemberData member;
    member.memberJid = QStringLiteral("m1");
    DBMuc::saveMucMember(QStringLiteral("r1"), {member});
    // Two open sessions that differ only in their jid: the request below names "quiet", and that
    // alone must sort it into the second list of the answer.
    QVERIFY(DBLatestFriend::SaveUnCloseSession(session(QStringLiteral("plain"))));
    QVERIFY(DBLatestFriend::SaveUnCloseSession(session(QStringLiteral("quiet"))));

    BasicInfoDBOperateThread* w = writer();
    // All six signals write into one list, so the compare below checks the order of the answers as
    // well as their content. The lambdas refer to this local, so no answer may arrive after the
    // function has ended.
    QStringList answers;
    connect(w, &BasicInfoDBOperateThread::signal_getLatestFriendDataResult, this,
            [&](const QString& text, const QMap<QString, FriendData>& found) {
                answers << QStringLiteral("latest '%1' %2").arg(text).arg(found.size());
            });
    connect(w, &BasicInfoDBOperateThread::signal_searchLocalMucDataByMemberResult, this,
            [&](const QString& text, const QList<MucData>& found) {
                answers << QStringLiteral("muc '%1' %2").arg(text).arg(found.size());
            });
    connect(w, &BasicInfoDBOperateThread::signal_getAllMyLocalMucDataResult, this,
            [&](const QList<MucData>& all) { answers << QStringLiteral("all %1").arg(all.size()); });
    connect(w, &BasicInfoDBOperateThread::signal_getLocalRoomMembersDataResult, this,
            [&](const QString& roomJid, const QMap<QString, MucMemberData>& members) {
                answers << QStringLiteral("members %1 %2").arg(roomJid, QStringList(members.keys()).join(','));
            });
    connect(w, &BasicInfoDBOperateThread::signal_getSessionTimeResult, this,
            [&](const QMap<QString, QString>& times) { answers << QStringLiteral("times %1").arg(times.size()); });
    connect(w, &BasicInfoDBOperateThread::signal_getUnCloseSessionDataResult, this,
            [&](const QList<DBFriendData>& normal, const QList<DBFriendData>& noMention,
                const QList<DBFriendData>& folded) {
                answers << QStringLiteral("open %1 %2 %3")
                               .arg(normal.size() ? normal.first().getJid() : QString())
                               .arg(noMention.size() ? noMention.first().getJid() : QString())
                               .arg(folded.size());
            });

    w->searchLatestFriend(QString());
    w->searchLocalMucDataByMember(QString());
    w->getAllMyLocalMucData();
    w->getRoomMemberByJid(QStringLiteral("r1"));
    w->getRoomMemberByJid(QStringLiteral("nowhere"));
    w->getUnCloseSessionData({QStringLiteral("quiet")});
    // Each request has answered by the time its call returns. A search that finds nothing and a
    // room that does not exist are answered too, the latter with an empty member map, so a caller
    // that waits for the signal is not left hanging. "plain" comes in the first list, "quiet" in
    // the second, and no session is folded.
    QCOMPARE(answers, (QStringList{"latest '' 0", "muc '' 0", "all 1", "members r1 m1", "members nowhere ",
                                   "open plain quiet 0"}));
    // Kept apart from the compare above because the number of times is not pinned down here; it
    // only has to be the seventh answer and the right signal.
    w->getLatestSessionTime();
    QCOMPARE(answers.size(), 7);
    QVERIFY(answers.last().startsWith("times "));
}

void TestBasicWriter::readingRequestFromAnotherThreadAnswers()
{
    BasicInfoDBOperateThread* w = writer();
    QStringList answers;
    QThread* answeredOn = nullptr;
    // With this as context object the lambda runs on the test object's thread, so the worker that
    // asks never touches answers or answeredOn.
    connect(w, &BasicInfoDBOperateThread::signal_getLatestFriendDataResult, this,
            [&](const QString& text, const QMap<QString, FriendData>&) {
                answers << text;
                answeredOn = QThread::currentThread();
            });
    runOnWorker([w] { w->searchLatestFriend(QStringLiteral("zhang")); });
    // The worker has already ended at this point, so the answer must come from the writer's thread
    // once the loop turns, and not from the thread that asked.
    QTRY_COMPARE(answers, QStringList{"zhang"});
    QCOMPARE(answeredOn, QThread::currentThread());
}

// A plugin may keep any writer it was given: after a close, a switch to another account's
// file and back, each writer is still there and serves the file open when it is asked.
void TestBasicWriter::writersStayValidAcrossASwitch()
{
    // A QPointer turns null when its object is deleted, so the later checks can ask whether a
    // writer still exists without touching freed memory.
    QPointer<BasicInfoDBOperateThread> first = writer();
    QCOMPARE(BasicInfoDBOperateThread::instance(), first.data());

    QVERIFY(openBasicInfoDatabase(QStringLiteral("u2002"), m_fx->root(), true));
    QPointer<BasicInfoDBOperateThread> second = writer();
    QVERIFY(second && second != first);
    QCOMPARE(BasicInfoDBOperateThread::instance(), second.data());
    // Carries out any pending deleteLater() now. If the switch had marked the first writer for
    // deletion, the next check would find a null pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first);

    // This writer was handed out while u1001's file was open, yet the row must land in u2002's,
    // the file open at the moment of the request.
    first->saveUnreadSession(QStringLiteral("s9"));
    QCOMPARE(DBUnreadSession::getAllUnreadSession(), QStringList{"s9"});

    // The same file again keeps its writer.
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u2002"), m_fx->root(), true));
    QCOMPARE(writer(), second.data());

    closeBasicInfoDatabase();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first && second);
    // No file open: the request fails (and says so in the log), nothing is kept for later.
    second->saveUnreadSession(QStringLiteral("s10"));
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    second->saveUnreadSession(QStringLiteral("s11"));
    first->saveUnreadSession(QStringLiteral("s12"));
    // Of the four sessions, s9 went into u2002's file and s10 was asked for with no file open, so
    // u1001's file holds just s11 and s12. The older writer serves the reopened file as well as
    // the newer one.
    QCOMPARE(DBUnreadSession::getAllUnreadSession(), (QStringList{"s11", "s12"}));
}

void TestBasicWriter::requestsAfterCloseChangeNothing()
{
    closeBasicInfoDatabase();
    // Asked for after the close: a writer of no file.
    BasicInfoDBOperateThread* w = writer();
    QVERIFY(w);
    w->saveUnreadSession(QStringLiteral("s1"));
    // Without a file the reading requests still answer, with zeros and empty lists. The compare
    // with four zeros would fail on an empty list, so it also proves that the signal came.
    QList<int> versions;
    connect(w, &BasicInfoDBOperateThread::signal_getGroupVersionInfoResult, this,
            [&](const QList<GroupData>& in, const QList<GroupData>& out, int nIn, int nOut) {
                versions << in.size() << out.size() << nIn << nOut;
            });
    QList<int> open;
    connect(w, &BasicInfoDBOperateThread::signal_getUnCloseSessionDataResult, this,
            [&](const QList<DBFriendData>& a, const QList<DBFriendData>& b, const QList<DBFriendData>& c) {
                open << a.size() << b.size() << c.size();
            });
    w->getGroupVersionInfo(QStringLiteral("me"));
    w->getUnCloseSessionData({});
    QCOMPARE(versions, (QList<int>{0, 0, 0, 0}));
    QCOMPARE(open, (QList<int>{0, 0, 0}));

    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    // Opens the account again to show that s1 was not kept somewhere and written as soon as a file
    // was available.
    QCOMPARE(DBUnreadSession::getAllUnreadSession(), QStringList());
}

void TestBasicWriter::longListsLeaveTheLoopRunning_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("50,000 members") << "members";
    QTest::newRow("50,000 friends") << "friends";
    QTest::newRow("50,000 roster groups") << "roster";
    QTest::newRow("20,000 nicknames") << "nicknames";
}

// A list of 50,000 rows is written in slices while the loop of the connection's thread goes on
// (its timer ticks between them); a change asked meanwhile lands after the list, and every row
// is stored.
void TestBasicWriter::longListsLeaveTheLoopRunning()
{
    QFETCH(QString, list);
    // The nickname list has its own, smaller size; the expected slices and row counts below follow
    // from rows, so they fit either size.
    const int rows = list == "nicknames" ? 20000 : 50000;
    const QString roomJid = QStringLiteral("r1@muc");
    QList<MucMemberData> memberList;
    QList<FriendData> friendList;
    GroupInfoList roster;
    QMap<QString, MucMemberSignatureData> nicknames;
    // Fills only the container the data row names; the final else stands for "roster". The jids
    // m0, m1 and so on are all different, so the number of stored rows must equal rows.
    for (int i = 0; i < rows; ++i) {
        const QString jid = QStringLiteral("m%1").arg(i);
        if (list == "nicknames") {
            MucMemberSignatureData nickname;
            nickname.mucSignature = QStringLiteral("sig");
            nicknames.insert(jid, nickname);
        } else if (list == "members") {
            MucMemberData member;
            member.memberJid = jid;
            member.mucSignature = QStringLiteral("sig");
            memberList << member;
        } else if (list == "friends") {
            FriendData contact;
            contact.jid = jid;
            contact.groupId = QStringLiteral("g1");
            contact.isMyFriend = true;
            contact.card.nickName = QStringLiteral("name");
            friendList << contact;
        } else {
            CRosterInfoData group;
            group.groupId = jid;
            group.groupName = QStringLiteral("name");
            roster << group;
        }
    }
    int ticks = 0;
    // A timer with interval 0 fires whenever the event loop turns, so ticks counts how often the
    // loop got its turn.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(0);
    // The counter belongs to a single instance shared by the whole program and goes on across
    // tests, so only its growth from here on says something about this list.
    const quint64 slicesBefore = SlicedListWrites::instance().slicesWritten();
    if (list == "members" || list == "nicknames") {
        if (list == "members")
            writer()->saveMucMember(roomJid, memberList);
        else
            writer()->updateMuSignatureList(roomJid, nicknames);
        // The change names m0, a row of the list itself. If it overtook the list, the list would
        // afterwards put "sig" back over "later"; finding "later" at the end therefore proves the
        // order. The friends and roster branches use m0 in the same way.
        writer()->updateMuSignature(roomJid, QStringLiteral("m0"), QStringLiteral("later"), QString());
    } else if (list == "friends") {
        writer()->batchSaveFriendInfoList(friendList);
        writer()->updateFriendMysetName(QStringLiteral("m0"), QStringLiteral("later"), QString());
    } else {
        writer()->saveGroupList(roster);
        writer()->updateGroup(QStringLiteral("m0"), QStringLiteral("later"));
    }
    const int ticksOnReturn = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(SlicedListWrites::instance().idle(), TestWait::bound(60000));
    ticker.stop();
    const int slices = int(SlicedListWrites::instance().slicesWritten() - slicesBefore);
    // No tick so far means that the requests returned without turning the event loop themselves,
    // so no other handler could run in the middle of the caller's code.
    QCOMPARE(ticksOnReturn, 0);
    // The loop turned between the slices, not only once the list was done.
    const int leastSlices = rows / SlicedListWrites::kRowsPerSlice;
    QVERIFY2(slices >= leastSlices && ticks >= leastSlices / 2,
             qPrintable(QStringLiteral("%1 ticks, %2 slices").arg(ticks).arg(slices)));
    const QString file = currentDatabase().databaseName();
    if (list == "members" || list == "nicknames") {
        // The exact count matters as much as the order: a slice lost or skipped on the way would
        // leave fewer rows than were asked for.
        QCOMPARE(DBMuc::getRoomMemberJids(roomJid).size(), rows);
        QCOMPARE(DBMuc::getRoomMemberSignature(roomJid, QStringLiteral("m0")), QStringLiteral("later"));
    } else if (list == "friends") {
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM localfriendNew;"), QString::number(rows));
        QCOMPARE(DBFriendInfo::getFriendInfoByJid(QString(), QStringLiteral("m0")).mySetName, QStringLiteral("later"));
    } else {
        QCOMPARE(DBTest::sqlite3(file, "SELECT count(*) FROM grouptable;"), QString::number(rows));
        QCOMPARE(DBTest::sqlite3(file, "SELECT groupName FROM grouptable WHERE groupId = 'm0';"),
                 QStringLiteral("later"));
    }
}

void TestBasicWriter::memberListIsWholeWhenRead_data()
{
    QTest::addColumn<QString>("after");
    QTest::newRow("the writer's read") << "request";
    QTest::newRow("a read in place") << "inline";
    QTest::newRow("a close") << "close";
}

// A room's 50,000 members and the version that follows them: while the slices run, the file
// holds the old list and the old version (what a kill leaves); a read asked after the list
// answers it whole; a close writes no more of it and keeps the old list and version, so the
// next sync asks again.
void TestBasicWriter::memberListIsWholeWhenRead()
{
    QFETCH(QString, after);
    const int rows = 50000;
    const QString roomJid = QStringLiteral("r1@muc");
    // Version v1 and three members are the state everything falls back to. They are saved as a
    // short list before the long one, so they are in the file when it starts.
    QVERIFY(DBMuc::updateMuc(QStringLiteral("u1001"), MucData(roomJid)));
    DBMuc::updateMucVersion(roomJid, QStringLiteral("v1"));
    DBMuc::saveMucMember(roomJid, oldMembers());
    const QList<MucMemberData> members = newMembers(rows);
    const QString file = currentDatabase().databaseName();
    const QString versionSql = QStringLiteral("SELECT version FROM mucrecord WHERE roomJid = '%1';").arg(roomJid);
    const QString countSql = QStringLiteral("SELECT count(*) FROM mucmembers WHERE roomJid = '%1';").arg(roomJid);

    writer()->saveMucMember(roomJid, members);
    writer()->updateMucVersion(roomJid, QStringLiteral("v2"));
    // The loop has not turned since the two requests, and the file still shows v1 and 3 members.
    // The version must not get ahead of its list: with v2 stored over the old members, the next
    // sync would take the room for up to date and not ask again.
    QCOMPARE(DBTest::sqlite3(file, versionSql), QStringLiteral("v1"));
    QCOMPARE(DBTest::sqlite3(file, countSql), QString::number(oldMembers().size()));

    if (after == "close") {
        const quint64 slicesBefore = SlicedListWrites::instance().slicesWritten();
        closeBasicInfoDatabase();
        // Closing drops the rest of the list: not one more slice is written, and the queue is idle
        // at once, without a turn of the loop. The file then still holds version and members that
        // belong together.
        QCOMPARE(SlicedListWrites::instance().slicesWritten(), slicesBefore);
        QVERIFY(SlicedListWrites::instance().idle());
        QCOMPARE(DBTest::sqlite3(file, versionSql), QStringLiteral("v1"));
        QCOMPARE(DBTest::sqlite3(file, countSql), QString::number(oldMembers().size()));
        return;
    }
    // 50,000 new members and the 3 old ones make 50,003. The list has 50,001 entries, but its o0
    // falls on an old row.
    const int whole = rows + oldMembers().size();
    if (after == "inline") {
        // No loop turns between the request and this read, yet it must answer 50,003. The read
        // therefore cannot rely on slices that would be written later; they have to be in before
        // it answers.
        QCOMPARE(DBMuc::getRoomMemberJids(roomJid).size(), whole);
    } else {
        // The answer may come after the call has returned, so the test waits for the value to
        // leave -1. Whenever it comes, it must cover the whole list, as the read was asked for
        // after it.
        int answered = -1;
        connect(writer(), &BasicInfoDBOperateThread::signal_getLocalRoomMembersDataResult, this,
                [&answered](const QString&, const QMap<QString, MucMemberData>& read) { answered = read.size(); });
        writer()->getRoomMemberByJid(roomJid);
        QTRY_VERIFY_WITH_TIMEOUT(answered >= 0, TestWait::bound(60000));
        QCOMPARE(answered, whole);
    }
    // The version was asked for behind the list, so the test waits until nothing is left to write
    // before it looks for v2 in the file.
    QTRY_VERIFY_WITH_TIMEOUT(SlicedListWrites::instance().idle(), TestWait::bound(60000));
    QCOMPARE(DBTest::sqlite3(file, versionSql), QStringLiteral("v2"));
    // The old members' nicknames stay where the list has none; a listed one replaces them.
    QCOMPARE(DBMuc::getRoomMemberSignature(roomJid, QStringLiteral("o1")), QStringLiteral("old o1"));
    // m7 is one of the new members with a nickname, as 7 divides by seven. o0 had "old o0" and was
    // listed again, so the newer text must win.
    QCOMPARE(DBMuc::getRoomMemberSignature(roomJid, QStringLiteral("m7")), QStringLiteral("new m7"));
    QCOMPARE(DBMuc::getRoomMemberSignature(roomJid, QStringLiteral("o0")), QStringLiteral("new o0"));
}

// A program killed with SIGKILL in the middle of a room's 50,000 members and the version
// behind them: the next start finds the old list with the old version.
void TestBasicWriter::memberListSurvivesAKill()
{
    const QString roomJid = QString::fromLatin1(kKilledRoom);
    QVERIFY(DBMuc::updateMuc(QStringLiteral("u1001"), MucData(roomJid)));
    DBMuc::updateMucVersion(roomJid, QStringLiteral("v1"));
    DBMuc::saveMucMember(roomJid, oldMembers());
    const QString file = currentDatabase().databaseName();
    // The parent lets go of the file before the child starts, so the child is the only one that
    // has it open while it writes.
    closeBasicInfoDatabase();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable carries the fixture's folder to the child, which opens the same file there. The
    // parent's fixture stays alive until cleanup(), so the folder outlasts the child.
    environment.insert(QString::fromLatin1(kChildRoot), m_fx->root());
    child.setProcessEnvironment(environment);
    // The child is this same executable without arguments. The variable alone makes main() take
    // the other way; without it the child would run all the tests and start a child of its own.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    QByteArray said;
    // Output can arrive in pieces and each read returns only what is new, so the pieces are
    // gathered in said. The wait also ends when the child stops by itself, so a child that failed
    // early is reported at once, with its error output, and not after the full time limit.
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("half") || child.state() == QProcess::NotRunning,
                             TestWait::bound(120000));
    QVERIFY2(said.contains("half"), child.readAllStandardError().constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(TestWait::bound(30000)));
    // Qt reports a process ended by a signal as CrashExit on Unix. A child that had returned a
    // code by itself would give NormalExit, and the file would then say nothing about a kill.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // Reopening comes before the reads, since the promise is about what the next start finds,
    // including whatever SQLite has to roll back.
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), false));
    const QString version = DBTest::sqlite3(file, QStringLiteral("SELECT version FROM mucrecord WHERE roomJid = '%1';").arg(roomJid));
    const QString count = DBTest::sqlite3(file, QStringLiteral("SELECT count(*) FROM mucmembers WHERE roomJid = '%1';").arg(roomJid));
    // Version and count are joined into one text, so a failure shows both at once. "v1/3" is the
    // only good result here: "v2/3" would be a version without its members, and a larger count a
    // list that was cut off.
    QCOMPARE(version + QLatin1Char('/') + count, QStringLiteral("v1/%1").arg(oldMembers().size()));
    QCOMPARE(DBMuc::getRoomMemberJids(roomJid).size(), oldMembers().size());
}

namespace {

// The child of memberListSurvivesAKill: it asks for the list and its version on the parent's
// file, says when half the slices are kept, and waits there for its kill.
int childWritesMembersUntilKilled(const QString& root)
{
    // Has its own fixture for the context, but opens the database under root, the parent's folder.
    // If that fails, it returns 2 without printing "half", and the parent sees that it is no
    // longer running.
    DBInstall();
    DBTestFixture fixture;
    if (!openBasicInfoDatabase(QStringLiteral("u1001"), root, false))
        return 2;
    const QString roomJid = QString::fromLatin1(kKilledRoom);
    constexpr int rows = 50000;
    BasicInfoDBOperateThread* writer = fixture.context->getBasicInfoDBOperateThread();
    // Taken before the list is asked for, so the difference below counts the slices of this list.
    const quint64 before = SlicedListWrites::instance().slicesWritten();
    writer->saveMucMember(roomJid, newMembers(rows));
    writer->updateMucVersion(roomJid, QStringLiteral("v2"));
    QTimer poll;
    // The poll shares the event loop with the sliced write and gets its turn between slices. It
    // returns at once until half the full slices are written, so the kill falls with part of the
    // list done and part still to come.
    QObject::connect(&poll, &QTimer::timeout, [before] {
        if (SlicedListWrites::instance().slicesWritten() - before < quint64(rows / SlicedListWrites::kRowsPerSlice / 2))
            return;
        std::fputs("half\n", stdout);
        // Standard output goes into a pipe here and is buffered, so without the flush the parent
        // would wait in vain for the word.
        std::fflush(stdout);
        // The handler never returns, so the loop stands still and the list cannot be finished
        // before the kill. pause() comes back whenever a signal has been handled, hence the
        // endless loop around it.
        for (;;)
            ::pause();
    });
    poll.start(0);
    return QCoreApplication::exec();
}

} // namespace

// One executable with two roles. The application object is made before they part, because the
// child needs an event loop as much as the tests do.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Checked before any test object exists, so the child runs no tests and writes none of their
    // output into the pipe its parent reads.
    if (qEnvironmentVariableIsSet(kChildRoot))
        return childWritesMembersUntilKilled(qEnvironmentVariable(kChildRoot));
    TestBasicWriter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_basicwriter.moc"
