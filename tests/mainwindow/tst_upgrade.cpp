/*
 * Runs the upgrade check end to end against a loopback service and compares what comes out: dialog
 * texts, events on the bus, stored settings, requests sent and the arguments handed to the
 * updater. A canned answer is queued first, then a query is started, and the results are collected
 * by a scripted user, a receiver for shell events and the plugin bench. A new upGrade is built
 * before every data row, with hooks in place of modal dialogs and of quitting, so a row neither
 * blocks nor ends the process. The records add up within a row and are emptied between rows, which
 * is why most waits look for the first entry to appear.
 */
#include "mainwindow/UpdateIsSearching.h"
#include "mainwindow/upGrade.h"

#include "../http/ServiceDouble.h"
#include "../notify/PluginBench.h"

#include "appcore/MainSignalSender.h"
#include "common/CUserConfigCache.h"
#include "ctrls/BaseDialogEx.h"
#include "db/BasicInfoDatabase.h"
#include "notify/SystemTrayManager.h"

#include "WindowShots.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

#include <json/json.h>

namespace {

const QString CHECK = QStringLiteral("/center/clientVersion/check.do");
const QString ANONYMOUS = QStringLiteral("/center/client/log/submitLogAnonymous.do");

// Answers the check dialogs as a user would: records each text, ticks the box when asked.
struct ScriptedUser
{
    // Doubles as a sign of completion: check() stops waiting once a text has been recorded.
    QStringList texts;
    // Handed back to upGrade as the dialog's result: with 0 the updater is not started, with 1 the
    // upgrade goes ahead.
    int answer = 0;
    bool tick = false;
    // Each box as shown: its place on the screen and its bottom buttons.
    QList<QRect> places;
    QList<int> buttons;

    // Takes the place of a modal exec(): it shows the dialog just long enough to measure it and
    // returns at once, so no event loop waits for a click. The box is ticked before the return,
    // because the caller can look at it only afterwards.
    int run(BaseDialogEx* dialog, const QString& text)
    {
        texts << text;
        dialog->show();
        // Read after show(), since Qt may still move a dialog or add its frame while showing it.
        places << dialog->frameGeometry();
        int shown = 0;
        for (const char* name : {"m_btnOk", "m_btnCancle", "m_btnIgnore"}) {
            // A button that is absent or was explicitly hidden adds nothing, so a plain message
            // box with one choice counts as 1.
            if (QWidget* button = dialog->findChild<QWidget*>(QLatin1String(name)); button && button->isVisibleTo(dialog))
                ++shown;
        }
        buttons << shown;
        dialog->hide();
        if (QCheckBox* box = dialog->findChild<QCheckBox*>(); box && tick)
            box->setChecked(true);
        return answer;
    }
};

// The shell's own events: counts the gray-release checks posted to it.
class ShellReceiver : public QObject
{
public:
    int grayChecks = 0;

    // Bus events are consumed here whatever their code, and just the gray check is counted.
    // Ordinary Qt events, for which asBusEvent gives null, go on to QObject.
    bool event(QEvent* event) override
    {
        BaseEvent* busEvent = asBusEvent(event);
        if (!busEvent)
            return QObject::event(event);
        if (busEvent->code == MainEventProcess::EVT_GRAY_UPDATE_CHECK)
            ++grayChecks;
        return true;
    }
};

// Decodes the login update states sent to the DovaneView plugin since init() last cleared the
// bench, in order of arrival. An empty list means that no state was sent, which the tests keep
// apart from a single false.
QList<bool> loginStates()
{
    QList<bool> states;
    for (const ReceivedEvent& seen : PluginBench::received(PLUGIN_ID_DOVANEVIEW, {MainEventProcess::EVT_LOGIN_UPDATE_STATE})) {
        QDataStream in(seen.payload);
        bool state = false;
        in >> state;
        states << state;
    }
    return states;
}

// Builds the JSON body of a version answer. The extra text lands directly before the closing
// brace, so it has to start with a comma: answer("0", "1.1.1", ",\"type\":2") ends in
// "VembroIM_setup.exe","type":2}. A key given again in extra stands after the default one.
QByteArray answer(const QString& code, const QString& versionNo, const QString& extra = QString())
{
    return QStringLiteral("{\"code\":\"%1\",\"versionNo\":\"%2\",\"changeLog\":\"fixes\",\"imName\":\"VembroIM_setup.exe\"%3}")
        .arg(code, versionNo, extra)
        .toUtf8();
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    CUserConfigCache m_cache;
    PluginBench m_plugins;
    ShellReceiver m_shell;
    ScriptedUser m_user;
    // Rebuilt in init() and dropped in cleanup(), so a timer or window left by one row cannot act
    // in the next.
    std::unique_ptr<upGrade> m_upgrade;
    int m_quits = 0;
    QString m_shots;

    QString usersInfo() const { return m_double.home().filePath(QStringLiteral("allusers/usersInfo.ini")); }
    QString argumentsFile() const { return m_double.home().filePath(QStringLiteral("vostra-args.txt")); }

    // Opens the ini file anew on each call to see what upGrade has written. A key that does not
    // exist comes back as an empty string, and the rows that expect nothing stored compare against
    // that.
    QString stored(const char* key) const
    {
        QSettings settings(usersInfo(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        return settings.value(QLatin1String(key)).toString();
    }

    // The value reaches the disk when the local QSettings is destroyed at the end of the call, so
    // it must be called before the query that is meant to read it. Qt drops the leading slash of a
    // key such as /nowayTip/ischeaked.
    void store(const char* key, const QString& value)
    {
        QSettings settings(usersInfo(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue(QLatin1String(key), value);
    }

    QString httpsUrl(const char* path) { return m_double.service().url(QLatin1String(path)).toString(); }

    // The accepted download fields of an answer, https on the service.
    QString download()
    {
        return QStringLiteral(",\"classdownUrl\":\"%1\",\"url\":\"%2\"")
            .arg(httpsUrl("/pkg/VembroIM.exe"), httpsUrl("/pkg/info"));
    }

    // Puts a shell script at the updater's path that writes its arguments, one per line, into the
    // home directory. HOME must be the double's home for argumentsFile() to find the result.
    static bool installUpdater()
    {
        QFile script(upGrade::updaterPath());
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        // The list is written under a temporary name and then moved, so once vostra-args.txt
        // exists it is complete. acceptedUpgrade() reads it as soon as it appears.
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/vostra-args.tmp\"\n"
                     "mv \"$HOME/vostra-args.tmp\" \"$HOME/vostra-args.txt\"\n");
        script.close();
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // One check to its end: the answer read, and what it posted delivered.
    void check(bool manual)
    {
        // The spy has to exist before the query starts, or an early signal would go uncounted.
        QSignalSpy parsed(MainSignalSender::getInstance(), &MainSignalSender::signal_receiveNewVersion);
        m_upgrade->setManual(manual);
        m_upgrade->setIsShowSearching(manual);
        // The argument is the automatic flag, the reverse of manual.
        m_upgrade->connectToServer(!manual);
        // Whichever comes first ends the wait: the parsed signal, a dialog or a login state. Some
        // outcomes leave just one of them. Texts and states are not cleared here, so a second call
        // in the same row would be satisfied at once by the first call's records.
        QTRY_VERIFY_WITH_TIMEOUT(parsed.count() > 0 || !m_user.texts.isEmpty() || !loginStates().isEmpty(), 20000);
        ServiceDouble::settle(2);
    }

    // Finds the timer by its object name among upGrade's direct children, so timers deeper down,
    // such as in a child window, are not mistaken for it. The result is null when there is no such
    // timer, and callers test for that.
    QTimer* postponeTimer() const
    {
        return m_upgrade->findChild<QTimer*>(QStringLiteral("postponeTimer"), Qt::FindDirectChildrenOnly);
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_double.start());
        m_double.context().setEnvironment(1);
        m_cache.m_strFilesRootDir = m_double.home().path();
        m_cache.m_strConfigIniPath = m_double.home().filePath(QStringLiteral("newConfig.ini"));
        m_double.context().setUserConfigCache(&m_cache);
        QVERIFY(m_plugins.load({QStringLiteral("DovaneView"), QStringLiteral("Harrel")}, {QStringLiteral("Quenby")}));
        EventManager::instance()->setMainReceiver(&m_shell);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }

    void cleanupTestCase()
    {
        QFile::remove(upGrade::updaterPath());
        // The receiver is a member of this object, so it is taken off the bus before the object
        // goes away.
        EventManager::instance()->setMainReceiver(nullptr);
        m_double.stop();
    }

    // QtTest calls this before each data row. The settings file and the old argument list are
    // removed before upGrade is constructed, so it starts with no remembered choice and a leftover
    // list cannot pass for a new one.
    void init()
    {
        m_double.reset();
        QFile::remove(usersInfo());
        QFile::remove(argumentsFile());
        QVERIFY(installUpdater());
        m_user = ScriptedUser();
        m_shell.grayChecks = 0;
        m_quits = 0;
        for (const char* plugin : {PLUGIN_ID_DOVANEVIEW, PLUGIN_ID_HARREL, PLUGIN_ID_QUENBY})
            PluginBench::clear(plugin);
        m_upgrade = std::make_unique<upGrade>();
        // Both hooks are set before any query: the first answers dialogs through ScriptedUser, the
        // second counts quits so that the test process survives an accepted upgrade.
        m_upgrade->setDialogRunner([this](BaseDialogEx* dialog, const QString& text) { return m_user.run(dialog, text); });
        m_upgrade->setQuitter([this] { ++m_quits; });
    }

    // upGrade goes first, while the databases and the service it may still use are there.
    void cleanup()
    {
        m_upgrade.reset();
        closeAllDatabases();
        QVERIFY(m_double.finish());
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("order");
        QTest::newRow("1.2.0") << "1.2.0" << 1;
        QTest::newRow("1.1.0") << "1.1.0" << -1;
        QTest::newRow("1.0.9") << "1.0.9" << -1;
        QTest::newRow("1.1.1") << "1.1.1" << 0;
        QTest::newRow("1.1") << "1.1" << 0;
        QTest::newRow("1.1.1.5") << "1.1.1.5" << 0;
        QTest::newRow("gray 1.1.2") << "1.1.2" << 1;
        QTest::newRow("gray 1.1.1.1") << "1.1.1.1" << 0;
        QTest::newRow("letters count 0") << "1.x.5" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void versionOrder()
    {
        QFETCH(QString, version);
        QFETCH(int, order);
        QCOMPARE(upGrade::compareVersions(version, QStringLiteral("1.1.1")), order);
    }

    // What each answer leads to, for a user's check and an automatic one.
    void decisions_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("noReminderFor");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QList<bool>>("states");
        QTest::addColumn<int>("grayChecks");
        const QString gray112 = QStringLiteral(",\"grayRelease\":{\"versionNo\":\"1.1.2\",\"url\":\"https://x/y\"}");
        const QString gray109 = QStringLiteral(",\"grayRelease\":{\"versionNo\":\"1.0.9\",\"url\":\"https://x/y\"}");
        const QString gray1111 = QStringLiteral(",\"grayRelease\":{\"versionNo\":\"1.1.1.1\",\"url\":\"https://x/y\"}");
        // The dialog text is the message key with the version appended, then a line break and the
        // change log that answer() puts into the body.
        const QStringList newVersion{QStringLiteral("checkedNewVersion1.2.0\nfixes")};
        const QStringList newest{QStringLiteral("versionupdated")};
        const QStringList failed{QStringLiteral("versionqueryfailed！")};
        using States = QList<bool>;
        QTest::newRow("newer, user") << answer("0", "1.2.0", download()) << true << QString() << newVersion << States{} << 0;
        QTest::newRow("newer, auto") << answer("0", "1.2.0", download()) << false << QString() << newVersion
                                     << States{true} << 0;
        // The stored choice belongs to one version: 1.2.0 silences the offer of 1.2.0, whereas a
        // stored 1.1.9 does not. A user's own check pays no attention to it.
        QTest::newRow("newer, auto, no reminder for it") << answer("0", "1.2.0", download()) << false << "1.2.0"
                                                          << QStringList() << States{false} << 0;
        QTest::newRow("newer, auto, no reminder for another") << answer("0", "1.2.0", download()) << false << "1.1.9"
                                                               << newVersion << States{true} << 0;
        QTest::newRow("newer, user ignores no reminder") << answer("0", "1.2.0", download()) << true << "1.2.0"
                                                          << newVersion << States{} << 0;
        QTest::newRow("same, user, gray 1.1.2") << answer("0", "1.1.1", gray112) << true << QString() << newest
                                                << States{} << 1;
        QTest::newRow("same, auto") << answer("0", "1.1.1") << false << QString() << QStringList() << States{false} << 0;
        QTest::newRow("older 1.1.0, user") << answer("0", "1.1.0") << true << QString() << newest << States{} << 0;
        QTest::newRow("older 1.0.9, auto") << answer("0", "1.0.9") << false << QString() << QStringList()
                                           << States{false} << 0;
        QTest::newRow("1.1, user") << answer("0", "1.1") << true << QString() << newest << States{} << 0;
        // Compares as equal to 1.1.1 but is a different string. No dialog and no login state are
        // expected here, so check() can end this row only on the parsed signal.
        QTest::newRow("1.1.1.5, auto") << answer("0", "1.1.1.5") << false << QString() << QStringList() << States{}
                                       << 0;
        // Code 1000 ends like an equal version: the user is told the client is up to date, an
        // automatic check sends false, and a newer gray version is still followed.
        QTest::newRow("1000, user") << answer("1000", "1.1.1") << true << QString() << newest << States{} << 0;
        QTest::newRow("1000, auto, gray 1.1.2") << answer("1000", "1.1.1", gray112) << false << QString()
                                                << QStringList() << States{false} << 1;
        QTest::newRow("1000, auto, gray 1.0.9") << answer("1000", "1.1.1", gray109) << false << QString()
                                                << QStringList() << States{false} << 0;
        QTest::newRow("1000, auto, gray 1.1.1.1") << answer("1000", "1.1.1", gray1111) << false << QString()
                                                  << QStringList() << States{false} << 0;
        // An unknown code fails the query even though the version and download fields would be
        // acceptable by themselves.
        QTest::newRow("999, user") << answer("999", "1.2.0", download()) << true << QString() << failed << States{} << 0;
        QTest::newRow("999, auto") << answer("999", "1.2.0", download()) << false << QString() << QStringList()
                                   << States{false} << 0;
        // The isupdate flag Y adds a line of its own between the version and the change log.
        QTest::newRow("forced, auto") << answer("0", "1.2.0", download() + QStringLiteral(",\"isupdate\":\"Y\""))
                                      << false << QString()
                                      << QStringList{QStringLiteral("checkedNewVersion1.2.0\nverLowForceUpgrade\nfixes")}
                                      << States{true} << 0;
        QTest::newRow("beta, user") << answer("0", "1.2.0", download() + QStringLiteral(",\"type\":2")) << true
                                    << QString() << QStringList{QStringLiteral("inviteYouToTryTheBetaVersion1.2.0\nfixes")}
                                    << States{} << 0;
        QTest::newRow("not JSON, user") << QByteArray("<html>busy</html>") << true << QString() << failed << States{}
                                        << 0;
        QTest::newRow("not JSON, auto") << QByteArray("<html>busy</html>") << false << QString() << QStringList()
                                        << States{false} << 0;
        // A newer version offered over plain http is not shown as an upgrade; it is reported as a
        // failed query.
        QTest::newRow("http download, user")
            << answer("0", "1.2.0", QStringLiteral(",\"classdownUrl\":\"http://127.0.0.1/x.exe\"")) << true << QString()
            << failed << States{} << 0;
        QTest::newRow("http download, auto")
            << answer("0", "1.2.0", QStringLiteral(",\"classdownUrl\":\"http://127.0.0.1/x.exe\"")) << false
            << QString() << QStringList() << States{false} << 0;
    }

    void decisions()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, manual);
        QFETCH(QString, noReminderFor);
        QFETCH(QStringList, dialogs);
        QFETCH(QList<bool>, states);
        QFETCH(int, grayChecks);
        // Both keys are needed, the flag set to 1 and the version it applies to, and they must be
        // in the file before the query runs.
        if (!noReminderFor.isEmpty()) {
            store("/nowayTip/ischeaked", QStringLiteral("1"));
            store("/noTipVersion/versionNum", noReminderFor);
        }
        m_double.answerAt(CHECK, 200, body);
        check(manual);
        QCOMPARE(m_user.texts, dialogs);
        // Retried because the gray check is posted to the bus. Where 0 is expected this passes on
        // the first look, so the settling at the end of check() is what gives an unwanted event
        // time to arrive.
        QTRY_COMPARE(m_shell.grayChecks, grayChecks);
        QCOMPARE(loginStates(), states);
        // The showing flag must be down again once the dialog has returned.
        QVERIFY(!m_upgrade->getIsShowing());
        // The form the service reads.
        const LoopbackRequest request = m_double.onlyRequest();
        QCOMPARE(request.params.value(QStringLiteral("platformId")), QStringLiteral("PC"));
        QCOMPARE(request.params.value(QStringLiteral("usId")), QStringLiteral("pellow"));
        QCOMPARE(request.params.value(QStringLiteral("versionNo")), QStringLiteral("1.1.1"));
        QCOMPARE(request.params.value(QStringLiteral("isAuto")), manual ? QStringLiteral("false") : QStringLiteral("true"));
        // Nothing in this class assigns this field, so the value shows that the running version
        // was put into the cache.
        QCOMPARE(m_cache.m_strCurrentVersion, QStringLiteral("1.1.1"));
    }

    // Closing the new-version dialog: an automatic check remembers the box, a user's none.
    void noReminderChoice_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("version");
        QTest::newRow("auto, ticked") << false << true << "1" << "1.2.0";
        QTest::newRow("auto, not ticked") << false << false << "0" << QString();
        QTest::newRow("user") << true << true << QString() << QString();
    }

    // The scripted answer stays 0, so the dialog is closed without accepting. The last check
    // confirms that this does not start the updater.
    void noReminderChoice()
    {
        QFETCH(bool, manual);
        QFETCH(bool, tick);
        QFETCH(QString, flag);
        QFETCH(QString, version);
        m_user.tick = tick;
        m_double.answerAt(CHECK, 200, answer("0", "1.2.0", download()));
        check(manual);
        QCOMPARE(m_user.texts.size(), 1);
        QCOMPARE(stored("/nowayTip/ischeaked"), flag);
        QCOMPARE(stored("/noTipVersion/versionNum"), version);
        QVERIFY(!QFile::exists(argumentsFile()));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QStringList>("messages");
        // The three kinds of failure each have their own text for the user: an HTTP error, status
        // 999 and a 200 with an empty body. The automatic rows expect silence.
        QTest::newRow("500, user") << 500 << QByteArray("oops") << true << QStringList{"versiondetectedfailed！"};
        QTest::newRow("500, auto") << 500 << QByteArray("oops") << false << QStringList();
        QTest::newRow("999, user") << 999 << QByteArray() << true << QStringList{"serviceUnavailableTryAgainLater"};
        QTest::newRow("empty body, user") << 200 << QByteArray() << true << QStringList{"connectupdateservererror"};
        QTest::newRow("empty body, auto") << 200 << QByteArray() << false << QStringList();
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, manual);
        QFETCH(QStringList, messages);
        m_double.answerAt(CHECK, status, body);
        // The searching window shows either way: only the automatic flag silences failures.
        m_upgrade->setManual(true);
        m_upgrade->setIsShowSearching(true);
        m_upgrade->connectToServer(!manual);
        auto* searching = m_upgrade->findChild<UpdateIsSearching*>();
        QVERIFY(searching && searching->isVisible());
        // The window's closing marks the end here, because an automatic failure leaves neither a
        // dialog nor a login state to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(!searching->isVisible(), 20000);
        QCOMPARE(m_user.texts, messages);
        // Unlike an unreadable body, which makes an automatic check send false, these failures
        // send no login state.
        QCOMPARE(loginStates(), QList<bool>());
    }

    // A failure the user asked about opens over the shown window, with one button; without a
    // shown window it opens in the middle of the screen.
    void failureBoxPlacement_data()
    {
        QTest::addColumn<bool>("ownerShown");
        QTest::newRow("over the window") << true;
        QTest::newRow("window hidden") << false;
    }

    void failureBoxPlacement()
    {
        QFETCH(bool, ownerShown);
        QWidget owner;
        owner.setGeometry(300, 200, 700, 500);
        if (ownerShown) {
            owner.show();
            // The comparison below uses the owner's frame, so the window must really be on the
            // screen first.
            QVERIFY(QTest::qWaitForWindowExposed(&owner));
        }
        m_upgrade->setBoxOwner(&owner);
        m_double.answerAt(CHECK, 500, QByteArray("oops"));
        m_upgrade->setManual(true);
        m_upgrade->setIsShowSearching(true);
        m_upgrade->connectToServer(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_user.places.size(), 1, 20000);
        // With the owner shown, the two centres may differ by 4 pixels in x and y together, which
        // absorbs rounding: an offset of 2 and 1 passes, one of 3 and 2 does not.
        const QRect place = m_user.places.first();
        const QString shown = QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
        // Qt leaves room for a frame it guesses when the box has no parent.
        if (ownerShown)
            QVERIFY2((place.center() - owner.frameGeometry().center()).manhattanLength() <= 4, qPrintable(shown));
        else
            QVERIFY2(place.contains(QGuiApplication::primaryScreen()->availableGeometry().center()), qPrintable(shown));
        QCOMPARE(m_user.buttons, QList<int>{1});
    }

    void postponement_data()
    {
        QTest::addColumn<qint64>("postponeTime");
        QTest::addColumn<int>("shortestMs");
        QTest::addColumn<int>("longestMs");
        // The wait is given in seconds, and the timer must be between 1 second and a day. A value
        // of 30 has to stay at or below 29000 ms, and 1 gives exactly 1000 ms. 9000000000 s would
        // be far beyond the int that holds a timer interval in milliseconds, so the cap of
        // 86400000 ms must apply before it is stored.
        QTest::newRow("30 s") << qint64(30) << 1000 << 29000;
        QTest::newRow("1 s: never at once") << qint64(1) << 1000 << 1000;
        QTest::newRow("capped at a day") << qint64(9000000000LL) << 1000 << 86400 * 1000;
    }

    void postponement()
    {
        QFETCH(qint64, postponeTime);
        QFETCH(int, shortestMs);
        QFETCH(int, longestMs);
        // The answers are used in order: the first asks for a wait, the second is the same offer
        // without one.
        m_double.answersAt(CHECK, {ServiceDouble::Answer(200, answer("0", "1.2.0", download() + QStringLiteral(",\"postponeTime\":%1").arg(postponeTime))),
                                   ServiceDouble::Answer(200, answer("0", "1.2.0", download()))});
        check(true);
        // The wait takes precedence even over a newer version in a user's check, so no dialog may
        // have opened yet.
        QVERIFY(m_user.texts.isEmpty());
        QTimer* timer = postponeTimer();
        QVERIFY(timer && timer->isActive());
        QVERIFY2(timer->interval() >= shortestMs && timer->interval() <= longestMs, qPrintable(QString::number(timer->interval())));
        // When it fires, a new automatic query runs; its answer without a wait shows the dialog.
        QSignalSpy parsed(MainSignalSender::getInstance(), &MainSignalSender::signal_receiveNewVersion);
        // The slot is called directly, as the real timer could take up to a day. The spy above is
        // created first so that it sees the second answer.
        m_upgrade->slot_timeOut();
        QVERIFY(!postponeTimer() || !postponeTimer()->isActive());
        QVERIFY(parsed.wait(20000));
        QCOMPARE(m_double.requestsTo(CHECK).size(), 2);
        // The repeated query counts as automatic although the user started the first one, hence
        // the single login state checked below.
        QCOMPARE(m_double.requestsTo(CHECK).last().params.value(QStringLiteral("isAuto")), QStringLiteral("true"));
        QCOMPARE(m_user.texts, QStringList{QStringLiteral("checkedNewVersion1.2.0\nfixes")});
        QCOMPARE(loginStates(), QList<bool>{true});
    }

    void acceptedUpgrade_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("logout record answered") << true;
        QTest::newRow("no answer: 2 s") << false;
    }

    void acceptedUpgrade()
    {
        QFETCH(bool, answered);
        // An open database supplies the user for the logout record and lets the test see that the
        // upgrade closes it.
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u100"), m_double.home().filePath(QStringLiteral("files")), true));
        QSystemTrayIcon* icon = SystemTrayManager::getInstance()->trayIcon();
        QVERIFY(icon);
        icon->show();
        m_user.answer = 1;
        m_double.answerAt(CHECK, 200, answer("0", "1.2.0", download()));
        // Status 0 makes the service hold the request without replying until releaseHeld() is
        // called.
        m_double.answerAt(ANONYMOUS, answered ? 200 : 0, "{\"code\":\"0\"}");
        QElapsedTimer clock;
        clock.start();
        check(true);
        QCOMPARE(m_user.texts.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argumentsFile()), 15000);
        QFile arguments(argumentsFile());
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        // The order is part of the contract with the updater: package address, info address,
        // installer name, environment.
        QCOMPARE(QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({httpsUrl("/pkg/VembroIM.exe"), httpsUrl("/pkg/info"), "VembroIM_setup.exe", "SIT"}));
        QVERIFY(!icon->isVisible());
        QCOMPARE(PluginBench::received(PLUGIN_ID_HARREL, {MainEventProcess::EVT_LOGOUT}).size(), 1);
        QCOMPARE(PluginBench::received(PLUGIN_ID_QUENBY, {MainEventProcess::EVT_LOGOUT}).size(), 1);
        QVERIFY(!currentDatabase().isValid());
        // Accepting stores 0 even in a user's check, where merely closing the dialog stores
        // nothing.
        QCOMPARE(stored("/nowayTip/ischeaked"), QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, 15000);
        if (!answered)
            QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        const QList<LoopbackRequest> logout = m_double.requestsTo(ANONYMOUS);
        QCOMPARE(logout.size(), 1);
        QCOMPARE(logout.first().params.value(QStringLiteral("type")), QStringLiteral("2"));
        Json::Value record;
        // The record is JSON text carried inside a form field, so it is parsed a second time. Its
        // user is the one whose database was open.
        QVERIFY(Json::Reader().parse(logout.first().params.value(QStringLiteral("content")).toStdString(), record));
        QCOMPARE(QString::fromStdString(record["logoutUser"].asString()), QStringLiteral("u100"));
        QCOMPARE(QString::fromStdString(record["deviceType"].asString()), QStringLiteral("PC"));
        QCOMPARE(QString::fromStdString(record["appVersion"].asString()), QStringLiteral("1.1.1"));
        // Only once, however many ends the record has.
        m_double.service().releaseHeld();
        // In the unanswered row the held reply can arrive now, after the time limit has already
        // led to the quit, and it must not cause a second one.
        ServiceDouble::settle(3);
        QCOMPARE(m_quits, 1);
    }

    // A hand-over that cannot happen changes nothing: no logout, databases open, no quit.
    void refusedHandOver_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("updaterPresent");
        QTest::addColumn<QString>("lastMessage");
        // Here the offer itself is valid and is accepted, so the failure shows up only when the
        // updater is to be started. The other two rows are turned down on the content of the
        // answer.
        QTest::newRow("updater missing") << download() << false << "updaterNotStarted";
        QTest::newRow("http download") << QStringLiteral(",\"classdownUrl\":\"http://127.0.0.1/x.exe\"") << true
                                       << "versionqueryfailed！";
        QTest::newRow("path as imName") << download() + QStringLiteral(",\"imName\":\"../../evil.exe\"") << true
                                        << "versionqueryfailed！";
    }

    void refusedHandOver()
    {
        QFETCH(QString, extra);
        QFETCH(bool, updaterPresent);
        QFETCH(QString, lastMessage);
        // init() installs the script again for the next row, so removing it affects this one
        // alone.
        if (!updaterPresent)
            QFile::remove(upGrade::updaterPath());
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u100"), m_double.home().filePath(QStringLiteral("files")), true));
        m_user.answer = 1;
        // A later key wins in jsoncpp, so the extra fields replace the defaults.
        m_double.answerAt(CHECK, 200, answer("0", "1.2.0", extra));
        check(true);
        // Guards last(), which may not be called on an empty list.
        QVERIFY(!m_user.texts.isEmpty());
        QCOMPARE(m_user.texts.last(), lastMessage);
        // These checks hold only if upGrade settles whether the updater can run before it logs
        // out, closes the databases or quits. In the opposite order a failed start would leave the
        // user logged out with nothing installed.
        QVERIFY(currentDatabase().isValid());
        QCOMPARE(PluginBench::received(PLUGIN_ID_HARREL, {MainEventProcess::EVT_LOGOUT}).size(), 0);
        QCOMPARE(m_double.requestsTo(ANONYMOUS).size(), 0);
        QCOMPARE(m_quits, 0);
        QVERIFY(!QFile::exists(argumentsFile()));
    }

    void searchingWindow()
    {
        // The answer is held back, so the window stays open while its text is examined.
        m_double.answerAt(CHECK, 0, answer("1000", "1.1.1"));
        m_upgrade->setManual(true);
        m_upgrade->setIsShowSearching(true);
        m_upgrade->connectToServer(false);
        auto* searching = m_upgrade->findChild<UpdateIsSearching*>();
        QVERIFY(searching && searching->isVisible());
        auto* line = searching->findChild<QLabel*>(QStringLiteral("labelText"));
        QStringList lines;
        // Seven steps cover the cycle of one to six dots and the return to one. The slot is called
        // directly and no events are processed in between, so a timer cannot add a step.
        for (int i = 0; i < 7; ++i) {
            searching->slot_changeLineWord();
            lines << line->text();
        }
        QCOMPARE(lines, QStringList({"querying.", "querying..", "querying...", "querying....", "querying.....",
                                     "querying......", "querying."}));
        QVERIFY(WindowShots::shoot(searching, m_shots, QStringLiteral("UpdateIsSearching")));
        // Cancelling the window does not cancel the query.
        searching->slot_clostUi();
        QVERIFY(!searching->isVisible());
        // The request must have reached the service before releaseHeld(), or there would be
        // nothing to release.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), 1, 15000);
        QSignalSpy parsed(MainSignalSender::getInstance(), &MainSignalSender::signal_receiveNewVersion);
        m_double.service().releaseHeld();
        QVERIFY(parsed.wait(20000));
        // The result still reaches the user although the window was closed; code 1000 reads as up
        // to date.
        QCOMPARE(m_user.texts, QStringList{QStringLiteral("versionupdated")});
    }
};

// Supplies the application object that the dialogs and the tray icon need. The moc output is
// included below because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
