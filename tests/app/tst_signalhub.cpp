/*
 * Sends numbered events through EventManager to the shell's MainEventHandler and checks which
 * MainSignalSender signals come out, with which arguments and in which order. The setup connects
 * the hub's signals to recorders that append one line of text per emission to m_emitted, and the
 * tests compare that list with the texts in their data rows. Events travel either synchronously or
 * through Qt's event queue, and records passed by address are followed until they are freed. The
 * log, the global context and the receiver are set up once for the whole run, while m_emitted
 * starts empty for each row.
 */
#include "appcore/EventManager.h"
#include "app/MainEventHandler.h"
#include "app/PushKinds.h"
#include "appcore/MainSignalSender.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CLogFile.h"
#include "common/CLogThread.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"
#include "constants/MetaTypeRegister.h"

#include "EventPayload.h"
#include "TempHome.h"

#include <QFile>
#include <QPixmap>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// How a row's payload refers to its record.
enum RecordKind
{
    // The row's own payload is sent as it stands. For the other kinds relay() replaces it with an
    // address.
    NoRecord,
    FriendMap,   // heap copy, the shell takes it
    RequestList, // heap copy, the shell takes it
    Skin,        // heap copy, the shell takes it
    LentPixmap,  // stays the sender's
};

enum AddressMode
{
    RealAddress,
    // The payload says 0 although the record is still attached, so the event itself has to free
    // it.
    ZeroAddress,
    // An address the event does not carry: must never be turned into a pointer.
    ForeignAddress,
};

// The overloads give each signal argument a text form. They must stand above record(), whose
// template finds them by ordinary lookup, and a signal with a new argument type needs its own
// overload here. The quotes keep an empty string visible.
QString describe(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}
// Without this overload a bool would be promoted to int and read 1 or 0 instead of true or false.
QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString describe(int value)
{
    return QString::number(value);
}
// Needed beside bool and int: a qint64 converts equally well to both, so the call would be
// ambiguous.
QString describe(qint64 value)
{
    return QString::number(value);
}
// Compares by size only, so a 7 by 3 pixmap reads "pixmap 7x3" whatever its pixels hold.
QString describe(const QPixmap& pix)
{
    return QStringLiteral("pixmap %1x%2").arg(pix.width()).arg(pix.height());
}
// QMap iterates in key order, so the text does not depend on the order of insertion. Two friends
// read {u1@im:colleagues u2@im:family}.
QString describe(const QMap<QString, FriendData>& friends)
{
    QStringList entries;
    for (auto it = friends.cbegin(); it != friends.cend(); ++it)
        entries << it.key() + QLatin1Char(':') + it.value().getGroupName();
    return QLatin1Char('{') + entries.join(QLatin1Char(' ')) + QLatin1Char('}');
}
// Keeps the list's own order, so a reordered list fails the comparison.
QString describe(const QList<RequestData>& requests)
{
    QStringList entries;
    for (const RequestData& request : requests)
        entries << request.getText1() + QLatin1Char('/') + request.getText8();
    return QLatin1Char('[') + entries.join(QLatin1Char(' ')) + QLatin1Char(']');
}
QString describe(const SysUIData& skin)
{
    return QStringLiteral("skin ") + skin.getPackId();
}

// A file that cannot be opened reads as empty, so a caller that polls finds no match yet and tries
// again.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSignalHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each data row, so emissions of one row cannot count for the next.
    void init() { m_emitted.clear(); }

    void relay_data();
    void relay();
    void unknownCodeLoggedAndIgnored_data();
    void unknownCodeLoggedAndIgnored();
    void emittingFunctionsWithoutEvent_data();
    void emittingFunctionsWithoutEvent();

private:
    // Every signal of the hub lands in m_emitted as "name(arg,...)", in emission order.
    template <typename... Args>
    void record(const char* name, void (MainSignalSender::*signal)(Args...))
    {
        const QString signalName = QString::fromLatin1(name);
        // With the test object as context the slot runs directly when the signal is emitted in the
        // test's thread, so the entry is in m_emitted before the emit returns. The name is
        // captured by value because the lambda outlives this call.
        connect(MainSignalSender::getInstance(), signal, this, [this, signalName](Args... args) {
            // Braces evaluate the arguments from left to right. A signal without arguments gives
            // an empty list and so a text like "login()".
            const QStringList texts{describe(args)...};
            m_emitted << signalName + QLatin1Char('(') + texts.join(QLatin1Char(',')) + QLatin1Char(')');
        });
    }

    QStringList m_emitted;
    TempHome m_home;
    // Holds plain pointers to the log file and log thread below, which the unique_ptrs own.
    CGlobalData m_context;
    // Declared before the thread, so the thread object is destroyed first and the file after it.
    std::unique_ptr<CLogFile> m_logFile;
    std::unique_ptr<CLogThread> m_logThread;
    QString m_logPath;
};

void TestSignalHub::initTestCase()
{
    QVERIFY(m_home.isValid());
    MetaTypeRegister::registerAll();
    // A real log, so the test can see what the shell logs.
    m_logPath = CLogFile::logFilePath(0);
    m_logFile = std::make_unique<CLogFile>(m_logPath);
    QVERIFY(m_logFile->isOpen());
    m_logThread = std::make_unique<CLogThread>();
    // The context is filled before CommonFun hands it out, and the thread starts only after that,
    // so neither is seen half set up.
    m_context.setLogFile(m_logFile.get());
    m_context.setLogThread(m_logThread.get());
    CommonFun::setGlobalData(&m_context);
    m_logThread->start();

    EventManager::instance()->setMainReceiver(MainEventHandler::instance(), pushFolds);
    // The recorders below are connected to one instance. If a later call returned another one, its
    // emissions would go unrecorded.
    QCOMPARE(MainSignalSender::getInstance(), MainSignalSender::getInstance());

    using S = MainSignalSender;
    // The first argument is the label that the expected texts begin with, so both must be changed
    // together. Signals without a row of their own, such as opendlgofjid, are recorded too, so
    // that a stray emission makes a comparison fail.
    record("appInfoChange", &S::signal_appInfoChange);
    record("updateRootTip", &S::signal_updateRootTip);
    record("isConnected", &S::signal_isConnected);
    record("login", &S::signal_login);
    record("logout", &S::signal_logout);
    record("notifyMissingCallCount", &S::signal_notifyMissingCallCount);
    record("password_error", &S::signal_password_error);
    record("application_reopen", &S::signal_application_reopen);
    record("noHide", &S::signal_noHide);
    record("myProfileReceived", &S::signal_myProfileReceived);
    record("setphoto", &S::signal_setphoto);
    record("opendlgofjid", &S::signal_opendlgofjid);
    record("initmsg", &S::signal_initmsg);
    record("loggerChanged", &S::signal_loggerChanged);
    record("disConnectNet", &S::signal_disConnectNet);
    record("disConnectNetForSys", &S::signal_disConnectNetForSys);
    record("changeSocketError", &S::signal_changeSocketError);
    record("LoginTip", &S::signal_LoginTip);
    record("delFriend", &S::signal_delFriend);
    record("friendInfo", &S::signal_friendInfo);
    record("reqlist", &S::signal_reqlist);
    record("disHandleReqlist", &S::signal_disHandleReqlist);
    record("StrToBlock", &S::signal_StrToBlock);
    record("UpdateFrdHead", &S::signal_UpdateFrdHead);
    record("clearMsgBox", &S::signal_clearMsgBox);
    record("skinChange", &S::signal_skinChange);
    record("receiveNewVersion", &S::signal_receiveNewVersion);
    record("notifyRegisterState", &S::signal_notifyRegisterState);
    record("notifyRegisterUserIDAvailable", &S::signal_notifyRegisterUserIDAvailable);
    record("notifyDownloadServiceIconResult", &S::signal_notifyDownloadServiceIconResult);
    record("favoriteFileDownloadFinished", &S::signal_favoriteFileDownloadFinished);
    record("favoriteFileDownloadProgress", &S::signal_favoriteFileDownloadProgress);
    record("forceLogoutByMobile", &S::signal_forceLogoutByMobile);
    record("notifyDownloadAppIconResult", &S::signal_notifyDownloadAppIconResult);
    record("accountHasLocked", &S::signal_accountHasLocked);
    record("showFestivalIcon", &S::signal_showFestivalIcon);
    record("defineEmoLoadedFinish", &S::signal_defineEmoLoadedFinish);
}

void TestSignalHub::cleanupTestCase()
{
    // Teardown runs against the setup: first no more events for the shell, then the thread ends,
    // and only then is the file closed.
    EventManager::instance()->setMainReceiver(nullptr);
    m_logThread->stop();
    // Waits for the thread to have really ended, since closing the file under a running log thread
    // could cut off its last lines. The time is an upper bound, not a delay.
    QVERIFY(m_logThread->wait(TestWait::scaled(60000)));
    m_logFile->close();
    // The context is a member of this test object, so the global pointer must not outlive it.
    CommonFun::setGlobalData(nullptr);
}

void TestSignalHub::relay_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("payload");
    // Both enums travel as int, which Qt's meta type system knows already. QFETCH in relay() has
    // to name the same type.
    QTest::addColumn<int>("recordKind");
    QTest::addColumn<int>("addressMode");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("posted");

    struct Row
    {
        const char* name;
        int code;
        QByteArray payload;
        RecordKind kind;
        AddressMode mode;
        // Empty when the event must relay nothing.
        QStringList expected;
    };
    const QString jid = QStringLiteral("u7@im.example");
    // Some rows fix rules that are easy to break. A payload that is too short reads as a default:
    // 4170 with only "mail" gives the number 0, and an empty 4134 gives false. 4193 and 4562
    // ignore what they carry, so true becomes isConnected(false) and 9 becomes a count of 0. 4215
    // emits two signals in a fixed order. The byte counts of 4723 exceed 4294967295, so a cut to
    // 32 bits would show.
    const QList<Row> rows{
        {"4101 friend deleted", 4101, payloadOf(jid), NoRecord, RealAddress, {"delFriend(\"u7@im.example\")"}},
        {"4105 friend map", 4105, {}, FriendMap, RealAddress, {"friendInfo({u1@im:colleagues u2@im:family})"}},
        {"4105 address 0", 4105, {}, FriendMap, ZeroAddress, {}},
        {"4105 foreign address", 4105, {}, FriendMap, ForeignAddress, {}},
        {"4107 head updated", 4107, payloadOf(jid, QStringLiteral("/h/u7.png")), NoRecord, RealAddress,
         {"UpdateFrdHead(\"u7@im.example\",\"/h/u7.png\")"}},
        {"4121 own profile", 4121, {}, NoRecord, RealAddress, {"myProfileReceived()"}},
        {"4134 connected", 4134, payloadOf(true), NoRecord, RealAddress, {"isConnected(true)"}},
        {"4134 disconnected", 4134, payloadOf(false), NoRecord, RealAddress, {"isConnected(false)"}},
        {"4134 empty payload reads false", 4134, {}, NoRecord, RealAddress, {"isConnected(false)"}},
        {"4170 app info", 4170, payloadOf(QStringLiteral("mail"), 3), NoRecord, RealAddress,
         {"appInfoChange(\"mail\",3)"}},
        {"4170 short payload", 4170, payloadOf(QStringLiteral("mail")), NoRecord, RealAddress,
         {"appInfoChange(\"mail\",0)"}},
        {"4174 login tip", 4174, payloadOf(QStringLiteral("密码错误")), NoRecord, RealAddress,
         {"LoginTip(\"密码错误\")"}},
        {"4193 lost whatever the payload", 4193, payloadOf(true), NoRecord, RealAddress, {"isConnected(false)"}},
        {"4210 socket error", 4210, {}, NoRecord, RealAddress, {"changeSocketError()"}},
        {"4212 login", 4212, payloadOf(QStringLiteral("ignored")), NoRecord, RealAddress, {"login()"}},
        {"4215 true", 4215, payloadOf(true), NoRecord, RealAddress,
         {"disConnectNet(true)", "disConnectNetForSys()"}},
        {"4215 false", 4215, payloadOf(false), NoRecord, RealAddress,
         {"disConnectNet(false)", "disConnectNetForSys()"}},
        {"4219 logger changed", 4219, payloadOf(QStringLiteral("dev-42")), NoRecord, RealAddress,
         {"loggerChanged(\"dev-42\")"}},
        {"4280 lent pixmap", 4280, {}, LentPixmap, RealAddress, {"setphoto(pixmap 7x3)"}},
        {"4280 address 0", 4280, {}, LentPixmap, ZeroAddress, {}},
        {"4280 foreign address", 4280, {}, LentPixmap, ForeignAddress, {}},
        {"4309 no hide", 4309, {}, NoRecord, RealAddress, {"noHide()"}},
        {"4378 logout", 4378, payloadOf(true), NoRecord, RealAddress, {"logout()"}},
        {"4399 request list", 4399, {}, RequestList, RealAddress, {"reqlist([r1/h1 r2/h2])"}},
        {"4399 address 0", 4399, {}, RequestList, ZeroAddress, {}},
        {"4407 block", 4407, payloadOf(jid), NoRecord, RealAddress, {"StrToBlock(\"u7@im.example\")"}},
        {"4524 skin", 4524, {}, Skin, RealAddress, {"skinChange(skin ThemeBlue)"}},
        {"4524 address 0", 4524, {}, Skin, ZeroAddress, {}},
        {"4524 foreign address", 4524, {}, Skin, ForeignAddress, {}},
        {"4561 missed calls", 4561, payloadOf(5), NoRecord, RealAddress, {"notifyMissingCallCount(5)"}},
        {"4562 missed calls reset", 4562, payloadOf(9), NoRecord, RealAddress, {"notifyMissingCallCount(0)"}},
        {"4566 register state", 4566, payloadOf(-2), NoRecord, RealAddress, {"notifyRegisterState(-2)"}},
        {"4567 user id available", 4567, payloadOf(true), NoRecord, RealAddress,
         {"notifyRegisterUserIDAvailable(true)"}},
        {"4620 app icon", 4620, payloadOf(QStringLiteral("A1"), QStringLiteral("/i/a1.png")), NoRecord,
         RealAddress, {"notifyDownloadAppIconResult(\"A1\",\"/i/a1.png\")"}},
        {"4626 service icon", 4626, payloadOf(QStringLiteral("S1"), QStringLiteral("/i/s1.png")), NoRecord,
         RealAddress, {"notifyDownloadServiceIconResult(\"S1\",\"/i/s1.png\")"}},
        {"4723 progress beyond 32 bits", 4723,
         payloadOf(QStringLiteral("fav9"), qint64(5000000000LL), qint64(8000000000LL)), NoRecord, RealAddress,
         {"favoriteFileDownloadProgress(\"fav9\",5000000000,8000000000)"}},
        {"4724 finished", 4724, payloadOf(QStringLiteral("fav9"), false, QStringLiteral("E404")), NoRecord,
         RealAddress, {"favoriteFileDownloadFinished(\"fav9\",false,\"E404\")"}},
        {"4808 forced out", 4808, payloadOf(QStringLiteral("iOS")), NoRecord, RealAddress,
         {"forceLogoutByMobile(\"iOS\")"}},
        {"4865 locked", 4865, {}, NoRecord, RealAddress, {"accountHasLocked()"}},
    };
    for (const Row& row : rows) {
        // Each row runs twice, as "4101 friend deleted, sent" and "4101 friend deleted, posted",
        // because the two ways differ in who frees the event and when the slots run.
        for (bool posted : {false, true}) {
            QTest::addRow("%s, %s", row.name, posted ? "posted" : "sent")
                << row.code << row.payload << int(row.kind) << int(row.mode) << row.expected << posted;
        }
    }
}

// A plugin builds the event, attaches its record, writes the address and hands the event to
// the event manager addressed to the shell. The relay's record must be used and freed once:
// the test keeps a copy sharing the record's data, which is detached only once the heap
// copy is gone (ASan reports a second free).
void TestSignalHub::relay()
{
    QFETCH(int, code);
    QFETCH(QByteArray, payload);
    QFETCH(int, recordKind);
    QFETCH(int, addressMode);
    QFETCH(QStringList, expected);
    QFETCH(bool, posted);

    // The last argument chooses between synchronous and posted delivery, as sendEvent() is given
    // nothing but the event.
    auto* event = new BaseEvent(code, payload, QString::fromLatin1(PLUGIN_ID_MAIN),
                                QString::fromLatin1(PLUGIN_ID_HARREL), {}, true, posted);
    // The sender's until posted; a synchronous event stays the sender's.
    std::unique_ptr<BaseEvent> owned(event);

    // Copies sharing the heap record's data; set when the row carries a record.
    QMap<QString, FriendData> friendsShare;
    QList<RequestData> requestsShare;
    QString skinShare;
    // The default for rows without a heap record, so the closing check that nothing is shared any
    // more holds for them too.
    std::function<bool()> recordStillShared = [] { return false; };
    const QPixmap lent(7, 3);
    // Stays 0 for NoRecord, whose payload is not rewritten.
    qint64 address = 0;

    switch (recordKind) {
    case FriendMap: {
        auto* friends = new QMap<QString, FriendData>;
        FriendData first(QStringLiteral("u1@im"));
        first.setGroupName(QStringLiteral("colleagues"));
        FriendData second(QStringLiteral("u2@im"));
        second.setGroupName(QStringLiteral("family"));
        friends->insert(first.getJid(), first);
        friends->insert(second.getJid(), second);
        // Copied after the last insert: both maps now point to the same data, and a later change
        // to the heap copy would separate them and end the sharing too early.
        friendsShare = *friends;
        // Captures by reference. A map captured by value would be one more share, and friendsShare
        // would then never count as detached.
        recordStillShared = [&] { return !friendsShare.isDetached(); };
        // The event owns the map from here until the shell takes it. The returned address is what
        // the payload will carry.
        address = event->attachHeapCopy(friends);
        break;
    }
    case RequestList: {
        auto* requests = new QList<RequestData>;
        RequestData r1;
        r1.setText1(QStringLiteral("r1"));
        r1.setText8(QStringLiteral("h1"));
        RequestData r2;
        r2.setText1(QStringLiteral("r2"));
        r2.setText8(QStringLiteral("h2"));
        *requests << r1 << r2;
        // Taken once both requests are in the list, for the same reason as with the friend map.
        requestsShare = *requests;
        recordStillShared = [&] { return !requestsShare.isDetached(); };
        address = event->attachHeapCopy(requests);
        break;
    }
    case Skin: {
        auto* skin = new SysUIData;
        // Not a literal: literal data is never detached.
        skin->setPackId(QString::fromLatin1("ThemeBlue"));
        // The pack id string stands in for the whole record: its data loses the second user when
        // the SysUIData is destroyed.
        skinShare = skin->getPackId();
        recordStillShared = [&] { return !skinShare.isDetached(); };
        address = event->attachHeapCopy(skin);
        break;
    }
    case LentPixmap:
        // Only the address is lent, so the pixmap stays a local of this test and has to outlive
        // the delivery.
        address = event->lendRecord(&lent);
        break;
    default:
        break;
    }
    if (recordKind != NoRecord) {
        // 0 means "no record" in a payload, so a real record must never get it.
        QVERIFY(address != 0);
        // Proves that the sharing is in place before the event leaves. Otherwise the later check
        // that it has ended would pass without showing anything.
        QVERIFY(recordKind == LentPixmap || recordStillShared());
        if (addressMode == ZeroAddress)
            address = 0;
        else if (addressMode == ForeignAddress)
            address += 64;
        // The address is known only after attaching, so the payload is written last. The foreign
        // case is the real address plus 64: not 0, yet not the address of the attached record.
        event->payload = payloadOf(address);
    }

    // Ownership is given up before sending, because Qt deletes a posted event after delivering it
    // and owned would delete it a second time.
    if (posted)
        owned.release(); // Qt's from here on
    EventManager::instance()->sendEvent(event);
    if (posted) {
        // Nothing runs before the event loop delivers it.
        QVERIFY(m_emitted.isEmpty());
        // Delivers the event and deletes it, so the event pointer must not be used after this in
        // the posted case.
        QCoreApplication::sendPostedEvents();
    } else {
        // Slots have run before the sender gets control back.
        QCOMPARE(m_emitted, expected);
        // For "4105 address 0" nothing is expected, so the map must still be shared while the
        // event lives. For "4105 friend map" one signal is expected, so the heap copy must be gone
        // already.
        if (recordKind != NoRecord && recordKind != LentPixmap) {
            // Taken by the shell when it relayed, left in the event when it did not.
            QCOMPARE(!recordStillShared(), !expected.isEmpty());
        }
        // Relaying an event to the hub does not count as answering it.
        QVERIFY(!event->isAnswered());
        // Destroys the event together with a record nobody took, so the checks below hold for both
        // ways of delivery.
        owned.reset();
    }
    // The first full comparison for a posted event. For a sent one it repeats the check, now that
    // the event is destroyed, to catch a late or doubled emission.
    QCOMPARE(m_emitted, expected);
    QVERIFY(!recordStillShared());
    // The lent pixmap must come through the relay intact, as neither the shell nor the event owns
    // it.
    QVERIFY(!lent.isNull());
}

void TestSignalHub::unknownCodeLoggedAndIgnored_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("posted");

    // The codes differ from row to row because the log is not emptied in between: a line left by
    // one row cannot satisfy the next.
    QTest::newRow("below the shell's range, sent") << 4097 << false;
    QTest::newRow("unassigned code, posted") << 4100 << true;
    QTest::newRow("test plugin code, sent") << 9001 << false;
}

void TestSignalHub::unknownCodeLoggedAndIgnored()
{
    QFETCH(int, code);
    QFETCH(bool, posted);

    // A record attached to an event nobody handles is still freed with the event.
    auto* event = new BaseEvent(code, {}, QString::fromLatin1(PLUGIN_ID_MAIN),
                                QString::fromLatin1(PLUGIN_ID_OSKARY), {}, true, posted);
    std::unique_ptr<BaseEvent> owned(event);
    auto* skin = new SysUIData;
    skin->setPackId(QString::fromLatin1("ThemeGrey"));
    QString skinShare = skin->getPackId();
    // The address is a valid one, so the record is left alone because the code is unknown and not
    // because the address was refused.
    event->payload = payloadOf(event->attachHeapCopy(skin));

    if (posted)
        owned.release(); // Qt's from here on
    EventManager::instance()->sendEvent(event);
    if (posted) {
        QCoreApplication::sendPostedEvents();
    } else {
        QVERIFY(!event->isAnswered());
        // While the event lives the record is still attached to it, so nobody has taken or freed
        // it.
        QVERIFY(!skinShare.isDetached());
        owned.reset();
    }
    QVERIFY(m_emitted.isEmpty());
    // Both ways end here with the event destroyed, and the record must have gone with it.
    QVERIFY(skinShare.isDetached());

    // For code 4100 the text starts with "event 4100 from", followed by the sender's id in quotes.
    // It is turned into UTF-8 because the log is searched as raw bytes.
    const QByteArray line = QStringLiteral("event %1 from \"%2\" has no handler in the shell")
                                .arg(code)
                                .arg(QString::fromLatin1(PLUGIN_ID_OSKARY))
                                .toUtf8();
    // The log thread may write the line after sendEvent() has returned, so the file is read again
    // until the line appears or the time is up.
    QTRY_VERIFY_WITH_TIMEOUT(readAll(m_logPath).contains(line), TestWait::scaled(30000));
}

// The emitting functions no event calls: each emits its own signal once.
void TestSignalHub::emittingFunctionsWithoutEvent_data()
{
    // The position in the calls array of the test below, 0 to 6. Rows and array must be kept in
    // the same order.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("updateRootTip") << 0 << "updateRootTip()";
    QTest::newRow("password_error") << 1 << "password_error()";
    QTest::newRow("application_reopen") << 2 << "application_reopen()";
    QTest::newRow("initmsg") << 3 << "initmsg()";
    QTest::newRow("clearMsgBox") << 4 << "clearMsgBox()";
    QTest::newRow("receiveNewVersion") << 5 << "receiveNewVersion()";
    // Qt Test stores a plain literal in a row as a QString read from UTF-8, so the Chinese text
    // matches the one passed to the hub.
    QTest::newRow("showFestivalIcon") << 6 << "showFestivalIcon(\"春节\",\"https://a.example/f\",\"/i/f.png\")";
}

void TestSignalHub::emittingFunctionsWithoutEvent()
{
    QFETCH(int, index);
    QFETCH(QString, expected);

    MainSignalSender* hub = MainSignalSender::getInstance();
    // The lambdas give calls with different argument lists one common type, so a row can choose
    // its call by number.
    const std::function<void()> calls[] = {
        [hub] { hub->send_updateRootTip(); },
        [hub] { hub->send_password_error(); },
        [hub] { hub->send_application_reopen(); },
        [hub] { hub->send_initmsg(); },
        [hub] { hub->send_clearMsgBox(); },
        [hub] { hub->send_receiveNewVersion(); },
        [hub] {
            hub->send_showFestivalIcon(QStringLiteral("春节"), QStringLiteral("https://a.example/f"),
                                       QStringLiteral("/i/f.png"));
        },
    };
    calls[index]();
    // Compares the whole list, so a second signal or a repeated one fails as well as a missing
    // one.
    QCOMPARE(m_emitted, QStringList{expected});
}

// QPixmap needs a GUI application object, which the guiless variant of this macro would not
// create.
QTEST_MAIN(TestSignalHub)
#include "tst_signalhub.moc"
