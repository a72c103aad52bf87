/*
 * Drives the one MainWindowWarn dialog through its two pages, the close-or-hide choice and the
 * departed contact, and checks what each leaves in the settings file, the cache and the plugins.
 * The tests set the dialog's child widgets by object name and call its slots directly, or from a
 * zero timer when the dialog runs modally. Requests to open a history or delete a contact are read
 * back from what PluginBench recorded. The tests share one dialog, cache and settings path, so
 * init() clears the records and cleanup() cancels whatever page is open.
 */
#include "mainwindow/MainWindowWarn.h"

#include "../notify/PluginBench.h"

#include "appcore/MainSignalSender.h"
#include "common/CUserConfigCache.h"
#include "common/LoginUserInfo.h"

#include "TempHome.h"
#include "WindowShots.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

// Confirms the deletion of `jid` while the friend manager handles the delete request, as the
// shell's handler does when the plugin reports it.
class DeletionConfirmer : public QObject
{
public:
    // Contact to confirm. Empty means that delete requests go unanswered, which is the state
    // init() restores.
    QString jid;

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Other events of the receiver pass through this filter too, so the result is tested
        // before its code is read.
        BaseEvent* busEvent = asBusEvent(event);
        if (busEvent && busEvent->code == MainEventProcess::EVT_DELETE_CONTACT && !jid.isEmpty())
            MainSignalSender::getInstance()->send_delFriend(jid);
        // False lets the event go on to the receiver; true would stop the delete request here.
        return false;
    }
};

// Contacts whose history BrelinView was asked to open since the last clear, in order of arrival.
// Only the first field of each payload is read.
QStringList historyRequests()
{
    QStringList jids;
    for (const ReceivedEvent& seen : PluginBench::received(PLUGIN_ID_BRELINVIEW, {MainEventProcess::EVT_OPEN_MESSAGE_MANAGER})) {
        QDataStream in(seen.payload);
        QString jid;
        in >> jid;
        jids << jid;
    }
    return jids;
}

// "jid flag" of each delete request the friend manager received.
QStringList deleteRequests()
{
    QStringList requests;
    for (const ReceivedEvent& seen : PluginBench::received(PLUGIN_ID_HARREL, {MainEventProcess::EVT_DELETE_CONTACT})) {
        // The stream has no field names, so the fields must be read in the order they were
        // written: the contact, then the flag.
        QDataStream in(seen.payload);
        QString jid;
        bool flag = false;
        in >> jid >> flag;
        // The bool is formatted as a number, so a request for u9 with the flag set reads "u9 1".
        requests << QStringLiteral("%1 %2").arg(jid).arg(flag);
    }
    return requests;
}

} // namespace

class TestMainWindowWarn : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // The global context for the whole run. cleanupTestCase() takes it out of use before this
    // object is destroyed.
    CGlobalData m_context;
    // Shared with the dialog: tests plant remembered values here and read back what OK stored.
    CUserConfigCache m_cache;
    LoginUserInfo m_login;
    PluginBench m_plugins;
    DeletionConfirmer m_confirmer;
    QTranslator m_translator;
    QString m_shots;

    MainWindowWarn* dialog() const { return MainWindowWarn::instance(); }
    // The name must match an object name in the dialog: findChild() gives null for a miss, and the
    // callers use the result at once.
    template <class T>
    T* part(const char* name) const
    {
        return dialog()->findChild<T*>(QLatin1String(name));
    }
    QTimer* historyTimer() const { return part<QTimer>("historyTimer"); }

    // Reads the ini file and not m_cache, so a test can check the two separately. A missing key
    // gives an empty string.
    QString stored(const char* key) const
    {
        QSettings settings(m_cache.m_strConfigIniPath, QSettings::IniFormat);
        // Has to come before the first read, so that the file's text is decoded as UTF-8.
        settings.setIniCodec("UTF-8");
        return settings.value(QLatin1String(key)).toString();
    }

    // Plants the values in the cache only; the settings file is not touched.
    void remember(const QString& warn, const QString& closeValue, const QString& hideValue)
    {
        m_cache.m_strMainWindowWarn = warn;
        m_cache.m_strCloseMainWindow = closeValue;
        m_cache.m_strHideMainWindow = hideValue;
    }

private slots:
    void initTestCase()
    {
        // The language file is named by a relative path, so the working directory must be set
        // before it is loaded.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        QVERIFY(m_home.isValid());
        m_login.userId = QStringLiteral("u1");
        m_cache.m_strConfigIniPath = m_home.filePath(QStringLiteral("newConfig.ini"));
        m_context.setUserConfigCache(&m_cache);
        m_context.setLoginUserInfo(&m_login);
        // From here on the program code sees this context, so the cache and the login are already
        // in place.
        CommonFun::setGlobalData(&m_context);
        QVERIFY(m_plugins.load({QStringLiteral("Harrel"), QStringLiteral("BrelinView")}));
        // The filter goes on the plugin's own receiver, so the plugin has to be loaded first.
        PluginManager::getInstance()->getPlugin(QLatin1String(PLUGIN_ID_HARREL))->eventReceiver()->installEventFilter(&m_confirmer);
    }

    void cleanupTestCase()
    {
        // Deleted while the global context is still set, so that the dialog's destruction does not
        // run without it.
        delete MainWindowWarn::instance();
        CommonFun::setGlobalData(nullptr);
    }

    void init()
    {
        // With the file gone, cancelStoresNothing() can take its mere existence as the sign of a
        // write.
        QFile::remove(m_cache.m_strConfigIniPath);
        remember(QString(), QString(), QString());
        m_confirmer.jid.clear();
        PluginBench::clear(PLUGIN_ID_HARREL);
        PluginBench::clear(PLUGIN_ID_BRELINVIEW);
    }

    // Qt Test calls this after a failed test as well, so a page left open cannot run on into the
    // next one.
    void cleanup() { dialog()->slot_cancel(); }

    // The first three columns are the remembered strings; the last two are what the page must show
    // for them.
    void closePageShowsRemembered_data()
    {
        QTest::addColumn<QString>("warn");
        QTest::addColumn<QString>("closeValue");
        QTest::addColumn<QString>("hideValue");
        QTest::addColumn<bool>("exitChecked");
        QTest::addColumn<bool>("boxTicked");
        // With nothing remembered, hide is preselected and the box is clear.
        QTest::newRow("first time") << QString() << QString() << QString() << false << false;
        QTest::newRow("exit, no reminder") << "1" << "1" << "0" << true << true;
        QTest::newRow("hide") << "0" << "0" << "1" << false << false;
        // Blanks around the value do not count: " 1 " still ticks the box and " 1" still selects
        // exit.
        QTest::newRow("spaces around 1") << " 1 " << " 1" << "0" << true << true;
    }

    void closePageShowsRemembered()
    {
        QFETCH(QString, warn);
        QFETCH(QString, closeValue);
        QFETCH(QString, hideValue);
        QFETCH(bool, exitChecked);
        QFETCH(bool, boxTicked);
        remember(warn, closeValue, hideValue);
        // The page takes its state from the cache when it opens, so remember() has to run first.
        dialog()->showCloseChoice();
        QCOMPARE(part<QStackedWidget>("stackedWidget")->currentIndex(), 0);
        QCOMPARE(part<QRadioButton>("radioButton_exit")->isChecked(), exitChecked);
        QCOMPARE(part<QRadioButton>("radioButton_hide")->isChecked(), !exitChecked);
        QCOMPARE(part<QCheckBox>("checkBox")->isChecked(), boxTicked);
        // isHidden() tells the box's own state, so the check does not depend on the dialog being
        // on screen.
        QVERIFY(!part<QCheckBox>("checkBox")->isHidden());
        if (QByteArray(QTest::currentDataTag()) == "exit, no reminder") {
            dialog()->show();
            QVERIFY(WindowShots::shoot(dialog(), m_shots, QStringLiteral("MainWindowWarn-close")));
        }
    }

    // Exit and hide are stored as opposites: choosing exit gives close "1" and hide "0", choosing
    // hide gives the reverse.
    void okStoresChoice_data()
    {
        QTest::addColumn<bool>("exitProgram");
        QTest::addColumn<bool>("noReminder");
        QTest::addColumn<QString>("warn");
        QTest::addColumn<QString>("closeValue");
        QTest::addColumn<QString>("hideValue");
        QTest::newRow("exit, no reminder") << true << true << "1" << "1" << "0";
        QTest::newRow("hide, ask again") << false << false << "0" << "0" << "1";
    }

    void okStoresChoice()
    {
        QFETCH(bool, exitProgram);
        QFETCH(bool, noReminder);
        QFETCH(QString, warn);
        QFETCH(QString, closeValue);
        QFETCH(QString, hideValue);
        // New spies for each row, made before the dialog runs, so the counts cover just this run.
        QSignalSpy closes(dialog(), &MainWindowWarn::signal_close);
        QSignalSpy hides(dialog(), &MainWindowWarn::signal_hide);
        dialog()->showCloseChoice();
        (exitProgram ? part<QRadioButton>("radioButton_exit") : part<QRadioButton>("radioButton_hide"))->setChecked(true);
        part<QCheckBox>("checkBox")->setChecked(noReminder);
        // Modal as the main window runs it; OK ends the run.
        QTimer::singleShot(0, dialog(), &MainWindowWarn::slot_confirm);
        // exec() blocks in its own event loop, and the zero timer fires inside that loop. Without
        // the timer nothing would end the modal run and the test would hang.
        dialog()->exec();
        QVERIFY(!dialog()->isVisible());
        // The choice has to reach both the file and the cache, so both are compared with the same
        // three values.
        QCOMPARE(stored("/basicSetting/mainwindowWarn"), warn);
        QCOMPARE(stored("/basicSetting/closeMainWindow"), closeValue);
        QCOMPARE(stored("/basicSetting/hideMainWindow"), hideValue);
        QCOMPARE(m_cache.m_strMainWindowWarn, warn);
        QCOMPARE(m_cache.m_strCloseMainWindow, closeValue);
        QCOMPARE(m_cache.m_strHideMainWindow, hideValue);
        QCOMPARE(closes.count(), exitProgram ? 1 : 0);
        QCOMPARE(hides.count(), exitProgram ? 0 : 1);
    }

    void cancelStoresNothing()
    {
        QSignalSpy closes(dialog(), &MainWindowWarn::signal_close);
        QSignalSpy hides(dialog(), &MainWindowWarn::signal_hide);
        dialog()->showCloseChoice();
        part<QRadioButton>("radioButton_exit")->setChecked(true);
        part<QCheckBox>("checkBox")->setChecked(true);
        QTimer::singleShot(0, dialog(), &MainWindowWarn::slot_cancel);
        dialog()->exec();
        QVERIFY(!QFile::exists(m_cache.m_strConfigIniPath));
        QVERIFY(m_cache.m_strMainWindowWarn.isEmpty());
        // Counts are never negative, so a sum of 0 means that neither signal was sent.
        QCOMPARE(closes.count() + hides.count(), 0);
    }

    // A contact deleted elsewhere while the close choice runs does not end it.
    void deletionElsewhereKeepsCloseChoice()
    {
        dialog()->showCloseChoice();
        dialog()->show();
        MainSignalSender::getInstance()->send_delFriend(QStringLiteral("u7"));
        QVERIFY(dialog()->isVisible());
    }

    void departedPageStarts()
    {
        dialog()->showDepartedContact(QStringLiteral("u9"), false);
        QVERIFY(dialog()->isVisible());
        QCOMPARE(part<QStackedWidget>("stackedWidget")->currentIndex(), 1);
        QVERIFY(part<QCheckBox>("checkBox")->isHidden());
        QVERIFY(part<QCheckBox>("checkBox_history")->isChecked());
        QVERIFY(!part<QCheckBox>("checkBox_delete")->isChecked());
        // The expected title goes through the same translation as the dialog's, so the check holds
        // whether or not the language file was loaded.
        QCOMPARE(dialog()->windowTitle(), QCoreApplication::translate("MainWindowWarn", "leavetip"));
        QVERIFY(WindowShots::shoot(dialog(), m_shots, QStringLiteral("MainWindowWarn-departed")));
        dialog()->slot_cancel();
        // The same dialog object returns to its first page, which has to put its own title back.
        dialog()->showCloseChoice();
        QCOMPARE(dialog()->windowTitle(), QCoreApplication::translate("MainWindowWarn", "closemainpanel"));
    }

    // The last two columns tell when the history opens: right after OK, and once the history timer
    // has stopped.
    void departedOk_data()
    {
        QTest::addColumn<bool>("removeContact");
        QTest::addColumn<bool>("viewHistory");
        QTest::addColumn<QString>("confirmed"); // what the friend manager confirms
        QTest::addColumn<QStringList>("deletes");
        QTest::addColumn<QStringList>("historiesAtOnce");
        QTest::addColumn<QStringList>("historiesLater");
        // The 0 is the false that departedOk() passes to showDepartedContact(), carried into the
        // delete request.
        const QStringList deleteU9{QStringLiteral("u9 0")};
        const QStringList historyU9{QStringLiteral("u9")};
        // Unanswered, the history is not asked for at once but is opened when the timer runs out.
        QTest::newRow("both, no confirmation") << true << true << QString() << deleteU9 << QStringList() << historyU9;
        // The answer comes while the request is handled, so the history opens at once. The later
        // list is the same, so it is not opened twice.
        QTest::newRow("both, confirmed") << true << true << "u9" << deleteU9 << historyU9 << historyU9;
        // A confirmation for u8 does not open the history of u9, neither at once nor later.
        QTest::newRow("both, another confirmed") << true << true << "u8" << deleteU9 << QStringList() << QStringList();
        QTest::newRow("delete only") << true << false << QString() << deleteU9 << QStringList() << QStringList();
        QTest::newRow("history only") << false << true << QString() << QStringList() << historyU9 << historyU9;
        QTest::newRow("neither") << false << false << QString() << QStringList() << QStringList() << QStringList();
    }

    void departedOk()
    {
        QFETCH(bool, removeContact);
        QFETCH(bool, viewHistory);
        QFETCH(QString, confirmed);
        QFETCH(QStringList, deletes);
        QFETCH(QStringList, historiesAtOnce);
        QFETCH(QStringList, historiesLater);
        // Must be set before slot_confirm(), because the filter answers while that slot's delete
        // request is being delivered.
        m_confirmer.jid = confirmed;
        dialog()->showDepartedContact(QStringLiteral("u9"), false);
        part<QCheckBox>("checkBox_delete")->setChecked(removeContact);
        part<QCheckBox>("checkBox_history")->setChecked(viewHistory);
        dialog()->slot_confirm();
        QVERIFY(!dialog()->isVisible());
        QCOMPARE(deleteRequests(), deletes);
        QCOMPARE(historyRequests(), historiesAtOnce);
        // Passes at once if no timer is running; the ten seconds are only the upper limit of the
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!historyTimer()->isActive(), 10000);
        QCOMPARE(historyRequests(), historiesLater);
        // Every path ends the page: nothing left to act on.
        QVERIFY(!part<QCheckBox>("checkBox_history")->isChecked());
        QVERIFY(!part<QCheckBox>("checkBox_delete")->isChecked());
    }

    void historyWaitsForConfirmation()
    {
        dialog()->showDepartedContact(QStringLiteral("u9"), true);
        part<QCheckBox>("checkBox_delete")->setChecked(true);
        // init() left m_confirmer.jid empty, so nothing answers the request and the history is
        // kept waiting.
        dialog()->slot_confirm();
        QVERIFY(historyTimer()->isActive());
        QCOMPARE(historyTimer()->interval(), MainWindowWarn::HISTORY_DELAY_MS);
        QCOMPARE(deleteRequests(), QStringList{QStringLiteral("u9 1")});
        // A late confirmation of the same contact opens the history at once, once.
        MainSignalSender::getInstance()->send_delFriend(QStringLiteral("u9"));
        // A timer still running here would ask for the same history a second time when it ran out.
        QVERIFY(!historyTimer()->isActive());
        QCOMPARE(historyRequests(), QStringList{QStringLiteral("u9")});
    }

    void cancelEndsDepartedPage()
    {
        dialog()->showDepartedContact(QStringLiteral("u9"), true);
        dialog()->slot_cancel();
        QVERIFY(!dialog()->isVisible());
        // A confirmation after the page ended opens nothing.
        dialog()->showDepartedContact(QStringLiteral("u5"), true);
        // u9 belongs to the page that was cancelled and u5 to the one now open, on which OK was
        // not pressed, so no history may open.
        MainSignalSender::getInstance()->send_delFriend(QStringLiteral("u9"));
        QCOMPARE(historyRequests(), QStringList());
        QCOMPARE(deleteRequests(), QStringList());
    }
};

// Provides a main() with the QApplication that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainWindowWarn)
#include "tst_mainwindowwarn.moc"
