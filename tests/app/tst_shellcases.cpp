/*
 * Drives the shell's event handler the way plugins do and checks what becomes visible: windows and
 * boxes, tray state, answers in the event, requests to a local service and events relayed to
 * recording plugins. send() passes one event through the event manager and returns it for its
 * answer, while postBurst() queues thousands to check that repeated pushes are merged. The window,
 * tray, boxes and service are shared by all cases, so cases hide or reset what they need, and some
 * rely on plugins or connections that earlier ones left. initTestCase() replaces the modal dialogs
 * and the quit by hooks, and cleanupTestCase() takes the parts down in a fixed order.
 */
#include "../appcore/TestLog.h"
#include "../appcore/TestPluginFolder.h"
#include "../http/ServiceDouble.h"
#include "EventPayload.h"
#include "PushBurst.h"
#include "ResidentMemory.h"
#include "plugins/TestPluginProbe.h"

#include "app/MainEventHandler.h"
#include "app/PushKinds.h"
#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "appcore/PLuginData.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "company/AddCompanyMemberWidget.h"
#include "common/ModuleIds.h"
#include "constants/MetaTypeRegister.h"
#include "constants/OutsideBounds.h"
#include "constants/CUrlConfig.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "common/DpiScale.h"
#include "mainwindow/ContactBtn.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/ErrorMessage.h"
#include "http/CHttpSession.h"
#include "http/HttpGetVcardByMobile.h"
#include "http/HttpMgr.h"
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/CSkinChangeWidget.h"
#include "mainwindow/MainWindowWarn.h"
#include "notify/AVMsgBox.h"
#include "notify/AndroidMsg.h"
#include "notify/BiuMsgBox.h"
#include "notify/GrayUpdateMsgBox.h"
#include "notify/LaterMsgBox.h"
#include "notify/LiveAppointTip.h"
#include "notify/SystemTrayManager.h"
#include "notify/VNCMsgBox.h"
#include "records/DBMessageSave.h"
#include "records/MessageData.h"
#include "records/MucData.h"
#include "records/ServiceNumData.h"
#include "records/UrgentMsgData.h"

#include <QApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSet>
#include <QSystemTrayIcon>
#include <QThread>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>

namespace {

const QString kPanUserPath = QStringLiteral("/center/cloud/getPanUser.do");

// Delivers posted events without running an event loop, so timers and sockets do not get a turn
// here. Several rounds leave room for handlers that post further events while they run.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

// Null when the plugin is not loaded or its receiver is not the recording class, so callers check
// the result before they clear or read its events.
TestPluginProbe* probe(const char* id)
{
    PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
    return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
}

// Looks at visibility because a hidden box is still among the top-level widgets and would
// otherwise be counted for a later case.
int biuBoxCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<BiuMsgBox*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

// Closes the shown top-level windows of the class; answers how many there were.
template <class T>
int closeShown()
{
    // The widget list is a copy, so closing windows does not disturb the loop. The count includes
    // just those that were visible when their turn came.
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<T*>(widget) && widget->isVisible()) {
            ++count;
            widget->close();
        }
    }
    return count;
}

// The same test as closeShown() but without closing, for cases that must look at the box again
// afterwards.
template <class T>
int shownCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<T*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

// Hides instead of closing: closing the urgent box brings up its next waiting message, as
// urgentBurstOneBox() shows, and the box would be back at once.
void closeBiuBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<BiuMsgBox*>(widget))
            widget->hide();
    }
}

// The shell's pop-up boxes and the main window, hidden before a case that may show one.
void hideBoxesAndWindow()
{
    // Many checks ask just whether a box is visible, so one left over from an earlier row would
    // make them pass without the event having done anything.
    for (QWidget* shown : std::initializer_list<QWidget*>{AndroidMsg::instance(), LaterMsgBox::getInstance(),
                                                          LiveAppointTip::getInstance(), AVMsgBox::getInstance(),
                                                          MainWindowWarn::instance(), CMainWindowNew::instance()})
        shown->hide();
}

// How the row's payload names its record.
enum AddressMode
{
    // With RealAddress the payload carries the number attachHeapCopy() returned.
    // recordsFreedOnce() writes 0 for ZeroAddress and adds 64 for ForeignAddress, a number the
    // event does not know.
    RealAddress,
    ZeroAddress,
    ForeignAddress,
};

// A record a sender attaches, with a probe telling whether the heap copy is still alive: the
// test keeps a text sharing the record's data, detached only once the copy is gone.
struct Attached
{
    // The key under which the event holds the record; the payload carries the same number.
    qint64 address = 0;
    // Shares its character data with a field of the record, which makes it a witness for the
    // record's life.
    QString share;
    // Asks the event whether it still owns the record. The record's type is hidden in the
    // function, so rows with different types fit one column.
    std::function<bool(BaseEvent*)> held;
    // isDetached() is true when no other text shares the data. While the record lives there are
    // two holders and this returns true; once the record is destroyed the test's text is alone and
    // it returns false.
    bool alive() const { return !share.isDetached(); }
};

QString sharedText(const char* text)
{
    // Not a literal: literal data is never detached.
    return QString::fromLatin1(text) + QString::number(7);
}

using Attacher = std::function<Attached(BaseEvent*)>;

// Builds a function that makes a T, lets fill write into it and hands it to the event, which owns
// it from then on. fill has to store the given text in the record by plain assignment; otherwise
// nothing shares the data and alive() would be false from the start.
template <class T>
Attacher attach(std::function<void(T&, const QString&)> fill)
{
    return [fill](BaseEvent* event) {
        auto* record = new T;
        Attached attached;
        attached.share = sharedText("record");
        fill(*record, attached.share);
        const qint64 address = event->attachHeapCopy(record);
        attached.address = address;
        // Copies the address rather than the Attached object, because that object is returned and
        // this function is called later.
        attached.held = [address](BaseEvent* e) { return e->holdsHeapCopy<T>(address); };
        return attached;
    };
}

// The given user stands second in the list of those who have not acknowledged, behind "u9", so a
// handler that looked at the first entry alone would miss the user.
DingMsgData dingFor(const QString& userId)
{
    DingMsgData ding;
    ding.sessionId = QStringLiteral("ding-1");
    ding.msgContent = QStringLiteral("come now");
    ding.unAckUserIdList = QStringList{QStringLiteral("u9"), userId};
    return ding;
}

// Posts a burst of pushes of one kind and lets the bus deliver them, a slice a turn; false
// when some are still waiting after a generous bound.
bool postBurst(int code, int count, const std::function<void(BaseEvent*, int)>& fill = {})
{
    // An empty fill leaves the payloads as postPushes() makes them. The burst is queued completely
    // before the loop below lets the first event through.
    postPushes(code, count, fill);
    QDeadlineTimer deadline(TestWait::bound(60000));
    while (EventManager::instance()->waiting() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // False after the deadline, so the caller's QVERIFY fails instead of the test hanging. The
    // time limit of 50 ms a turn makes sure the deadline is looked at regularly.
    return EventManager::instance()->waiting() == 0;
}

// Threads a run of a case may start (its workers, the network's own); one a push would be
// thousands.
constexpr int kThreadsOfOneRun = 256;

// Resident memory a storm of one kind may keep, whatever the machine's speed.
constexpr qint64 kStormKeptBytes = 50 * 1024 * 1024;

// Linux keeps one folder for each thread of the process under this path, so the number of folders
// is the number of threads.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Replies of the program's HTTP sessions still open.
int liveReplies()
{
    // A reply is a child of its manager until it is deleted, so a finished reply that nobody
    // deleted counts as well. Zero therefore means answered and cleaned up.
    int live = 0;
    for (QNetworkAccessManager* manager : CHttpSession::poolManagers())
        live += manager->findChildren<QNetworkReply*>().size();
    return live;
}

// Returned as a set so that a case can subtract an earlier result and keep the windows opened in
// between.
QSet<QWidget*> shownWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            shown.insert(widget);
    }
    return shown;
}

// The most requests any one path of the service saw since `from`.
int mostRequestsOnePath(const LoopbackServer& service, int from, QByteArray* path = nullptr)
{
    // `from` is the length the request list had earlier, which leaves out older requests. If the
    // paths after it are a, b, a, the result is 2 and `path` becomes a. Without newer requests the
    // result is 0 and `path` stays as it was.
    QHash<QByteArray, int> byPath;
    int most = 0;
    const QList<LoopbackRequest> requests = service.requests();
    for (int i = from; i < requests.size(); ++i) {
        const int count = ++byPath[requests.at(i).path];
        // Must come before `most` is raised, or the comparison could never be true.
        if (count > most && path)
            *path = requests.at(i).path;
        most = qMax(most, count);
    }
    return most;
}

// The kinds the handler's cases name: every "case EVT_…:" of its sources, by the values
// its header gives the names.
QSet<int> dispatchedKinds(QStringList* unknownNames)
{
    // Reads the sources of the program at run time, found relative to this test's own source path.
    // If the header or a source cannot be opened the result is empty, and the caller rejects a set
    // that small.
    const QDir app(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../src/app")));
    QFile header(app.filePath(QStringLiteral("MainEventHandler.h")));
    if (!header.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, int> values;
    // Collects names with a decimal value written out, such as "EVT_X = 12". A name without its
    // own number is not collected and turns up in unknownNames if a case uses it.
    const QRegularExpression named(QStringLiteral("\\b(EVT_\\w+)\\s*=\\s*(\\d+)"));
    for (auto it = named.globalMatch(QString::fromUtf8(header.readAll())); it.hasNext();) {
        const auto match = it.next();
        values.insert(match.captured(1), match.captured(2).toInt());
    }
    QSet<int> kinds;
    const QRegularExpression handled(QStringLiteral("\\bcase\\s+(EVT_\\w+)\\s*:"));
    for (const QString& name : app.entryList({QStringLiteral("MainEventHandler*.cpp")}, QDir::Files)) {
        QFile source(app.filePath(name));
        if (!source.open(QIODevice::ReadOnly))
            return {};
        for (auto it = handled.globalMatch(QString::fromUtf8(source.readAll())); it.hasNext();) {
            const QString kind = it.next().captured(1);
            // A name without a known value is reported rather than skipped, since the comparison
            // with the table would otherwise be short of a kind without saying so.
            if (values.contains(kind))
                kinds.insert(values.value(kind));
            else
                *unknownNames << kind;
        }
    }
    return kinds;
}

} // namespace

// Lets a test data column hold this function type. The macro specialises a Qt template and has to
// stand at global scope, which is why the unnamed namespace is closed before it and opened again
// after it.
Q_DECLARE_METATYPE(Attacher)

namespace {

// Removes one connection and makes it again; false when there was none to remove, or more
// than one (a signal that would reach its slot twice).
using Reconnect = std::function<bool()>;

// Qt offers no direct question whether two given objects are connected, so the returned function
// breaks the connection and takes the result as the answer. The type has to be passed for a
// connection that is not automatic, because the restored one is made with it and later cases go on
// using it.
template <class Sender, class Signal, class Receiver, class Slot>
Reconnect reconnect(Sender* sender, Signal signal, Receiver* receiver, Slot slot,
                    Qt::ConnectionType type = Qt::AutoConnection)
{
    return [=] {
        if (!QObject::disconnect(sender, signal, receiver, slot))
            return false;
        const bool twice = QObject::disconnect(sender, signal, receiver, slot);
        // A connection made again goes to the end of the signal's list, so its slot now runs after
        // those of the other receivers.
        QObject::connect(sender, signal, receiver, slot, type);
        return !twice;
    };
}

} // namespace

Q_DECLARE_METATYPE(Reconnect)

using Step = std::function<void()>;
using Check = std::function<bool()>;
using Count = std::function<int()>;
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Count)
// Check is the same type as Reconnect, declared above.

// The shell's own event cases for the window, the tray, the plugin pages, the pop-ups and
// the queries, driven through the event manager the way a plugin sends them.
class TestShellCases : public QObject
{
    Q_OBJECT

    TestLog m_log;
    ServiceDouble m_double;
    // Owned here while CommonFun holds a bare pointer, so the pointer is cleared in
    // cleanupTestCase() before this member is destroyed.
    std::unique_ptr<CUserConfigCache> m_cache;
    // The folder the plugin manager currently loads from. loadPlugins() replaces it, and
    // agentServicePage() adds a file to whatever is there.
    std::unique_ptr<TestPluginFolder> m_folder;
    // Raised by the quitter hook, so a case can see that the program would have ended while the
    // test itself goes on.
    int m_quits = 0;

    CMainWindowNew* window() { return CMainWindowNew::instance(); }

    // Sends the event synchronously from a plugin; returns it for its answer.
    std::unique_ptr<BaseEvent> send(int code, const QByteArray& payload = QByteArray())
    {
        // The last argument makes the event synchronous: it is handled when sendEvent() returns,
        // so the caller keeps it and can read the answer at once. stormsCostTwoCalls() passes true
        // there and hands over an event made with new.
        auto event = std::make_unique<BaseEvent>(code, payload, QString::fromLatin1(PLUGIN_ID_MAIN),
                                                 QString::fromLatin1(PLUGIN_ID_HARREL), QList<qint64>(), true,
                                                 false);
        EventManager::instance()->sendEvent(event.get());
        return event;
    }

    // Prepares a folder but loads nothing: afterwards no plugin is loaded and the manager looks
    // into a new folder with the named files. The load follows from loadPlugin(),
    // loadPluginDllInst() or an event that loads on demand.
    void loadPlugins(const QStringList& names)
    {
        PluginManager* plugins = PluginManager::getInstance();
        // Comes before the assignment below, which destroys the previous folder; no plugin may
        // still be loaded from it then.
        plugins->unloadAllPlugins();
        m_folder = std::make_unique<TestPluginFolder>();
        // A failing QVERIFY leaves this helper only, not the test that called it. The manager's
        // folder is then not changed.
        for (const QString& name : names)
            QVERIFY(m_folder->add(name));
        plugins->setPluginFolder(m_folder->path());
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        MetaTypeRegister::registerAll();
        QVERIFY(m_log.start());
        // The service has to run before the window is made below, since the window may ask it for
        // data.
        QVERIFY(m_double.start({}, {QStringLiteral("mobile-admin"), QStringLiteral("passport")}));
        m_double.context().setModifyConfigFile(new CModifyConfigFile);
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadMsgFileSavePath();
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        // Requests without an answer of their own get a 404 at once, so a case that does not care
        // about the service is not kept waiting by it.
        m_double.answerOthers(404, QByteArray());
        EventManager::instance()->setMainReceiver(MainEventHandler::instance(), pushFolds);

        CMainWindowNew* w = window();
        // A modal dialog or menu would wait for a click nobody makes and block the run. These
        // hooks take its place; the one for message boxes presses the close button itself.
        w->setDialogRunner([](BaseDialogEx*) { return 0; });
        w->setMenuRunner([](CMenuEx*, const QPoint&) {});
        w->setMessageRunner([](ErrorMessage* box) { box->slot_clickedCloseBtn(); });
        w->setCloseChoiceRunner([](QDialog*) {});
        // Counts instead of ending the process. profileReachesWindowBeforeTray() waits for this
        // number to rise.
        w->setQuitter([this] { ++m_quits; });
    }

    void cleanupTestCase()
    {
        closeBiuBoxes();
        // The QPointer becomes null when the loader object is deleted, so the wait below ends when
        // the thread object is gone. The window is deleted only after that.
        QPointer<QThread> loader = window()->defaultDataLoader();
        QTRY_VERIFY_WITH_TIMEOUT(!loader, 15000);
        delete window();
        // Taken away after the window and before the plugins, so an event sent during the unload
        // no longer reaches the handler, whose window is gone.
        EventManager::instance()->setMainReceiver(nullptr);
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        CommonFun::releaseModifyConfigFile();
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
        m_log.stop();
    }

    // Every case that carries a record by address: the shell takes a real one and frees it
    // once (the sanitizer build reports a second free), and a null or foreign address does
    // nothing, leaving a foreign record with the event.
    void recordsFreedOnce_data()
    {
        // The payload is prefix, address, suffix, so a row can put the address where its event
        // reads it: 4169 has a text in front of it and 4431 a bool behind it.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<Attacher>("attacher");
        QTest::addColumn<int>("mode");

        const QString me = QString::fromLatin1(ServiceDouble::USER_ID);
        const Attacher muc = attach<MucData>([](MucData& r, const QString& s) {
            r.setRoomJid(QStringLiteral("g1@muc"));
            r.setRoomName(s);
        });
        const Attacher popup = attach<PopupMsgData>([](PopupMsgData& r, const QString& s) {
            r.peerJid = QStringLiteral("peer@im");
            r.peerName = s;
        });
        const Attacher message = attach<MessageData>([](MessageData& r, const QString& s) { r.content = s; });
        const Attacher session = attach<NetworkSettingData>([](NetworkSettingData& r, const QString& s) {
            r.userAccount = s;
        });
        const Attacher service = attach<CServiceNumData>([](CServiceNumData& r, const QString& s) { r.setName(s); });
        // The current user is among those who have not acknowledged, so with a real address the
        // event gets past the filter and the record's way into a box is covered too.
        const Attacher ding = attach<DingMsgData>([me](DingMsgData& r, const QString& s) {
            r = dingFor(me);
            r.msgContent = s;
        });
        const Attacher duu = attach<DuuMsgData>([me](DuuMsgData& r, const QString& s) {
            r.sessionId = QStringLiteral("duu-1");
            r.time = QStringLiteral("2026-12-15 09:00:00");
            r.unAckUserIdList = QStringList{me};
            r.msgContent = s;
        });
        const Attacher replies = attach<QList<UrgentReplyData>>([](QList<UrgentReplyData>& r, const QString& s) {
            UrgentReplyData reply;
            reply.sessionId = QStringLiteral("ding-1");
            reply.replyContent = s;
            // The list holds two copies that share the text. The local reply is gone when this
            // function returns, so the text is held by the list alone and is released together
            // with it.
            r << reply << reply;
        });
        const Attacher reminders = attach<QList<LaterMsgData>>([](QList<LaterMsgData>& r, const QString& s) {
            LaterMsgData later;
            later.laterId = QStringLiteral("L1");
            later.laterContent = s;
            r << later;
        });
        const QByteArray none;
        struct Row
        {
            const char* name;
            int code;
            QByteArray prefix;
            QByteArray suffix;
            Attacher attacher;
        };
        // Each entry becomes three test rows below, one per address mode, which makes 39 rows from
        // these 13 entries. Where a prefix begins with true and 0, it is the show flag and the
        // kind that let an urgent message through.
        const QList<Row> rows{
            {"4382 group chat", 4382, none, none, muc},
            {"4431 tray group entry", 4431, none, payloadOf(true), muc},
            {"4169 service entry", 4169, payloadOf(QStringLiteral("svc@im")), none, service},
            {"4619 pop-up", 4619, none, none, popup},
            {"4575 close remote request", 4575, none, none, popup},
            {"4821 urgent", 4821, payloadOf(true, 0, false, 0), none, ding},
            {"5077 urgent duu", 5077, payloadOf(true, 0, false, 0), none, duu},
            {"4823 urgent replies", 4823, payloadOf(false, 0, 0, 0, 0), none, replies},
            {"5063 reminder list", 5063, none, none, reminders},
            {"4192 message read without effect", 4192, payloadOf(QStringLiteral("k")), none, message},
            {"4344 message read without effect", 4344, none, none, message},
            {"4173 add-member tip", 4173, none, none, session},
            // An empty key: the record is released and nothing else happens.
            {"4251 incoming message without key", 4251, payloadOf(QString()), none, message},
        };
        for (const Row& row : rows) {
            QTest::addRow("%s", row.name) << row.code << row.prefix << row.suffix << row.attacher << int(RealAddress);
            QTest::addRow("%s, address 0", row.name)
                << row.code << row.prefix << row.suffix << row.attacher << int(ZeroAddress);
            QTest::addRow("%s, foreign address", row.name)
                << row.code << row.prefix << row.suffix << row.attacher << int(ForeignAddress);
        }
    }

    void recordsFreedOnce()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, suffix);
        QFETCH(Attacher, attacher);
        QFETCH(int, mode);

        auto event = std::make_unique<BaseEvent>(code, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                                 QString::fromLatin1(PLUGIN_ID_BRELIN), QList<qint64>(), true,
                                                 false);
        // The record is attached before the payload is written, because its address is known only
        // then.
        Attached record = attacher(event.get());
        // Both witnesses have to say yes before the event is sent; otherwise a no afterwards would
        // prove nothing.
        QVERIFY(record.alive());
        QVERIFY(record.held(event.get()));
        qint64 address = record.address;
        // With ForeignAddress the number points 64 bytes beyond the real record. A handler that
        // turned it into a pointer without asking the event would touch memory that is not a
        // record.
        if (mode == ZeroAddress)
            address = 0;
        else if (mode == ForeignAddress)
            address += 64;
        event->payload = prefix + payloadOf(address) + suffix;

        EventManager::instance()->sendEvent(event.get());
        // After a real address the event must no longer hold the record, as the handler took it.
        // After 0 or a foreign number the record has to be still there.
        QCOMPARE(record.held(event.get()), mode != RealAddress);
        // Destroying the event frees the records nobody took, which the check on alive() then
        // confirms.
        event.reset();
        // A shown record lives on in its box's own copy; an untaken one goes with the event.
        if (mode != RealAddress)
            QVERIFY(!record.alive());
        closeBiuBoxes();
        VNCMsgBox::getInstance()->hide();
        window()->hide();
    }

    // 4281: the pixmap and the size are both freed; the answer is the saved path.
    void headImagePath()
    {
        auto event = std::make_unique<BaseEvent>(4281, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                                 QString::fromLatin1(PLUGIN_ID_BRELIN), QList<qint64>(), true,
                                                 false);
        QPixmap image(6, 6);
        image.fill(Qt::red);
        const qint64 pix = event->attachHeapCopy(new QPixmap(image));
        const qint64 size = event->attachHeapCopy(new QSize(6, 6));
        // The two addresses stand between the texts: name, jid, pixmap, size, format. Both have to
        // be attached before this line, since it writes their numbers.
        event->payload = payloadOf(QStringLiteral("unused"), QStringLiteral("u7@im"), pix, size, QStringLiteral("png"));
        EventManager::instance()->sendEvent(event.get());
        QVERIFY(!event->holdsHeapCopy<QPixmap>(pix));
        QVERIFY(!event->holdsHeapCopy<QSize>(size));
        QByteArray answer = event->answerPayload();
        QDataStream in(&answer, QIODevice::ReadOnly);
        QString path;
        in >> path;
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // The path is the only field of the answer; leftover request bytes behind it would fail
        // here.
        QVERIFY(in.atEnd());
    }

    // Answers are exactly the row's fields; the request bytes are gone.
    void queries_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");

        // The data function runs once before the first row, so the expected values are the
        // window's state at that moment. No row may change that state, or a later one compares
        // with an outdated value.
        CMainWindowNew* w = window();
        QTest::newRow("4175 presence for plugins")
            << 4175 << payloadOf(99) << payloadOf(w->presenceStatusForPlugins());
        // The request holds a text on purpose: the answer has to be empty bytes, not the request
        // handed back.
        QTest::newRow("4182 empty") << 4182 << payloadOf(QStringLiteral("gone")) << QByteArray();
        QTest::newRow("4462 status before login") << 4462 << QByteArray() << payloadOf(w->getPresenceStatus());
        QTest::newRow("4463 offline shown") << 4463 << QByteArray() << payloadOf(w->isOfflineShown());
        QTest::newRow("4503 notice count") << 4503 << QByteArray() << payloadOf(w->getDynamicNoticeCount());
        QTest::newRow("4689 notice text") << 4689 << QByteArray() << payloadOf(w->getDynamicNoticeText());
        QTest::newRow("4817 picker never shown") << 4817 << QByteArray() << payloadOf(false);
        // queries() turns on switch 7 alone, so 7 answers true and 8 answers false.
        QTest::newRow("4601 switch on") << 4601 << payloadOf(7) << payloadOf(true);
        QTest::newRow("4601 switch off") << 4601 << payloadOf(8) << payloadOf(false);
        // Kind 1 finds the value "12" that queries() puts into the feature map. Kind 3 has no
        // entry there and answers the built-in "20".
        QTest::newRow("4652 switch value") << 4652 << payloadOf(1) << payloadOf(QStringLiteral("12"));
        QTest::newRow("4652 default value") << 4652 << payloadOf(3) << payloadOf(QStringLiteral("20"));
        QTest::newRow("4998 hidden window") << 4998 << QByteArray() << payloadOf(false);
    }

    void queries()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);

        // The row for 4998 expects a hidden window, and an earlier case may have left it shown.
        window()->hide();
        QMap<QString, QString> features;
        features.insert(CGlobalData::featureSwitchName(7), QStringLiteral("1"));
        features.insert(QStringLiteral("MUC_FILE_SIZE"), QStringLiteral("12"));
        send(4602, payloadOf(features));

        const auto event = send(code, request);
        QVERIFY(event->isAnswered());
        QCOMPARE(event->payload, expected);
        // The values list would name heap copies for the receiver. These answers are plain bytes,
        // so it has to stay empty.
        QVERIFY(event->values.isEmpty());
    }

    // 4998 is true only for the shown, active, not minimised window; 5015 is written as
    // left, top, right, bottom of the window's place on the screen.
    void mainWindowActiveAndGeometry()
    {
        CMainWindowNew* w = window();
        w->showNormal();
        w->move(40, 60);
        w->activateWindow();
        // Activation is granted by the window system and comes later than the call, so the case
        // waits for it before it asks 4998.
        QVERIFY(QTest::qWaitForWindowActive(w, 10000));
        QCOMPARE(send(4998)->payload, payloadOf(true));

        // Built from the mapped origin and not from pos(), which includes the window frame. QRect
        // counts the last pixel as inside: a left edge of 40 and a width of 1000 give a right edge
        // of 1039, and the answer has to follow that.
        const QRect place(w->mapToGlobal(QPoint(0, 0)), w->size());
        QCOMPARE(send(5015)->payload, payloadOf(qint32(place.left()), qint32(place.top()), qint32(place.right()),
                                                qint32(place.bottom())));

        w->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(w->isMinimized(), 10000);
        QCOMPARE(send(4998)->payload, payloadOf(false));
        // Ends the minimised state before hiding, so the next case that shows the window gets a
        // normal one.
        w->showNormal();
        w->hide();
    }

    // 4223 fills the cache that 4233 answers from, five strings in order.
    void cloudUser()
    {
        const QStringList user{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("space"),
                               QStringLiteral("used"), QStringLiteral("token")};
        // The flag is switched by an event of its own, while the five texts come with the next
        // one.
        send(4222, payloadOf(true));
        QVERIFY(EventManager::instance()->getCloudUserFlag());
        send(4223, payloadOf(user[0], user[1], user[2], user[3], user[4]));
        const auto event = send(4233, payloadOf(QStringLiteral("request bytes")));
        QCOMPARE(event->payload, payloadOf(user[0], user[1], user[2], user[3], user[4]));
        // Proves that the answer came from the cache. The number is absolute and holds because
        // cloudUserQueried(), which does ask this path, runs later.
        QCOMPARE(m_double.requestsTo(kPanUserPath).size(), 0);
    }

    // Without a cached record 4233 answers at once and starts one query; the next 4233
    // answers the record the query brought.
    void cloudUserQueried()
    {
        // The service sends numbers and the cache keeps texts: imFolderId 456 lands in the third
        // field, rootId 123 in the fourth and userId 789 in the fifth. The first two stay empty.
        m_double.answerAt(kPanUserPath, 200,
                          QByteArray("{\"code\":0,\"data\":{\"rootId\":123,\"imFolderId\":456,\"userId\":789}}"));
        const int before = m_double.requestsTo(kPanUserPath).size();
        // Five empty texts wipe the record that cloudUser() left, so the next 4233 finds nothing
        // and has to start a query.
        send(4223, payloadOf(QString(), QString(), QString(), QString(), QString()));
        const QString empty;
        QCOMPARE(send(4233)->payload, payloadOf(empty, empty, empty, empty, empty));
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(kPanUserPath).size(), before + 1, 15000);
        const QByteArray record = payloadOf(empty, empty, QStringLiteral("456"), QStringLiteral("123"),
                                            QStringLiteral("789"));
        // The request arriving does not mean that its answer has been read, so this waits for the
        // last field. value(4) gives an empty text while the list is shorter, which keeps the wait
        // going.
        QTRY_COMPARE_WITH_TIMEOUT(EventManager::instance()->getCloudUser().value(4), QStringLiteral("789"), 15000);
        QCOMPARE(send(4233)->payload, record);
        // The filled cache must not cause another query: the count stays at one above the start.
        QCOMPARE(m_double.requestsTo(kPanUserPath).size(), before + 1);
    }

    // 4404, 4405 and 4406 on the plugin data registry; the list answered by 4406 is the
    // event's heap copy, named by the payload and by values alike.
    void pluginData()
    {
        const QString name = QStringLiteral("shellcases");
        // The name is not registered yet, so storing is refused with false. After registerName()
        // the same payload is accepted.
        QCOMPARE(send(4404, payloadOf(name, 3, QStringLiteral("v1")))->payload, payloadOf(false));
        PLuginData::registerName(name);
        QCOMPARE(send(4404, payloadOf(name, 3, QStringLiteral("v1")))->payload, payloadOf(true));

        // The first pass finds the stored "v1" and removes it with 4405 at its end; the second
        // pass therefore expects an empty list.
        for (const QStringList& expected : {QStringList{QStringLiteral("v1")}, QStringList()}) {
            const auto event = send(4406, payloadOf(name, 3));
            QByteArray answer = event->payload;
            QDataStream in(&answer, QIODevice::ReadOnly);
            qint64 address = 0;
            in >> address;
            // Holds for the empty list too: the answer is the address of a list without entries
            // and not a null address.
            QVERIFY(address != 0);
            QVERIFY(in.atEnd());
            QCOMPARE(event->values, QList<qint64>{address});
            // Takes the list out of the event. The unique_ptr owns it now and frees it at the end
            // of the pass.
            const std::unique_ptr<QStringList> list = event->takeHeapCopy<QStringList>(address);
            QVERIFY(list);
            QCOMPARE(*list, expected);
            if (!expected.isEmpty())
                QCOMPARE(send(4405, payloadOf(name, 3, QStringLiteral("v1")))->payload, payloadOf(true));
        }
        QCOMPARE(send(4405, payloadOf(QStringLiteral("unregistered"), 3, QStringLiteral("v1")))->payload,
                 payloadOf(false));
        // A list the plugin never takes goes with the event (the sanitizer build sees a leak).
        send(4406, payloadOf(name, 3));
    }

    // On-demand loads happen only while the plugin is not loaded, and only from its file.
    void loadOnDemand_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("id");

        QTest::newRow("4658") << 4658 << QStringLiteral("Pessam") << QString::fromLatin1(PLUGIN_ID_PESSAM);
        QTest::newRow("4659") << 4659 << QStringLiteral("Lorvick") << QString::fromLatin1(PLUGIN_ID_LORVICK);
        QTest::newRow("4660") << 4660 << QStringLiteral("Tarnel") << QString::fromLatin1(PLUGIN_ID_TARNEL);
        QTest::newRow("5003") << 5003 << QStringLiteral("Quenby") << QString::fromLatin1(PLUGIN_ID_QUENBY);
    }

    void loadOnDemand()
    {
        QFETCH(int, code);
        QFETCH(QString, plugin);
        QFETCH(QString, id);

        PluginManager* plugins = PluginManager::getInstance();
        // With an empty folder the event finds no file, so the plugin has to stay unloaded and
        // nothing may fail.
        loadPlugins({});
        send(code);
        QVERIFY(plugins->isNotLoaded(id));

        loadPlugins({plugin});
        send(code);
        QVERIFY(!plugins->isNotLoaded(id));
        PluginInterface* loaded = plugins->getPlugin(id);
        QCOMPARE(plugins->getPluginMap().size(), 1);
        // Sent again while the plugin is loaded. The same pointer and a map of one entry show that
        // it was neither loaded twice nor replaced.
        send(code);
        QCOMPARE(plugins->getPlugin(id), loaded);
        QCOMPARE(plugins->getPluginMap().size(), 1);
        plugins->unloadAllPlugins();
    }

    // 4491 reaches the chat page plugin as a new posted event from the shell, after the
    // handler has returned; the incoming event is left as it was.
    void forwardToChatPage()
    {
        loadPlugins({QStringLiteral("BrelinView")});
        PluginManager::getInstance()->loadPlugin();
        TestPluginProbe* chatPage = probe(PLUGIN_ID_BRELINVIEW);
        QVERIFY(chatPage);
        chatPage->clearReceivedEvents();

        const QByteArray bytes = payloadOf(QStringLiteral("open"), 5);
        const auto incoming = send(4491, bytes);
        // The relayed event is posted, so nothing may have arrived yet when send() returns.
        // settle() below delivers it.
        QVERIFY(chatPage->receivedEvents().isEmpty());
        // The incoming event keeps its bytes and counts as unanswered; the plugin that sent it
        // must not mistake the relay for an answer.
        QCOMPARE(incoming->payload, bytes);
        QVERIFY(!incoming->isAnswered());
        settle();
        const QList<ReceivedEvent> seen = chatPage->receivedEvents();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].code, 4491);
        QCOMPARE(seen[0].payload, bytes);
        // The shell names itself as the sender, although the incoming event came from another
        // plugin.
        QCOMPARE(seen[0].senderId, QString::fromLatin1(PLUGIN_ID_MAIN));
        QCOMPARE(seen[0].receiverId, QString::fromLatin1(PLUGIN_ID_BRELINVIEW));
        QVERIFY(seen[0].async);
        QVERIFY(seen[0].flag);
        QVERIFY(seen[0].values.isEmpty());
        PluginManager::getInstance()->unloadAllPlugins();
    }

    // 4584 asks the login manager to log in again with the window's record, keeping the
    // presence to restore; 4798 shows and hides the agent's unread dot.
    void reloginAndAgentCount()
    {
        loadPlugins({QStringLiteral("Dovane")});
        PluginManager::getInstance()->loadPlugin();
        TestPluginProbe* login = probe(PLUGIN_ID_DOVANE);
        QVERIFY(login);
        login->clearReceivedEvents();
        send(4584);
        // Read without settle(): the request to the login plugin is sent directly while 4584 is
        // handled.
        const QList<ReceivedEvent> seen = login->receivedEvents();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].code, 4235);
        PluginManager::getInstance()->unloadAllPlugins();

        CMainWindowNew* w = window();
        // A count of 3 shows the dot. The second event, with 0 and true, hides it again.
        send(4798, payloadOf(3, false));
        QVERIFY(w->agentUnreadDot() && !w->agentUnreadDot()->isHidden());
        send(4798, payloadOf(0, true));
        QVERIFY(w->agentUnreadDot()->isHidden());
    }

    // 4173 with an agent's login record: the customer-service button shows and its plugin
    // loads; the dot marks only the user's first agent login; a later non-agent login
    // clears the remembered flag.
    void agentServicePage()
    {
        // Makes the case work when it is run by itself. In a full run an earlier case has already
        // set a folder, and the plugin is added to that one.
        if (!m_folder)
            loadPlugins({});
        QVERIFY(m_folder->add(QStringLiteral("Caldune")));
        PluginManager* plugins = PluginManager::getInstance();
        CMainWindowNew* w = window();
        auto* button = w->findChild<ContactBtn*>(QStringLiteral("btnCaldune"));
        QVERIFY(button && button->isHidden());
        CUserConfig::setIsAgent(false);
        // The new value may not be readable at once, so the case waits until it is; otherwise the
        // first login could meet an old flag.
        QTRY_VERIFY(!CUserConfig::getIsAgent());
        const auto login = [](bool agent) {
            auto event = std::make_unique<BaseEvent>(4173, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                                     QString::fromLatin1(PLUGIN_ID_DOVANE), QList<qint64>(), true,
                                                     false);
            // The event owns the record and the payload names it by address, as in
            // recordsFreedOnce().
            auto* record = new NetworkSettingData;
            record->isAgent = agent;
            event->payload = payloadOf(event->attachHeapCopy(record));
            EventManager::instance()->sendEvent(event.get());
        };

        login(true);
        QVERIFY(!button->isHidden());
        QVERIFY(w->agentUnreadDot() && !w->agentUnreadDot()->isHidden());
        QVERIFY(!plugins->isNotLoaded(QString::fromLatin1(PLUGIN_ID_CALDUNE)));
        QTRY_VERIFY(CUserConfig::getIsAgent());

        // Hidden by hand so that the second agent login would be caught showing it again. The
        // remembered flag has to keep it hidden.
        w->agentUnreadDot()->hide();
        login(true);
        QVERIFY(w->agentUnreadDot()->isHidden());

        login(false);
        QTRY_VERIFY(!CUserConfig::getIsAgent());
        // The button was hidden at the start and is put back that way for the cases that follow.
        button->hide();
    }

    // 4821: a box only for a kind-0 message the current user has not acknowledged.
    void urgentFilter_data()
    {
        // `user` is the name put on the list of those who have not acknowledged, not the one
        // logged in. The box appears when that name equals the current user exactly, so the
        // upper-case row shows nothing.
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("shown");

        const QString me = QString::fromLatin1(ServiceDouble::USER_ID);
        QTest::newRow("mine, kind 0") << true << 0 << me << true;
        QTest::newRow("kind 1") << true << 1 << me << false;
        QTest::newRow("show false") << false << 0 << me << false;
        QTest::newRow("another user") << true << 0 << QStringLiteral("u1000") << false;
        QTest::newRow("case differs") << true << 0 << me.toUpper() << false;
    }

    void urgentFilter()
    {
        QFETCH(bool, show);
        QFETCH(int, kind);
        QFETCH(QString, user);
        QFETCH(bool, shown);

        closeBiuBoxes();
        auto event = std::make_unique<BaseEvent>(4821, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                                 QString::fromLatin1(PLUGIN_ID_BRELIN), QList<qint64>(), true,
                                                 false);
        const qint64 address = event->attachHeapCopy(new DingMsgData(dingFor(user)));
        event->payload = payloadOf(show, kind, true, 3, address);
        EventManager::instance()->sendEvent(event.get());
        // The record is taken even when no box appears; the filter decides about showing, not
        // about freeing.
        QVERIFY(!event->holdsHeapCopy<DingMsgData>(address));
        QCOMPARE(biuBoxCount(), shown ? 1 : 0);

        // The duu form takes the same test and shows in the tray's one duu box.
        auto duuEvent = std::make_unique<BaseEvent>(5077, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                                    QString::fromLatin1(PLUGIN_ID_BRELIN), QList<qint64>(), true,
                                                    false);
        auto* duu = new DuuMsgData;
        // One session throughout: the tray's duu queue keeps one entry a session.
        duu->sessionId = QStringLiteral("duu-1");
        duu->time = QStringLiteral("2026-12-15 09:00:00");
        duu->unAckUserIdList = QStringList{user};
        const qint64 duuAddress = duuEvent->attachHeapCopy(duu);
        duuEvent->payload = payloadOf(show, kind, false, 0, duuAddress);
        EventManager::instance()->sendEvent(duuEvent.get());
        QVERIFY(!duuEvent->holdsHeapCopy<DuuMsgData>(duuAddress));
        // The first box is still up, so an accepted message brings the count to 2. A refused one
        // leaves it at 0, as the first was refused for the same reason.
        QCOMPARE(biuBoxCount(), shown ? 2 : 0);
        closeBiuBoxes();
    }

    // 4823 shows the first of several replies, and nothing for an empty list.
    void urgentReplies()
    {
        // An empty list opens no box and three replies open one, not three. The list is released
        // in both passes.
        for (int size : {0, 3}) {
            closeBiuBoxes();
            auto event = std::make_unique<BaseEvent>(4823, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                                     QString::fromLatin1(PLUGIN_ID_BRELIN), QList<qint64>(),
                                                     true, false);
            auto* list = new QList<UrgentReplyData>;
            for (int i = 0; i < size; ++i) {
                UrgentReplyData reply;
                reply.sessionId = QStringLiteral("ding-%1").arg(i);
                *list << reply;
            }
            const qint64 address = event->attachHeapCopy(list);
            event->payload = payloadOf(true, 1, 2, 3, 4, address);
            EventManager::instance()->sendEvent(event.get());
            QVERIFY(!event->holdsHeapCopy<QList<UrgentReplyData>>(address));
            QCOMPARE(biuBoxCount(), size == 0 ? 0 : 1);
        }
        closeBiuBoxes();
    }

    // 5081 closes the duu box only for the current user's own acknowledgement.
    void closeUrgent()
    {
        closeBiuBoxes();
        const QString me = QString::fromLatin1(ServiceDouble::USER_ID);
        DuuMsgData duu;
        duu.sessionId = QStringLiteral("duu-1");
        duu.time = QStringLiteral("2026-12-15 09:00:00");
        duu.unAckUserIdList = QStringList{me};
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        // Shown directly through the tray, so that this case depends on 5081 alone and not on the
        // event that normally opens the box.
        tray->showDuuMsg(duu);
        QVERIFY(tray->duuBox() && tray->duuBox()->isVisible());

        // Three tries in which one thing changes at a time: another user's acknowledgement, the
        // own user with false, the own user with true. Just the last may close the box.
        send(5081, payloadOf(duu.sessionId, QStringLiteral("u1000"), true, 0));
        QVERIFY(tray->duuBox()->isVisible());
        send(5081, payloadOf(duu.sessionId, me, false, 0));
        QVERIFY(tray->duuBox()->isVisible());
        send(5081, payloadOf(duu.sessionId, me, true, 0));
        QVERIFY(!tray->duuBox()->isVisible());
    }

    // 4522: one sender's message, one sender's whole list, or everything with the remote
    // assistance box.
    void removeUnread()
    {
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        MessageData message;
        message.content = QStringLiteral("hi");
        for (const char* jid : {"a@im", "b@im"})
            send(4488, payloadOf(QString::fromLatin1(jid), QStringLiteral("hi")));
        // The newest sender stands first: b@im wrote after a@im.
        QCOMPARE(tray->activeJids(), (QStringList{QStringLiteral("b@im"), QStringLiteral("a@im")}));

        // A jid with an empty second text drops that sender and leaves the other.
        send(4522, payloadOf(QStringLiteral("a@im"), QString()));
        QCOMPARE(tray->activeJids(), QStringList{QStringLiteral("b@im")});

        PopupMsgData request;
        request.kind = 1;
        request.peerJid = QStringLiteral("peer@im");
        tray->addRemoteRequest(0, request);
        VNCMsgBox::getInstance()->show();
        QVERIFY(tray->hasRemoteRequest());
        // Two empty texts clear everything: the remaining sender, the remote request and its box.
        // That is why all three are set up or left over before this line.
        send(4522, payloadOf(QString(), QString()));
        QVERIFY(!VNCMsgBox::getInstance()->isVisible());
        QVERIFY(!tray->hasRemoteRequest());
        QVERIFY(tray->activeJids().isEmpty());
    }

    // 4310 opens the moments page with pending type 0, whatever an earlier 4720 left.
    void momentsOpenResetsPendingType()
    {
        // Loaded for good: from here on the window embeds their pages.
        loadPlugins({QStringLiteral("Wendrix"), QStringLiteral("BrelinView"), QStringLiteral("HarrelView"),
                     QStringLiteral("Pessam")});
        PluginManager::getInstance()->loadPlugin();
        // These two are loaded by file name and checked right away, because the page cases that
        // follow look them up too and would fail in a less obvious place.
        for (const char* onDemand : {"Wendrix.dll", "Pessam.dll"})
            QVERIFY(PluginManager::getInstance()->loadPluginDllInst(QLatin1String(onDemand)));
        const auto switches = [this](int on) {
            QMap<QString, QString> features;
            features.insert(CGlobalData::featureSwitchName(on), QStringLiteral("1"));
            send(4602, payloadOf(features));
        };
        // The order is the point of the case: 4720 runs with switch 7 on, then the feature map is
        // replaced, and the plugin's record is cleared last, so that the events read below come
        // from 4310.
        switches(7);
        send(4720, payloadOf(QStringLiteral("moment")));
        switches(0);
        TestPluginProbe* moments = probe(PLUGIN_ID_WENDRIX);
        QVERIFY(moments);
        moments->clearReceivedEvents();
        send(4310, payloadOf(QStringLiteral("target")));
        int opened = 0;
        for (const ReceivedEvent& seen : moments->receivedEvents()) {
            QByteArray payload = seen.payload;
            QDataStream in(&payload, QIODevice::ReadOnly);
            bool maximised = true;
            QString target;
            QByteArray data;
            int type = -1;
            in >> maximised >> target >> data >> type;
            // The plugin may get other events on the way. Just those with this target count, and
            // `opened` makes sure that one really came and that the comparison inside the loop was
            // reached.
            if (target != QLatin1String("target"))
                continue;
            ++opened;
            QCOMPARE(type, 0);
        }
        QCOMPARE(opened, 1);
        window()->hide();
    }

    // Page cases pass their texts on to the plugin that owns the page.
    void pageRelays_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("marker");

        const QString chat = QString::fromLatin1(PLUGIN_ID_BRELINVIEW);
        const QString contacts = QString::fromLatin1(PLUGIN_ID_HARRELVIEW);
        // Puts the marker first in the payload and the remaining fields behind it. Each row has
        // its own marker, so a match cannot come from another row's event.
        const auto row = [&](const char* name, int code, const QString& marker, const QByteArray& rest,
                             const QString& plugin) {
            QTest::newRow(name) << code << payloadOf(marker) + rest << plugin << marker;
        };
        row("4187 open chat", 4187, QStringLiteral("m4187@im"), payloadOf(true), chat);
        row("4389 shake", 4389, QStringLiteral("m4389@im"), QByteArray(), chat);
        row("4381 open chat by jid", 4381, QStringLiteral("m4381@im"), payloadOf(true), chat);
        row("4252 chat session", 4252, QStringLiteral("m4252"),
            payloadOf(QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), true), chat);
        row("4419 share", 4419, QStringLiteral("m4419"), payloadOf(QStringLiteral("b"), QStringList{"f.txt"}), chat);
        row("4800", 4800, QStringLiteral("m4800"), QByteArray(), chat);
        row("4668 contact page", 4668, QStringLiteral("m4668@im"), QByteArray(), contacts);
        row("4673 contact page with flag", 4673, QStringLiteral("m4673@im"), payloadOf(true), contacts);
        row("4579 files page", 4579, QStringLiteral("m4579"), payloadOf(QStringLiteral("b")),
            QString::fromLatin1(PLUGIN_ID_PESSAM));
        row("4692 moments data", 4692, QStringLiteral("m4692"), QByteArray(), QString::fromLatin1(PLUGIN_ID_WENDRIX));
        row("4693 moments link", 4693, QStringLiteral("m4693"), QByteArray(), QString::fromLatin1(PLUGIN_ID_WENDRIX));
    }

    void pageRelays()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        QFETCH(QString, plugin);
        QFETCH(QString, marker);

        // Depends on the plugins that momentsOpenResetsPendingType() leaves loaded, so the page
        // cases must stay behind it in the class.
        TestPluginProbe* target = probe(plugin.toLatin1().constData());
        QVERIFY(target);
        target->clearReceivedEvents();
        send(code, payload);
        settle();
        // The text as any payload carries it, without its length.
        const QByteArray text = payloadOf(marker).mid(4);
        // The relay may use another code and another layout, so the marker is searched as bytes.
        // "m4187@im" is written as 4 bytes of length and 16 bytes of text; the length is left out
        // because the text may sit inside a longer one.
        bool carried = false;
        for (const ReceivedEvent& seen : target->receivedEvents())
            carried = carried || seen.payload.contains(text);
        QVERIFY(carried);
        window()->hide();
    }

    // Window and tray cases with an effect the test can see.
    void windowCases()
    {
        CMainWindowNew* w = window();
        SystemTrayManager* tray = SystemTrayManager::getInstance();

        // 4326 is sent to a hidden and then to a shown window: it hides and does not toggle, so
        // the first send must not bring the window up.
        w->hide();
        send(4326);
        QVERIFY(w->isHidden());
        w->show();
        send(4326);
        QVERIFY(w->isHidden());

        send(4204);
        QVERIFY(w->isVisible());
        send(4662);
        // Minimising and restoring are carried out by the window system after the call, hence the
        // waiting checks here and below.
        QTRY_VERIFY_WITH_TIMEOUT(w->isMinimized(), 10000);
        send(4664);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isMinimized(), 10000);

        send(4617, payloadOf(5));
        QVERIFY(w->messageBadge());
        QCOMPARE(w->messageBadge()->text(), QStringLiteral("5"));
        // A count of 0 clears the badge's text instead of showing a zero.
        send(4617, payloadOf(0));
        QVERIFY(w->messageBadge()->text().isEmpty());

        // The width is sent already scaled for the screen and has to be taken over unchanged; a
        // second scaling would show up as another number.
        const int wider = DpiScale::scaleValue(300);
        send(4937, payloadOf(1, wider));
        QCOMPARE(w->leftWidth(), wider);

        tray->trayIcon()->setVisible(true);
        send(4387);
        QVERIFY(!tray->trayIcon()->isVisible());

        for (int code : {4184, 4243}) {
            // Stopped before each code, so that an active timer is the doing of that code and not
            // of the one before it.
            tray->connectTimer()->stop();
            send(code);
            QVERIFY(tray->connectTimer()->isActive());
        }
        // Both codes remove a sender by jid. The entry is made anew for each, since the first
        // removal would leave the second nothing to do.
        for (int code : {4441, 4696}) {
            send(4488, payloadOf(QStringLiteral("z@im"), QStringLiteral("x")));
            QVERIFY(tray->activeJids().contains(QStringLiteral("z@im")));
            send(code, payloadOf(QStringLiteral("z@im")));
            QVERIFY(!tray->activeJids().contains(QStringLiteral("z@im")));
        }
        send(4172);
        QVERIFY(tray->isLoginMenu());
        w->hide();
    }

    // 4937 (the list width from the chat plugin) is checked on real screens of 96 and
    // 192 DPI: tst_shellscreen's leftWidthFromPlugin.

    // 4251: a hidden window passes another user's message to the tray's unread list; a shown
    // one draws attention instead.
    void incomingMessage()
    {
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        CMainWindowNew* w = window();
        // The shown pass draws attention through this hook; the empty function keeps that from
        // touching the real desktop.
        w->setAttentionHook([] {});
        const QString key = QStringLiteral("in@im");
        for (bool shown : {false, true}) {
            // Clears the key first, because the pass with the hidden window leaves it in the
            // unread list and the next pass expects it to be missing.
            send(4441, payloadOf(key));
            w->setVisible(shown);
            auto event = std::make_unique<BaseEvent>(4251, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                                     QString::fromLatin1(PLUGIN_ID_BRELIN), QList<qint64>(), true,
                                                     false);
            auto* message = new MessageData;
            message->memberJid = QStringLiteral("peer@im");
            message->content = QStringLiteral("hello");
            const qint64 address = event->attachHeapCopy(message);
            event->payload = payloadOf(key, address);
            EventManager::instance()->sendEvent(event.get());
            QVERIFY(!event->holdsHeapCopy<MessageData>(address));
            QCOMPARE(tray->activeJids().contains(key), !shown);
        }
        // An empty hook gives the window its normal behaviour back.
        w->setAttentionHook({});
        send(4441, payloadOf(key));
        w->hide();
    }

    // Cases whose operation shows or changes something of its own: the row's event, after
    // the row's set-up, leaves the row's check true.
    void effects_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<Step>("setup");
        QTest::addColumn<Check>("check");

        SystemTrayManager* tray = SystemTrayManager::getInstance();
        CMainWindowNew* w = window();
        const Step nothing = [] {};
        const Check noticeShown = [] { return AndroidMsg::instance()->isVisible(); };
        const Check trayOffline = [tray] { return tray->status() == 0; };
        // Sets the tray to 1 first, so that status 0 after the event is a change and not simply
        // the starting state.
        const Step trayOnline = [tray] { tray->setStatus(1); };
        const Step invited = [] {
            AVMsgBox::getInstance()->showConfInvite(QStringLiteral("inv-1"), QStringLiteral("boss@im"),
                                                    QStringLiteral("weekly"), QString(), 1);
        };
        const Check inviteShown = [] { return AVMsgBox::isShow(); };
        const Check noInvite = [] { return !AVMsgBox::isShow(); };

        QTest::newRow("4098 other terminal offline") << 4098 << QByteArray() << nothing << noticeShown;
        QTest::newRow("4099 other terminal login") << 4099 << QByteArray() << nothing << noticeShown;
        // A known card list: the login asks the server for none.
        QTest::newRow("4176 login success") << 4176 << payloadOf(1)
                                            << Step([] { CommonFun::setMultipleVcardList({MULTIPLEVCARD()}); })
                                            << Check([w] { return !w->isOfflineShown(); });
        QTest::newRow("4185 tray login finished") << 4185 << QByteArray() << trayOnline << trayOffline;
        QTest::newRow("4244 tray login finished") << 4244 << QByteArray() << trayOnline << trayOffline;
        QTest::newRow("4198 tray hidden") << 4198 << QByteArray()
                                          << Step([tray] { tray->trayIcon()->setVisible(true); })
                                          << Check([tray] { return !tray->trayIcon()->isVisible(); });
        QTest::newRow("4203 departed contact") << 4203 << payloadOf(QStringLiteral("gone@im"), true) << nothing
                                               << Check([] { return MainWindowWarn::instance()->isVisible(); });
        QTest::newRow("4389 shake shows the window") << 4389 << payloadOf(QStringLiteral("u7@im")) << nothing
                                                     << Check([w] { return w->isVisible(); });
        QTest::newRow("5062 reminder") << 5062 << payloadOf(QStringLiteral("L1"), QStringLiteral("call back"),
                                                            QStringLiteral("10:00"))
                                       << nothing << Check([] { return LaterMsgBox::getInstance()->isVisible(); });
        QTest::newRow("5069 appointment") << 5069
                                          << payloadOf(QStringLiteral("A1"), 9, QStringLiteral("10:00"), 1, 0, 0)
                                          << nothing
                                          << Check([] { return LiveAppointTip::getInstance()->isVisible(); });
        QTest::newRow("5069 appointment without id")
            << 5069 << payloadOf(QString(), 9, QStringLiteral("10:00"), 1, 0, 0) << nothing
            << Check([] { return !LiveAppointTip::getInstance()->isVisible(); });
        QTest::newRow("4870 meeting invitation")
            << 4870 << payloadOf(QStringLiteral("inv-2"), QStringLiteral("boss@im"), QStringLiteral("t"), QString(), 1)
            << nothing << inviteShown;
        QTest::newRow("4967 call invitation")
            << 4967 << payloadOf(QStringLiteral("inv-3"), QStringLiteral("boss@im"), 1, QString(), QString())
            << nothing << inviteShown;
        QTest::newRow("4345 cancels the shown invitation") << 4345 << payloadOf(QStringLiteral("boss@im")) << invited
                                                           << noInvite;
        // Cancelling without an open invitation must not open one.
        QTest::newRow("4345 without a box") << 4345 << payloadOf(QStringLiteral("boss@im")) << nothing << noInvite;

        // The skin comes from the settings, not from the text: the left column is styled again.
        auto* leftColumn = w->findChild<QWidget*>(QStringLiteral("transWidget"));
        QTest::newRow("4197 skin applied again")
            << 4197 << payloadOf(QStringLiteral("ThemeRed")) << Step([leftColumn] { leftColumn->setStyleSheet({}); })
            << Check([leftColumn] { return leftColumn->styleSheet().contains(QLatin1String("transWidget")); });
        // The offered version 99.0.0 makes an upgrade available. The check reads whether the box
        // is shown before it closes it, because closing would change the answer.
        QTest::newRow("4207 gray release offered") << 4207 << QByteArray()
                                                   << Step([this] {
                                                          m_double.context().setUpgradeVersionNo(
                                                              QStringLiteral("99.0.0"));
                                                      })
                                                   << Check([] {
                                                          const bool shown = GrayUpdateMsgBox::isShown();
                                                          GrayUpdateMsgBox::getInstance()->closeMsgBox();
                                                          return shown;
                                                      });
        QTest::newRow("4525 skin chooser") << 4525 << QByteArray()
                                           << Step([] { CSkinChangeWidget::instance()->hide(); })
                                           << Check([] { return closeShown<CSkinChangeWidget>() == 1; });
        // Closes message boxes of earlier rows. The checks below count and close in one go, so
        // they leave nothing for the next row either.
        const Step noMessage = [] { closeShown<ErrorMessage>(); };
        QTest::newRow("4537 hot-key conflict") << 4537 << payloadOf(1) << noMessage
                                               << Check([] { return closeShown<ErrorMessage>() == 1; });
        QTest::newRow("4537 kind 3 shows nothing") << 4537 << payloadOf(3) << noMessage
                                                   << Check([] { return closeShown<ErrorMessage>() == 0; });
        // The notice is read back through two further events: 4503 gives the count and 4689 the
        // text.
        QTest::newRow("4502 moments notice") << 4502 << payloadOf(6, QStringLiteral("six new")) << nothing
                                             << Check([this] {
                                                    return send(4503)->payload == payloadOf(6)
                                                        && send(4689)->payload == payloadOf(QStringLiteral("six new"));
                                                });
        // Shared because the functions below run after this one has returned. -1 means that no
        // form was opened, -2 that it was opened without the relogin flag, and 0 is the expected
        // mode.
        auto formMode = std::make_shared<int>(-1);
        QTest::newRow("4912 enterprise register form")
            << 4912 << QByteArray() << Step([w, formMode] {
                   w->setFormOpener([formMode](QWidget* form, int mode, bool relogin) {
                       *formMode = relogin ? mode : -2;
                       form->deleteLater();
                   });
               })
            << Check([formMode] { return *formMode == 0; });
        // Cases whose operation asks the service: the request arrives.
        const auto asks = [this](const QString& path) {
            // The count is taken in the set-up and not here, since earlier rows may ask the same
            // path before this one runs. The check then waits for the number to grow.
            auto before = std::make_shared<int>(0);
            return std::make_pair(Step([this, path, before] { *before = m_double.requestsTo(path).size(); }),
                                  Check([this, path, before] {
                                      return QTest::qWaitFor(
                                          [&] { return m_double.requestsTo(path).size() > *before; }, 15000);
                                  }));
        };
        const auto join = asks(QUrl(CUrlConfig::queryUserJoinApplyUrl()).path());
        QTest::newRow("4913 enterprise join query") << 4913 << QByteArray() << join.first << join.second;
        const auto tasks = asks(QStringLiteral("/mdmobile-admin/workbench/getTaskAppList.do"));
        QTest::newRow("4688 login tasks") << 4688 << QByteArray() << tasks.first << tasks.second;
    }

    void effects()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        QFETCH(Step, setup);
        QFETCH(Check, check);

        // Hiding comes before the set-up, because some set-ups show a box that has to be up when
        // the event arrives.
        hideBoxesAndWindow();
        setup();
        send(code, payload);
        QVERIFY(check());
    }

    // Pushes that ask the service, posted by the ten thousand at once: one call of the kind
    // runs at a time, the asks that came meanwhile cost one call more, only the newest
    // answer is shown, and no call object stays.
    void stormsCostTwoCalls_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Count>("liveCalls");
        QTest::addColumn<int>("boxes");

        // Counts open replies for one path, so that unrelated requests of the window do not keep
        // the count above zero.
        const auto repliesTo = [](const QString& path) {
            return Count([path] {
                int live = 0;
                for (QNetworkAccessManager* manager : CHttpSession::poolManagers()) {
                    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
                        live += reply->url().path() == path ? 1 : 0;
                }
                return live;
            });
        };
        const QString cards = QUrl(CUrlConfig::getVCardsByMobileUrl()).path();
        const Count cardReplies = repliesTo(cards);
        // A call here is an object under the window as well as a network reply, so both are added;
        // the sum is zero when neither was left behind.
        QTest::newRow("5068 company cards")
            << 5068 << cards << QByteArray("{\"code\":0,\"data\":{\"dataList\":[]}}")
            << Count([this, cardReplies] {
                   return window()->findChildren<HttpGetVcardByMobile*>().size() + cardReplies();
               })
            << 0;
        const QString check = QUrl(CUrlConfig::checkUrl()).path();
        QTest::newRow("4665 version check") << 4665 << check << QByteArray("{\"code\":\"1000\"}") << repliesTo(check)
                                            << 1;
    }

    void stormsCostTwoCalls()
    {
        QFETCH(int, code);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(Count, liveCalls);
        QFETCH(int, boxes);

        hideBoxesAndWindow();
        closeShown<BaseDialogEx>();
        LoopbackServer& service = m_double.service();
        const int before = m_double.requestsTo(path).size();
        // Status 0 makes the service hold the request until releaseHeld(). The first call
        // therefore stays open while the whole storm arrives.
        m_double.answerAt(path, 0, answer);
        // The version check's answer box is modal: it is closed as soon as it shows.
        int closedBoxes = 0;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&closedBoxes] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<BaseDialogEx*>(widget); box && box->isVisible()) {
                    ++closedBoxes;
                    box->reject();
                }
            }
        });
        closer.start(20);

        // These events are asynchronous: the loop merely queues them, and the handler sees the
        // first one in the call after the loop.
        for (int i = 0; i < 10000; ++i)
            EventManager::instance()->sendEvent(new BaseEvent(code, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN),
                                                              QString::fromLatin1(PLUGIN_ID_HARREL), {}, true, true));
        // Delivers what is queued for the event manager alone, so that other objects' events do
        // not mix in here.
        QCoreApplication::sendPostedEvents(EventManager::instance());
        // One request held for 10,000 pushes; the total checked next shows that no other was sent
        // and already answered.
        QTRY_COMPARE_WITH_TIMEOUT(service.heldCount(), 1, TestWait::bound(15000));
        QCOMPARE(m_double.requestsTo(path).size(), before + 1);

        // The first answer goes; the one call the storm still owes follows it, alone.
        service.releaseHeld();
        // Now the merged rest of the storm asks: before + 2 in total, again with a single request
        // open.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(path).size(), before + 2, TestWait::bound(15000));
        QTRY_COMPARE_WITH_TIMEOUT(service.heldCount(), 1, TestWait::bound(15000));
        // From here on the path is answered at once with 200. The held second request is released
        // afterwards, so a surplus third one would not hang unseen.
        m_double.answerAt(path, 200, answer);
        service.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(liveCalls(), 0, TestWait::bound(15000));
        QTRY_COMPARE_WITH_TIMEOUT(closedBoxes, boxes, TestWait::bound(15000));
        // Gives a late third call or a second box time to appear before the final counts are taken
        // again.
        ServiceDouble::settle(2);
        QCOMPARE(liveCalls(), 0);
        QCOMPARE(m_double.requestsTo(path).size(), before + 2);
        QCOMPARE(closedBoxes, boxes);
    }

    // Conflict reports in a storm open one box, which shows the latest kind.
    void hotKeyStormOpensOneBox()
    {
        closeShown<ErrorMessage>();
        ServiceDouble::settle(2);
        // The kinds run 0, 1, 2 in turn; the last of the 200 is 199 % 3 = 1.
        for (int i = 0; i < 200; ++i)
            send(4537, payloadOf(i % 3));
        settle();
        QCOMPARE(closeShown<ErrorMessage>(), 1);
        ServiceDouble::settle(2);
        // Closing the box has to end the merged state: a later conflict opens a new one.
        send(4537, payloadOf(0));
        QCOMPARE(closeShown<ErrorMessage>(), 1);
    }

    // The table of push kinds and the handler's dispatch name the same kinds, once each: a
    // case added without a row, or a row left behind, fails here.
    void pushKindsCoverTheDispatch()
    {
        QStringList unknownNames;
        const QSet<int> dispatched = dispatchedKinds(&unknownNames);
        // A failed read gives an empty set, which would make each row of the table look stale;
        // this stops the case with the true reason.
        QVERIFY2(dispatched.size() > 100, "the handler's sources were not read");
        QVERIFY2(unknownNames.isEmpty(), qPrintable(unknownNames.join(QLatin1Char(' '))));
        QSet<int> tabled;
        QStringList twice;
        for (const PushKind& kind : pushKinds()) {
            // Tested before the insert, since the set itself would swallow a second row of the
            // same code.
            if (tabled.contains(kind.code))
                twice << QString::number(kind.code);
            tabled.insert(kind.code);
        }
        QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("in the table twice: ") + twice.join(QLatin1Char(' '))));
        QStringList lacking;
        // The difference is taken in both directions: with a and b dispatched and b and c in the
        // table, a lacks a row and c is stale.
        for (int code : dispatched - tabled)
            lacking << QString::number(code);
        QVERIFY2(lacking.isEmpty(), qPrintable(QStringLiteral("no row: ") + lacking.join(QLatin1Char(' '))));
        QStringList stale;
        for (int code : tabled - dispatched)
            stale << QString::number(code);
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("no case: ") + stale.join(QLatin1Char(' '))));
        // A kind nobody named is coalesced.
        QCOMPARE(pushPolicy(1), PushPolicy::Coalesce);
    }

    // Every kind of the table, 10,000 pushes in one burst while the service holds its
    // answers: at most one new box or window, at most one request of a path in flight and
    // one more after it, no thread per push, the widgets back to a fixed few; a coalesced
    // kind runs at most twice.
    void everyKindStorm_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("coalesced");
        // The kinds that leave or restart the program go last: nothing runs after them.
        const QSet<int> leaving{MainEventHandler::EVT_RESTART_LOGIN_WINDOW, MainEventHandler::EVT_EXIT_PROGRAM,
                                MainEventHandler::EVT_ACCOUNT_LOCKED, MainEventHandler::EVT_FORCE_LOGOUT_BY_MOBILE,
                                MainEventHandler::EVT_CLOSE_MAIN_WINDOW};
        // Ordinary kinds are put in front and leaving kinds at the back, so the leaving ones end
        // up last wherever they stand in the table. The ordinary ones run in reverse order, which
        // is of no importance.
        QList<PushKind> kinds;
        for (const PushKind& kind : pushKinds())
            (leaving.contains(kind.code) ? kinds.append(kind) : kinds.prepend(kind));
        // The handler's run count is limited for the policies Coalesce and OneBox; for the others
        // the boxes, requests, threads and memory are still checked.
        for (const PushKind& kind : kinds)
            QTest::addRow("%d", kind.code) << kind.code
                                           << (kind.policy == PushPolicy::Coalesce || kind.policy == PushPolicy::OneBox);
    }

    void everyKindStorm()
    {
        QFETCH(int, code);
        QFETCH(bool, coalesced);

        // A modal box an answer opens (the version check's) is answered as soon as it shows;
        // the boxes of an earlier row's late answers too.
        int modalBoxes = 0;
        // Fires inside the modal dialog's own event loop, which is how it can end a dialog while
        // the code that opened it is still waiting.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&modalBoxes] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++modalBoxes;
                modal->reject();
            }
        });
        closer.start(20);
        // What an earlier row started has answered, so its boxes do not count here.
        QTRY_COMPARE_WITH_TIMEOUT(liveReplies(), 0, TestWait::bound(15000));
        hideBoxesAndWindow();
        closeBiuBoxes();
        ServiceDouble::settle(2);
        // The main window is left out because hideBoxesAndWindow() has already dealt with it.
        for (QWidget* widget : shownWindows() - QSet<QWidget*>{window()})
            widget->close();
        LoopbackServer& service = m_double.service();
        // The starting values are taken after the leftovers of earlier rows are closed and
        // delivered; taken sooner they would charge those to this row.
        const int requestsBefore = service.requests().size();
        const int threadsBefore = threadCount();
        const int widgetsBefore = QApplication::allWidgets().size();
        const QSet<QWidget*> shownBefore = shownWindows();
        const int runsBefore = MainEventHandler::instance()->runsOf(code);
        const qint64 residentBefore = ResidentMemory::settledBytes();
        // Reset here because the timer may have closed dialogs of an earlier row while this one
        // was being prepared.
        modalBoxes = 0;

        // Requests without their own answer are now held, so calls overlap with the burst as they
        // would with a slow service.
        m_double.answerOthers(0, QByteArray());
        QVERIFY(postBurst(code, 10000));
        ServiceDouble::settle(2);
        // The difference leaves windows that are new since the burst. The main window is taken
        // out, as many kinds show it by design.
        const QSet<QWidget*> opened = shownWindows() - shownBefore - QSet<QWidget*>{window()};
        // At most one box of a kind: a kind's own box, or another kind's that an earlier
        // row queued (the urgent box shows its next message in its own time).
        QStringList openedNames;
        for (QWidget* widget : opened)
            openedNames << QString::fromLatin1(widget->metaObject()->className());
        // Compares the number of new windows with the number of their different classes: two of
        // one class fail, while two of different classes pass.
        QVERIFY2(openedNames.size() == QSet<QString>(openedNames.cbegin(), openedNames.cend()).size(),
                 qPrintable(QStringLiteral("opened: ") + openedNames.join(QLatin1Char(' '))));
        QByteArray busiest;
        // No answer has gone out yet, so each path may have been asked once at most; a second
        // request would be a second call in flight.
        QVERIFY2(mostRequestsOnePath(service, requestsBefore, &busiest) <= 1,
                 qPrintable(QStringLiteral("calls in flight to ") + QString::fromLatin1(busiest)));
        if (coalesced)
            QVERIFY(MainEventHandler::instance()->runsOf(code) - runsBefore <= 2);

        // Changed before the release, so that the follow-up call for the merged pushes gets its
        // 404 directly instead of being held.
        m_double.answerOthers(404, QByteArray());
        service.releaseHeld();
        ServiceDouble::settle(3);
        // One call during the burst and one after it. The limit is per path, so a kind that asks
        // two services may send four requests.
        QVERIFY2(mostRequestsOnePath(service, requestsBefore) <= 2,
                 qPrintable(QStringLiteral("%1 calls").arg(mostRequestsOnePath(service, requestsBefore))));
        QVERIFY2(modalBoxes <= 2, qPrintable(QStringLiteral("%1 modal boxes").arg(modalBoxes)));
        QVERIFY2(threadCount() <= threadsBefore + kThreadsOfOneRun,
                 qPrintable(QStringLiteral("%1 threads").arg(threadCount())));
        for (QWidget* widget : shownWindows() - shownBefore - QSet<QWidget*>{window()})
            widget->close();
        settle();
        // Widgets are deleted later than they are closed, hence the wait. The allowance of 400
        // covers forms that are kept, but is far below one widget for each of the 10,000 pushes.
        QTRY_VERIFY2_WITH_TIMEOUT(QApplication::allWidgets().size() <= widgetsBefore + 400,
                                  qPrintable(QStringLiteral("%1 widgets more").arg(QApplication::allWidgets().size()
                                                                                     - widgetsBefore)),
                                  TestWait::bound(15000));
        // Memory back: once the freed memory went back (the sanitizer's quarantine drained),
        // what is left is what the storm kept. A box, a form and their caches are a few
        // megabytes; a push's record kept 10,000 times is far past the bound.
        const qint64 kept = ResidentMemory::settledBytes() - residentBefore;
        // The bound is 50 MiB, or about 5 KB for each of the 10,000 pushes. A negative difference
        // passes. The shift by 20 turns bytes into MiB for the message.
        QVERIFY2(kept <= kStormKeptBytes, qPrintable(QStringLiteral("%1 MiB kept").arg(kept >> 20)));
    }

    // Storms of the kinds that open a box, a form or a query (the service answers with a
    // failure): one box up, opened without a loop of its own, so no push is handled inside
    // it; the service asked once, and once more for the asks that came meanwhile.
    void boxKindStorms_data()
    {
        // A row with an empty path does not ask the service, and a row with an empty boxesUp opens
        // no box; the test leaves out the matching checks.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pushes");
        QTest::addColumn<Count>("boxesUp");
        QTest::addColumn<QString>("path");

        QTest::newRow("4219 x 3000") << 4219 << 3000 << Count([] { return shownCount<ErrorMessage>(); }) << QString();
        QTest::newRow("4913 x 2500 offline") << 4913 << 2500 << Count([] { return shownCount<BaseDialogEx>(); })
                                             << QUrl(CUrlConfig::queryUserJoinApplyUrl()).path();
        QTest::newRow("4912 x 200") << 4912 << 200 << Count([] { return shownCount<AddCompanyMemberWidget>(); })
                                    << QString();
        // The version check's answer (up to date, asked by hand) shows its box.
        QTest::newRow("4665 x 2000") << 4665 << 2000 << Count([] { return shownCount<BaseDialogEx>(); })
                                     << QUrl(CUrlConfig::checkUrl()).path();
        // Opens no box: the count is of its calls and threads.
        QTest::newRow("4688 x 2000") << 4688 << 2000 << Count() << QUrl(CUrlConfig::getTaskAppListUrl()).path();
    }

    void boxKindStorms()
    {
        QFETCH(int, code);
        QFETCH(int, pushes);
        QFETCH(Count, boxesUp);
        QFETCH(QString, path);

        hideBoxesAndWindow();
        closeShown<ErrorMessage>();
        closeShown<BaseDialogEx>();
        closeShown<AddCompanyMemberWidget>();
        ServiceDouble::settle(2);
        CMainWindowNew* w = window();
        // The boxes stay up for the count; the forms show as they would.
        w->setMessageRunner([](ErrorMessage*) {});
        // Earlier cases may have left an opener that throws the form away. The empty one brings
        // the real forms back, since they are what this case counts.
        w->setFormOpener({});
        const int requestsBefore = path.isEmpty() ? 0 : m_double.requestsTo(path).size();
        const int threadsBefore = threadCount();
        const int runsBefore = MainEventHandler::instance()->runsOf(code);
        int deepest = 0;
        QTimer nesting;
        // A timer is served by whichever event loop is running, so it sees a nested one from the
        // inside and keeps the highest level found.
        connect(&nesting, &QTimer::timeout, [&deepest] { deepest = qMax(deepest, QThread::currentThread()->loopLevel()); });
        nesting.start(0);
        // The level of the test itself. processEvents() does not raise it but exec() does, so a
        // box opened with a loop of its own would be seen one level higher.
        const int loopLevel = QThread::currentThread()->loopLevel();

        // Each push gets a different payload, so merging has to go by the kind and not by equal
        // bytes.
        QVERIFY(postBurst(code, pushes, [](BaseEvent* event, int i) {
            event->payload = payloadOf(QStringLiteral("pad-%1").arg(i));
        }));
        if (!path.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(m_double.requestsTo(path).size() > requestsBefore, TestWait::bound(15000));
        ServiceDouble::settle(3);
        nesting.stop();

        if (boxesUp) {
            // A box that the service's failure opens comes with its answer, whenever that is read.
            QTRY_VERIFY_WITH_TIMEOUT(boxesUp() >= 1, TestWait::bound(15000));
            ServiceDouble::settle(3);
            QCOMPARE(boxesUp(), 1);
        }
        // One run for the first push and one for the rest of the burst, however many there were.
        QVERIFY(MainEventHandler::instance()->runsOf(code) - runsBefore <= 2);
        // No loop ran inside the one the pushes came in.
        QVERIFY2(deepest <= loopLevel, qPrintable(QStringLiteral("loop level %1").arg(deepest)));
        if (!path.isEmpty())
            QVERIFY(m_double.requestsTo(path).size() - requestsBefore <= 2);
        QVERIFY(threadCount() <= threadsBefore + kThreadsOfOneRun);

        // Closes what this row opened and sets the hooks back, so that later cases do not meet
        // open boxes or real forms.
        closeShown<ErrorMessage>();
        closeShown<BaseDialogEx>();
        closeShown<AddCompanyMemberWidget>();
        w->setMessageRunner([](ErrorMessage* box) { box->slot_clickedCloseBtn(); });
        w->setFormOpener([](QWidget* form, int, bool) { form->deleteLater(); });
        settle();
    }

    // Urgent messages and reply mentions in a burst (a backlog at sign-in): one box, which
    // shows the newest and counts the ones waiting, up to its bound.
    void urgentBurstOneBox_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("1,000 urgent messages") << 4821;
        QTest::newRow("1,000 reply mentions") << 4823;
    }

    void urgentBurstOneBox()
    {
        QFETCH(int, code);

        closeBiuBoxes();
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        const QString me = QString::fromLatin1(ServiceDouble::USER_ID);
        constexpr int kPushes = 1000;
        QVERIFY(postBurst(code, kPushes, [&](BaseEvent* event, int i) {
            const QString text = QStringLiteral("burst text %1").arg(i);
            if (code == 4821) {
                DingMsgData ding = dingFor(me);
                // Each message has its own session, so that the tray cannot fold them into one as
                // it may do with repeats of the same session.
                ding.sessionId = QStringLiteral("burst-%1").arg(i);
                ding.msgContent = text;
                const qint64 address = event->attachHeapCopy(new DingMsgData(ding));
                event->payload = payloadOf(true, 0, false, 0, address);
                event->values = {address};
            } else {
                UrgentReplyData reply;
                reply.sessionId = QStringLiteral("burst-%1").arg(i);
                reply.replyContent = text;
                const qint64 address = event->attachHeapCopy(new QList<UrgentReplyData>{reply});
                event->payload = payloadOf(false, 0, 0, 0, 0, address);
                event->values = {address};
            }
        }));
        settle();
        QCOMPARE(biuBoxCount(), 1);
        BiuMsgBox* box = tray->urgentBox();
        QVERIFY(box && box->isVisible());
        auto* text = box->findChild<QLabel*>(QStringLiteral("lbl_text"));
        QVERIFY(text && text->text().contains(QStringLiteral("burst text %1").arg(kPushes - 1)));
        // Of the 1,000 messages one is shown and 999 would wait, but the tray keeps no more than
        // its bound; the smaller number is the one expected.
        const int waiting = qMin(kPushes - 1, OutsideBounds::kUrgentWaitingMessages);
        // The tray and the box keep their own counts, and both have to agree after the burst.
        QCOMPARE(tray->urgentWaiting(), waiting);
        QCOMPARE(box->waitingCount(), waiting);
        auto* count = box->findChild<QLabel*>(QStringLiteral("labWaiting"));
        QVERIFY(count && count->isVisible());

        // Closing the box shows the next newest in it.
        box->close();
        QTRY_VERIFY(box->isVisible());
        // The shown message was number 999, so closing it has to bring up number 998: the newest
        // waiting one and not the oldest.
        QVERIFY(text->text().contains(QStringLiteral("burst text %1").arg(kPushes - 2)));
        QCOMPARE(box->waitingCount(), waiting - 1);
        QCOMPARE(biuBoxCount(), 1);
        // Read through, so none shows during later cases.
        for (int left = waiting; left >= 0 && box->isVisible(); --left) {
            // After the close above, waiting - 1 messages are left and one is on the screen, so
            // `waiting` further closes are enough. The loop allows one more and then stops, so a
            // box that kept coming back would not hold the run for ever.
            box->close();
            settle();
        }
        QCOMPARE(tray->urgentWaiting(), 0);
        closeBiuBoxes();
    }

    // Every case that reads a payload, sent as a faulty or hostile plugin would: a huge
    // text, list or map count, a field cut off, a text of odd length, a required field
    // left empty. Each event is dropped with one warning and shows nothing.
    void hostilePayloadsAreDropped_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");

        // The fields each case reads, in order: s text, b bool, i int, l qint64, a record
        // address, P point, L text list, M text map.
        const QList<QPair<int, QByteArray>> layouts{
            {4101, "s"}, {4105, "a"}, {4107, "ss"}, {4170, "si"}, {4174, "s"}, {4212, "s"},
            {4219, "s"}, {4280, "a"}, {4399, "a"}, {4407, "s"}, {4524, "a"}, {4561, "i"},
            {4566, "i"}, {4620, "ss"}, {4626, "ss"}, {4723, "sll"}, {4724, "sbs"}, {4808, "s"},
            {4176, "i"}, {4203, "sb"}, {4242, "s"}, {4441, "s"}, {4696, "s"}, {4605, "ssss"},
            {4617, "i"}, {4937, "ii"}, {4197, "s"}, {4798, "ib"}, {4537, "i"},
            {4187, "sb"}, {4389, "s"}, {4252, "ssssb"}, {4381, "sb"}, {4382, "a"}, {4419, "ssL"},
            {4800, "s"}, {4668, "s"}, {4673, "sb"}, {4579, "ss"}, {4310, "s"}, {4502, "is"},
            {4946, "iis"}, {4950, "si"},
            {4867, "ss"}, {4999, "sss"}, {4714, "s"}, {4717, "ss"}, {4811, "sPibb"}, {4814, "L"},
            {5020, "L"}, {5021, "ias"},
            {4148, "sss"}, {4431, "a"}, {4169, "sa"}, {4488, "ss"}, {4522, "ss"}, {4619, "a"},
            {4575, "a"}, {4346, "s"}, {4821, "bibia"}, {5077, "bibia"}, {4823, "biiiia"},
            {5081, "ssbi"}, {4345, "s"}, {4870, "ssssi"}, {4967, "ssiss"}, {5062, "sss"},
            {5063, "a"}, {5069, "sisiii"}, {4173, "a"}, {4251, "sa"},
            {4281, "ssaas"}, {4404, "sis"}, {4405, "sis"}, {4406, "si"}, {4601, "i"}, {4652, "i"},
            {4223, "sssss"}, {4602, "M"}, {4186, "i"}, {4192, "sa"}, {4194, "ssssb"}, {4195, "bss"},
            {4262, "lb"}, {4344, "a"}, {4385, "ssss"}, {4386, "ssssss"}, {4646, "s"},
        };
        // Gives a well-formed value for one field. The addresses a and l fall to the default,
        // eight zero bytes, so the good fields before a fault never point to a record.
        const auto valid = [](char field) -> QByteArray {
            switch (field) {
            case 's': return payloadOf(QStringLiteral("x"));
            case 'b': return payloadOf(true);
            case 'i': return payloadOf(qint32(1));
            case 'P': return payloadOf(QPoint(1, 1));
            case 'L': return payloadOf(QStringList{QStringLiteral("f")});
            case 'M': return payloadOf(QMap<QString, QString>{{QStringLiteral("k"), QStringLiteral("v")}});
            default: return payloadOf(qint64(0));
            }
        };
        // Announces 2,147,483,632 bytes or entries with eight bytes behind it. Code that reserved
        // memory by this number before reading would ask for gigabytes.
        const QByteArray hugeCount = payloadOf(quint32(0x7ffffff0)) + QByteArray(8, 'z');
        for (const auto& layout : layouts) {
            const int code = layout.first;
            const QByteArray& fields = layout.second;
            QByteArray before;
            bool cut = false;
            for (int at = 0; at < fields.size(); ++at) {
                const char field = fields.at(at);
                const bool counted = field == 's' || field == 'L' || field == 'M';
                // For 4502, whose fields are "is", this row is a valid int followed by the huge
                // count: the fields in front stay correct, so the fault lies in exactly one place.
                if (counted)
                    QTest::addRow("%d count 0x7ffffff0 in field %d", code, at + 1) << code << before + hugeCount;
                // The list or map itself has a believable count of 1; the fault is one level
                // deeper, in the length of its first text.
                if (field == 'L' || field == 'M')
                    QTest::addRow("%d huge text inside field %d", code, at + 1)
                        << code << before + payloadOf(quint32(1)) + hugeCount;
                // Texts are stored as two bytes a character, so a length of 3 cannot be right even
                // though three bytes follow. One such row per event is made, at its first text.
                if (field == 's' && at == fields.indexOf('s'))
                    QTest::addRow("%d odd text length in field %d", code, at + 1)
                        << code << before + payloadOf(quint32(3)) + QByteArray("abc");
                // One row per event, at the first field that is not a bool. A bool takes a single
                // byte, so the first two bytes of it would not be cut at all, while the other
                // kinds need at least four.
                if (field != 'b' && !cut) {
                    cut = true;
                    QTest::addRow("%d field %d cut off", code, at + 1) << code << before + valid(field).left(2);
                }
                // Adds the good value after the faults for this field are made, so the next round
                // starts its fault one field later.
                before += valid(field);
            }
        }
        // Boxes that would name nobody.
        const QString some = QStringLiteral("some");
        QTest::newRow("4870 empty") << 4870 << QByteArray();
        QTest::newRow("4870 no inviter") << 4870 << payloadOf(QStringLiteral("inv-9"), QString(), some, some, 1);
        QTest::newRow("4967 empty") << 4967 << QByteArray();
        QTest::newRow("4967 no invitation id") << 4967 << payloadOf(QString(), QStringLiteral("boss@im"), 1, some, some);
        QTest::newRow("5062 empty") << 5062 << QByteArray();
        QTest::newRow("5062 no text") << 5062 << payloadOf(QStringLiteral("L9"), QString(), QStringLiteral("10:00"));
        QTest::newRow("4203 empty") << 4203 << QByteArray();
        QTest::newRow("4488 no sender") << 4488 << payloadOf(QString(), QStringLiteral("hi"));
    }

    void hostilePayloadsAreDropped()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, payload);

        hideBoxesAndWindow();
        closeBiuBoxes();
        const QSet<QWidget*> before = shownWindows();
        // Called for its effect: it uses up the lines logged so far, so the count below sees this
        // event's lines only.
        m_log.newLines();

        const auto event = send(code, payload);
        settle();
        QVERIFY(!event->isAnswered());
        // Compares the windows themselves and not their number, so one that closed while another
        // opened would be noticed too.
        QCOMPARE(shownWindows(), before);
        const QStringList warnings =
            m_log.newLinesWith({QStringLiteral("event %1 from").arg(code), QStringLiteral("dropped")});
        // Exactly one: none would mean that the event was accepted or dropped silently, and two
        // that it was handled twice.
        QCOMPARE(warnings.size(), 1);
    }

    // The window's connections: the slots exist with their argument types, each signal
    // reaches its slot, the disconnection runs in the emitting thread, and the own profile
    // reaches the window before the tray.
    void slotList_data();
    void slotList();
    void navigationButtonsReachTheWindow();
    void disconnectionRunsInTheEmittingThread();
    void profileReachesWindowBeforeTray();
    // QtTest runs the functions in the order they are declared. This one makes connections anew
    // and so moves slots to the end of their signal, which is why the case that checks the order
    // of window and tray stands before it.
    void connectionsExist_data();
    void connectionsExist();
    void networkLimitReachesWindow();
};

void TestShellCases::slotList_data()
{
    QTest::addColumn<QByteArray>("signature");

    // Signatures are kept as text so that a missing or changed slot is reported as a failing row
    // instead of a build error. Normalising turns a const reference into the plain type but keeps
    // a non-const one, hence the & in the concern list entry.
    const QList<QByteArray> built{
        "signal_showSysMsg(MessageData)", "signal_notifyWindowsSize()", "slot_login()", "slot_logout()",
        "slot_loggerChanged(QString)", "slot_showReceiveMessage()", "slot_showScreenshot()",
        "slot_changeUser(QString)", "slot_nohide()", "slot_showMainWindow()",
        "slot_reloginAfterEnterpriseRegister(QString)", "slot_reloginAfterChangeMultiCompany(QString,QString,QString)",
        "slot_updateDBNamePinyin()", "slot_updateFriendNamePY(int,QMap<QString,QString>)",
        "slot_forceLogoutByMobile(QString)", "slot_accountHasLocked()", "slot_showMax()", "slot_showMini()",
        "slot_closeAll()", "slot_GetMailThirdPartyRealLinkFinish(bool,QString)", "slot_screenCountChanged(int)",
        "slot_cookieAdded(QNetworkCookie)", "slot_closeKorvelMailContainer(int)",
        "slot_getVcardByMobileFinish(bool,int,QList<MULTIPLEVCARD>,QString)", "slot_exitWithoutNotice()",
        "slot_setToolTip(QString)", "slot_exit()", "slot_setMyProfileData()", "slot_pActOnline()",
        "slot_pActAway()", "slot_pActBusy()", "slot_pActOffline()", "slot_disconnectnet(bool)",
        "slot_IsConnected(bool)", "slot_changeSocketError()", "slot_showMessageCount(int)",
        "slot_LoginTip(QString)", "slot_hideByBtnClose()", "slot_ReconnectOutMsgTip()", "slot_UserOverdue()",
        "slot_backToLoginWindow()", "slot_closeLoginNoticeDlg()", "slot_signShow()", "slot_buttonClicked(int)",
        "slot_changePresenceStatus()", "slot_shakeTimeout()", "slot_dbCheckResult(int)", "slot_cancelCheck()",
        "slot_refreshLoginData(QString,QString)", "slot_updateFrdHead(QString,QString)",
        "slot_GetThirdPartyRealLinkFinish(bool,QString)", "slot_openInnerBrowser()", "slot_closeInnerBrowser()",
        "slot_logoutTimeout()",
        "slot_reopen()", "slot_skinChange(SysUIData)", "slot_receiveNewVersion()", "slot_notifyRegisterState(int)",
        "slot_showRemindPage()", "slot_skinChangeWidgetShow()", "slot_openEnterpriseRegisterWidget()",
        "slot_openEnterpriseJoinWidget()", "slot_queryUserJoinApplyFinish(bool,int,QueryUserJoinApplyResult)",
        "slot_checkDiskFreeSpace()", "slot_subServiceNum(CServiceNumData)", "slot_picNotexist()",
        "slot_appStatusFinish(bool)", "slot_checkVersion()",
        "slot_CheckVersionResult(bool,QString,bool,QString,QString,QString,QString,qlonglong,qlonglong)",
        "slot_checkGrayVersion()", "slot_updateNewestGrayVersion()", "slot_noMoreRemindCurtGrayUpdate()",
        "slot_showFestivalIcon(QString,QString,QString)", "slot_openProgramers(QString,QString)",
        "slot_closeProgrammersDayWebPage()",
        "slot_aRFaceThresholdFinish(bool,int,qlonglong,QString,QString,QString,QString,QString)",
        "slot_findPersonFaceFinish(bool,int,QString,QString)",
        "slot_getCloudPromotionEnableFinished(bool,int,bool,QString,QString)",
        "slot_queryConcernPeopleListFinished(bool,QStringList&,QString&)", "slot_showSysSettingDig()",
        "slot_showSysMenu()", "slot_timeUpDate()", "slot_autoUpdate()", "slot_checkDiskTimeOut()",
        "slot_OpenHotKeySetUi()", "slot_openClearFileUI()", "slot_SkinBGChange(QString)", "slot_checkUpdate()",
        "slot_getFileTransferMaxSize(bool,qlonglong)", "slot_getNoticeCountDone(bool,int,int,QString)",
        "slot_handleMenu(QAction*)", "slot_getLatestStatusId()",
        "slot_getLatestStatusIdDone(bool,int,DynamicResponseData)",
        "slot_getReminderListFinished(bool,QList<ReminderData>)", "slot_refreshOrgWidget()", "slot_noFreeSpace()",
        "slot_getAppTaskList()", "slot_getAppTaskListFinish(bool,QMap<QString,QString>)", "slot_getEventInfo()",
        "slot_getEventInfoFinish(bool,CApplicationDataNew)", "slot_notifyDownloadAppIconResult(QString,QString)",
        "slot_checkNetworkLimitedDone(bool,bool)", "slot_getWorkBenchRoleListFinish(QList<WorkBenchRoleData>)",
        "slot_readyRead()", "slot_downlaodFinished()", "slot_downloadError(QNetworkReply::NetworkError)",
        "replyFinished(QNetworkReply*)", "getAllConcernedPeople()"};
    for (const QByteArray& signature : built)
        QTest::newRow(signature.constData()) << signature;
}

void TestShellCases::slotList()
{
    QFETCH(QByteArray, signature);

    const QMetaObject& meta = CMainWindowNew::staticMetaObject;
    // indexOfMethod() gives -1 for an unknown signature and otherwise an index from 0, so 0 has to
    // count as found.
    QVERIFY(meta.indexOfMethod(QMetaObject::normalizedSignature(signature.constData())) >= 0);
}

void TestShellCases::navigationButtonsReachTheWindow()
{
    CMainWindowNew* w = window();
    for (int id = 0; id <= 12; ++id) {
        // Not each number from 0 to 12 has a button; those without one are skipped and not treated
        // as a failure.
        ContactBtn* button = w->navigationButton(id);
        if (!button)
            continue;
        // A connection that exists is removed (true) and put back.
        QVERIFY2(QObject::disconnect(button, &ContactBtn::sign_btnClicked, w, &CMainWindowNew::slot_buttonClicked),
                 qPrintable(QString::number(id)));
        connect(button, &ContactBtn::sign_btnClicked, w, &CMainWindowNew::slot_buttonClicked);
    }
    w->hide();
}

void TestShellCases::disconnectionRunsInTheEmittingThread()
{
    CMainWindowNew* w = window();
    // Starts from the connected state, so that an error seen later was set by the signal sent from
    // the thread.
    w->slot_IsConnected(true);
    bool seenInThread = false;
    // The state is read directly after the emit in the same thread. It can be changed by then only
    // if the slot ran inside the emit, which needs a direct connection.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        emit MainSignalSender::getInstance()->signal_disConnectNet(false);
        seenInThread = w->isSocketError();
    }));
    thread->start();
    // The main thread waits here without an event loop, so a queued slot could not run in the
    // meantime. After the wait the flag can be read without a race, since the thread has ended.
    QVERIFY(thread->wait(30000));
    QVERIFY(seenInThread);
}

void TestShellCases::profileReachesWindowBeforeTray()
{
    // A card that is no longer an employee's makes the window's slot log a line.
    const UserInfoData before = MainEventProcess::getUserInfoData();
    UserInfoData leaver = before;
    VcardInfo card = leaver.getVcard();
    card.setIsEmployee(false);
    leaver.setVcard(card);
    // The handler reads the profile from this shared place and not from the event. The old one is
    // put back right after the send, so later cases do not run with a leaver.
    CommonFun::setUserInfoData(leaver);
    // Throws away earlier lines; an old line from either slot would spoil the order found below.
    m_log.newLines();
    send(4121);
    CommonFun::setUserInfoData(before);
    // The leaver's exit ends with the logout record's answer; a test that ends first leaks it.
    QVERIFY(window()->exitStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_quits > 0, 15000);
    settle();
    const QStringList lines = m_log.newLines();
    // These two names hold line numbers, and the first hides the window() method from here on, so
    // calls to it have to stay above. -1 means that the line was not found.
    int window = -1;
    int tray = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // Keeps the first hit for each slot; a repeated line later on does not change the order.
        if (window < 0 && lines[i].contains(QLatin1String("slot_setMyProfileData")))
            window = i;
        if (tray < 0 && lines[i].contains(QLatin1String("slot_setSystemToolTip")))
            tray = i;
    }
    // A missing tray line fails too, because -1 is never greater than a found position.
    QVERIFY2(window >= 0 && tray > window, qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestShellCases::connectionsExist_data()
{
    QTest::addColumn<Reconnect>("reconnect");

    CMainWindowNew* w = window();
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    MainSignalSender* relay = MainSignalSender::getInstance();
    MainWindowWarn* warn = MainWindowWarn::instance();
    auto* buttons = w->findChild<CMacMinMaxButton*>(QStringLiteral("macMinMaxWidget"));
    // In a data function a failed check stops the rows from being run, so a renamed widget does
    // not lead to a connection on a null pointer.
    QVERIFY(buttons);
    using W = CMainWindowNew;
    using S = MainSignalSender;
    using T = SystemTrayManager;
    QTest::newRow("tray show") << reconnect(tray, &T::signal_showMainWindow, w, &W::slot_showMainWindow);
    QTest::newRow("tray online") << reconnect(tray, &T::signal_pAct1, w, &W::slot_pActOnline);
    QTest::newRow("tray away") << reconnect(tray, &T::signal_pAct2, w, &W::slot_pActAway);
    QTest::newRow("tray busy") << reconnect(tray, &T::signal_pAct3, w, &W::slot_pActBusy);
    QTest::newRow("tray offline") << reconnect(tray, &T::signal_pAct5, w, &W::slot_pActOffline);
    QTest::newRow("tray change user") << reconnect(tray, &T::signal_changeuser, w, &W::slot_changeUser);
    QTest::newRow("tray close") << reconnect(tray, &T::signal_closeMainWindow, w, &W::slot_exitWithoutNotice);
    // The window's row stands before the tray's. Each row moves its connection to the end, so
    // after both the window is again ahead of the tray; the other way round the order would be
    // left reversed.
    QTest::newRow("profile, window") << reconnect(relay, &S::signal_myProfileReceived, w, &W::slot_setMyProfileData);
    QTest::newRow("profile, tray") << reconnect(relay, &S::signal_myProfileReceived, tray, &T::slot_setSystemToolTip);
    QTest::newRow("logger changed") << reconnect(relay, &S::signal_loggerChanged, w, &W::slot_loggerChanged);
    // The type has to be named here: restored as an automatic connection, the slot would be queued
    // when another thread emits, and the case above relies on it running inside the emit.
    QTest::newRow("disconnected") << reconnect(relay, &S::signal_disConnectNet, w, &W::slot_disconnectnet,
                                               Qt::DirectConnection);
    QTest::newRow("connected") << reconnect(relay, &S::signal_isConnected, w, &W::slot_IsConnected);
    QTest::newRow("socket error") << reconnect(relay, &S::signal_changeSocketError, w, &W::slot_changeSocketError);
    QTest::newRow("warn close") << reconnect(warn, &MainWindowWarn::signal_close, w, &W::slot_exit);
    QTest::newRow("warn hide") << reconnect(warn, &MainWindowWarn::signal_hide, w, &W::slot_hideByBtnClose);
    QTest::newRow("no hide") << reconnect(relay, &S::signal_noHide, w, &W::slot_nohide);
    QTest::newRow("login") << reconnect(relay, &S::signal_login, w, &W::slot_login);
    QTest::newRow("logout") << reconnect(relay, &S::signal_logout, w, &W::slot_logout);
    QTest::newRow("forced out") << reconnect(relay, &S::signal_forceLogoutByMobile, w, &W::slot_forceLogoutByMobile);
    QTest::newRow("friend head") << reconnect(relay, &S::signal_UpdateFrdHead, w, &W::slot_updateFrdHead);
    QTest::newRow("locked") << reconnect(relay, &S::signal_accountHasLocked, w, &W::slot_accountHasLocked);
    QTest::newRow("close button") << reconnect(buttons, &CMacMinMaxButton::closeClicked, w, &W::slot_closeAll);
    QTest::newRow("min button") << reconnect(buttons, &CMacMinMaxButton::minClicked, w, &W::slot_showMini);
    QTest::newRow("max button") << reconnect(buttons, &CMacMinMaxButton::maxClicked, w, &W::slot_showMax);
    QTest::newRow("reopen") << reconnect(relay, &S::signal_application_reopen, w, &W::slot_reopen);
    QTest::newRow("skin change") << reconnect(relay, &S::signal_skinChange, w, &W::slot_skinChange);
    QTest::newRow("new version") << reconnect(relay, &S::signal_receiveNewVersion, w, &W::slot_receiveNewVersion);
    QTest::newRow("register state")
        << reconnect(relay, &S::signal_notifyRegisterState, w, &W::slot_notifyRegisterState);
    HttpMgr* http = HttpMgr::instance();
    QTest::newRow("notice count") << reconnect(http, &HttpMgr::signal_getNoticeCountDone, w, &W::slot_getNoticeCountDone);
    QTest::newRow("cloud promotion")
        << reconnect(http, &HttpMgr::signal_getCloudPromotionEnableFinished, w, &W::slot_getCloudPromotionEnableFinished);
    QTest::newRow("concern list")
        << reconnect(http, &HttpMgr::signal_queryConcernPeopleListFinished, w, &W::slot_queryConcernPeopleListFinished);
    GrayUpdateMsgBox* gray = GrayUpdateMsgBox::getInstance();
    QTest::newRow("gray update")
        << reconnect(gray, &GrayUpdateMsgBox::signal_updateNewestGrayVersion, w, &W::slot_updateNewestGrayVersion);
    QTest::newRow("gray no more")
        << reconnect(gray, &GrayUpdateMsgBox::signal_noMoreRemind, w, &W::slot_noMoreRemindCurtGrayUpdate);
}

// Each connection exists: disconnecting it succeeds. It is put back (last in order).
void TestShellCases::connectionsExist()
{
    QFETCH(Reconnect, reconnect);
    // This call both checks and restores. The fetched variable hides the function template of the
    // same name.
    QVERIFY(reconnect());
}

// A login after the first one checks the network limit, and the answer reaches the window.
void TestShellCases::networkLimitReachesWindow()
{
    m_double.answerAt(QUrl(CUrlConfig::getNetworkInfoUrl()).path(), 200,
                      QByteArray("{\"code\":0,\"data\":{\"networkLimit\":true}}"));
    // Starts from false, so the true seen below can only have come with the service's answer.
    CommonFun::setNetworkLimited(false);
    // With a card list already known, the login does not ask the server for one, as in the 4176
    // row of effects_data().
    CommonFun::setMultipleVcardList({MULTIPLEVCARD()});
    window()->slot_disconnectnet(true);
    send(4176, payloadOf(1));
    QTRY_VERIFY_WITH_TIMEOUT(CommonFun::isNetworkLimited(), 15000);
    // The limit is kept in shared data and would otherwise stay on after this case.
    CommonFun::setNetworkLimited(false);
    window()->hide();
}

// The cases show real widgets, so they need a full application object and a window system, unlike
// the tests that run without a GUI.
QTEST_MAIN(TestShellCases)
#include "tst_shellcases.moc"
