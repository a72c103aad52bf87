#include "CompressedAnswers.h"
#include "HostileLeaves.h"
#include "ShownTexts.h"
#include "TestWait.h"
#include "PlantedFiles.h"
#include "../http/AnswerReaders.h"
#include "../http/ServiceDouble.h"
#include "StandIn.h"
#include "WindowShots.h"

#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"
#include "ctrls/BaseDialogEx.h"
#include "db/BasicInfoDatabase.h"
#include "mainwindow/CMainWindowNew.h"
#include "notify/GrayUpdateMsgBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkCookie>
#include <QSettings>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

// The main window's side of the upgrade: the beta prompt after a login check, the gray
// prompt, the remembered answers per version and the updater start (a stand-in records its
// arguments).
class TestMainWindowVersion : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Registered with CommonFun as a bare pointer, so cleanupTestCase() has to clear that
    // registration before this object goes away.
    std::unique_ptr<CUserConfigCache> m_cache;
    // Null until a test calls window(), and freed again in cleanup(), so no window state passes
    // from one row to the next.
    std::unique_ptr<CMainWindowNew> m_window;
    // One entry per dialog run, so the size is also the number of dialogs shown since init().
    QStringList m_dialogTexts;
    // Returned by the dialog runner in place of a user's choice. In the beta prompt's rows 1 and 3
    // lead to the updater and 0 is a closed prompt.
    int m_dialogAnswer = 0;
    // Makes the runner tick the first check box it finds, before it returns the answer.
    bool m_tick = false;
    int m_quits = 0;
    // Raised by init(), which Qt Test runs before each data row too, so folder names built from it
    // differ from row to row.
    int m_run = 0;
    // Pictures are taken when the variable names a folder; left unset, the string is empty and the
    // runner skips them.
    QString m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");

    // Built anew on each call because init() changes the root folder; a kept copy would point at
    // an earlier test's file.
    QString usersInfo() const { return m_cache->m_strFilesRootDir + QStringLiteral("/allusers/usersInfo.ini"); }
    QString updater() const { return m_double.home().filePath(QStringLiteral("vostra.sh")); }
    QString argumentsFile() const { return m_double.home().filePath(QStringLiteral("vostra-args.txt")); }
    QString httpsUrl(const char* path) { return m_double.service().url(QLatin1String(path)).toString(); }

    // Gives an empty string for a key that was not written, which the tests read as "no answer
    // remembered". Callers pass the whole call to QTRY_COMPARE, which evaluates it again on each
    // try, so a late write is still seen.
    QString stored(const char* key) const
    {
        QSettings settings(usersInfo(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        return settings.value(QLatin1String(key)).toString();
    }

    bool installUpdater() const { return StandIn::install(updater(), "vostra-args.txt"); }

    QStringList startedWith() const { return StandIn::startedWith(argumentsFile()); }

    // Tests reach the window through here rather than through m_window, which may be null. The
    // replacements are installed right after construction, before a slot can open a dialog or
    // start the updater.
    CMainWindowNew* window()
    {
        if (!m_window) {
            m_window = std::make_unique<CMainWindowNew>();
            m_window->setDialogRunner([this](BaseDialogEx* dialog) {
                QStringList texts;
                // Empty labels are left out, so the joined text holds no blank fields for them.
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts << label->text();
                for (QTextBrowser* browser : dialog->findChildren<QTextBrowser*>())
                    texts << browser->toPlainText();
                m_dialogTexts << texts.join(QLatin1Char('|'));
                // The text was appended just above, so a size of 1 means this is the test's first
                // dialog.
                if (!m_shots.isEmpty() && m_dialogTexts.size() == 1)
                    WindowShots::shoot(dialog, m_shots, QStringLiteral("BetaPrompt"));
                // A dialog without a check box gives null here, so the box is tested before it is
                // ticked.
                if (QCheckBox* box = dialog->findChild<QCheckBox*>(); box && m_tick)
                    box->setChecked(true);
                return m_dialogAnswer;
            });
            // Counts the request instead of ending the process, which would take the remaining
            // tests with it.
            m_window->setQuitter([this] { ++m_quits; });
            m_window->setUpdaterProgram(updater());
        }
        return m_window.get();
    }

    // Hands an answer straight to the slot, with no request to the service. Type 2 is the beta
    // answer; betaSilencedPerVersion() passes 1 for an ordinary one. The file name stands between
    // the two addresses here, whereas the updater gets it after both.
    void betaAnswer(const QString& version, qint64 type = 2)
    {
        window()->slot_CheckVersionResult(true, version, true, QStringLiteral("fixes"), httpsUrl("/pkg/VembroIM.exe"),
                                          QStringLiteral("VembroIM_setup.exe"), httpsUrl("/pkg/info"), 0, type);
    }

    // The addresses and the file name are the same for each version, so only the version decides
    // whether a gray release is offered. init() passes an empty version to take away the one set
    // by the test before.
    void setGray(const QString& version)
    {
        CGlobalData& context = m_double.context();
        context.setUpgradeVersionNo(version);
        context.setUpgradeDownloadUrl(httpsUrl("/gray/VembroIM.exe"));
        context.setUpgradeUrl(httpsUrl("/gray/info"));
        context.setUpgradeImName(QStringLiteral("gray_setup.exe"));
        context.setUpgradeChangeLog(QStringLiteral("gray fixes"));
    }

private slots:
    void initTestCase()
    {
        // Set before anything else, so relative paths used from here on resolve against the
        // build's binary folder.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_double.start());
        m_double.context().setModifyConfigFile(new CModifyConfigFile);
        m_cache = std::make_unique<CUserConfigCache>();
        // The cache is registered before the user's configuration is loaded into it.
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        // Requests that no test has scripted get an empty 404 instead of a usable answer.
        m_double.answerOthers(404, QByteArray());
    }

    void cleanupTestCase()
    {
        CommonFun::releaseModifyConfigFile();
        // The cache is still alive here and is freed with the test object, so the global pointer
        // is cleared first and cannot dangle.
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        // The fallback is set again after each reset, and a test such as betaPromptFromEveryLeaf()
        // may then replace it for itself.
        m_double.answerOthers(404, QByteArray());
        // The updater's last argument follows this number: 1 gives "SIT" as in betaPrompt(), 0
        // gives "PRD" as in grayRefusedThenNewer().
        m_double.context().setEnvironment(1);
        setGray(QString());
        // A root of its own per test: late writes of the one before cannot reach it.
        m_cache->m_strFilesRootDir = m_double.home().filePath(QStringLiteral("root%1").arg(++m_run));
        // The service home is not renewed per test, so a file left by an earlier start would look
        // like a start in this one.
        QFile::remove(argumentsFile());
        // Installed afresh each time because the "updater missing" row of updaterRefused() deletes
        // it.
        QVERIFY(installUpdater());
        m_dialogTexts.clear();
        m_dialogAnswer = 0;
        m_tick = false;
        m_quits = 0;
    }

    void cleanup()
    {
        if (GrayUpdateMsgBox::isShown())
            GrayUpdateMsgBox::getInstance()->closeMsgBox();
        if (m_window) {
            // The QPointer turns null once the thread object is deleted, so waiting for null waits
            // for the end of the loader. Freeing the window earlier could pull it away from under
            // running work.
            QPointer<QThread> loader = m_window->defaultDataLoader();
            QTRY_VERIFY_WITH_TIMEOUT(!loader, TestWait::scaled(15000));
            m_window.reset();
        }
        // Comes after the window is gone, so the window no longer uses the connections being
        // closed.
        closeAllDatabases();
        QVERIFY(m_double.finish());
    }

    void betaPrompt_data()
    {
        // "silenced" is the expected ini value: "1" for a ticked box, "0" for a prompt answered
        // without the tick, empty when no prompt appeared. The "same" row stands for the client's
        // own version, 1.1.1.
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("silenced");
        QTest::addColumn<bool>("started");
        QTest::newRow("newer, upgrade with the box ticked") << "1.2.0" << 3 << true << true << "1" << true;
        QTest::newRow("newer, upgrade") << "1.2.0" << 1 << false << true << "0" << true;
        QTest::newRow("newer, closed") << "1.2.0" << 0 << false << true << "0" << false;
        // This row and the next carry the accepting answer 1, so a missing start shows that no
        // prompt came up, not that it was declined.
        QTest::newRow("older") << "1.0.9" << 1 << false << false << "" << false;
        QTest::newRow("same") << "1.1.1" << 1 << false << false << "" << false;
    }

    // An offer newer than the client is shown; the answer is remembered and OK hands over
    // to the updater, then quits with the databases closed.
    void betaPrompt()
    {
        QFETCH(QString, version);
        QFETCH(int, answer);
        QFETCH(bool, tick);
        QFETCH(bool, shown);
        QFETCH(QString, silenced);
        QFETCH(bool, started);
        // Answer and tick are set before the offer, because the runner reads them while the slot
        // is still running.
        m_dialogAnswer = answer;
        m_tick = tick;
        // Opened so that the checks at the end can tell a handover, which closes the database,
        // from a prompt that changes nothing.
        QVERIFY(openBasicInfoDatabase(QString::fromLatin1(ServiceDouble::USER_ID),
                                      m_double.home().filePath(QStringLiteral("files")), true));
        betaAnswer(version);
        // The prompt runs inside the slot call, so its text is already recorded and needs no
        // waiting.
        QCOMPARE(m_dialogTexts.size(), shown ? 1 : 0);
        if (shown)
            QVERIFY2(m_dialogTexts.first().contains(QStringLiteral("inviteYouToTryTheBetaVersion1.2.0\nfixes")),
                     qPrintable(m_dialogTexts.first()));
        QTRY_COMPARE_WITH_TIMEOUT(stored("/bateNowayTip/ischeaked"), silenced, TestWait::scaled(10000));
        // The version is remembered only with the tick: the first row expects "1.2.0" here, the
        // second an empty string although its prompt was accepted.
        QTRY_COMPARE_WITH_TIMEOUT(stored("/bateNoTipVersion/versionNum"), tick ? version : QString(), TestWait::scaled(10000));
        if (started) {
            // The order is part of the contract with the updater: download address, information
            // address, file name, environment.
            QCOMPARE(startedWith(), (QStringList{httpsUrl("/pkg/VembroIM.exe"), httpsUrl("/pkg/info"),
                                                 QStringLiteral("VembroIM_setup.exe"), QStringLiteral("SIT")}));
            QCOMPARE(m_quits, 1);
            QVERIFY(!currentDatabase().isValid());
        } else {
            // That nothing happens cannot be polled for, so a late start is given time before the
            // file is looked for.
            ServiceDouble::settle(2);
            QVERIFY(!QFile::exists(argumentsFile()));
            QCOMPARE(m_quits, 0);
            QVERIFY(currentDatabase().isValid());
        }
    }

    void betaPromptFromEveryLeaf_data()
    {
        QTest::addColumn<QByteArray>("path");
        Json::Value good;
        QString reason;
        if (!HostileLeaves::readFixture(HostileLeaves::fixtureFile("CHttpCheckVersion"), &good, &reason)) {
            // With an unreadable fixture there are no variants to list. This one row still makes
            // the test function run, where the same read fails and reports the reason.
            QTest::newRow("its good answer") << QByteArray("?");
            return;
        }
        // An empty path marks the unchanged answer, the one row that must produce a prompt.
        QTest::newRow("its good answer") << QByteArray();
        for (const HostileLeaves::Variant& variant : HostileLeaves::variants(good))
            QTest::addRow("%s grown", variant.path.constData()) << variant.path;
    }

    // The check's good answer grown leaf by leaf (a text to a million characters, a list to
    // 200,000 elements), read by its reader through a real session and offered: no widget of
    // the prompt holds more than the prompt's words, a version and a change log.
    void betaPromptFromEveryLeaf()
    {
        QFETCH(QByteArray, path);
        Json::Value good;
        QString reason;
        QVERIFY2(HostileLeaves::readFixture(HostileLeaves::fixtureFile("CHttpCheckVersion"), &good, &reason),
                 qPrintable(reason));
        QByteArray body;
        // A row carries only the path, so the variants are built again and the matching one
        // supplies the body. A path that matches none leaves the body empty and fails the check
        // below.
        for (const HostileLeaves::Variant& variant : HostileLeaves::variants(good)) {
            if (variant.path == path)
                body = HostileLeaves::hostile(good, variant);
        }
        if (path.isEmpty())
            body = HostileLeaves::written(good);
        QVERIFY(!body.isEmpty());
        m_double.answerOthers(200, body);
        const QStringList expected = path.isEmpty() ? ShownTexts::wordsOf(good) : QStringList();
        QList<ShownTexts::Shown> prompts;
        // Takes the place of the runner set by window(): it measures the widgets while the dialog
        // exists and returns 0, so no updater is started.
        window()->setDialogRunner([&](BaseDialogEx* dialog) {
            prompts << ShownTexts::under(dialog, expected);
            return 0;
        });
        // The pointer is guarded because the request may delete itself after its answer; the
        // delete further down then gets null and does nothing.
        const QPointer<AnswerReaders::Timed<CHttpCheckVersion>> request(new AnswerReaders::Timed<CHttpCheckVersion>(nullptr));
        request->stretch(TestWait::bound(5000));
        bool reported = false;
        connect(request.data(), &CHttpCheckVersion::signal_CheckVersionResult, window(),
                &CMainWindowNew::slot_CheckVersionResult);
        // Connected after the window's slot. Qt calls receivers in the order of connection, so
        // once the flag is set the window has already dealt with the answer.
        connect(request.data(), &CHttpCheckVersion::signal_CheckVersionResult, this, [&reported] { reported = true; });
        request->checkVersion();
        QTRY_VERIFY_WITH_TIMEOUT(reported, TestWait::bound(10000));
        // Runs deletions that are already queued, so the manual delete does not compete with a
        // pending one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete request.data();
        // A grown answer may be turned down, so no prompt at all is accepted here; more than one
        // is not.
        QVERIFY(prompts.size() <= 1);
        if (path.isEmpty())
            QVERIFY2(prompts.size() == 1 && prompts.first().found, "the good answer was not offered");
        // The 400 characters leave room for the prompt's own words on top of the longest version
        // and change log allowed.
        const qint64 bound = 400 + OutsideBounds::kAnswerTextChars + OutsideBounds::kVersionChangeLogChars;
        for (const ShownTexts::Shown& shown : prompts) {
            QVERIFY2(shown.longest <= bound, qPrintable(QStringLiteral("%1 holds %2 characters")
                                                            .arg(shown.longestAt).arg(shown.longest)));
            QCOMPARE(shown.rows, 0);
        }
    }

    // The check after a login asks the service and offers its beta answer.
    void loginCheckOffersBeta()
    {
        // Unlike betaAnswer(), this sends the answer through the real request and its reader. The
        // download address travels as "classdownUrl" and the information address as "url".
        m_double.answerAt(QStringLiteral("/center/clientVersion/check.do"), 200,
                          QStringLiteral("{\"code\":\"0\",\"versionNo\":\"1.2.0\",\"type\":2,\"changeLog\":\"fixes\","
                                         "\"imName\":\"VembroIM_setup.exe\",\"classdownUrl\":\"%1\",\"url\":\"%2\"}")
                              .arg(httpsUrl("/pkg/VembroIM.exe"), httpsUrl("/pkg/info"))
                              .toUtf8());
        window()->slot_checkVersion();
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogTexts.size(), 1, TestWait::scaled(15000));
        QVERIFY2(m_dialogTexts.first().contains(QStringLiteral("inviteYouToTryTheBetaVersion1.2.0\nfixes")),
                 qPrintable(m_dialogTexts.first()));
        QTRY_COMPARE_WITH_TIMEOUT(stored("/bateNowayTip/ischeaked"), QStringLiteral("0"), TestWait::scaled(10000));
    }

    // "No reminder" holds for that version only; an ordinary answer asks no beta question.
    void betaSilencedPerVersion()
    {
        // The answer stays 0, so the prompt is ticked and closed. The dialog count then runs 1 for
        // 1.2.0, still 1 for its repeat, still 1 for 1.3.0 as an ordinary answer, and 2 for 1.3.0
        // as a beta.
        m_tick = true;
        betaAnswer(QStringLiteral("1.2.0"));
        QCOMPARE(m_dialogTexts.size(), 1);
        // Waits for the version to be stored, so that the repeated offer meets a remembered
        // answer.
        QTRY_COMPARE_WITH_TIMEOUT(stored("/bateNoTipVersion/versionNum"), QStringLiteral("1.2.0"), TestWait::scaled(10000));
        betaAnswer(QStringLiteral("1.2.0"));
        QCOMPARE(m_dialogTexts.size(), 1);
        betaAnswer(QStringLiteral("1.3.0"), 1);
        QCOMPARE(m_dialogTexts.size(), 1);
        betaAnswer(QStringLiteral("1.3.0"));
        QCOMPARE(m_dialogTexts.size(), 2);
        QVERIFY(!QFile::exists(argumentsFile()));
    }

    // Refusing a gray release silences it until a newer one; accepting clears the refusal
    // and hands over to the updater with the stored gray line.
    void grayRefusedThenNewer()
    {
        m_double.context().setEnvironment(0);
        // One step above the client's 1.1.1, so this release counts as newer.
        setGray(QStringLiteral("1.1.2"));
        window()->slot_checkGrayVersion();
        QVERIFY(GrayUpdateMsgBox::isShown());
        GrayUpdateMsgBox::getInstance()->slot_refuse();
        QVERIFY(!GrayUpdateMsgBox::isShown());
        QTRY_COMPARE_WITH_TIMEOUT(stored("/grayNowayTip/ischeaked"), QStringLiteral("1"), TestWait::scaled(10000));
        QTRY_COMPARE_WITH_TIMEOUT(stored("/grayNoTipVersion/versionNum"), QStringLiteral("1.1.2"), TestWait::scaled(10000));
        // An empty answer is a failed query: nothing follows.
        window()->slot_CheckVersionResult(false, QString(), false, {}, {}, {}, {}, 0, 0);
        // An ordinary successful answer leads on to the gray check, but the release on offer is
        // still the refused 1.1.2, so the box stays hidden.
        window()->slot_CheckVersionResult(true, QStringLiteral("1.1.1"), false, {}, {}, {}, {}, 0, 1);
        QVERIFY(!GrayUpdateMsgBox::isShown());

        // With 1.1.3 on offer the same ordinary answer brings the box back, because the refusal
        // was stored for 1.1.2.
        setGray(QStringLiteral("1.1.3"));
        window()->slot_CheckVersionResult(true, QStringLiteral("1.1.1"), false, {}, {}, {}, {}, 0, 1);
        QVERIFY(GrayUpdateMsgBox::isShown());
        GrayUpdateMsgBox::getInstance()->slot_accept();
        QVERIFY(!GrayUpdateMsgBox::isShown());
        // These are the values setGray() put into the context; the version answer itself carried
        // empty addresses.
        QCOMPARE(startedWith(), (QStringList{httpsUrl("/gray/VembroIM.exe"), httpsUrl("/gray/info"),
                                             QStringLiteral("gray_setup.exe"), QStringLiteral("PRD")}));
        QCOMPARE(m_quits, 1);
        QTRY_COMPARE_WITH_TIMEOUT(stored("/grayNowayTip/ischeaked"), QStringLiteral("0"), TestWait::scaled(10000));
    }

    void grayNotNewer()
    {
        // Equal to the client's version, which is not newer, so nothing is offered.
        setGray(QStringLiteral("1.1.1"));
        window()->slot_checkGrayVersion();
        QVERIFY(!GrayUpdateMsgBox::isShown());
    }

    void updaterRefused_data()
    {
        // An empty "download" stands for the service's own address, which keeps the file name or
        // the missing updater as the row's one fault. An empty "notice" means that the refusal
        // shows no further dialog.
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("notice");
        QTest::newRow("plain http address") << "http://127.0.0.1:1/pkg.exe" << "setup.exe" << false << "";
        QTest::newRow("foreign host") << "https://example.invalid/pkg.exe" << "setup.exe" << false << "";
        QTest::newRow("file name with a folder") << "" << "../setup.exe" << false << "";
        QTest::newRow("updater missing") << "" << "setup.exe" << true << "updaterNotStarted";
    }

    // A refused line or an updater that cannot start leaves the program running.
    void updaterRefused()
    {
        QFETCH(QString, download);
        QFETCH(QString, fileName);
        QFETCH(bool, missing);
        QFETCH(QString, notice);
        if (missing)
            QFile::remove(updater());
        // Accepts the prompt, so what stops the start is the row's fault and not the user.
        m_dialogAnswer = 1;
        QVERIFY(openBasicInfoDatabase(QString::fromLatin1(ServiceDouble::USER_ID),
                                      m_double.home().filePath(QStringLiteral("files")), true));
        window()->slot_CheckVersionResult(true, QStringLiteral("1.2.0"), true, {},
                                          download.isEmpty() ? httpsUrl("/pkg/VembroIM.exe") : download, fileName,
                                          httpsUrl("/pkg/info"), 0, 2);
        // The beta prompt is always the first dialog; the notice about an updater that did not
        // start is the second.
        QCOMPARE(m_dialogTexts.size(), notice.isEmpty() ? 1 : 2);
        if (!notice.isEmpty())
            QVERIFY2(m_dialogTexts.last().contains(notice), qPrintable(m_dialogTexts.last()));
        ServiceDouble::settle(2);
        QVERIFY(!QFile::exists(argumentsFile()));
        QCOMPARE(m_quits, 0);
        QVERIFY(currentDatabase().isValid());
    }

    // Every automatic run restarts the four-hour timer and ends a pending delayed run.
    void autoUpdateRestartsTimers()
    {
        CMainWindowNew* main = window();
        // Ten minutes, far longer than the test runs, so the timer can be inactive below only
        // because the slot stopped it.
        main->delayedUpdateTimer()->start(600000);
        main->slot_autoUpdate();
        QVERIFY(main->autoUpdateTimer()->isActive());
        // Four hours in milliseconds: 4 * 60 * 60 * 1000.
        QCOMPARE(main->autoUpdateTimer()->interval(), 14400000);
        QVERIFY(!main->delayedUpdateTimer()->isActive());
    }

    void downloadQueue_data()
    {
        QTest::addColumn<QString>("first");
        QTest::newRow("untrusted certificate") << "untrusted";
        QTest::newRow("eleven 302s") << "loop";
        QTest::newRow("redirect to http") << "tohttp";
        QTest::newRow("redirect to the service") << "moved";
        QTest::newRow("gzip bomb") << "bomb";
        // Under the file limit, but far more than its size on the wire.
        QTest::newRow("gzip bomb under the file limit") << "bigbomb";
        QTest::newRow("longer than the limit") << "long";
    }

    // A first download that ends badly leaves no file and is dropped; the next one runs.
    void downloadQueue()
    {
        QFETCH(QString, first);
        // Two servers beside the service: one whose certificate the client does not accept and one
        // without encryption. Both would answer 200, so a request that got through would show in
        // their counts.
        LoopbackServer untrusted(LoopbackServer::Https);
        LoopbackServer plain(LoopbackServer::Http);
        untrusted.setFallback(LoopbackServer::answer(200, "stolen"));
        plain.setFallback(LoopbackServer::answer(200, "plain"));
        QVERIFY(untrusted.start());
        QVERIFY(plain.start());
        // Points back at itself, so only the client's own limit on redirects ends it.
        m_double.answerAt(QStringLiteral("/loop"), 302, QByteArray(),
                          {{"Location", m_double.service().url(QStringLiteral("/loop")).toEncoded()}});
        m_double.answerAt(QStringLiteral("/tohttp"), 302, QByteArray(), {{"Location", plain.url().toEncoded()}});
        m_double.answerAt(QStringLiteral("/moved"), 302, QByteArray(),
                          {{"Location", m_double.service().url(QStringLiteral("/pkg/one")).toEncoded()}});
        m_double.answerAt(QStringLiteral("/pkg/one"), 200, "one");
        // Past the download's limit: 256 MiB of blanks in about 260 KB, or plainly longer.
        ServiceDouble::Answer bomb(200, gzipBomb("one"), {{"Content-Encoding", "gzip"}});
        bomb.contentType = "application/octet-stream";
        m_double.answersAt(QStringLiteral("/bomb"), {bomb});
        m_double.answersAt(QStringLiteral("/bigbomb"), {bomb});
        ServiceDouble::Answer longer(200, QByteArray(3 * 1024 * 1024, 'l'));
        longer.contentType = "application/octet-stream";
        m_double.answersAt(QStringLiteral("/long"), {longer});
        // The limit is 1 MiB, which the 3 MiB body and the unpacked 256 MiB both pass. For
        // "bigbomb" it is 1 GiB, so 256 MiB fits and the size limit cannot be what drops that
        // download.
        window()->setDownloadLimit(first == QLatin1String("bigbomb") ? 1024LL * 1024 * 1024 : 1024 * 1024);
        m_double.answerAt(QStringLiteral("/pkg/two"), 200, "two");
        // Only the cookie whose domain is the download's host travels.
        window()->slot_cookieAdded([] {
            QNetworkCookie own("session", "s1");
            own.setDomain(QStringLiteral("127.0.0.1"));
            return own;
        }());
        window()->slot_cookieAdded([] {
            QNetworkCookie foreign("foreign", "f1");
            foreign.setDomain(QStringLiteral("example.org"));
            return foreign;
        }());
        const QString firstFile = m_double.home().filePath(QStringLiteral("first.bin"));
        const QString secondFile = m_double.home().filePath(QStringLiteral("second.bin"));
        // The home folder outlives a row, so files left by the previous one are removed before
        // their presence is judged.
        QFile::remove(firstFile);
        QFile::remove(secondFile);
        // Apart from "untrusted", the row's value is also its path on the service: "loop" becomes
        // "/loop".
        const QString firstUrl = first == QLatin1String("untrusted") ? untrusted.url(QStringLiteral("/pkg")).toString()
                                                                     : httpsUrl(qPrintable(QLatin1Char('/') + first));
        // Both are queued before the first can end, so the second file also proves that a failed
        // download does not block the queue.
        window()->enqueueDownload(firstUrl, firstFile);
        window()->enqueueDownload(httpsUrl("/pkg/two?ticket=t1"), secondFile);
        QTRY_COMPARE_WITH_TIMEOUT(window()->pendingDownloads(), 0, TestWait::scaled(30000));
        window()->setDownloadLimit(1024LL * 1024 * 1024);
        QFile second(secondFile);
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), QByteArray("two"));
        const QList<LoopbackRequest> two = m_double.requestsTo(QStringLiteral("/pkg/two"));
        QCOMPARE(two.size(), 1);
        QCOMPARE(two.first().header("Cookie"), QByteArray("session=s1"));
        // Stays at zero in the "tohttp" row as well: the redirect to an unencrypted address is not
        // followed.
        QCOMPARE(plain.requestCount(), 0);
        // The one row whose first download succeeds: the redirect stays on the service, so the
        // file must hold the body of "/pkg/one".
        if (first == QLatin1String("moved")) {
            QFile moved(firstFile);
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QCOMPARE(moved.readAll(), QByteArray("one"));
            return;
        }
        QVERIFY(!QFile::exists(firstFile));
        if (first == QLatin1String("loop"))
            QCOMPARE(m_double.requestsTo(QStringLiteral("/loop")).size(), 11);
        // The connection fails while the certificate is checked, before a request could be sent.
        QCOMPARE(untrusted.requestCount(), 0);
    }

    // The target changes only to a whole answer, written into a file of the download's own:
    // a link at the target or at the name beside it, the file swapped for a link while it is
    // written, a second download of the target at the same time, an empty or a cut answer
    // never change what a link leads to, and a failure keeps the earlier file.
    void downloadReplacesOnlyWhole_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::newRow("link at the target") << "target";
        QTest::newRow("hard link of an outside file at the target") << "hard target";
        QTest::newRow("link at the temporary") << "part";
        QTest::newRow("file swapped for a link mid-download") << "swapped";
        QTest::newRow("file hard-linked mid-download") << "hard linked";
        QTest::newRow("two downloads of the target at once") << "twice";
        QTest::newRow("Content-Length 0") << "empty";
        QTest::newRow("body cut short") << "cut";
        QTest::newRow("chunked body") << "chunked";
        QTest::newRow("chunked body cut between chunks") << "cut chunked";
        PlantedFiles::addGuardRows();
    }

    void downloadReplacesOnlyWhole()
    {
        QFETCH(QString, plant);
        // The folder carries the run number, so links and files planted by one row cannot meet
        // those of another.
        PlantedFiles::DownloadRow row(m_double.home().filePath(QStringLiteral("whole%1").arg(m_run)),
                                      QStringLiteral("setup.bin"), plant);
        QVERIFY(row.plant());
        // The two bodies have the same length but different letters, so the content of the target
        // tells which download wrote it, or whether the two were mixed.
        const QByteArray body(2 * 1024 * 1024, 'n');
        const QByteArray otherBody(body.size(), 'o');
        for (const auto& [path, sent] : {qMakePair(QStringLiteral("/pkg/whole"), body),
                                         qMakePair(QStringLiteral("/pkg/other"), otherBody)}) {
            ServiceDouble::Answer answer(200, row.served(sent));
            answer.contentType = "application/octet-stream";
            answer.pieceDelayMs = row.pieceDelayMs();
            if (path == QStringLiteral("/pkg/whole"))
                answer.resumeAfterFirstPiece = row.resumeAfterFirstPiece();
            answer.cutAfter = row.cutAfter(sent);
            answer.chunked = row.chunked();
            m_double.answersAt(path, {answer});
        }

        // Set up before the download is queued, so its end signal cannot be missed.
        QSignalSpy ended(window(), &CMainWindowNew::signal_downloadEnded);
        window()->enqueueDownload(httpsUrl("/pkg/whole"), row.target());
        // Declared before its spy, so on leaving the function the spy goes first and the window it
        // watches second.
        std::unique_ptr<CMainWindowNew> second;
        std::unique_ptr<QSignalSpy> secondEnded;
        if (row.is("twice")) {
            second = std::make_unique<CMainWindowNew>();
            secondEnded = std::make_unique<QSignalSpy>(second.get(), &CMainWindowNew::signal_downloadEnded);
            second->enqueueDownload(httpsUrl("/pkg/other"), row.target());
        }
        // Called between the start of the download and the wait for its end, because a swap has to
        // fall while the file is being written.
        QVERIFY(row.swapWhileWritten());
        QTRY_COMPARE_WITH_TIMEOUT(window()->pendingDownloads(), 0, TestWait::scaled(30000));
        if (secondEnded) {
            QTRY_COMPARE_WITH_TIMEOUT(secondEnded->count(), 1, TestWait::scaled(30000));
            // The signal's last argument is the error text. Empty means that the second window's
            // download succeeded despite sharing its target.
            QCOMPARE(secondEnded->first().last().toString(), QString());
        }
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toString(), row.target());
        // Both bodies are passed because with two downloads of one target either of them may be
        // the last to replace it.
        const QString problem = row.problem(ended.first().last().toString(), {body, otherBody});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below for the program to link.
QTEST_MAIN(TestMainWindowVersion)
#include "tst_mainwindowversion.moc"
