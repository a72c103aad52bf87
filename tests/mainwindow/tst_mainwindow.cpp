/*
 * Drives the main window through its slots and through hand-made events, then checks the pages,
 * buttons and dialogs it shows, the events its plugins received and the requests that reached the
 * service. Each test starts with a fresh plugin folder, a connected state and default feature
 * switches. The window is built by the first call of window(), so a test changes plugins or
 * switches before that call when the window has to start with them. Afterwards the window goes
 * first, once its loader thread has ended, and then the plugins. The service, the log and the
 * settings cache last for the whole test case.
 */
#include "../appcore/TestLog.h"
#include "../appcore/TestPluginFolder.h"
#include "../http/ServiceDouble.h"
#include "WindowShots.h"
#include "plugins/TestPluginProbe.h"

#include "appcore/CLoadDefaultDataThread.h"
#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/ModuleIds.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "mainwindow/ActivityWidget.h"
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/ContactBtn.h"
#include "records/MultipleVcardData.h"

#include <QAction>
#include <QDataStream>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

// Tests that need a plugin to be missing take its name out of a copy and load the plugins again.
const QStringList kAllPlugins = {QStringLiteral("BrelinView"), QStringLiteral("HarrelView"), QStringLiteral("Tarnel"),
                                 QStringLiteral("Wendrix"),    QStringLiteral("Lorvick"),    QStringLiteral("Caldune"),
                                 QStringLiteral("Pessam")};

// Runs posted bus events (posted sends go through the event manager's own queue first).
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

TestPluginProbe* probe(const char* id)
{
    PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
    // Null both for a plugin that is not loaded and for one whose receiver is not a recording
    // probe.
    return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
}

// The codes a plugin received, in order (none when it is not loaded).
QList<int> codesAt(const char* id)
{
    settle();
    QList<int> codes;
    if (TestPluginProbe* plugin = probe(id)) {
        for (const ReceivedEvent& seen : plugin->receivedEvents())
            codes << seen.code;
    }
    return codes;
}

void clearAt(const char* id)
{
    // Events still queued are delivered first; otherwise they would arrive after the clearing and
    // count in the next check.
    settle();
    if (TestPluginProbe* plugin = probe(id))
        plugin->clearReceivedEvents();
}

// "target|payload|type" of a moments open request.
QString openRequest(const ReceivedEvent& seen)
{
    QByteArray payload = seen.payload;
    QDataStream in(&payload, QIODevice::ReadOnly);
    // The fields have to be read in this order and with these types, or the ones after them come
    // out wrong. The flag is read only to get past it.
    bool maximised = true;
    QString target;
    QByteArray data;
    int type = -1;
    in >> maximised >> target >> data >> type;
    // Without a target, with payload "P" and type 2 this gives "|P|2".
    return QStringLiteral("%1|%2|%3").arg(target, QString::fromLatin1(data)).arg(type);
}

void mouse(QWidget* window, QEvent::Type type, const QPoint& local, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The global point follows from where the window is at this moment, so the same local point
    // gives another global one once the window has moved.
    QMouseEvent event(type, local, window->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

// The texts a dialog shows, in its labels and text views, as one line.
QString shownTexts(QWidget* dialog)
{
    QStringList texts;
    // Finds labels at any depth, so texts inside nested frames count too. Label texts come before
    // those of the text views, whatever their places in the dialog.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    for (QTextBrowser* view : dialog->findChildren<QTextBrowser*>()) {
        if (!view->toPlainText().isEmpty())
            texts << view->toPlainText();
    }
    return texts.join(QLatin1Char('|'));
}

// Calls back on every move of the object it filters.
class MoveWatch : public QObject
{
public:
    explicit MoveWatch(std::function<void()> onMove) : m_onMove(std::move(onMove)) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter runs before the object handles the event, but Qt has already stored the new
        // position, so pos() gives the new place inside the callback.
        if (event->type() == QEvent::Move)
            m_onMove();
        // False lets the event go on to the object.
        return false;
    }

private:
    std::function<void()> m_onMove;
};

void setFeatures(const QStringList& names)
{
    // The extra entry keeps the map from being empty when no names are given, so "no switch of
    // ours" still is a filled feature list.
    QMap<QString, QString> map{{QStringLiteral("NONE_OF_OURS"), QStringLiteral("1")}};
    for (const QString& name : names)
        map.insert(name, QStringLiteral("1"));
    CommonFun::setFeatureSwitchMap(map);
}

} // namespace

// The main window with recording test plugins from a temporary plugin folder, user settings
// in a temporary home, and the service on the loopback.
class TestMainWindow : public QObject
{
    Q_OBJECT

    TestLog m_log;
    ServiceDouble m_double;
    std::unique_ptr<CUserConfigCache> m_cache;
    // Handed to the service's context and released through CommonFun in cleanupTestCase(), so it
    // is not deleted here. Kept only so that a test can drain it.
    CModifyConfigFile* m_writer = nullptr;
    std::unique_ptr<TestPluginFolder> m_folder;
    // Null until a test first calls window(), and null again after cleanup(). Declared after the
    // folder, the cache and the service, so it is destroyed before them.
    std::unique_ptr<CMainWindowNew> m_window;
    // One entry for each dialog the window wanted to run, in order, so the size also tells how
    // many there were.
    QStringList m_dialogTexts;
    // The global points at which the window wanted to open a menu, one for each time.
    QList<QPoint> m_menuPoints;

    // Puts the named plugin files in a fresh folder and loads the start-up ones among them.
    void loadPlugins(const QStringList& names)
    {
        // The plugins are unloaded before their folder object is replaced, as they were loaded
        // from the files in it.
        PluginManager::getInstance()->unloadAllPlugins();
        m_folder = std::make_unique<TestPluginFolder>();
        for (const QString& name : names)
            QVERIFY(m_folder->add(name));
        PluginManager::getInstance()->setPluginFolder(m_folder->path());
        PluginManager::getInstance()->loadPlugin();
    }

    // Builds the window on first use and returns the same one until cleanup(). Dialogs and menus
    // are only recorded, since a modal one would wait for a user and hold up the test.
    CMainWindowNew* window()
    {
        if (!m_window) {
            m_window = std::make_unique<CMainWindowNew>();
            m_window->setDialogRunner([this](BaseDialogEx* dialog) {
                m_dialogTexts << shownTexts(dialog);
                // The window gets 0 as the dialog's result at once.
                return 0;
            });
            m_window->setMenuRunner([this](CMenuEx*, const QPoint& at) { m_menuPoints << at; });
        }
        return m_window.get();
    }

    // Calls the slot directly with a button id. Ids are not page indexes: 12 is the meeting
    // button, whose page is 6.
    void click(int id) { window()->slot_buttonClicked(id); }

    // Whether one of the window's own timers with this interval runs.
    bool timerRunning(int interval)
    {
        // Only direct children are searched, so a timer of an embedded page or another child
        // widget with the same interval does not count.
        for (QTimer* timer : window()->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (timer->interval() == interval && timer->isActive())
                return true;
        }
        return false;
    }

    // Counts only lines logged since the log was last read. Reading uses them up, so a second call
    // does not count the same warning again.
    int warnings(const QString& text) { return m_log.newLinesWith({QStringLiteral("[WARN]"), text}).size(); }

    // The pages embedded for a plugin anywhere in the stacked area.
    int embeddedPages(const QString& plugin)
    {
        // The test plugins' pages are labels whose object name is the plugin's name, so the count
        // shows whether a page was embedded twice.
        return window()->stackedWidget()->findChildren<QLabel*>(plugin).size();
    }

private slots:
    void initTestCase()
    {
        // Resources (icon font, skin pictures) as beside the program.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_log.start());
        QVERIFY(m_double.start({}, {QStringLiteral("passport")}));
        m_writer = new CModifyConfigFile;
        m_double.context().setModifyConfigFile(m_writer);
        // One cache serves all the tests. CommonFun gets only the bare pointer, which is why
        // cleanupTestCase() sets it back to null.
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
    }

    void cleanupTestCase()
    {
        // The plugins go while the settings and the service are still there, and the log stops
        // last so that it covers the whole shutdown.
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        CommonFun::releaseModifyConfigFile();
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
        m_log.stop();
    }

    void init()
    {
        m_double.reset();
        CommonFun::setConnected(true);
        // The default switches: moments by WEIBO_TOPIC and the workbench by IAPP. A test that
        // needs others replaces the whole set.
        setFeatures({QStringLiteral("WEIBO_TOPIC"), QStringLiteral("IAPP")});
        CommonFun::setMultipleVcardList({});
        m_dialogTexts.clear();
        m_menuPoints.clear();
        loadPlugins(kAllPlugins);
        // Drops the lines logged while the plugins loaded, so that a test counts only its own.
        m_log.newLines();
    }

    void cleanup()
    {
        // A test that never called window() has nothing to wait for.
        if (m_window) {
            // The pointer turns null when the thread object is deleted, which is what the wait
            // below looks for. With no loader left it is null from the start.
            QPointer<QThread> loader = m_window->defaultDataLoader();
            QTRY_VERIFY_WITH_TIMEOUT(!loader, 15000);
            m_window.reset();
        }
        // Events still posted are delivered while the plugins that may receive them are loaded.
        settle();
        PluginManager::getInstance()->unloadAllPlugins();
        m_folder.reset();
        QVERIFY(m_double.finish());
    }

    void eachPageEmbeddedOnce_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("plugin");
        // The index in the stacked area, which equals the button id in these rows except for the
        // meeting.
        QTest::addColumn<int>("page");
        QTest::newRow("chat") << 0 << "BrelinView" << 0;
        QTest::newRow("contacts") << 1 << "HarrelView" << 1;
        QTest::newRow("moments") << 3 << "Wendrix" << 3;
        QTest::newRow("workbench") << 5 << "Tarnel" << 5;
        QTest::newRow("meeting") << 12 << "Lorvick" << 6;
    }
    // Embedded on the first click in its page's inner layout, never again.
    void eachPageEmbeddedOnce()
    {
        QFETCH(int, id);
        QFETCH(QString, plugin);
        QFETCH(int, page);
        // Going back to the chat page in between makes the second click on the button a real page
        // change, not a repeat on the shown page. In the chat row all four clicks hit the same
        // button, and only the first may embed.
        click(0);
        click(id);
        click(0);
        click(id);
        QCOMPARE(window()->stackedWidget()->currentIndex(), page);
        QCOMPARE(embeddedPages(plugin), 1);
        QWidget* shown = window()->pageOf(id);
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), plugin);
        // The plugin's widget has to be a direct child of its page in the stack, not of the
        // window.
        QCOMPARE(shown->parentWidget(), window()->stackedWidget()->widget(page));
        QVERIFY(window()->navigationButton(id)->m_selected);
        // The chat button stays selected only in its own row; in the others the last click must
        // have cleared it.
        QCOMPARE(window()->navigationButton(0)->m_selected, id == 0);
        // Without mouse tracking Qt sends a widget move events only while a button is held.
        QVERIFY(shown->testAttribute(Qt::WA_MouseTracking));
    }

    // A second click on the shown button does nothing once the chat page exists; before,
    // the first click on the shown message page loads it.
    void secondClickHasSelected()
    {
        // Page 0 is in front before any click, but its plugin page is not embedded yet. This is
        // why the first click must load it and not end as a repeat.
        QCOMPARE(window()->stackedWidget()->currentIndex(), 0);
        click(0);
        QCOMPARE(embeddedPages(QStringLiteral("BrelinView")), 1);
        m_log.newLines();
        click(0);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("has selected")}).size(), 1);
        // The repeated click must not tell the plugin anything. The event goes out below, when the
        // user comes back from another page.
        QCOMPARE(codesAt(PLUGIN_ID_BRELINVIEW).count(MainEventProcess::EVT_CHAT_TAB_CLICKED), 0);
        click(1);
        click(1);
        // Again one line, from the second click on contacts: the line of the chat button was used
        // up by the check before.
        QCOMPARE(m_log.newLinesWith({QStringLiteral("has selected")}).size(), 1);
        // Two clicks on contacts, but only the one that changed the page sends the show event.
        QCOMPARE(codesAt(PLUGIN_ID_HARRELVIEW), QList<int>{MainEventProcess::EVT_HARRELVIEW_SHOW});
        click(0);
        QCOMPARE(codesAt(PLUGIN_ID_BRELINVIEW).count(MainEventProcess::EVT_CHAT_TAB_CLICKED), 1);
        // The application button only refreshes.
        click(2);
        QCOMPARE(window()->stackedWidget()->currentIndex(), 0);
    }

    void workbenchTriedOncePerRun_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("present") << true;
        QTest::newRow("missing") << false;
    }
    // The workbench click runs every time and sends 4952 again; a missing plugin is tried once.
    void workbenchTriedOncePerRun()
    {
        QFETCH(bool, present);
        QStringList plugins = kAllPlugins;
        if (!present)
            plugins.removeAll(QStringLiteral("Tarnel"));
        // Replaces the full set that init() loaded. This has to happen before the first click,
        // which builds the window.
        loadPlugins(plugins);
        click(0);
        click(5);
        click(5);
        click(0);
        click(5);
        QCOMPARE(embeddedPages(QStringLiteral("Tarnel")), present ? 1 : 0);
        // Three clicks on the workbench give a single warning, because after the first failed try
        // the plugin is not asked for again.
        QCOMPARE(warnings(QStringLiteral("PLUGIN_ID_TARNEL interfaces is null")), present ? 0 : 1);
        if (present) {
            const QList<int> codes = codesAt(PLUGIN_ID_TARNEL);
            // The flag goes out once, while the show event follows each of the three clicks, the
            // directly repeated one included.
            QCOMPARE(codes.count(MainEventProcess::EVT_TARNEL_FLAG), 1);
            QCOMPARE(codes.count(MainEventProcess::EVT_TARNEL_SHOW), 3);
        }
        // The stack turns to the workbench page even when there is no plugin to fill it.
        QCOMPARE(window()->stackedWidget()->currentIndex(), 5);
    }

    void missingChatPluginWarns()
    {
        QStringList plugins = kAllPlugins;
        plugins.removeAll(QStringLiteral("BrelinView"));
        loadPlugins(plugins);
        click(1);
        click(0);
        click(0);
        // Without a chat page the second click is not taken as a repeat, so both clicks look for
        // the plugin and both warn.
        QCOMPARE(warnings(QStringLiteral("PLUGIN_ID_BRELINVIEW interfaces is null")), 2);
        QCOMPARE(window()->stackedWidget()->currentIndex(), 0);
        QVERIFY(window()->navigationButton(0)->m_selected);
        // The button and the stack show the chat page although no plugin widget is in it.
        QVERIFY(!window()->pageOf(0));
    }

    void throwingPageIsNoPage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("plugin");
        // How many of the two clicks on the button ask the plugin for its widget, and so how many
        // warnings appear.
        QTest::addColumn<int>("tries");
        QTest::newRow("chat") << 0 << "BrelinView" << 2;
        QTest::newRow("contacts") << 1 << "HarrelView" << 2;
        QTest::newRow("moments") << 3 << "Wendrix" << 2;
        // The workbench is tried once per run.
        QTest::newRow("workbench") << 5 << "Tarnel" << 1;
        QTest::newRow("meeting") << 12 << "Lorvick" << 2;
    }
    // A plugin whose widget() throws (TestPluginFaults::Widget) gives no page: the click
    // warns and the program runs on; nothing of the plugin is embedded.
    void throwingPageIsNoPage()
    {
        QFETCH(int, id);
        QFETCH(QString, plugin);
        QFETCH(int, tries);
        PluginManager::getInstance()->unloadAllPlugins();
        m_folder = std::make_unique<TestPluginFolder>();
        for (const QString& name : kAllPlugins) {
            // The faulty plugin is stored under the file name of the normal one, so it is loaded
            // in its place.
            if (name == plugin)
                QVERIFY(m_folder->add(QStringLiteral("FaultWidget") + name, QStringLiteral("lib%1.so").arg(name)));
            else
                QVERIFY(m_folder->add(name));
        }
        PluginManager::getInstance()->setPluginFolder(m_folder->path());
        PluginManager::getInstance()->loadPlugin();
        m_log.newLines();
        // The tested button is clicked twice with another page in between: for moments the clicks
        // are 0, 3, 0, 3, and for the chat 0, 1, 0.
        if (id != 0)
            click(0);
        click(id);
        click(0 == id ? 1 : 0);
        click(id);
        QCOMPARE(m_log.newLinesWith({QStringLiteral("[WARN]"), QStringLiteral("fails in widget")}).size(), tries);
        QVERIFY(!window()->pageOf(id));
        // A page of the faulty build would carry the prefixed name, so the search uses that name.
        QCOMPARE(window()->stackedWidget()->findChildren<QLabel*>(QStringLiteral("FaultWidget") + plugin).size(), 0);
    }

    // One company, no enterprise flag: six actions, 180 pixels up and 50 right; a second
    // company later adds no entry to a menu already built.
    void toolsMenuOfSixActions()
    {
        click(6);
        QCOMPARE(window()->toolsMenuActionCount(), 6);
        // Nine entries in all, less the three separators, leave six.
        QCOMPARE(window()->toolsMenu()->actions().size() - 3, 6); // three separators
        // In global coordinates, as the menu runner is given a global point.
        const QPoint corner = window()->navigationButton(6)->mapToGlobal(QPoint(0, 0));
        QCOMPARE(m_menuPoints, QList<QPoint>{corner + QPoint(50, -180)});
        // The company list changes only after the menu was built, and the second click must open
        // that same menu.
        CommonFun::setMultipleVcardList({MULTIPLEVCARD(), MULTIPLEVCARD()});
        click(6);
        QCOMPARE(window()->toolsMenuActionCount(), 6);
        QCOMPARE(window()->toolsMenu()->actions().size(), 9);
        QCOMPARE(m_menuPoints.size(), 2);
        // The tools button opens a menu and leaves the shown page alone.
        QCOMPARE(window()->stackedWidget()->currentIndex(), 0);
    }

    void unreadBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        // One character takes 20 pixels and two digits take 24. Above 99 a single glyph replaces
        // the number, so the width is 20 again.
        QTest::addColumn<int>("width");
        QTest::newRow("0 hides") << 0 << false << QString() << 24;
        QTest::newRow("9") << 9 << true << "9" << 20;
        QTest::newRow("10") << 10 << true << "10" << 24;
        QTest::newRow("99") << 99 << true << "99" << 24;
        QTest::newRow("100: the overflow glyph") << 100 << true << QString(QChar(0xE729)) << 20;
    }
    void unreadBadge()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(int, width);
        window()->relayMessageCount(count);
        QLabel* badge = window()->messageBadge();
        QVERIFY(badge);
        // The window is not shown in this test, so isVisible() would be false in every row;
        // isVisibleTo() gives the badge's own state.
        QCOMPARE(badge->isVisibleTo(badge->parentWidget()), shown);
        QCOMPARE(badge->text(), text);
        QCOMPARE(badge->width(), width);
        // Clicks on the badge must pass through to what lies under it.
        QVERIFY(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Offline, mail and documents show the tip and send nothing; online they send the
    // link request and one usage log each.
    void mailAndDocumentsOffline()
    {
        CommonFun::setConnected(false);
        // Mail comes first and documents second, which fixes the order of the two recorded tips.
        click(10);
        click(11);
        QCOMPARE(m_dialogTexts.size(), 2);
        QVERIFY2(m_dialogTexts.at(0).contains(QStringLiteral("mailDisconnect")), qPrintable(m_dialogTexts.at(0)));
        QVERIFY2(m_dialogTexts.at(1).contains(QStringLiteral("offlineretryonline")), qPrintable(m_dialogTexts.at(1)));
        CommonFun::setConnected(true);
        click(10);
        // Only the path is compared, as the service double files its requests by path.
        const QString logPath = QUrl(CUrlConfig::submitLogUrl()).path();
        const QString linkPath = QUrl(CUrlConfig::mailOauthAuthorizeUrl2()).path();
        // Requests arrive some time after the click, so the test waits for them. One is expected
        // over the whole test, offline clicks included.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(logPath).size(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(linkPath).size(), 1, 15000);
        // Still the two tips from before: the online click opened no dialog.
        QCOMPARE(m_dialogTexts.size(), 2);
        QVERIFY(m_double.requestsTo(logPath).first().body.contains("content="));
    }

    void showDynamicPageMatrix_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<bool>("embeddedBefore");
        // Whether the payload "P" with type 2 goes with the request under test.
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("expected"); // code, or code:target|payload|type
        const QString open = QStringLiteral("4310:");
        const QString open2 = QStringLiteral("4928:");
        // With nothing waiting, the open request carries an empty target, an empty payload and
        // type 0.
        QTest::newRow("0 new") << "WEIBO_TOPIC" << false << false << QStringList{open + "||0", "4697"};
        QTest::newRow("0 new pending") << "WEIBO_TOPIC" << false << true << QStringList{open + "|P|2", "4697"};
        // The page already exists, so no open request is needed and only the second event goes
        // out.
        QTest::newRow("0 embedded") << "WEIBO_TOPIC" << true << false << QStringList{"4697"};
        QTest::newRow("0 embedded pending") << "WEIBO_TOPIC" << true << true << QStringList{open + "|P|2", "4697"};
        // With this switch the four rows expect the same single event, whether or not the page or
        // a payload is there.
        QTest::newRow("10 new") << "TOPIC" << false << false << QStringList{"4314"};
        QTest::newRow("10 new pending") << "TOPIC" << false << true << QStringList{"4314"};
        QTest::newRow("10 embedded") << "TOPIC" << true << false << QStringList{"4314"};
        QTest::newRow("10 embedded pending") << "TOPIC" << true << true << QStringList{"4314"};
        QTest::newRow("13 new") << "BBS" << false << false << QStringList{open2 + "||0"};
        QTest::newRow("13 new pending") << "BBS" << false << true << QStringList{open2 + "|P|2"};
        // The page is there and nothing waits, so the plugin hears nothing.
        QTest::newRow("13 embedded") << "BBS" << true << false << QStringList{};
        QTest::newRow("13 embedded pending") << "BBS" << true << true << QStringList{open2 + "|P|2"};
        // Without a moments switch the plugin is told nothing, even with a payload waiting, but
        // the page is still embedded and shown.
        QTest::newRow("none new") << "" << false << false << QStringList{};
        QTest::newRow("none new pending") << "" << false << true << QStringList{};
        QTest::newRow("none embedded") << "" << true << false << QStringList{};
        QTest::newRow("none embedded pending") << "" << true << true << QStringList{};
    }
    // A moments request by the switches, with the page new or embedded before, with or
    // without a payload waiting (showDynamicData with type 2 leaves one).
    void showDynamicPageMatrix()
    {
        QFETCH(QString, feature);
        QFETCH(bool, embeddedBefore);
        QFETCH(bool, pending);
        QFETCH(QStringList, expected);
        setFeatures(feature.isEmpty() ? QStringList() : QStringList{feature});
        // The first call embeds the page; the events it caused are cleared, so that only those of
        // the second call are compared.
        if (embeddedBefore) {
            window()->showDynamicPage(QString());
            clearAt(PLUGIN_ID_WENDRIX);
        }
        if (pending)
            window()->showDynamicData("P", 2);
        else
            window()->showDynamicPage(QString());
        settle();
        QStringList seen;
        for (const ReceivedEvent& event : probe(PLUGIN_ID_WENDRIX)->receivedEvents()) {
            // Only these two codes carry a payload that openRequest() can read. Other events are
            // listed by code alone.
            const bool request = event.code == MainEventProcess::EVT_WENDRIX_OPEN
                                 || event.code == MainEventProcess::EVT_WENDRIX_OPEN_2;
            seen << QString::number(event.code) + (request ? QLatin1Char(':') + openRequest(event) : QString());
        }
        QCOMPARE(seen, expected);
        QCOMPARE(embeddedPages(QStringLiteral("Wendrix")), 1);
        QCOMPARE(window()->stackedWidget()->currentIndex(), 3);
        QVERIFY(window()->navigationButton(3)->m_selected);
        QVERIFY(window()->isVisible());
    }

    // A target goes out with the waiting payload, which is then gone.
    void showDynamicPageWithTarget()
    {
        window()->showFavoriteDynamicPage(QStringLiteral("fav-1"));
        settle();
        const QList<ReceivedEvent> events = probe(PLUGIN_ID_WENDRIX)->receivedEvents();
        // As in the row "0 new", the open request comes first and one more event follows it.
        QCOMPARE(events.size(), 2);
        // The target, no payload, and type 3.
        QCOMPARE(openRequest(events.first()), QStringLiteral("fav-1||3"));
    }

    void openFriendPageRetries()
    {
        QStringList plugins = kAllPlugins;
        plugins.removeAll(QStringLiteral("HarrelView"));
        loadPlugins(plugins);
        window()->openFriendPage();
        window()->openFriendPage();
        // Unlike the workbench button, this call looks for the missing plugin every time, so two
        // calls give two warnings.
        QCOMPARE(warnings(QStringLiteral("PLUGIN_ID_HARRELVIEW interfaces is null")), 2);
        QCOMPARE(embeddedPages(QStringLiteral("HarrelView")), 0);

        // The same window goes on with the plugin now present, which shows that the earlier
        // failures do not block a later try.
        loadPlugins(kAllPlugins);
        window()->openFriendPage();
        window()->openFriendPage();
        QCOMPARE(embeddedPages(QStringLiteral("HarrelView")), 1);
        // The first event comes once, with the embedding; the other follows each of the two calls.
        QCOMPARE(codesAt(PLUGIN_ID_HARRELVIEW),
                 (QList<int>{MainEventProcess::EVT_HARRELVIEW_SHOW, MainEventProcess::EVT_SHOW_HARRELVIEW,
                             MainEventProcess::EVT_SHOW_HARRELVIEW}));
    }

    void openWorkBenchPageTwice()
    {
        window()->openWorkBenchPage();
        window()->openWorkBenchPage();
        QCOMPARE(embeddedPages(QStringLiteral("Tarnel")), 1);
        // The full list is compared, so opening the page this way must not send the flag and show
        // events that a click on the button sends.
        QCOMPARE(codesAt(PLUGIN_ID_TARNEL),
                 (QList<int>{MainEventProcess::EVT_SHOW_TARNEL, MainEventProcess::EVT_SHOW_TARNEL}));
    }

    void addActivityWidgetTwiceGivesOneIcon()
    {
        // Set before the window is built, and without IAPP, which the workbench button needs.
        setFeatures({QStringLiteral("SEND_BLESSINGS"), QStringLiteral("BBS")});
        window()->addActivityWidget();
        ActivityWidget* icon = window()->activityWidget();
        QVERIFY(icon);
        // The feature list's arrival applies the switches again.
        emit EventManager::instance()->signal_featureListReady();
        // The same object as before: the icon must not be deleted and built again.
        QCOMPARE(window()->activityWidget(), icon);
        QCOMPARE(window()->findChildren<ActivityWidget*>().size(), 1);
        // Forum only: the moments button shows with the forum tip; no IAPP: no workbench.
        QVERIFY(!window()->navigationButton(3)->isHidden());
        QCOMPARE(window()->navigationButton(3)->toolTip(), QStringLiteral("forum"));
        QVERIFY(window()->navigationButton(5)->isHidden());
        QVERIFY(window()->navigationButton(2)->isHidden());
        QCOMPARE(codesAt(PLUGIN_ID_BRELINVIEW).count(MainEventProcess::EVT_FEATURES_CHANGED), 2);
    }

    // Ten ticks of 50 ms that move the window, then back where it started.
    void shakeEndsAtItsOrigin()
    {
        window()->move(300, 200);
        window()->show();
        // Read after show(), because the place the window really got is the one it must return to.
        const QPoint origin = window()->pos();
        QList<QPoint> places;
        MoveWatch watch([&] { places.append(window()->pos()); });
        // Installed only now, so that the moves from placing and showing the window are not
        // recorded.
        window()->installEventFilter(&watch);
        window()->shakeWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!timerRunning(50), 10000);
        // The filter's callback refers to local variables, so it is taken off before they go out
        // of scope.
        window()->removeEventFilter(&watch);
        QCOMPARE(window()->pos(), origin);
        // Two of the shake's places, 8 pixels up and 4 left and 4 up. Only their presence is
        // checked, not their order.
        QVERIFY(places.contains(origin + QPoint(0, -8)));
        QVERIFY(places.contains(origin + QPoint(-4, -4)));
    }

    // Resting on the head picture asks for the card at the entry point; leaving earlier
    // stops the timer and only says so.
    void headPictureHover()
    {
        QWidget* photo = window()->findChild<QWidget*>(QStringLiteral("lblPhoto"));
        QVERIFY(photo);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(photo, &enter);
        // The pointer has to rest for 500 ms before the card is asked for, and this timer measures
        // that time.
        QVERIFY(timerRunning(500));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(photo, &leave);
        QVERIFY(!timerRunning(500));
        // The full list is compared, so the early leave must not have asked for the card as well.
        QCOMPARE(codesAt(PLUGIN_ID_HARRELVIEW), QList<int>{MainEventProcess::EVT_HARRELVIEW_SIGN_SHOW});
        clearAt(PLUGIN_ID_HARRELVIEW);

        QCoreApplication::sendEvent(photo, &enter);
        // codesAt() is called anew on each try, so the wait ends when the timer has fired and its
        // event has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(codesAt(PLUGIN_ID_HARRELVIEW), QList<int>{MainEventProcess::EVT_SHOW_USER_CARD_AT}, 10000);
        QVERIFY(!timerRunning(500));
    }

    // Maximised, the window fills the available area and cannot be dragged; the second
    // maximise restores; double clicks on the message button never maximise.
    void maximiseAndRestore()
    {
        window()->move(20, 30);
        window()->show();
        // The place and size to return to, taken before the first maximise.
        const QRect before = window()->frameGeometry();
        QSignalSpy sizes(window(), &CMainWindowNew::signal_notifyWindowsSize);
        // The event goes to the window itself, so the point inside the button is mapped to window
        // coordinates.
        QMouseEvent onMessage(QEvent::MouseButtonDblClick, window()->navigationButton(0)->mapTo(window(), QPoint(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &onMessage);
        QVERIFY(!window()->isMaxWindow());
        // The double click on the message button reaches the chat plugin instead.
        QCOMPARE(codesAt(PLUGIN_ID_BRELINVIEW).count(MainEventProcess::EVT_BRELINVIEW_4684), 1);

        QMouseEvent onPage(QEvent::MouseButtonDblClick, QPoint(500, 300), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &onPage);
        QVERIFY(window()->isMaxWindow());
        QCOMPARE(window()->normalGeometry(), before);
        // The maximised window starts one pixel outside the available area: at (-1, -1) when that
        // area begins at (0, 0).
        QCOMPARE(window()->geometry().topLeft(), QGuiApplication::primaryScreen()->availableGeometry().topLeft() - QPoint(1, 1));
        mouse(window(), QEvent::MouseButtonPress, QPoint(500, 300), Qt::LeftButton);
        const QPoint maximisedAt = window()->pos();
        // A drag of 50 pixels both ways, which would move a window of normal size.
        mouse(window(), QEvent::MouseMove, QPoint(550, 350), Qt::LeftButton);
        QCOMPARE(window()->pos(), maximisedAt);
        mouse(window(), QEvent::MouseButtonRelease, QPoint(550, 350), Qt::NoButton);

        window()->slot_showMax();
        QVERIFY(!window()->isMaxWindow());
        QCOMPARE(window()->geometry().topLeft(), before.topLeft());
        // One signal for the maximise and one for the restore; the double click on the message
        // button sent none.
        QCOMPARE(sizes.count(), 2);
    }

    // A close hides and keeps the place; showing again lifts a window above the top to -1.
    void closeHidesAndShowBringsBack()
    {
        window()->move(200, 150);
        window()->show();
        // close() returns false because the window refuses the close event and hides itself
        // instead.
        QVERIFY(!window()->close());
        QVERIFY(window()->isHidden());
        window()->slot_showMainWindow();
        QVERIFY(window()->isVisible());
        QCOMPARE(window()->pos(), QPoint(200, 150));
        window()->hide();
        window()->move(200, -40);
        window()->slot_showMainWindow();
        // Only the height is corrected, from -40 to -1; the horizontal place is kept.
        QCOMPARE(window()->pos(), QPoint(200, -1));
        // With nothing unread in the tray, the unread shortcut shows a hidden window.
        window()->hide();
        window()->slot_showReceiveMessage();
        QVERIFY(window()->isVisible());
    }

    void storedSizeAndLeftWidth()
    {
        // Far too small to be used, so the window has to fall back to 890 x 620.
        CUserConfig::setMainRectSize(QSize(3, 3));
        // The size is stored through the settings writer, whose work has to be finished before the
        // window reads the value back.
        m_writer->drain();
        window()->setRememberedSize();
        QCOMPARE(window()->size(), QSize(890, 620));

        const int left = window()->leftWidth();
        QCOMPARE(left, 247);
        QCOMPARE(window()->minimumWidth(), 890);
        window()->resize(900, 620);
        // The same width as before, so neither the window nor the list may change.
        window()->changeLeftWidth(0, left);
        QCOMPARE(window()->width(), 900);
        QCOMPARE(window()->leftWidth(), left);
        // Mode 1 may widen the window too. The list goes from 247 to 267, and the minimum from 890
        // to 910.
        window()->changeLeftWidth(1, left + 20);
        // The window follows the list as far as its screen lets it (the offscreen screen is
        // 800 wide: not past the new minimum).
        const int followed =
            qMax(910, qMin(920, qMax(900, QGuiApplication::primaryScreen()->availableGeometry().width())));
        // On an 800 pixel wide screen this is 910, the new minimum; on one of 1920 it is 920, the
        // full 20 pixels more.
        QCOMPARE(window()->width(), followed);
        QCOMPARE(window()->minimumWidth(), 910);
        // Mode 0 with a new width changes only the minimum.
        window()->changeLeftWidth(0, left + 10);
        QCOMPARE(window()->width(), followed);
        // Counted from the first width and not from the last: 10 more than 247 gives 890 + 10.
        QCOMPARE(window()->minimumWidth(), 900);
        QCOMPARE(window()->leftWidth(), left + 10);
    }

    // One drag on the page area moves the window; let go above the screen's top, it comes back.
    void dragMovesTheWindow()
    {
        window()->move(40, 60);
        window()->show();
        const QPoint inside(500, 300);
        mouse(window(), QEvent::MouseMove, inside, Qt::NoButton);
        QCOMPARE(window()->cursor().shape(), Qt::ArrowCursor);
        mouse(window(), QEvent::MouseButtonPress, inside, Qt::LeftButton);
        // Built by hand, because here the global point has to run 30 and 20 pixels ahead of the
        // local one. mouse() would derive it from the window's place and the drag would have no
        // distance.
        QMouseEvent move(QEvent::MouseMove, inside, window()->mapToGlobal(inside) + QPoint(30, 20), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &move);
        QCOMPARE(window()->pos(), QPoint(70, 80));
        QMouseEvent up(QEvent::MouseMove, inside, window()->mapToGlobal(inside) + QPoint(0, -200), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &up);
        // During the drag the window may go above the screen: from 80 up by 200. Only the release
        // corrects it.
        QCOMPARE(window()->pos().y(), -120);
        mouse(window(), QEvent::MouseButtonRelease, inside, Qt::NoButton);
        // Lifted to -1 as when a hidden window is shown, with the horizontal place from the first
        // move kept.
        QCOMPARE(window()->pos(), QPoint(70, -1));

        // A border under the pointer shows its cursor; over a navigation button no resize starts.
        mouse(window(), QEvent::MouseMove, QPoint(window()->width() - 2, 300), Qt::NoButton);
        // The pointer is two pixels from the right edge, within the border that resizes the width.
        QCOMPARE(window()->cursor().shape(), Qt::SizeHorCursor);
    }

    // A skin with themeId "NewYear" turns the five main icons into glyphs (white when
    // selected); the small icons keep their glyphs; other skins show pictures.
    void newYearSkinTurnsMainIconsIntoGlyphs()
    {
        QList<SysUIData> skins;
        QVERIFY(CLoadDefaultDataThread::buildSkinList(QStringLiteral("zh_CN"), &skins));
        // The skin is global state, so the former one is put back at the end for the tests that
        // follow.
        const SysUIData previous = CommonFun::getSysUIData();
        // Builds the window before the first signal, which it could not receive otherwise.
        window();
        for (const SysUIData& skin : skins) {
            if (skin.packId != QLatin1String("NewYear") && skin.packId != QLatin1String("ThemeGreen"))
                continue;
            // Stored before the signal goes out, so a receiver that asks CommonFun for the skin
            // already gets the new one.
            CommonFun::setSysUIData(skin);
            emit MainSignalSender::getInstance()->signal_skinChange(skin);
            const bool newYear = skin.packId == QLatin1String("NewYear");
            QLabel* chat = window()->navigationButton(0)->iconLabel;
            QLabel* contacts = window()->navigationButton(1)->iconLabel;
            QLabel* favorites = window()->navigationButton(4)->iconLabel;
            QCOMPARE(chat->text(), newYear ? QString(QChar(0xF73E)) : QString());
            QCOMPARE(contacts->text(), newYear ? QString(QChar(0xE740)) : QString());
            // The chat button is the selected one in a new window, so it has the white glyph,
            // while contacts shows the colour of a button that is not selected.
            QCOMPARE(chat->styleSheet().contains(QStringLiteral("#ffffff")), newYear);
            QCOMPARE(contacts->styleSheet().contains(QStringLiteral("#f4a01a")), newYear);
            // A main button shows either a glyph or a picture, never both.
            QCOMPARE(contacts->pixmap(Qt::ReturnByValue).isNull(), newYear);
            QCOMPARE(favorites->text(), QString(QChar(0xE685)));
            QVERIFY(favorites->styleSheet().contains(QStringLiteral("#CDEBE6")));
        }
        CommonFun::setSysUIData(previous);
    }

    // A left press on a button's icon reaches the window with the button's id.
    void pressOnAButtonSwitchesThePage()
    {
        QLabel* icon = window()->navigationButton(1)->iconLabel;
        // The press alone switches the page; no release is sent.
        QTest::mousePress(icon, Qt::LeftButton);
        QCOMPARE(window()->stackedWidget()->currentIndex(), 1);
        QCOMPARE(embeddedPages(QStringLiteral("HarrelView")), 1);
        // Right presses, first on the shown button and then on another one: neither may change the
        // page.
        QTest::mousePress(window()->navigationButton(1)->iconLabel, Qt::RightButton);
        QTest::mousePress(window()->navigationButton(0)->iconLabel, Qt::RightButton);
        QCOMPARE(window()->stackedWidget()->currentIndex(), 1);
    }

    void screenshotsOfTheThemes_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("ThemeGreen") << "ThemeGreen";
        QTest::newRow("NewYear") << "NewYear";
    }
    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes the
    // window with the chat and contacts pages; without it the window only has to paint.
    void screenshotsOfTheThemes()
    {
        QFETCH(QString, theme);
        QList<SysUIData> skins;
        QVERIFY(CLoadDefaultDataThread::buildSkinList(QStringLiteral("zh_CN"), &skins));
        const auto skin = std::find_if(skins.begin(), skins.end(), [&](const SysUIData& s) { return s.packId == theme; });
        // Checked before the iterator is used, as a theme missing from the list gives end().
        QVERIFY(skin != skins.end());
        const SysUIData previous = CommonFun::getSysUIData();
        // Set before the first click builds the window, which therefore starts with this skin.
        CommonFun::setSysUIData(*skin);
        click(0);
        click(1);
        // A two-digit count, so the picture also has the wide badge.
        window()->relayMessageCount(12);
        // The left bar's colours, as the skin code of the window will set them.
        window()->findChild<QWidget*>(QStringLiteral("bgWidget"))
            ->setStyleSheet(QStringLiteral("QWidget#bgWidget{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);}")
                                .arg(skin->mainWidgetLeftColorBegin, skin->mainWidgetLeftColorEnd));
        window()->show();
        // The result is checked only after the skin is put back, because a failing QVERIFY leaves
        // the test at once.
        const bool shot = WindowShots::shoot(window(), qEnvironmentVariable("VEMBRO_SHOT_DIR"),
                                             QStringLiteral("CMainWindowNew-") + theme);
        CommonFun::setSysUIData(previous);
        QVERIFY(shot);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
