/*
 * Drives the single emoticon picker through its slots and buttons, as the store, the services and
 * a user would, and checks what it shows and what it posts to the chat plugins. A temporary home
 * and four test plugins stand behind it: event filters on the plugins' receivers record the
 * events, and hooks answer the dialogs. The recorded lists are shared and emptied before a test,
 * while the picker, its mode and the store carry over, so tests first bring the picker to a known
 * state. Results from other threads are awaited by polling or by waiting for idle.
 */
#include "../appcore/TestPluginFolder.h"
#include "DpiChild.h"
#include "EmoticonFixtures.h"
#include "FifoReaderWatch.h"
#include "HostileHeads.h"
#include "HostilePictures.h"
#include "LoopbackServer.h"
#include "StoreHome.h"
#include "TestWait.h"
#include "WindowShots.h"

#include "appcore/MainEventProcess.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CUserConfigCache.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "common/ModuleIds.h"
#include "constants/CUrlConfig.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CPushBttonWithMenu.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/CImageSelect.h"
#include "emoticon/CImageTable.h"
#include "emoticon/EmojiPlatformDatabaseInterface.h"
#include "emoticon/EmoticonModal.h"
#include "emoticon/EmoticonSets.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSslConfiguration>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <json/json.h>

#include <memory>

using namespace EmoticonFixtures;

namespace {

// Given to StoreHome and also used by the promotion tests as the name of the user's folder, so the
// two have to agree.
const QString kUser = QStringLiteral("u7001");
// The chat the picker is opened for. Store reports that name another chat are expected to change
// nothing.
const QString kJid = QStringLiteral("peer@host");

// One event as one plugin received it, so an event posted to two plugins gives two records. The
// code decides what is filled in: a hidden event sets flag and value, a selection sets texts and
// value.
struct Seen
{
    QString plugin;
    int code = 0;
    QStringList texts;
    bool flag = false;
    // The picker's mode, carried by both kinds of event; -1 until it has been read.
    int value = -1;
};

// Reads the picker's events where the chat plugins receive them.
class Tap : public QObject
{
public:
    // Borrows the list, which the test class owns. The taps share one list, so the records stand
    // in order of arrival across the plugins.
    Tap(const QString& name, QList<Seen>* seen)
        : m_name(name)
        , m_seen(seen)
    {
    }

    // A listener without effect on delivery: it returns false on every path, so the receiver still
    // gets the event.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type number is compared first; the cast then turns away an event that has the number
        // but is of another class.
        auto* bus = event->type() == BaseEvent::EventType ? dynamic_cast<BaseEvent*>(event) : nullptr;
        if (!bus)
            return false;
        Seen seen{m_name, bus->code, {}, false, -1};
        // The stream reads a copy, so the payload that goes on to the plugin stays as it was sent.
        // The fields have to be read in the order they were written.
        QByteArray payload = bus->payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        // The flag is true when the picker was just shown and false when it was hidden, although
        // the name of the code speaks of hiding alone. The mode follows it.
        if (bus->code == MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN) {
            in >> seen.flag >> seen.value;
        } else if (bus->code == MainEventProcess::EVT_EMOTICON_SELECTED
                   || bus->code == MainEventProcess::EVT_EMOTICON_SELECTED_2) {
            // In order: the chat the picker is open for, the emoticon's shortcut and the path of
            // its picture, followed by the mode.
            QString a, b, c;
            in >> a >> b >> c >> seen.value;
            seen.texts = QStringList{a, b, c};
        } else {
            // Other bus events are left out of the list, so the counts in the tests cover the
            // picker's own events.
            return false;
        }
        m_seen->append(seen);
        return false;
    }

private:
    QString m_name;
    QList<Seen>* m_seen;
};

// Keeps the window system's activation changes from hiding the picker in the middle of a
// test; the test that checks auto-hide lets them through.
class DeactivationGate : public QObject
{
public:
    // While false, the filter returns true for WindowDeactivate and the picker never receives it.
    // deactivationHides opens the gate for its own run and closes it through a scope guard.
    bool open = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        return !open && event->type() == QEvent::WindowDeactivate;
    }
};

// Builds records that merely name e0.png, e1.png and so on; no file is written, so they serve
// tests that count or compare rows. A count of 0 gives an empty list.
QList<GIFEMOTICON> records(const QString& folder, int count)
{
    QList<GIFEMOTICON> list;
    for (int n = 0; n < count; ++n) {
        GIFEMOTICON record;
        record.strImagePath = folder + QStringLiteral("/e%1.png").arg(n);
        list << record;
    }
    return list;
}

// The value of role in each row of a grid.
QStringList column(CImageTable* table, int role)
{
    QStringList values;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        values << table->model()->index(row, 0).data(role).toString();
    return values;
}

// An id that is not in the grid gives row -1 and so an empty path. Should an id appear twice, the
// first row wins.
QString pathOf(CImageTable* table, const QString& requestId)
{
    const int row = column(table, CImageTable::RequestIdRole).indexOf(requestId);
    return row < 0 ? QString() : table->model()->index(row, 0).data(CImageTable::ImagePathRole).toString();
}

// Compares the text shown, which equals the key as long as no translator is installed. Returns
// null if the button has no such entry.
QAction* menuEntry(QWidget* button, const QString& text)
{
    for (QAction* action : button->findChildren<QAction*>())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// The emoticon picker on the real store in a temporary home; chat plugins record what it
// sends, and the test answers its dialogs.
class TestImageSelect : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreHome> m_home;
    // Has to last until the plugins are unloaded, so cleanupTestCase resets it after that.
    std::unique_ptr<TestPluginFolder> m_plugins;
    // Kept for the whole run, because the receivers call these filters for as long as they are
    // installed. Shared pointers are used as QList needs elements it can copy.
    QList<std::shared_ptr<Tap>> m_taps;
    // Filled by the taps. A test waits for the events of its own preparation and then clears the
    // list, or those would be counted with the step under test.
    QList<Seen> m_seen;
    QStringList m_tips;         // texts of tips and notices, in order
    QStringList m_typed;        // names the input dialog gets, in turn; then it is cancelled
    QStringList m_files;        // what the next file dialog answers
    // Some tests delete the picker and ask for a new one. No widget pointer may be kept from one
    // test to the next, and a new picker needs the gate installed again.
    CImageSelect* m_picker = nullptr;
    DeactivationGate m_gate;

    CEmoticonManager* store() { return CEmoticonManager::instance(); }
    // Looks the widget up by object name below the current picker, at each call, so it stays right
    // after the picker is replaced. The result is null if the name or the type does not match.
    template <typename T> T* child(const char* name) { return m_picker->findChild<T*>(QLatin1String(name)); }
    CImageTable* defineTable() { return child<CImageTable>("defineTable"); }
    int defineRows() { return defineTable()->model()->rowCount(); }

    // What the picker handed on: every event but its hiding.
    QList<Seen> chosenOnes() const
    {
        QList<Seen> out;
        for (const Seen& s : m_seen)
            if (s.code != MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN)
                out << s;
        return out;
    }

    // Counts are per receiving plugin: one showing or hiding reaches two of the four, so it adds
    // two records.
    QList<Seen> seenOf(int code) const
    {
        QList<Seen> out;
        for (const Seen& s : m_seen)
            if (s.code == code)
                out << s;
        return out;
    }

    // The picker showing the user's group g1 of count emoticons.
    void showGroup(int count)
    {
        // Callers have to name g1 in setUserGroups first; otherwise the bar has no button for it.
        m_home->setGroupSize(QStringLiteral("g1"), 0);
        QMap<QString, QList<GIFEMOTICON>> groups = m_home->context().getEmoticonGroupMap();
        // The records go straight into the context's map, so no pictures have to be imported
        // however large count is.
        groups.insert(QStringLiteral("g1"), records(m_home->pictures(), count));
        m_home->context().setEmoticonGroupMap(groups);
        m_picker->slot_loadedDefineEmo();
        m_picker->refreshGroups();
        // Looked up after the refresh, so that a button from before it is not the one clicked.
        QAbstractButton* button = m_picker->groupBarButtons().value(QStringLiteral("g1"));
        // A failed check leaves this helper and not the test that called it, which goes on to its
        // next line.
        QVERIFY(button);
        // If g1 is current already, going through "default" first makes the click below a real
        // change of group.
        if (m_picker->currentGroupKey() == QLatin1String("g1"))
            m_picker->groupBarButtons().value(QObject::tr("default"))->click();
        button->click();
        QCOMPARE(m_picker->currentGroupKey(), QStringLiteral("g1"));
    }

    // Tells the picker the bar's greatest value, as a scroll to the end would, without moving the
    // bar itself.
    void scrollToBottom() { m_picker->slot_tableViewValueChang(defineTable()->verticalScrollBar()->maximum()); }

    void setUserGroups(const QStringList& names)
    {
        for (const QString& name : store()->userGroups())
            store()->deleteGroup(name);
        // The deletions have to be finished before the names are added, so that a name used by an
        // earlier test starts as a new group.
        StoreHome::waitIdle();
        for (const QString& name : names)
            store()->addGroup(name);
        // Sets the order outright, so the result does not depend on where the store puts an added
        // group.
        store()->setGroupOrder(names);
        StoreHome::waitIdle();
        // The store was changed directly, so the picker has to be told to build its bar again.
        m_picker->refreshGroups();
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<StoreHome>(kUser);
        QVERIFY(m_home->isValid());
        m_plugins = std::make_unique<TestPluginFolder>();
        const QStringList names{"BrelinView", "Caldune", "Wendrix", "Lorvick"};
        for (const QString& name : names)
            QVERIFY(m_plugins->add(name));
        PluginManager::getInstance()->setPluginFolder(m_plugins->path());
        PluginManager::getInstance()->loadPlugin();
        // Runs parallel to names: ids[n] and names[n] belong to the same plugin. The pair is used
        // for loading it and for labelling its tap, so both lists have to keep the same order.
        const QList<const char*> ids{PLUGIN_ID_BRELINVIEW, PLUGIN_ID_CALDUNE, PLUGIN_ID_WENDRIX, PLUGIN_ID_LORVICK};
        for (int n = 0; n < ids.size(); ++n) {
            // A plugin that loadPlugin has loaded already is left alone; one that is absent is
            // loaded by its file name.
            if (!PluginManager::getInstance()->getPlugin(QLatin1String(ids[n])))
                PluginManager::getInstance()->loadPluginDllInst(names[n] + QStringLiteral(".dll"));
            PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(ids[n]));
            QVERIFY2(plugin, ids[n]);
            m_taps << std::make_shared<Tap>(names[n], &m_seen);
            plugin->eventReceiver()->installEventFilter(m_taps.last().get());
        }
        // Records the text instead of having a tip shown; the first argument is not kept.
        CEmoticonManager::setTipHook([this](const QString&, const QString& text) { m_tips << text; });
        // Stands in for running a modal window: 1 accepts it and 0 cancels it. A dialog that asks
        // for a group name gets the next entry of m_typed and is cancelled when none is left, so a
        // refused name cannot keep the dialog coming back. Other BaseDialogEx windows are notices
        // or questions, which are noted in m_tips and accepted.
        EmoticonModal::setHook([this](QWidget* window) {
            auto* dialog = qobject_cast<BaseDialogEx*>(window);
            // A window of another class is cancelled and leaves no trace in the lists.
            if (!dialog)
                return 0;
            auto* content = dialog->findChild<QLabel*>(QStringLiteral("m_labContent"));
            auto* title = dialog->findChild<QLabel*>(QStringLiteral("titleLabel"));
            const QString text = content ? content->text() : QString();
            const QString heading = title ? title->text() : QString();
            // The two name dialogs are told apart by their untranslated headings. With a
            // translator installed they would be taken for notices.
            if (heading == QLatin1String("newgroup") || heading == QLatin1String("changeGroupName")) {
                if (m_typed.isEmpty())
                    return 0;
                dialog->editText = m_typed.takeFirst();
                return 1;
            }
            m_tips << text;
            return 1;
        });
        // Answers one file dialog and then forgets the files. A later dialog gets an empty list
        // unless the test sets m_files again.
        EmoticonModal::setFileHook([this](EmoticonModal::FileKind, const QString&) {
            const QStringList files = m_files;
            m_files.clear();
            return files;
        });
        m_picker = CImageSelect::instance();
        // Asking twice has to give the same object, since the tests drive the picker through
        // m_picker while other code may ask for the instance.
        QCOMPARE(CImageSelect::instance(), m_picker);
        m_picker->installEventFilter(&m_gate);
    }

    void cleanupTestCase()
    {
        // The picker goes first, while the store, the plugins and the home still exist. Then the
        // store finishes its work, and after that the hooks are removed, because they capture this
        // object.
        delete m_picker;
        StoreHome::waitIdle();
        EmoticonModal::setHook({});
        EmoticonModal::setFileHook({});
        CEmoticonManager::setTipHook({});
        // The plugins are unloaded while their files are still there; the temporary folder goes
        // afterwards.
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        m_plugins.reset();
        m_home.reset();
    }

    void init()
    {
        // Delivers what the last test left posted before the lists are cleared. The other way
        // round, those events would be counted in the coming test.
        QCoreApplication::sendPostedEvents();
        m_seen.clear();
        m_tips.clear();
        m_typed.clear();
        m_files.clear();
        // The row "add tile offline" of selection leaves the context offline, so the connection is
        // put back before each test.
        m_home->context().setConnected(true);
    }

    // ---- opening ----

    void opening_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("tvEmoji");
        QTest::newRow("0") << 0 << true << true;
        QTest::newRow("1") << 1 << true << true;
        // Modes 2 to 4 lack the buttons for sets, custom and cloud emoticons, which full stands
        // for; mode 4 lacks the TV emoji as well.
        QTest::newRow("2") << 2 << false << true;
        QTest::newRow("3") << 3 << false << true;
        QTest::newRow("4") << 4 << false << false;
    }
    void opening()
    {
        QFETCH(int, mode);
        QFETCH(bool, full);
        QFETCH(bool, tvEmoji);
        // The row for mode 1 goes through mode 0, which the row before it left showing. Without
        // this call, asking for mode 0 again would close the picker instead of opening it.
        m_picker->hidePicker();
        // Another mode first, so the tested one is a change of mode.
        m_picker->showPicker(kJid, mode == 1 ? 0 : 1);
        // The events arrive later than the call, so both plugins' records are awaited before the
        // list is cleared.
        QTRY_COMPARE(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size(), 2);
        m_seen.clear();
        m_picker->showPicker(kJid, mode);
        QVERIFY(m_picker->isVisible());
        QCOMPARE(m_picker->currentButton(), child<QAbstractButton>("btnDefault"));
        QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
        // Each of the three has to be hidden exactly when full is false.
        for (const char* name : {"Set_Emo", "btnDefine", "btnCloud"})
            QVERIFY2(child<QWidget>(name)->isHidden() != full, name);
        QCOMPARE(m_picker->setBar().first()->isHidden(), !full);
        QCOMPARE(child<QWidget>("btnTvEmoji")->isHidden(), !tvEmoji);
        QVERIFY(child<QWidget>("btnPromotion")->isHidden());
        QTRY_COMPARE(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size(), 2);
        QVERIFY(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).first().flag);

        // The same mode toggles: hides and posts false, then shows and posts true.
        m_seen.clear();
        m_picker->showPicker(kJid, mode);
        QVERIFY(!m_picker->isVisible());
        m_picker->showPicker(kJid, mode);
        QVERIFY(m_picker->isVisible());
        QTRY_COMPARE(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size(), 4);
        // The flags of one plugin are enough: a hide and a show give four records, and taking both
        // plugins' would list each flag twice.
        QList<bool> flags;
        for (const Seen& s : seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN)) {
            QCOMPARE(s.value, mode);
            if (s.plugin == QLatin1String("Caldune"))
                flags << s.flag;
        }
        QCOMPARE(flags, (QList<bool>{false, true}));
    }

    void deactivationHides()
    {
        // Makes the start independent of the test before: the second call is a change of mode, so
        // it leaves the picker shown in mode 0. Two calls with two receivers give the four records
        // awaited below.
        m_picker->showPicker(kJid, 3);
        m_picker->showPicker(kJid, 0);
        QVERIFY(m_picker->isVisible());
        QTRY_COMPARE(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size(), 4);
        m_seen.clear();
        m_gate.open = true;
        // Closes the gate again even when a check below ends the test early.
        const auto close = qScopeGuard([this] { m_gate.open = false; });
        // The event is sent by hand, so the test does not depend on the window system taking the
        // focus away.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(m_picker, &deactivate);
        // Hiding may follow the event with a delay, so the state is polled and not read at once.
        QTRY_VERIFY_WITH_TIMEOUT(!m_picker->isVisible(), TestWait::bound(500));
        QTRY_COMPARE(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size(), 2);
        for (const Seen& s : seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN)) {
            QCOMPARE(s.flag, false);
            QCOMPARE(s.value, 0);
        }
    }

    // ---- selection ----

    void selection_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("picture");   // "good", "damaged" or the add tile
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("code");          // 0: nothing sent
        QTest::addColumn<QStringList>("receivers");
        QTest::addColumn<QString>("notice");
        // Both lists are in alphabetical order, because the test sorts the names it received
        // before comparing.
        const QStringList four{"BrelinView", "Caldune", "Lorvick", "Wendrix"};
        const QStringList two{"BrelinView", "Caldune"};
        // No file is made at this path; the row needs just the path of the add tile's icon.
        const QString tile = QStringLiteral("/x/Resources/images/icon/addImage.png");
        // A built-in set goes to all four plugins under one code. A picture from a group, the
        // cloud or the promotions goes to two of them under the other code.
        QTest::newRow("built-in") << QObject::tr("pellowemotion") << "good" << true << true
                                  << int(MainEventProcess::EVT_EMOTICON_SELECTED) << four << QString();
        QTest::newRow("tv emoji") << QObject::tr("tvemojiemotion") << "good" << true << true
                                  << int(MainEventProcess::EVT_EMOTICON_SELECTED) << four << QString();
        QTest::newRow("custom") << "g1" << "good" << true << true
                                << int(MainEventProcess::EVT_EMOTICON_SELECTED_2) << two << QString();
        QTest::newRow("cloud") << QObject::tr("cloudImg") << "good" << true << true
                               << int(MainEventProcess::EVT_EMOTICON_SELECTED_2) << two << QString();
        QTest::newRow("promotion") << QObject::tr("prompImg") << "good" << true << true
                                   << int(MainEventProcess::EVT_EMOTICON_SELECTED_2) << two << QString();
        QTest::newRow("hidden") << QObject::tr("pellowemotion") << "good" << true << false << 0 << QStringList()
                                << QString();
        QTest::newRow("damaged") << "g1" << "damaged" << true << true << 0 << QStringList()
                                 << "cloudImgBeDeleted";
        QTest::newRow("missing") << "g1" << "missing" << true << true << 0 << QStringList() << "cloudImgBeDeleted";
        QTest::newRow("add tile offline") << QObject::tr("cloudImg") << tile << false << true << 0 << QStringList()
                                          << "yourImIsOffline";
    }
    void selection()
    {
        QFETCH(QString, group);
        QFETCH(QString, picture);
        QFETCH(bool, online);
        QFETCH(bool, visible);
        QFETCH(int, code);
        QFETCH(QStringList, receivers);
        QFETCH(QString, notice);
        m_home->context().setConnected(online);
        // "good", "damaged" and "missing" are turned into paths below; other text, such as the add
        // tile's path, is used as it stands.
        QString path = picture;
        if (picture == QLatin1String("good"))
            path = writePicture(m_home->pictures(), 7);
        else if (picture == QLatin1String("damaged"))
            writeText(path = m_home->pictures() + QStringLiteral("/broken.png"), "not a picture");
        else if (picture == QLatin1String("missing"))
            path = m_home->pictures() + QStringLiteral("/gone.png");
        // A call for the mode already on show hides the picker. The second call then brings it
        // back, so it ends up visible in mode 1 from either state.
        m_picker->showPicker(kJid, 1);
        if (!m_picker->isVisible())
            m_picker->showPicker(kJid, 1);
        if (!visible)
            m_picker->hidePicker();
        // One call gives two records and a hide followed by a show gives four, so the wait asks
        // for at least two. A hidden event that comes after the clearing does no harm, as the
        // checks skip that kind.
        QTRY_VERIFY(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size() >= 2);
        m_seen.clear();

        m_picker->slot_selectEmoticon(group, QStringLiteral("[smile]"), path);
        // A picture of a group has its header read on a worker: the click returns first.
        const bool later = group == QLatin1String("g1") || (code == MainEventProcess::EVT_EMOTICON_SELECTED_2);
        // Covers the rows for group, cloud and promotion pictures. The built-in sets and the add
        // tile are left out, as they may answer within the call.
        if (later)
            QVERIFY(chosenOnes().isEmpty() && m_tips.isEmpty());
        // Watches both lists together, since a row ends either in events or in a single notice.
        // The row "hidden" expects neither.
        QTRY_VERIFY_WITH_TIMEOUT(chosenOnes().size() == receivers.size() && m_tips.size() == (notice.isEmpty() ? 0 : 1),
                                 TestWait::bound(1000));

        QStringList got;
        for (const Seen& s : m_seen) {
            if (s.code == MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN)
                continue;
            // One choice must not reach the plugins under both codes, so each record's code is
            // compared.
            QCOMPARE(s.code, code);
            QCOMPARE(s.texts, (QStringList{kJid, QStringLiteral("[smile]"), path}));
            // The mode in which the picker was opened above.
            QCOMPARE(s.value, 1);
            got << s.plugin;
        }
        got.sort();
        QCOMPARE(got, receivers);
        QCOMPARE(m_tips, notice.isEmpty() ? QStringList() : QStringList{notice});
        // A notice keeps the picker open; a choice closes it.
        QCOMPARE(m_picker->isVisible(), visible && !notice.isEmpty());
    }

    // A choice waits for its picture's header: a second click meanwhile replaces it (one
    // picture is sent, the last one), and a picker closed meanwhile sends nothing.
    void choiceWhileItsHeaderIsRead_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("another picture clicked") << "click";
        QTest::newRow("picker closed") << "hide";
    }

    void choiceWhileItsHeaderIsRead()
    {
        QFETCH(QString, then);
        const QString first = writePicture(m_home->pictures(), 7);
        const QString second = m_home->pictures() + QStringLiteral("/second.png");
        // QFile::copy does not overwrite, and the first row leaves its copy behind.
        QFile::remove(second);
        QVERIFY(QFile::copy(first, second));
        m_picker->showPicker(kJid, 1);
        if (!m_picker->isVisible())
            m_picker->showPicker(kJid, 1);
        QTRY_VERIFY(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size() >= 2);
        m_seen.clear();

        // No event loop runs between this call and the next, so a queued answer for the first
        // picture cannot be handled before the second click or the hiding.
        m_picker->slot_selectEmoticon(QStringLiteral("g1"), QStringLiteral("[smile]"), first);
        if (then == QLatin1String("click"))
            m_picker->slot_selectEmoticon(QStringLiteral("g1"), QStringLiteral("[smile]"), second);
        else
            m_picker->hidePicker();
        // Waits for the header reads to end. Looking sooner would prove nothing for the row that
        // expects no event.
        QVERIFY(HostileHeads::settle());
        QStringList paths;
        for (const Seen& seen : chosenOnes())
            paths << seen.texts.value(2);
        // The second path stands twice because two plugins receive the one choice.
        const QStringList sent = then == QLatin1String("click") ? QStringList({second, second}) : QStringList();
        QCOMPARE(paths, sent);
        QVERIFY(m_tips.isEmpty());
    }

    // A picture chosen from a group was sent or saved by others. Only its header is read, on
    // the one opened file: nothing is decoded on the GUI thread (memory stays where it was), no
    // FIFO is opened, and a file the allow-list refuses is never handed to the chat.
    void selectionFromOutside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sent");
        // Decoded at four bytes a pixel this picture would take about 195 MiB (8000 x 6400 x 4
        // bytes). The bound of 64 MiB below therefore fails if it is decoded, while its header
        // alone lets it be sent.
        QTest::newRow("8000x6400 PNG") << HostileHeads::big() << true;
        for (const char* name : {"fifo.png", "svgz-bomb.png", "svg-data-uris.png", "svg-fifo-image.gif",
                                 "lying-directory.ico", "huge.png", "huge.gif"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void selectionFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, sent);
        // The prefix keeps the extension, so that chosen-huge.gif still looks like a GIF by name.
        const QString path = m_home->pictures() + QStringLiteral("/chosen-") + name;
        // Lives to the end of the test, as it is asked below which FIFOs were opened.
        const HostileHeads::Row row(name, path);
        QVERIFY(row.isValid());
        m_picker->showPicker(kJid, 1);
        if (!m_picker->isVisible())
            m_picker->showPicker(kJid, 1);
        QTRY_VERIFY(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size() >= 2);
        m_seen.clear();

        // The wait is inside the measured function, so the growth covers the worker's reading as
        // well as the click.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            m_picker->slot_selectEmoticon(QStringLiteral("g1"), QStringLiteral("[smile]"), path);
            // Its header is read on a worker: nothing of it here.
            QVERIFY(chosenOnes().isEmpty() && m_tips.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(chosenOnes().size() == (sent ? 2 : 0) && m_tips.size() == (sent ? 0 : 1),
                                     TestWait::bound(1000));
        });

        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QVERIFY2(row.fifosOpened().isEmpty(), qPrintable(row.fifosOpened().join(QLatin1Char(' '))));
        const QList<Seen> chosen = seenOf(MainEventProcess::EVT_EMOTICON_SELECTED_2);
        // Counted again out here, because a failing check inside the lambda ends the lambda and
        // not the test.
        QCOMPARE(chosen.size(), sent ? 2 : 0);
        for (const Seen& s : chosen)
            QCOMPARE(s.texts, (QStringList{kJid, QStringLiteral("[smile]"), path}));
        // A refused file gives the same notice as a damaged or missing one, and the picker stays
        // open after it.
        QCOMPARE(m_tips, sent ? QStringList() : QStringList{QStringLiteral("cloudImgBeDeleted")});
        QCOMPARE(m_picker->isVisible(), !sent);
    }

    // ---- the custom table's window ----

    void customWindow()
    {
        m_picker->showPicker(kJid, 0);
        if (!m_picker->isVisible())
            m_picker->showPicker(kJid, 0);
        setUserGroups({QStringLiteral("g1")});

        // A page is 24 rows. A group of 24 fits in the first page, so scrolling adds nothing.
        showGroup(24);
        QCOMPARE(defineRows(), 24);
        scrollToBottom();
        QCOMPARE(defineRows(), 24);

        // The 25th emoticon waits for a scroll: 24 rows before it, 25 after.
        showGroup(25);
        QCOMPARE(defineRows(), 24);
        scrollToBottom();
        QCOMPARE(defineRows(), 25);
        // An index one past the last emoticon shown, so it equals the group's size once the end is
        // reached.
        QCOMPARE(m_picker->windowAfterLast(), 25);

        showGroup(200);
        int steps = 0;
        // With 24 more at each step, 24 grows to 200 in eight steps (176 / 24, rounded up). The
        // cap of 20 ends the loop should the window stop growing.
        while (m_picker->windowAfterLast() < 200 && steps++ < 20) {
            scrollToBottom();
            // The window may stay a page above the 96 rows it keeps, but must not grow with the
            // group.
            QVERIFY(defineRows() <= 96 + 24);
            QCOMPARE(defineRows(), m_picker->windowAfterLast() - m_picker->windowFirst());
        }
        QCOMPARE(m_picker->windowAfterLast(), 200);
        // 200 emoticons do not fit into the window, so the first ones must have been dropped from
        // it.
        QVERIFY(m_picker->windowFirst() > 0);
    }

    void customAdded_data()
    {
        QTest::addColumn<int>("groupSize");
        QTest::addColumn<QString>("jid");
        QTest::addColumn<int>("added");
        // The window is filled up to 96 rows: 94 leaves room for 2 of the 5 new emoticons, and 96
        // for none.
        QTest::newRow("94 rows take 2") << 94 << kJid << 2;
        QTest::newRow("96 rows take none") << 96 << kJid << 0;
        QTest::newRow("another chat") << 94 << "other@host" << 0;
    }
    void customAdded()
    {
        QFETCH(int, groupSize);
        QFETCH(QString, jid);
        QFETCH(int, added);
        m_picker->showPicker(kJid, 0);
        setUserGroups({QStringLiteral("g1")});
        showGroup(groupSize);
        // Three scrolls are enough for 94 or 96 rows (24, 48, 72, then the end); the fourth finds
        // nothing more to load.
        for (int n = 0; n < 4; ++n)
            scrollToBottom();
        QCOMPARE(m_picker->windowAfterLast(), groupSize);
        const QList<GIFEMOTICON> fresh = records(m_home->pictures() + QStringLiteral("/new"), 5);
        // The last argument is the size of the group with the five new emoticons counted in.
        m_picker->slot_AddEmot(jid, QStringLiteral("g1"), fresh, groupSize + 5);
        QCOMPARE(m_picker->windowAfterLast(), groupSize + added);
        // With at most 96 rows the window still begins at 0, so the number of rows and the end
        // index agree.
        QCOMPARE(defineRows(), groupSize + added);
    }

    void deletedRefillsWindow()
    {
        m_picker->showPicker(kJid, 0);
        setUserGroups({QStringLiteral("g1")});
        showGroup(120);
        for (int n = 0; n < 4; ++n)
            scrollToBottom();
        // Four scrolls load 24, 48, 72, 96 and finally 120 emoticons. Keeping 96 of them moves the
        // start to 24.
        QCOMPARE(m_picker->windowFirst(), 24);
        QCOMPARE(m_picker->windowAfterLast(), 120);
        // The store has deleted emoticons; each report shrinks the window by one.
        m_home->setGroupSize(QStringLiteral("g1"), 41);
        QMap<QString, QList<GIFEMOTICON>> groups = m_home->context().getEmoticonGroupMap();
        // The context's list is cut to the same 41 that the home reports, so the picker meets one
        // size wherever it asks.
        groups.insert(QStringLiteral("g1"), records(m_home->pictures(), 41));
        m_home->context().setEmoticonGroupMap(groups);
        m_picker->slot_delemo(QStringLiteral("other@host"));
        // A report for another chat must not shrink this window.
        QCOMPARE(m_picker->windowAfterLast(), 120);
        int guard = 0;
        // The end falls by one with each report, from 120 to 48, which takes 72 of them. The guard
        // of 200 ends the loop should the start never reach 0.
        while (m_picker->windowFirst() > 0 && guard++ < 200)
            m_picker->slot_delemo(kJid);
        QCOMPARE(m_picker->windowFirst(), 0);
        // When the start goes back to 0, the earlier page of 24 joins the 24 rows that were left.
        QCOMPARE(m_picker->windowAfterLast(), 48);
    }

    // Store reports for another chat or group leave the custom table alone.
    void reportsForOthersIgnored()
    {
        m_picker->showPicker(kJid, 0);
        setUserGroups({QStringLiteral("g1")});
        showGroup(3);
        auto* pages = child<QStackedWidget>("selfDefineStackWidget");
        const QStringList before = column(defineTable(), CImageTable::ImagePathRole);
        // This path is not one of the group's three records, so finding it in row 0 can come from
        // the report alone.
        const QString moved = writePicture(m_home->pictures() + QStringLiteral("/moved"), 51);
        m_picker->slot_moveToFirst(QStringLiteral("other"), moved);
        m_picker->slot_delAllEmotion(QStringLiteral("other@host"));
        QCOMPARE(column(defineTable(), CImageTable::ImagePathRole), before);
        // Page 0 holds the table; page 1 takes its place once the group has lost its emoticons, as
        // the last lines check.
        QCOMPARE(pages->currentIndex(), 0);

        m_picker->slot_moveToFirst(QStringLiteral("g1"), moved);
        QCOMPARE(column(defineTable(), CImageTable::ImagePathRole).value(0), moved);
        m_picker->slot_delAllEmotion(kJid);
        QCOMPARE(pages->currentIndex(), 1);
    }

    // ---- group bar and group menu ----

    void groupBarEntries()
    {
        m_picker->showPicker(kJid, 0);
        QStringList names;
        for (int n = 1; n <= 10; ++n)
            names << QStringLiteral("g%1").arg(n);
        setUserGroups(names);
        // The ten user groups and "default", which the picker adds itself.
        QCOMPARE(m_picker->groupOrder().size(), 11);
        const QString def = QObject::tr("default");
        // A missing button or entry counts as enabled. A check that an entry is disabled therefore
        // cannot pass merely because the entry is not there.
        auto enabled = [this](const QString& group, const char* key) {
            QAbstractButton* button = m_picker->groupBarButtons().value(group);
            QAction* action = button ? menuEntry(button, QString::fromLatin1(key)) : nullptr;
            return action ? action->isEnabled() : true;
        };
        QVERIFY(m_picker->groupBarButtons().contains(def));
        for (const char* key : {"topPostion", "moveFrontGroup", "renameGroup", "moveBackGroup", "delGroup"})
            QVERIFY2(!enabled(def, key), key);
        // g1 is the first of the user's groups: nothing but "default" stands before it, so it can
        // move back but not to the front.
        QVERIFY(!enabled(QStringLiteral("g1"), "topPostion"));
        QVERIFY(!enabled(QStringLiteral("g1"), "moveFrontGroup"));
        QVERIFY(enabled(QStringLiteral("g1"), "moveBackGroup"));
        // With ten user groups the entry that adds another one is disabled on every button shown.
        for (const QString& group : m_picker->groupBarButtons().keys())
            QVERIFY(!enabled(group, "addDiscussion"));

        // Page down to the end, then back to the start.
        auto* pageUp = child<CIconButtonEx>("pageUpBtn");
        auto* pageDown = child<CIconButtonEx>("pageDownBtn");
        QVERIFY(pageDown->isEnabled());
        QVERIFY(!pageUp->isEnabled());
        int guard = 0;
        // Eleven steps suffice if each one moves the bar by at least one group. The guard stops
        // the loop if the button never becomes disabled.
        while (pageDown->isEnabled() && guard++ < 11)
            m_picker->slot_pageDownBtnClicked();
        QVERIFY(m_picker->groupBarButtons().contains(QStringLiteral("g10")));
        // The last group has nowhere further back to go.
        QVERIFY(!enabled(QStringLiteral("g10"), "moveBackGroup"));
        QVERIFY(pageUp->isEnabled());
        QVERIFY(pageUp->isVisibleTo(m_picker));
        guard = 0;
        while (pageUp->isEnabled() && guard++ < 11)
            m_picker->slot_pageUpBtnClicked();
        QVERIFY(m_picker->groupBarButtons().contains(def));
        // Paging up from index 1 always shows index 0.
        m_picker->showEmoGroupButtons(1, m_picker->groupOrder());
        m_picker->slot_pageUpBtnClicked();
        QVERIFY(m_picker->groupBarButtons().contains(def));
    }

    void groupOperations()
    {
        m_picker->showPicker(kJid, 0);
        setUserGroups({QStringLiteral("a"), QStringLiteral("b")});
        const QString def = QObject::tr("default");
        // From the group menu: first among the user's groups.
        m_typed = QStringList{QStringLiteral(",,"), QStringLiteral("n,1")};
        // Entry 0 adds a group. Commas are taken out of the typed name: ",," leaves nothing, so a
        // notice appears and the dialog asks again, and "n,1" becomes "n1". The new group also
        // becomes the current one.
        m_picker->menu_clicked(m_picker->groupMenuActions().value(0));
        QCOMPARE(m_tips, QStringList{"groupNameNoNull"});
        QCOMPARE(m_picker->groupOrder(), (QStringList{def, "n1", "a", "b"}));
        QCOMPARE(m_picker->currentGroupKey(), QStringLiteral("n1"));
        // From a group button: right after it.
        m_typed = QStringList{QStringLiteral("n2")};
        // The new group goes behind the one whose button was used: n2 lands between a and b.
        m_picker->slot_triggerGroupAction(QStringLiteral("a"), QStringLiteral("addDiscussion"));
        QCOMPARE(m_picker->groupOrder(), (QStringList{def, "n1", "a", "n2", "b"}));
        // After "default": first.
        m_typed = QStringList{QStringLiteral("n3")};
        m_picker->slot_triggerGroupAction(def, QStringLiteral("addDiscussion"));
        QCOMPARE(m_picker->groupOrder().value(1), QStringLiteral("n3"));
        // The store takes up the changes after the calls return, so it is read when idle. It does
        // not know "default", hence the comparison from index 1.
        StoreHome::waitIdle();
        QCOMPARE(store()->userGroups(), m_picker->groupOrder().mid(1));

        // Renaming to its own name is refused.
        m_tips.clear();
        m_typed = QStringList{QStringLiteral("a")};
        m_picker->slot_triggerGroupAction(QStringLiteral("a"), QStringLiteral("renameGroup"));
        // There is one typed name, so after the refusal the dialog comes back, finds nothing typed
        // and is cancelled. That gives exactly one notice.
        QCOMPARE(m_tips, QStringList{"groupNameExisted"});
        QVERIFY(m_picker->groupOrder().contains(QStringLiteral("a")));

        // Deleting the current group that is first makes "default" current.
        QCOMPARE(m_picker->currentGroupKey(), QStringLiteral("n3"));
        m_picker->slot_triggerGroupAction(QStringLiteral("n3"), QStringLiteral("delGroup"));
        QCOMPARE(m_picker->currentGroupKey(), def);
        QVERIFY(!m_picker->groupOrder().contains(QStringLiteral("n3")));

        // Moves at the ends keep the order.
        const QStringList before = m_picker->groupOrder();
        // After the deletion the order is default, n1, a, n2, b, so n1 is first and b last among
        // the user's groups.
        m_picker->slot_triggerGroupAction(QStringLiteral("n1"), QStringLiteral("moveFrontGroup"));
        m_picker->slot_triggerGroupAction(QStringLiteral("b"), QStringLiteral("moveBackGroup"));
        QCOMPARE(m_picker->groupOrder(), before);
        m_picker->slot_triggerGroupAction(QStringLiteral("b"), QStringLiteral("topPostion"));
        // The top place is the one behind "default", which keeps index 0.
        QCOMPARE(m_picker->groupOrder().value(1), QStringLiteral("b"));
        StoreHome::waitIdle();
    }

    void busyRefusesDelete()
    {
        m_picker->showPicker(kJid, 0);
        setUserGroups({QStringLiteral("a"), QStringLiteral("b")});
        m_picker->groupBarButtons().value(QStringLiteral("a"))->click();
        // Taken by the file hook when AddEmotion asks for pictures.
        m_files = QStringList{writePicture(m_home->pictures() + QStringLiteral("/src"), 3)};
        m_picker->AddEmotion();
        QVERIFY(m_picker->isBusy());
        // The import into a is still running, so even a different group may not be deleted.
        m_picker->slot_delEmoGroup(0, QStringLiteral("b"), QString());
        QCOMPARE(m_tips, QStringList{"addEmoFail"});
        QVERIFY(m_picker->groupOrder().contains(QStringLiteral("b")));
        // The hook emptied the list at the first dialog, so it is set again. The second import is
        // refused with a notice while the first one runs.
        m_files = QStringList{writePicture(m_home->pictures() + QStringLiteral("/src"), 4)};
        m_picker->AddEmotion();
        // value(1) gives an empty string if no second notice came, so the comparison fails without
        // running past the end.
        QCOMPARE(m_tips.value(1), QStringLiteral("dealEmoWait"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_picker->isBusy(), 30000);
        StoreHome::waitIdle();
        // One picture arrived: the refused second import left nothing behind.
        QCOMPARE(store()->getEmoticonByGroup(QStringLiteral("a")).size(), 1);
    }

    void exportAndImport()
    {
        m_picker->showPicker(kJid, 0);
        setUserGroups({QStringLiteral("a")});
        // Adding, exporting and importing work on the current group, so a is selected first.
        m_picker->groupBarButtons().value(QStringLiteral("a"))->click();
        m_files = QStringList{writePicture(m_home->pictures() + QStringLiteral("/src"), 5)};
        m_picker->AddEmotion();
        QTRY_VERIFY_WITH_TIMEOUT(!m_picker->isBusy(), 30000);
        StoreHome::waitIdle();
        const QString zip = m_home->pictures() + QStringLiteral("/a.zip");
        m_files = QStringList{zip};
        // Entry 3 exports the current group to the file that the hook names.
        m_picker->menu_clicked(m_picker->groupMenuActions().value(3));
        StoreHome::waitIdle();
        // The archive may exist before it is filled, so its size is awaited. A new QFileInfo at
        // each poll keeps an old size from being reused.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(zip).size() > 0, 30000);

        m_typed = QStringList{QStringLiteral("c")};
        // Makes the empty group c and with it the current one, which the import below then fills.
        m_picker->slot_triggerGroupAction(QStringLiteral("a"), QStringLiteral("addDiscussion"));
        QCOMPARE(m_picker->currentGroupKey(), QStringLiteral("c"));
        m_files = QStringList{zip};
        // Entry 2 imports an archive. Busy is checked right after the call, since the work goes on
        // once it has returned.
        m_picker->menu_clicked(m_picker->groupMenuActions().value(2));
        QVERIFY(m_picker->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!m_picker->isBusy(), 30000);
        StoreHome::waitIdle();
        QCOMPARE(store()->getEmoticonByGroup(QStringLiteral("c")).size(), 1);
    }

    // ---- cloud ----

    void cloudMerge_data()
    {
        QTest::addColumn<bool>("serverFirst");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QStringList>("expected");   // id:time in key order
        QTest::newRow("local first") << false << true << QStringList{"r1:t9", "r3:t3"};
        QTest::newRow("server first") << true << true << QStringList{"r1:t9", "r3:t3"};
        QTest::newRow("code 4 keeps the cache") << false << false << QStringList{"r1:t1", "r2:t2"};
    }
    void cloudMerge()
    {
        QFETCH(bool, serverFirst);
        QFETCH(bool, usable);
        QFETCH(QStringList, expected);
        // The picker remembers which of the two cloud lists it has received. A new one has
        // received neither, which both orders of arrival need.
        delete m_picker;
        m_picker = CImageSelect::instance();
        m_picker->installEventFilter(&m_gate);
        QMap<QString, GIFEMOTICON> local;
        for (const char* id : {"r1", "r2"}) {
            GIFEMOTICON record;
            record.strRequestId = QLatin1String(id);
            // Builds the time from the id: r1 gets t1 and r2 gets t2.
            record.strTime = QStringLiteral("t") + QLatin1String(id).mid(1);
            record.strImagePath = m_home->pictures() + QStringLiteral("/c%1.png").arg(QLatin1String(id));
            local.insert(record.strRequestId, record);
        }
        store()->storeCloudEmoticonMap(local);
        // r1 has a new time, r2 was dropped, r3 is new.
        const QList<CloudEmotionData> server{{m_home->pictures() + "/c1.png", "p1", "r1", "t9"},
                                             {m_home->pictures() + "/c3.png", "p3", "r3", "t3"}};
        // Code 4 makes the answer unusable even though the first argument is true and the same two
        // records come with it.
        auto answer = [&] { m_picker->slot_getCloudEmotionListFinished(true, usable ? 0 : 4, server, "v2"); };
        if (serverFirst) {
            answer();
            // The server's list alone must not show the cloud; it is held until the local list has
            // been loaded.
            QVERIFY(!m_picker->isCloudShown());
        }
        m_picker->slot_loadedLocalCloudEmotion();
        if (!serverFirst)
            answer();
        QVERIFY(m_picker->isCloudShown());
        QVERIFY(!m_picker->isCloudLoading());
        StoreHome::waitIdle();
        QStringList got;
        // A QMap is walked in key order, so the ids come out sorted whichever list arrived first.
        const QMap<QString, GIFEMOTICON> map = store()->cloudEmoticonMap();
        for (const GIFEMOTICON& record : map)
            got << record.strRequestId + QLatin1Char(':') + record.strTime;
        QCOMPARE(got, expected);
        // Asks for at least as many rows, as the grid may have rows besides the stored records.
        QCOMPARE(child<CImageTable>("cloudImageTable")->model()->rowCount() >= expected.size(), true);
    }

    // ---- emoji packets ----

    void packetPage()
    {
        // Passing through mode 2 makes the next call a change of mode, which shows the picker in
        // mode 0 whatever its state was.
        m_picker->showPicker(kJid, 2);
        m_picker->showPicker(kJid, 0);
        EmojiPacketDetail packet;
        packet.packetId = QStringLiteral("pk1");
        packet.packetName = QStringLiteral("Packet");
        m_picker->slot_GetSelfEmojiPacket(0, {packet});
        QAbstractButton* button = m_picker->packetBarButtons().value(QStringLiteral("pk1"));
        QVERIFY(button);
        button->click();
        QCOMPARE(m_picker->currentGroupKey(), QStringLiteral("pk1"));
        QCOMPARE(child<QStackedWidget>("customAddedEmotionStackedWidget")->currentIndex(), 0);
        // The label's text means "failed to add".
        QCOMPARE(child<QLabel>("infoLabel")->text(), QStringLiteral("添加失败"));
        QCOMPARE(child<QStackedWidget>("stackedWidget_8")->currentIndex(), 1);
        // No cover name: the failed cover, read from beside the program.
        {
            const QString previous = QDir::currentPath();
            // The failed cover is looked up by a relative path, so the program's folder has to be
            // current while the cache reads it. The guard restores the old folder.
            QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
            const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
            m_picker->slot_downloadPackageFinish(QStringLiteral("pk1"), false);
            // The cover is decoded off the GUI thread, so the label is read once the cache is
            // idle.
            QVERIFY(PictureCache::instance()->waitForIdle(10000));
            QVERIFY(!child<QLabel>("packCover")->pixmap(Qt::ReturnByValue).isNull());
        }

        auto* bar = child<QProgressBar>("progressBar");
        // Bytes received, total bytes and the percentage expected: 512 of 2048 is 25. A total of 0
        // has to give 100 and must not be divided by.
        const QList<QList<qint64>> steps{{512, 2048, 25}, {2048, 2048, 100}, {5, 0, 100}};
        for (const QList<qint64>& step : steps) {
            m_picker->slot_downloadPackageProgress(QStringLiteral("pk1"), step[0], step[1]);
            QCOMPARE(qint64(bar->value()), step[2]);
        }
        // Progress of a packet that is not the current one leaves the bar as it was.
        m_picker->slot_downloadPackageProgress(QStringLiteral("other"), 1, 2048);
        QCOMPARE(bar->value(), 100);

        // A report that no longer holds the current packet goes back to the default set.
        m_picker->slot_GetSelfEmojiPacket(0, {});
        QCOMPARE(m_picker->currentButton(), child<QAbstractButton>("btnDefault"));
        QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);

        // Reduced modes make no packet buttons.
        m_picker->showPicker(kJid, 2);
        m_picker->slot_GetSelfEmojiPacket(0, {packet});
        QVERIFY(m_picker->packetBarButtons().isEmpty());
    }

    // A downloaded packet's page shows its emojis, read off the GUI thread, and makes them known
    // as the packet's for the usage report; a page opened after it wins over its late answer.
    void downloadedPacketPage()
    {
        const QString previousData = CUserConfigCache::instance()->m_strUserDataDir;
        // The data folder and the context's packet map are shared by the whole process, so they
        // are restored even when a check fails.
        const auto restore = qScopeGuard([&] {
            CUserConfigCache::instance()->m_strUserDataDir = previousData;
            m_home->context().setEmoticonDiagramMap({});
            m_picker->slot_GetSelfEmojiPacket(0, {});
        });
        const QString data = m_home->pictures() + QStringLiteral("/userdata");
        QVERIFY(QDir().mkpath(data));
        // Has to be set before the packet database is set up, so that the packets are written
        // under the temporary home.
        CUserConfigCache::instance()->m_strUserDataDir = data;
        EmojiPlatformDatabaseInterface store;
        store.initialDatabase();
        QList<EmojiPacketDetail> summaries;
        QStringList shownLast;
        for (const auto& [id, count] : {std::pair{QStringLiteral("pkA"), 5}, std::pair{QStringLiteral("pkB"), 3}}) {
            EmojiPacketDetail packet;
            packet.packetId = id;
            packet.status = 1;
            packet.downloadStatus = 1;
            for (int n = 0; n < count; ++n) {
                EmojiDetail emoji;
                emoji.emojiIndex = n;
                emoji.packetId = id;
                emoji.emojiId = id + QStringLiteral("e%1").arg(n);
                emoji.emojiName = emoji.emojiId + QStringLiteral(".gif");
                packet.emojis << emoji;
                shownLast << emoji.emojiId;
            }
            QVERIFY(store.addEmojiPacket(packet));
            packet.emojiCount = count;
            // The emojis are saved with the packet, but the report to the picker carries just
            // their count. The page therefore has to read them from the store.
            packet.emojis.clear();
            summaries << packet;
        }
        // Drops the five ids of pkA and leaves pkBe0, pkBe1 and pkBe2.
        shownLast = shownLast.mid(5);
        m_picker->showPicker(kJid, 2);
        m_picker->showPicker(kJid, 0);
        m_picker->slot_GetSelfEmojiPacket(0, summaries);
        // Counts emoji rows read on the GUI thread so far; the same number at the end shows that
        // opening the pages read none there.
        const quint64 rowsBefore = EmojiPlatformDatabaseInterface::guiThreadEmojiRows();

        m_picker->packetBarButtons().value(QStringLiteral("pkA"))->click();
        // Clicked with no event loop in between, so pkA's emojis can arrive only after pkB has
        // become the current packet.
        m_picker->packetBarButtons().value(QStringLiteral("pkB"))->click();
        auto* table = child<CImageTable>("addedEmotionPackageTable");
        const auto shown = [table] {
            QStringList ids;
            const QAbstractItemModel* model = table->model();
            // An emoji may stand in any column, so the whole grid is walked row by row, and cells
            // without an id are passed over.
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QString id = model->index(row, column).data(CImageTable::RequestIdRole).toString();
                    if (!id.isEmpty())
                        ids << id;
                }
            return ids;
        };
        // The context learns the emojis along with the page, so finding the last one of pkB means
        // that the answer has been handled.
        QTRY_COMPARE_WITH_TIMEOUT(m_home->context().findEmoticon(QStringLiteral("pkBe2")), QStringLiteral("pkB"),
                                  TestWait::bound(10000));
        QCOMPARE(shown(), shownLast);
        // The late answer for pkA must not register its emojis either.
        QVERIFY(m_home->context().findEmoticon(QStringLiteral("pkAe0")).isEmpty());
        QCOMPARE(EmojiPlatformDatabaseInterface::guiThreadEmojiRows(), rowsBefore);
    }

    void packetCover_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::newRow("sound cover") << "" << true;
        QTest::newRow("small cover, enlarged") << "small" << true;
        // Among these pictures only frames.gif is to be shown; the others have to end in the
        // failed cover.
        for (const QString& name : HostilePictures::names())
            QTest::newRow(qPrintable(name)) << name << (name == QLatin1String("frames.gif"));
    }

    // Covers come from the service: decoded off the GUI thread at the cover's size; what is
    // refused shows the failed cover.
    void packetCover()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        const QString previousData = CUserConfigCache::instance()->m_strUserDataDir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        // Both the current folder and the data folder are changed for the process, so both go back
        // however the test ends.
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(previous);
            CUserConfigCache::instance()->m_strUserDataDir = previousData;
        });
        const QString data = m_home->pictures() + QStringLiteral("/userdata");
        QVERIFY(QDir().mkpath(data));
        CUserConfigCache::instance()->m_strUserDataDir = data;
        const QString folder = m_home->pictures() + QStringLiteral("/hostile");
        HostilePictures::make(folder);

        EmojiPacketDetail packet;
        // An id for each row gives each cover a path of its own, so a picture cached for one row
        // is not shown in another.
        packet.packetId = QStringLiteral("cover%1").arg(QString::number(qHash(name)));
        packet.packetName = QStringLiteral("Covered");
        packet.coverName = QStringLiteral("cover.png");
        EmojiPlatformDatabaseInterface packets;
        packets.initialDatabase();
        packets.addEmojiPacket(packet);
        // Used as the path of the cover file itself, although the name speaks of a folder.
        const QString cover = CommonFun::getEmojiPacketCoverDir(packet.packetId, packet.coverName);
        QVERIFY(!cover.isEmpty());
        // The two covers drawn here are plain red, which the centre pixel later tells apart from
        // the failed cover.
        const bool red = name.isEmpty() || name == QLatin1String("small");
        if (red)
            QVERIFY(HostilePictures::write(cover, name.isEmpty() ? HostilePictures::png(1500, 1500, 0xff0000)
                                                                 : HostilePictures::png(30, 20, 0xff0000)));
        else
            QVERIFY(HostilePictures::place(folder, name, cover));

        m_picker->showPicker(kJid, 0);
        m_picker->slot_GetSelfEmojiPacket(0, {packet});
        QAbstractButton* button = m_picker->packetBarButtons().value(packet.packetId);
        QVERIFY(button);
        PictureCache* cache = PictureCache::instance();
        auto* label = child<QLabel>("packCover");
        // The wait for the cache is measured too, so that memory used by the decoding thread
        // counts.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            button->click();
            m_picker->slot_downloadPackageFinish(packet.packetId, false);
            // The picker only asks: the cover is still on its way when it returns.
            QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
            QVERIFY(cache->pendingCount() > 0);
            QVERIFY(cache->waitForIdle(TestWait::bound(6000)));
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const QImage picture = label->pixmap(Qt::ReturnByValue).toImage();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() <= label->width() && picture.height() <= label->height());
        // Read by the relative path from the program's folder, so it is the very file the picker
        // falls back on.
        const QImage failed = QImage(QStringLiteral("Resources/images/Emotion/emotionFailed.png"))
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!failed.isNull());
        // QImage finds pictures of different formats unequal, so both sides are brought to one
        // format first.
        QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied) == failed, !shown);
        QCOMPARE(picture.pixelColor(picture.rect().center()) == QColor(Qt::red), red);
        // The cover is fitted into 60 x 60 with its proportions kept: 1500 x 1500 shrinks to 60 x
        // 60, and 30 x 20 doubles to 60 x 40.
        if (red)
            QCOMPARE(picture.size(), name.isEmpty() ? QSize(60, 60) : QSize(60, 40));
        // Takes the packet off the bar again, so the next row starts without it.
        m_picker->slot_GetSelfEmojiPacket(0, {});
    }

    void setBarArrows_data()
    {
        QTest::addColumn<int>("packets");
        QTest::addColumn<bool>("arrows");
        QTest::newRow("6 buttons") << 0 << false;
        // Six buttons are there without packets and fit the bar; four packets make ten, which do
        // not, so the arrows appear.
        QTest::newRow("10 buttons") << 4 << true;
    }
    void setBarArrows()
    {
        QFETCH(int, packets);
        QFETCH(bool, arrows);
        // Going from mode 1 to mode 0 leaves the picker in the full mode, as packet buttons are
        // not made in a reduced one.
        m_picker->showPicker(kJid, 1);
        m_picker->showPicker(kJid, 0);
        QList<EmojiPacketDetail> list;
        for (int n = 0; n < packets; ++n) {
            EmojiPacketDetail packet;
            packet.packetId = QStringLiteral("p%1").arg(n);
            list << packet;
        }
        m_picker->slot_GetSelfEmojiPacket(0, list);
        QCOMPARE(m_picker->setBar().size(), 6 + packets);
        QCOMPARE(child<QWidget>("btnNext")->isVisibleTo(m_picker), arrows);
        QCOMPARE(child<QWidget>("btnPrevious")->isVisibleTo(m_picker), arrows);
    }

    // A new picker measures its set bar at the bar's real width, before any packet report.
    void newPickerSetBarArrows()
    {
        delete m_picker;
        m_picker = CImageSelect::instance();
        m_picker->installEventFilter(&m_gate);
        // isVisibleTo tells whether the arrow would show if the picker did, so the picker need not
        // be opened.
        for (const char* name : {"btnNext", "btnPrevious"})
            QVERIFY2(!child<QWidget>(name)->isVisibleTo(m_picker), name);
    }

    // ---- emoji packet usage report ----

    void packetUsageReport_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("name");   // the report's "emoticonName"
        QTest::newRow("emoji of the saved packet") << "pk7e1" << "pk7e1.gif";
        // The context counts this emoji as one of the packet's, but the saved packet has no record
        // of it. The choice is still reported, with an empty name.
        QTest::newRow("emoji the saved packet lacks") << "pk7zz" << "";
    }
    void packetUsageReport()
    {
        QFETCH(QString, emoji);
        QFETCH(QString, name);
        const QString submit = QStringLiteral("/center/client/log/submitLog.do");
        LoopbackServer service(LoopbackServer::Https);
        service.route("POST", submit, LoopbackServer::answer(200, "{\"code\":0}"));
        QVERIFY(service.start());
        QTemporaryDir urls;
        QFile ini(urls.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Sends requests for the im-center host to the local server, on the port it was given at
        // start.
        ini.write("[hosts]\nim-center=127.0.0.1:" + QByteArray::number(service.port()) + '\n');
        ini.close();
        CUrlConfig::reloadOverridesFrom(urls.path());
        const QSslConfiguration systemTls = QSslConfiguration::defaultConfiguration();
        // Connections that use Qt's default settings now accept the local server's certificate.
        // The former settings are kept above for the guard.
        QSslConfiguration::setDefaultConfiguration(service.clientSslConfiguration());
        const QString previousData = CUserConfigCache::instance()->m_strUserDataDir;
        // Settings of the whole process are changed here, and later tests would otherwise go on
        // asking a server that is gone.
        const auto restore = qScopeGuard([&] {
            QSslConfiguration::setDefaultConfiguration(systemTls);
            CUrlConfig::reloadOverridesFrom(QString());
            CUserConfigCache::instance()->m_strUserDataDir = previousData;
            m_home->context().setEmoticonDiagramMap({});
        });

        // The packet saved in the user's packet store, its diagram list known to the context.
        const QString data = m_home->pictures() + QStringLiteral("/userdata");
        QVERIFY(QDir().mkpath(data));
        CUserConfigCache::instance()->m_strUserDataDir = data;
        EmojiPacketDetail packet;
        packet.packetId = QStringLiteral("pk7");
        packet.packetName = QStringLiteral("Cats");
        // Saves pk7e0 and pk7e1; pk7zz is left out on purpose for the second row.
        for (int n = 0; n < 2; ++n) {
            EmojiDetail detail;
            detail.emojiIndex = n;
            detail.packetId = packet.packetId;
            detail.emojiId = QStringLiteral("pk7e%1").arg(n);
            detail.emojiName = detail.emojiId + QStringLiteral(".gif");
            packet.emojis << detail;
        }
        EmojiPlatformDatabaseInterface packets;
        packets.initialDatabase();
        packets.addEmojiPacket(packet);
        const QString path = writePicture(m_home->pictures(), 21);

        // A custom emoticon first: it is no packet's, so it is not reported.
        for (const QString& shortcut : {QStringLiteral("[smile]"), emoji}) {
            // Ties the three emojis to their packet. The shortcut "[smile]" is not among them, so
            // that choice has no packet to report.
            m_home->context().setEmoticonDiagramMap({{packet.packetId, {"pk7e0", "pk7e1", "pk7zz"}}});
            m_picker->showPicker(kJid, 1);
            if (!m_picker->isVisible())
                m_picker->showPicker(kJid, 1);
            QTRY_VERIFY(seenOf(MainEventProcess::EVT_EMOTICON_PICKER_HIDDEN).size() >= 2);
            m_seen.clear();
            // The custom emoticon is sent as one of group g1 and the emoji as one of its packet;
            // both use the same picture.
            m_picker->slot_selectEmoticon(shortcut == emoji ? packet.packetId : QStringLiteral("g1"), shortcut, path);
            QTRY_COMPARE_WITH_TIMEOUT(chosenOnes().size(), 2, TestWait::bound(1000));
            QStringList receivers;
            for (const Seen& s : seenOf(MainEventProcess::EVT_EMOTICON_SELECTED_2)) {
                QCOMPARE(s.texts, (QStringList{kJid, shortcut, path}));
                receivers << s.plugin;
            }
            receivers.sort();
            QCOMPARE(receivers, (QStringList{"BrelinView", "Caldune"}));
            // A packet's emoji goes out under the same code as a custom one, so nothing may arrive
            // under the other.
            QVERIFY(seenOf(MainEventProcess::EVT_EMOTICON_SELECTED).isEmpty());
        }

        // Had the custom emoticon been reported, its request would have come first, and the id
        // compared below would be the wrong one.
        QTRY_COMPARE_WITH_TIMEOUT(service.requests().size(), 1, 15000);
        const LoopbackRequest request = service.requests().first();
        QCOMPARE(request.path, submit.toLatin1());
        QCOMPARE(request.params.value(QStringLiteral("type")), QStringLiteral("12"));
        Json::Value report;
        // The report is a JSON text inside one request parameter, so it is parsed before its
        // fields are compared.
        QVERIFY(Json::Reader().parse(request.params.value(QStringLiteral("content")).toStdString(), report));
        QCOMPARE(QString::fromStdString(report["emoticonId"].asString()), emoji);
        QCOMPARE(QString::fromStdString(report["emoticonName"].asString()), name);
        // The plural keys describe the packet, the singular ones above the emoji.
        QCOMPARE(QString::fromStdString(report["emoticonsId"].asString()), QStringLiteral("pk7"));
        QCOMPARE(QString::fromStdString(report["emoticonsName"].asString()), QStringLiteral("Cats"));
    }

    // ---- the store's reports on the cloud and promotion grids ----

    void cloudAndPromotionUpdates()
    {
        CImageTable* cloud = child<CImageTable>("cloudImageTable");
        CImageTable* promotion = child<CImageTable>("promotionImageTable");
        GIFEMOTICON first;
        first.strRequestId = QStringLiteral("n1");
        first.strTime = QStringLiteral("900001");
        first.strImagePath = writePicture(m_home->pictures() + QStringLiteral("/cloud"), 31);
        // A copy, so both records share one picture and differ in id and time. The check of n2
        // further down relies on that.
        GIFEMOTICON second = first;
        second.strRequestId = QStringLiteral("n2");
        second.strTime = QStringLiteral("900002");
        m_picker->slot_addCloudEmotionFinished({first, second});
        const QStringList ids = column(cloud, CImageTable::RequestIdRole);
        QVERIFY(ids.contains(QStringLiteral("n1")));
        // 900002 is later than 900001, so n2 has to stand before n1.
        QVERIFY(ids.indexOf(QStringLiteral("n2")) < ids.indexOf(QStringLiteral("n1")));   // newest first

        GIFEMOTICON offer;
        offer.strRequestId = QStringLiteral("q1");
        // The offer starts with the placeholder, as if its picture had not been downloaded yet.
        offer.strImagePath = CImageTable::placeholderPath();
        m_home->context().setPromotionEmoticonMap({{offer.strRequestId, offer}});
        // Takes no records, so the context's map has to be set before this call.
        m_picker->slot_PromEmoLoadedFinish();
        QCOMPARE(child<QStackedWidget>("promotionStackedWidget")->currentIndex(), 1);
        QCOMPARE(column(promotion, CImageTable::RequestIdRole), QStringList{"q1"});

        // A finished download reaches the grid of its kind only.
        const QString fresh = writePicture(m_home->pictures() + QStringLiteral("/cloud"), 32);
        // The last argument is the kind of grid: 1 for promotions, 0 for the cloud.
        m_picker->slot_upadteImagePath(QStringLiteral("q1"), fresh, 1);
        QCOMPARE(pathOf(promotion, QStringLiteral("q1")), fresh);
        m_picker->slot_upadteImagePath(QStringLiteral("n1"), fresh, 0);
        QCOMPARE(pathOf(cloud, QStringLiteral("n1")), fresh);
        // n2 had the same old picture as n1 and keeps it, so the update goes by id and not by
        // path.
        QCOMPARE(pathOf(cloud, QStringLiteral("n2")), first.strImagePath);

        m_picker->slot_deleteCloudEmotionFinished({QStringLiteral("n1"), QStringLiteral("n2")});
        const QStringList left = column(cloud, CImageTable::RequestIdRole);
        QVERIFY(!left.contains(QStringLiteral("n1")) && !left.contains(QStringLiteral("n2")));
        // Leaves no offer behind for the tests that follow.
        m_home->context().setPromotionEmoticonMap({});
    }

    // The promotion button's picture comes only from the user's promotion folder.
    void promotionPicture_data()
    {
        QTest::addColumn<QString>("pictureId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("saved picture") << "promo1" << true;
        QTest::newRow("id climbing out of the folder") << "../promo2" << false;
    }
    void promotionPicture()
    {
        QFETCH(QString, pictureId);
        QFETCH(bool, shown);
        const QString user = CommonFun::getDataLocation() + QStringLiteral("/designEmotion/") + kUser;
        // "../promo2" is resolved to promo2.png one level above the promotion folder. The file is
        // really written there, so the second row fails because of where it lies and not because
        // it is missing.
        const QString file = QDir::cleanPath(user + QStringLiteral("/promption/") + pictureId + QStringLiteral(".png"));
        writePicture(QFileInfo(file).absolutePath(), 41, QFileInfo(file).fileName());
        QVERIFY(QFileInfo::exists(file));
        auto* button = child<QAbstractButton>("btnPromotion");
        // Kept to show that a refused id leaves the earlier picture in place.
        const QString before = CImageSelect::outsidePictureOf(button);
        m_picker->downloadEmoticonPicture(true, pictureId);
        // Shown from outside by a label, never named by the style sheet.
        QVERIFY(!button->styleSheet().contains(QFileInfo(file).fileName()));
        QCOMPARE(CImageSelect::outsidePictureOf(button) == QFileInfo(file).absoluteFilePath(), shown);
        if (!shown)
            QCOMPARE(CImageSelect::outsidePictureOf(button), before);
    }

    // Supplies the columns name, red and refused that the test fetches.
    void promotionPictureFromOutside_data() { HostileHeads::addRows(); }

    // The promotion picture comes from the service: no style sheet names it (a style sheet
    // would decode it whole on the GUI thread, by any format Qt knows). A label shows it once
    // decoded off the GUI thread at the button's size; what is refused shows the default
    // promotion picture, as a missing one does. No FIFO is opened, memory stays bounded.
    void promotionPictureFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
        QTemporaryDir dir;
        QVERIFY(HostileHeads::make(dir.path()));
        // The hash gives each row its own file and keeps dots and other characters of the
        // picture's name out of the id.
        const QString pictureId = QStringLiteral("promo-%1").arg(qHash(name));
        const QString folder = CommonFun::getDataLocation() + QStringLiteral("/designEmotion/") + kUser
                               + QStringLiteral("/promption");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QLatin1Char('/') + pictureId + QStringLiteral(".png");
        QVERIFY(HostilePictures::place(dir.path(), name, file));
        const auto removeFile = qScopeGuard([&] { QFile::remove(file); });
        // Watches the file itself, which may be a FIFO, and the one that an SVG refers to. It is
        // set up before the picker is given the picture.
        FifoReaderWatch fifos({file, HostilePictures::svgFifoTarget(dir.path())});
        // Empties the cache so that the picture really has to be read and decoded in this test.
        PictureCache::instance()->clear();

        auto* button = child<QAbstractButton>("btnPromotion");
        // Renders the button as it looks now and stops at the first red pixel, the mark of the
        // row's own picture.
        const auto anyRed = [button] {
            const QImage shot = button->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (HostileHeads::isRed(shot.pixelColor(x, y)))
                        return true;
            return false;
        };
        // Starts as true, so the check below fails if the measured function does not get as far as
        // setting it.
        bool redAtOnce = true;
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            m_picker->downloadEmoticonPicture(true, pictureId);
            redAtOnce = anyRed();
        });
        // The big picture is exempt from this bound; its memory is judged by the row's own bound
        // after the wait.
        if (name != HostileHeads::big())
            QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QVERIFY(!redAtOnce);
        QVERIFY(!button->styleSheet().contains(pictureId));
        // Holds for refused rows too: the button remembers the file it was given, while the label
        // shows the default picture.
        QCOMPARE(CImageSelect::outsidePictureOf(button), QFileInfo(file).absoluteFilePath());
        // Now the worker reads and decodes, so this growth is judged by a bound that depends on
        // the row.
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        QCOMPARE(anyRed(), red);
        auto* label = button->findChild<QLabel*>();
        QVERIFY(label);
        const QImage shown = label->pixmap(Qt::ReturnByValue).toImage();
        QVERIFY(!shown.isNull());
        // At the size shown, not at its own.
        QCOMPARE(shown.size(), label->size() * label->devicePixelRatioF());
        if (refused) {
            // The default picture is brought to the size shown, so that both centre pixels come
            // from the same spot.
            const QImage missing = QImage(QStringLiteral("Resources/images/icon/promotiondefault.png"))
                                       .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                       .convertToFormat(QImage::Format_ARGB32);
            QVERIFY(!missing.isNull());
            const QPoint centre = shown.rect().center();
            const QColor a = shown.convertToFormat(QImage::Format_ARGB32).pixelColor(centre);
            const QColor b = missing.pixelColor(centre);
            // Two ways of scaling may round differently, so each channel may be off by up to 3.
            QVERIFY2(qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3
                         && qAbs(a.alpha() - b.alpha()) <= 3,
                     qPrintable(a.name(QColor::HexArgb) + QLatin1Char(' ') + b.name(QColor::HexArgb)));
        }
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }

    // The file dialog offers only the formats the allow-list reads.
    void pictureFileFilter()
    {
        const QString filter = CImageSelect::pictureFileFilter();
        const QStringList allowed{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("ico")};
        // Takes the letters after each "*.", so "*.png" gives "png".
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).globalMatch(filter);
        QStringList offered;
        while (it.hasNext())
            offered << it.next().captured(1).toLower();
        offered.sort();
        QStringList expected = allowed;
        // Both lists are sorted, so the order in the filter does not matter, while an extension
        // offered twice still fails.
        expected.sort();
        QCOMPARE(offered, expected);
    }

    // ---- the set bar at the process's DPI ----

    void setBarScale()
    {
        m_picker->showPicker(kJid, 1);
        m_picker->showPicker(kJid, 0);
        EmojiPacketDetail packet;
        packet.packetId = QStringLiteral("ps");
        m_picker->slot_GetSelfEmojiPacket(0, {packet});
        // Lets pending layout requests run, as the sizes are measured next.
        QCoreApplication::sendPostedEvents();
        const QSize cell = DpiScale::scaleSize(QSize(40, 40));
        for (QAbstractButton* button : m_picker->setBar())
            QCOMPARE(button->size(), cell);
        auto* first = child<QWidget>("btnDefault");
        auto* next = child<QWidget>("btnTvEmoji");
        // right() is the last pixel inside the button, hence the extra 1: with the first button on
        // 0 to 39 and the next at 46, the gap is 46 - 39 - 1 = 6.
        QTRY_COMPARE(next->x() - first->geometry().right() - 1, DpiScale::scaleValue(6));
        QCOMPARE(child<QWidget>("bottomWidget")->height(), DpiScale::scaleValue(40));
        m_picker->slot_GetSelfEmojiPacket(0, {});
    }

    // A group button is as wide as its text in the bar's font, with room for the checked
    // look's border and a little more, at every factor: a wider one pushes groups off the bar.
    void groupButtonWidths()
    {
        m_picker->showPicker(kJid, 1);
        m_picker->showPicker(kJid, 0);
        setUserGroups({QStringLiteral("常用"), QStringLiteral("工作伙伴 Work")});
        // The two groups set above and "default".
        QCOMPARE(m_picker->groupBarButtons().size(), 3);
        // Room for the border on one side. At factor 1 a text 50 wide allows a button from 58 (50
        // + 2 x 4) to 64 (6 more).
        const int border = DpiScale::scaleValue(4);
        for (QAbstractButton* button : m_picker->groupBarButtons()) {
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            const QString seen = QStringLiteral("%1: %2 wide for %3").arg(button->text()).arg(button->width()).arg(text);
            QVERIFY2(button->width() - 2 * border >= text, qPrintable(seen));
            QVERIFY2(button->width() <= text + 2 * border + DpiScale::scaleValue(6), qPrintable(seen));
        }
    }

    void otherFactors()
    {
        // A child process that came to this test would start a child of its own.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        // The factor belongs to the process, so the tests of sizes and arrows run again in a child
        // at 192 DPI. Its output is shown if one of them fails.
        QVERIFY2(DpiChild::run("192", &output, {QStringLiteral("setBarScale"), QStringLiteral("setBarArrows"),
                                          QStringLiteral("newPickerSetBarArrows"), QStringLiteral("groupButtonWidths")}),
                 output.constData());
    }

    // For a person's eye, under Xvfb:
    //   xvfb-run -a env QT_QPA_PLATFORM=xcb VEMBRO_SHOT_DIR=<folder> [VEMBRO_DPI=192] tst_imageselect shots
    void shots()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QTranslator chinese;
        QVERIFY(chinese.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_zh_CN.qm")));
        // Comes before the new picker and the group key below, so that both are made with the
        // translated texts.
        QCoreApplication::installTranslator(&chinese);
        // Declared after the translator, so it runs first and removes the translator before that
        // object is destroyed.
        const auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&chinese);
            QDir::setCurrent(previous);
        });
        QMap<QString, QList<GIFEMOTICON>> groups = m_home->context().getEmoticonGroupMap();
        QList<GIFEMOTICON> set;
        for (int n = 1; n <= 30; ++n) {
            GIFEMOTICON record;
            record.strImagePath = writePicture(m_home->pictures() + QStringLiteral("/set"), n * 9);
            record.strShortCut = QStringLiteral("[%1]").arg(n);
            set << record;
        }
        // The default set's own pictures, to judge how sharp they are on the screen.
        groups.insert(QObject::tr("pellowemotion"),
                      EmoticonSets::parse(EmoticonSets::jsonText(QStringLiteral("pellowemotion")),
                                          QStringLiteral(VEMBRO_BIN_DIR "/Resources/Emotion"), false)
                          .records);
        m_home->context().setEmoticonGroupMap(groups);
        // Texts chosen at construction would stay untranslated in the old picker, so a new one is
        // made after the translator and the groups are set.
        delete m_picker;
        m_picker = CImageSelect::instance();
        m_picker->installEventFilter(&m_gate);
        setUserGroups({QStringLiteral("常用"), QStringLiteral("工作"), QStringLiteral("收藏的表情")});
        m_picker->showPicker(kJid, 1);
        m_picker->showPicker(kJid, 0);
        QVERIFY(QTest::qWaitForWindowExposed(m_picker));
        // A first paint asks for the stills; the shot shows them decoded.
        m_picker->grab();
        // The stills are decoded on another thread; a shot taken before they are ready would show
        // cells without them.
        QVERIFY(PictureCache::instance()->waitForIdle(10000));
        QVERIFY(WindowShots::shoot(m_picker, folder, QStringLiteral("CImageSelect-default")));

        groups.insert(QStringLiteral("工作"), set.mid(0, 14));
        m_home->context().setEmoticonGroupMap(groups);
        m_picker->slot_loadedDefineEmo();
        m_picker->groupBarButtons().value(QStringLiteral("工作"))->click();
        // Page and checked button are set by hand, so that the shot shows the custom page with its
        // button marked.
        child<QStackedWidget>("stackedWidget")->setCurrentIndex(1);
        child<QAbstractButton>("btnDefine")->setChecked(true);
        QVERIFY(WindowShots::shoot(m_picker, folder, QStringLiteral("CImageSelect-custom")));

        QMap<QString, GIFEMOTICON> cloud;
        for (int n = 0; n < 9; ++n) {
            GIFEMOTICON record = set.at(n);
            record.strRequestId = QStringLiteral("r%1").arg(n);
            // Rising times give the nine records a definite order from newest to oldest.
            record.strTime = QString::number(100 + n);
            cloud.insert(record.strRequestId, record);
        }
        store()->storeCloudEmoticonMap(cloud);
        m_picker->slot_loadedLocalCloudEmotion();
        // Reports a failed request without records, so the page shows the nine stored ones.
        m_picker->slot_getCloudEmotionListFinished(false, 1, {}, QString());
        child<QAbstractButton>("btnCloud")->click();
        QVERIFY(WindowShots::shoot(m_picker, folder, QStringLiteral("CImageSelect-cloud")));

        EmojiPacketDetail packet;
        packet.packetId = QStringLiteral("pk9");
        m_picker->slot_GetSelfEmojiPacket(0, {packet});
        m_picker->packetBarButtons().value(QStringLiteral("pk9"))->click();
        QVERIFY(WindowShots::shoot(m_picker, folder, QStringLiteral("CImageSelect-packet")));
        // Lets the store finish writing before cleanupTestCase takes the home away.
        StoreHome::waitIdle();
    }
};

QTEST_MAIN(TestImageSelect)
#include "tst_imageselect.moc"
