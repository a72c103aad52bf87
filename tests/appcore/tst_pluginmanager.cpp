/*
 * Puts real and deliberately faulty plugin libraries into a temporary folder, lets the plugin host
 * list, load and unload them, and checks what ends up loaded, logged and reachable by events. The
 * host and the event manager are shared by the whole process, so init installs a fresh context and
 * cleanup unloads the plugins, clears the folder and withdraws the context after each test. Tests
 * set the folder before they ask the host to load. Loaded plugins are then examined through their
 * probe, which reports the pointers they were handed and the events they received.
 */
#include "TestLog.h"
#include "TestPluginFolder.h"
#include "plugins/TestPluginProbe.h"

#include "appcore/EventManager.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"

#include <QPluginLoader>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

PluginManager* host()
{
    return PluginManager::getInstance();
}

// Gives null when the plugin is not loaded, and also when its event receiver is not a
// TestPluginProbe, since qobject_cast then yields null.
TestPluginProbe* probeOf(const QString& id)
{
    PluginInterface* plugin = host()->getPlugin(id);
    return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
}

// Keeps the part after the last slash, because the temporary folder's path differs from run to
// run: "/tmp/x/libBrelin.so" becomes "libBrelin.so".
QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << path.section(QLatin1Char('/'), -1);
    return names;
}

} // namespace

// The plugin host with real test plugins in a temporary plugin folder.
class TestPluginManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;
    // Runs for the whole class, so a test that counts log lines must first read past those left by
    // earlier tests.
    TestLog m_log;

private slots:
    void initTestCase() { QVERIFY(m_log.start()); }
    void cleanupTestCase() { m_log.stop(); }

    void init()
    {
        // Must be in place before a test loads plugins, because loading hands this pointer on to
        // each of them.
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
    }

    void cleanup()
    {
        // Plugins go first: they were handed the context pointer, so the context may be released
        // only once they are gone. QtTest runs cleanup after a failed test too, so the next one
        // starts without leftovers.
        host()->unloadAllPlugins();
        host()->setPluginFolder(QString());
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    void defaultFolderIsBesideTheProgram()
    {
        // Has to see the folder before the test sets one, so it relies on no earlier test leaving
        // a path behind.
        QCOMPARE(host()->pluginFolder(), QCoreApplication::applicationDirPath() + "/plugins");
        host()->setPluginFolder("/some/where");
        QCOMPARE(host()->pluginFolder(), QStringLiteral("/some/where"));
    }

    // Which files of the folder the start-up list accepts (no loading involved).
    void startupFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        // The expected order is neither the order in which the files are created nor the
        // alphabetical one, where Mistov would come before Oskary; it can only come from the
        // start-up list.
        QTest::newRow("listed files, in list order")
            << QStringList{"libOskary.so", "libBrelin.so", "libMistov.so"}
            << QStringList{"libBrelin.so", "libOskary.so", "libMistov.so"};
        QTest::newRow("on-demand plugin is not a start-up file") << QStringList{"libTarnel.so"} << QStringList();
        QTest::newRow("lower-case initial") << QStringList{"libbrelin.so"} << QStringList();
        QTest::newRow("upper-case extension") << QStringList{"libBrelin.SO"} << QStringList();
        QTest::newRow("windows file name") << QStringList{"Brelin.dll"} << QStringList();
        QTest::newRow("sub-folder is not searched") << QStringList{"old/libBrelin.so"} << QStringList();
        QTest::newRow("hidden folder is not searched") << QStringList{".cache/libBrelin.so"} << QStringList();
        QTest::newRow("voice plugin is never listed") << QStringList{"libSarvin.so"} << QStringList();
    }

    void startupFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        TestPluginFolder folder;
        QVERIFY(folder.isValid());
        for (const QString& file : files) {
            // Rows such as "old/libBrelin.so" need their sub-folder made first. For a plain file
            // name this is the temporary folder itself, and mkpath also succeeds on a folder that
            // exists.
            QVERIFY(QDir().mkpath(QFileInfo(folder.filePath(file)).absolutePath()));
            QVERIFY(folder.addJunk(file));
        }
        QCOMPARE(fileNames(host()->getPluginFileList(folder.path())), expected);
    }

    void linkedFileIsSkipped()
    {
        TestPluginFolder folder;
        // The link points to a genuine plugin, so an empty result means the link itself was passed
        // over and not that its target was unusable. The target lies in a sub-folder, which is not
        // searched either.
        QVERIFY(folder.add("Brelin", "real/libBrelin.so"));
        QVERIFY(QFile::link(folder.filePath("real/libBrelin.so"), folder.filePath("libBrelin.so")));
        QVERIFY(host()->getPluginFileList(folder.path()).isEmpty());
    }

    void missingFolderGivesNothing()
    {
        // A folder that does not exist has to behave like an empty one, both when listing and when
        // loading.
        QVERIFY(host()->getPluginFileList("/nonexistent/plugins").isEmpty());
        host()->setPluginFolder("/nonexistent/plugins");
        host()->loadPlugin();
        QVERIFY(host()->getAllPlugins().isEmpty());
    }

    // A listed voice plugin passes only while switch 7 (VOIP) is on.
    void voiceGate_data()
    {
        QTest::addColumn<bool>("withContext");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QStringList>("expected");
        // Follows the order of the accepted names passed in voiceGate, Sarvin before Brelin.
        const QStringList both{"libSarvin.so", "libBrelin.so"};
        const QStringList brelinOnly{"libBrelin.so"};
        QTest::newRow("no switch list yet: all on") << true << QStringList() << both;
        QTest::newRow("VOIP granted") << true << QStringList{"VOIP", "MAIL"} << both;
        QTest::newRow("VOIP not granted") << true << QStringList{"MAIL"} << brelinOnly;
        QTest::newRow("no context") << false << QStringList() << brelinOnly;
    }

    void voiceGate()
    {
        QFETCH(bool, withContext);
        QFETCH(QStringList, switches);
        QFETCH(QStringList, expected);
        // An empty list means the map is never set, which is the state before any switches are
        // known; setting an empty map could be a different case.
        if (!switches.isEmpty()) {
            QMap<QString, QString> map;
            for (const QString& name : switches)
                map.insert(name, "1");
            m_context->setFeatureSwitchMap(map);
        }
        // The gate reads its switches through the global context. Without one the voice plugin is
        // held back, whereas a context with no switch list lets it through.
        if (!withContext)
            CommonFun::setGlobalData(nullptr);
        TestPluginFolder folder;
        QVERIFY(folder.addJunk("libSarvin.so"));
        QVERIFY(folder.addJunk("libBrelin.so"));
        // This overload takes the accepted names from the caller, which is how Sarvin can pass at
        // all: the start-up list never contains it. The names are in the "Sarvin.dll" form and
        // match files named "libSarvin.so".
        const QStringList accepted{"Sarvin.dll", "Brelin.dll"};
        QCOMPARE(fileNames(PluginManager::getPluginFileList(folder.path(), accepted)), expected);
    }

    void loadsAndEquipsStartupPlugins()
    {
        TestPluginFolder folder;
        QVERIFY(folder.add("Oskary"));
        QVERIFY(folder.add("Brelin"));
        QVERIFY(folder.add("Tarnel"));        // not a start-up plugin
        QVERIFY(folder.addJunk("libDovane.so")); // listed, but no library
        host()->setPluginFolder(folder.path());
        host()->loadPlugin();

        // Four files lie in the folder but two plugins are expected: Tarnel is left for loading on
        // demand and the junk Dovane file cannot be loaded.
        const QList<PluginInterface*> all = host()->getAllPlugins();
        QCOMPARE(all.size(), 2);
        // Identifier order.
        QCOMPARE(all.at(0)->pluginId(), QString(PLUGIN_ID_BRELIN));
        QCOMPARE(all.at(1)->pluginId(), QString(PLUGIN_ID_OSKARY));
        QCOMPARE(all.at(0), host()->getPlugin(PLUGIN_ID_BRELIN));
        QVERIFY(!host()->isNotLoaded(PLUGIN_ID_OSKARY));
        QVERIFY(host()->isNotLoaded(PLUGIN_ID_TARNEL));
        QVERIFY(host()->isNotLoaded(PLUGIN_ID_DOVANE));
        QCOMPARE(host()->getPlugin(PLUGIN_ID_TARNEL), nullptr);
        // Being listed is not enough: each plugin must also have received the context and the
        // event manager, or it could neither read shared state nor send.
        for (const char* id : {PLUGIN_ID_BRELIN, PLUGIN_ID_OSKARY}) {
            TestPluginProbe* probe = probeOf(id);
            QVERIFY(probe);
            QCOMPARE(probe->handedGlobalData(), m_context.get());
            QCOMPARE(probe->handedEventManager(), EventManager::instance());
        }
    }

    void loadsOnDemand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("listed name") << "Tarnel.dll" << true;
        QTest::newRow("plain name") << "Tarnel" << true;
        QTest::newRow("file not there") << "Wendrix.dll" << false;
        // The rows with a path must fail because of the name they ask for; the test puts a
        // loadable library at both places.
        QTest::newRow("path outside the folder") << "../Tarnel.dll" << false;
        QTest::newRow("sub-folder path") << "sub/Tarnel.dll" << false;
        QTest::newRow("empty") << "" << false;
    }

    void loadsOnDemand()
    {
        QFETCH(QString, name);
        QFETCH(bool, loaded);
        TestPluginFolder folder;
        QVERIFY(folder.add("Tarnel"));
        // Real plugins also lie in the sub-folder and in the parent folder, so a refusal cannot be
        // put down to a missing file.
        QVERIFY(folder.add("Tarnel", "sub/libTarnel.so"));
        QVERIFY(folder.add("Tarnel", "../libTarnel.so"));
        host()->setPluginFolder(folder.path());
        QVERIFY(host()->isNotLoaded(PLUGIN_ID_TARNEL));
        QCOMPARE(host()->loadPluginDllInst(name), loaded);
        // The return value and the host's own record must agree: a refused name leaves Tarnel
        // unloaded even though a valid libTarnel.so is in the folder.
        QCOMPARE(!host()->isNotLoaded(PLUGIN_ID_TARNEL), loaded);
        if (loaded)
            QCOMPARE(probeOf(PLUGIN_ID_TARNEL)->handedEventManager(), EventManager::instance());
    }

    void loadingTwiceKeepsOneInstance()
    {
        TestPluginFolder folder;
        QVERIFY(folder.add("Tarnel"));
        host()->setPluginFolder(folder.path());
        QVERIFY(host()->loadPluginDllInst("Tarnel.dll"));
        PluginInterface* first = host()->getPlugin(PLUGIN_ID_TARNEL);
        // The second request also answers true, since the plugin is available, but the pointer and
        // the count show that no new instance was made.
        QVERIFY(host()->loadPluginDllInst("Tarnel.dll"));
        QCOMPARE(host()->getPlugin(PLUGIN_ID_TARNEL), first);
        QCOMPARE(host()->getAllPlugins().size(), 1);
    }

    // A second library answering an identifier already loaded is refused and deleted.
    void duplicateIdentifierIsRefused()
    {
        TestPluginFolder folder;
        QVERIFY(folder.add("Brelin"));
        QVERIFY(folder.add("Brelin", "libHarrel.so")); // listed after Brelin, same identifier
        host()->setPluginFolder(folder.path());

        // Loaders on the same file share one root object, so opening both files here gives the
        // test the very objects the host will meet. Two file names give two distinct roots,
        // although both were copied from the same plugin.
        QPluginLoader first(folder.filePath("libBrelin.so"));
        QPluginLoader second(folder.filePath("libHarrel.so"));
        // QPointer turns null when its object is deleted, which is how the test can tell later
        // that the refused root is gone.
        QPointer<QObject> firstRoot = first.instance();
        QPointer<QObject> secondRoot = second.instance();
        QVERIFY(firstRoot && secondRoot && firstRoot != secondRoot);

        host()->loadPlugin();
        QCOMPARE(host()->getAllPlugins().size(), 1);
        // The first file in list order keeps the identifier; the object is the one this test's own
        // loader obtained.
        QCOMPARE(host()->getPlugin(PLUGIN_ID_BRELIN), qobject_cast<PluginInterface*>(firstRoot));
        QVERIFY(secondRoot.isNull());
        // The identifier comes from the plugin and not from its file name, so libHarrel.so does
        // not make Harrel count as loaded.
        QVERIFY(host()->isNotLoaded(PLUGIN_ID_HARREL));
    }

    // One folder per faulty plugin, beside two good ones: the faulty one is refused with
    // one line naming its file and the reason, the good ones load and get events.
    void faultyPluginIsRefused_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<bool>("onDemand");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("reason");
        QTest::newRow("throws in its constructor") << "FaultConstructor" << false << "[ERROR]"
                                                   << "constructor threw: FaultConstructor fails in its constructor";
        QTest::newRow("throws in pluginId") << "FaultPluginId" << false << "[ERROR]"
                                            << "pluginId threw: FaultPluginId fails in pluginId";
        QTest::newRow("throws in setGlobalData") << "FaultSetGlobalData" << false << "[ERROR]"
                                                 << "setGlobalData threw: FaultSetGlobalData fails in setGlobalData";
        // Failures to load or recognise the library are expected at the info level, while
        // exceptions thrown by plugin code are expected as errors.
        QTest::newRow("needs a symbol nobody exports") << "FaultMissingSymbol" << false << "[INFO]"
                                                       << "vembroSymbolNobodyExports";
        QTest::newRow("a library that is no plugin") << "NotAPlugin" << false << "[INFO]" << "Failed to extract plugin meta data";
        QTest::newRow("a plugin of another interface") << "OtherInterface" << false << "[INFO]"
                                                       << "does not implement " PluginInterface_iid;
        // The reason is matched as a part of the line, so a shortened text is enough here.
        QTest::newRow("on demand, throws in its constructor") << "FaultConstructor" << true << "[ERROR]"
                                                              << "constructor threw: FaultConstructor fails";
        QTest::newRow("on demand, needs a symbol nobody exports") << "FaultMissingSymbol" << true << "[INFO]"
                                                                  << "vembroSymbolNobodyExports";
    }

    void faultyPluginIsRefused()
    {
        QFETCH(QString, plugin);
        QFETCH(bool, onDemand);
        QFETCH(QString, level);
        QFETCH(QString, reason);
        TestPluginFolder folder;
        QVERIFY(folder.add("Brelin"));
        QVERIFY(folder.add("Oskary"));
        // Dovane sorts after both good plugins and Tarnel between them.
        const QString faultyFile = folder.filePath(onDemand ? "libTarnel.so" : "libDovane.so");
        // The faulty library takes the file name of a plugin the host would load, so the host
        // really tries it. Which name it takes decides whether the start-up pass or the request by
        // name meets it.
        QVERIFY(QFile::copy(TestPluginFolder::builtPlugin(plugin), faultyFile));
        host()->setPluginFolder(folder.path());
        // Moves past the lines logged so far, so the count below covers only this row's loading.
        m_log.newLines();

        // In the on-demand rows this pass loads the two good plugins and leaves libTarnel.so
        // alone, so the single refusal line must come from the request that follows.
        host()->loadPlugin();
        if (onDemand)
            QVERIFY(!host()->loadPluginDllInst("Tarnel.dll"));

        QCOMPARE(host()->getAllPlugins().size(), 2);
        QVERIFY(host()->isNotLoaded(onDemand ? PLUGIN_ID_TARNEL : PLUGIN_ID_DOVANE));
        const QStringList refused = m_log.newLinesWith({"load plugin failed name=" + faultyFile});
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().contains(level) && refused.first().contains(reason), qPrintable(refused.first()));

        for (bool async : {false, true}) {
            // The empty receiver identifier addresses no single plugin, so both good plugins
            // should see the event.
            auto* event = new BaseEvent(4242, QByteArray(), QString(), PLUGIN_ID_MAIN, {}, true, async);
            EventManager::instance()->sendEvent(event);
            // A posted event belongs to the bus once sent, and two rounds take it through the
            // manager and on to the receivers. A synchronous one still belongs to the sender and
            // is deleted here.
            if (async) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::sendPostedEvents();
            } else {
                delete event;
            }
        }
        for (const char* id : {PLUGIN_ID_BRELIN, PLUGIN_ID_OSKARY}) {
            const QList<ReceivedEvent> seen = probeOf(id)->receivedEvents();
            // One event from each pass of the loop, the synchronous one first.
            QCOMPARE(seen.size(), 2);
            QVERIFY(!seen.at(0).async && seen.at(1).async);
        }
    }

    void unloadEmptiesRouting()
    {
        TestPluginFolder folder;
        QVERIFY(folder.add("Brelin"));
        host()->setPluginFolder(folder.path());
        host()->loadPlugin();
        // Watches the receiver without owning it, so the check after unloading never touches a
        // deleted object.
        QPointer<QObject> root = host()->getPlugin(PLUGIN_ID_BRELIN)->eventReceiver();
        QVERIFY(root);

        host()->unloadAllPlugins();
        QVERIFY(root.isNull());
        QVERIFY(host()->getAllPlugins().isEmpty());
        QVERIFY(host()->isNotLoaded(PLUGIN_ID_BRELIN));

        // An event for the unloaded plugin reaches nobody and its heap copy is freed.
        int freed = 0;
        // Sent as asynchronous, so the bus takes ownership and this test must not delete it.
        auto* event = new BaseEvent(TestPluginCodes::HeapRecord, QByteArray(), PLUGIN_ID_BRELIN,
                                    PLUGIN_ID_MAIN, {}, true, true);
        // The callback refers to a local counter, so the record has to be freed before this
        // function returns; the check on the counter confirms that.
        const qint64 address = event->attachHeapCopy(new TrackedRecord{"x", [&freed] { ++freed; }});
        QDataStream(&event->payload, QIODevice::WriteOnly) << address;
        EventManager::instance()->sendEvent(event);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        // Zero would mean a leaked record and two a double free.
        QCOMPARE(freed, 1);

        // Loading again after unloading makes a fresh plugin.
        host()->loadPlugin();
        // No folder is set again: unloading drops the plugins but keeps the folder.
        QVERIFY(!host()->isNotLoaded(PLUGIN_ID_BRELIN));
    }
};

// Creates a QCoreApplication without a GUI, which the application path and the delivery of posted
// events depend on.
QTEST_GUILESS_MAIN(TestPluginManager)
#include "tst_pluginmanager.moc"
