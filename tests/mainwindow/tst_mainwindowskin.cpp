/*
 * Runs the real main window against a service double and checks what the user's stored skin,
 * bubble and reminder settings do to it. A test writes settings to the user's ini file, gets the
 * window from window(), makes a call such as initSkin, loginSuccess or slot_skinChange, and reads
 * back style sheets, the global skin data, child widgets, recorded requests or the ini file. The
 * config cache is made once and supplies the ini path, while the window lasts for one data row.
 * Settings have to be stored before the call that is meant to read them.
 */
#include "../http/ServiceDouble.h"

#include "appcore/MainSignalSender.h"

#include "common/CGlobalData.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/CSkinChangeWidget.h"

#include "WindowShots.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTranslator>
#include <QtTest>

#include <memory>

// The user's skin on the main window: the saved theme and bubble at login, the repaint at a
// skin change, and the invitations to the skin chooser and the activity page.
class TestMainWindowSkin : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // CommonFun holds this as a bare pointer, so the cache has to stay alive until cleanupTestCase
    // has cleared that pointer.
    std::unique_ptr<CUserConfigCache> m_cache;
    // Created on first use by window() and destroyed in cleanup(), so no row sees the skin or the
    // labels of the row before.
    std::unique_ptr<CMainWindowNew> m_window;
    QTranslator m_translator;
    QString m_shots;

    // The window with the default skins and bubbles loaded into the context.
    CMainWindowNew* window()
    {
        // Built only when first asked for, which lets a test store its settings beforehand; later
        // calls in the same test return the same window.
        if (!m_window) {
            m_window = std::make_unique<CMainWindowNew>();
            m_window->setDialogRunner([](BaseDialogEx*) { return 0; });
            m_window->setMenuRunner([](CMenuEx*, const QPoint&) {});
            // The QPointer turns null when the thread object is deleted, so the wait below ends at
            // its deletion and not merely at the end of its work. If it is already gone, the wait
            // passes at once.
            QPointer<QThread> loader = m_window->defaultDataLoader();
            // The QTRY macros leave the function with a plain return when they fail, which does
            // not compile in a function that returns a pointer. The void lambda takes that return;
            // after a timeout the failure is recorded and the window is still handed out.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!loader, TestWait::scaled(15000)); }();
        }
        return m_window.get();
    }

    void store(const QMap<QString, QVariant>& values)
    {
        CommonFun::setConfigValuesSync(m_cache->m_strConfigIniPath, values, 1);
    }

    // A stored value, after every queued write.
    QString stored(const char* key)
    {
        // The synchronous write of a throwaway key comes back only after the writes queued before
        // it, so the file read below is up to date.
        store({{QStringLiteral("/Test/flush"), 1}});
        QSettings settings(m_cache->m_strConfigIniPath, QSettings::IniFormat);
        // A key that was never written gives an empty string, which is what the "nothing saved"
        // row of savedSkin expects. QSettings ignores the leading slash that the keys passed to
        // store() carry.
        return settings.value(QLatin1String(key)).toString();
    }

    QString styleOf(const char* name)
    {
        // A widget that is not found gives "<missing>" and not an empty string, so newYear's check
        // for an empty style sheet cannot pass merely because bgWidget is absent.
        auto* widget = window()->findChild<QWidget*>(QLatin1String(name));
        return widget ? widget->styleSheet() : QStringLiteral("<missing>");
    }

    void shoot(QWidget* widget, const QString& name)
    {
        // The DPI becomes part of the picture's name, so runs at several scales do not overwrite
        // each other: the blue window shown as away is named MainWindow-ThemeBlue-away-96 when
        // VEMBRO_DPI is unset.
        const QString dpi = qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"));
        QVERIFY(WindowShots::shoot(widget, m_shots, name + QLatin1Char('-') + dpi));
    }

private slots:
    void initTestCase()
    {
        // Relative paths such as Resources/Language/IM_zh_CN.qm and the presence icon's file are
        // resolved from here, so this has to come before anything that loads them.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_double.start({}, {QStringLiteral("passport")}));
        m_double.context().setModifyConfigFile(new CModifyConfigFile);
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadMsgFileSavePath();
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        // store() and stored() both work on this path; with an empty one, the tests would have no
        // settings file to share with the window.
        QVERIFY(!m_cache->m_strConfigIniPath.isEmpty());
        // A translation that does not load is tolerated, because no check in this class compares
        // translated text.
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }

    void cleanupTestCase()
    {
        CommonFun::releaseModifyConfigFile();
        // The cache object itself lives until the test object is destroyed, so the global pointer
        // is cleared here before it can dangle.
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        m_double.answerOthers(404, QByteArray());
        // The switch is on for every test by default; the "feature off" row of invitations
        // replaces the map with an empty one.
        m_double.context().setFeatureSwitchMap({{QStringLiteral("SEND_BLESSINGS"), QStringLiteral("1")}});
        m_double.context().setSysUIData(SysUIData());
        CommonFun::setConnected(true);
        CommonFun::setMultipleVcardList({MULTIPLEVCARD()});
        // The flush has to come before the removal: a write still queued from the last test would
        // otherwise recreate the file with an old value.
        store({{QStringLiteral("/Test/flush"), 1}});
        QFile::remove(m_cache->m_strConfigIniPath);
        // Only the report's own test sends it: a report still open would outlive its test.
        store({{QStringLiteral("/SkinSetting/IsSubmitSkinData"), 1}});
    }

    void cleanup()
    {
        // The chooser is a top-level window of its own, so destroying the main window is not
        // relied on to remove it. The wait for the null pointer makes sure it is really deleted
        // before the next test.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (QPointer<CSkinChangeWidget> open = qobject_cast<CSkinChangeWidget*>(top)) {
                open->slot_close();
                QTRY_VERIFY(open.isNull());
            }
        }
        // The window goes before finish() is called, so it can send nothing to the double after
        // that.
        m_window.reset();
        QVERIFY(m_double.finish());
    }

    void savedSkin_data()
    {
        // The column applied is the pack id in the global skin data, iconTheme the name the window
        // uses for its icons. They differ for MediterraneanSea, which keeps its own colours but
        // takes the ThemeGreen icons. The column storedName shows when the setting is rewritten:
        // an unknown name is replaced by ThemeGreen, while a setting that was never made stays
        // unwritten.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("iconTheme");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("gradient");
        QTest::newRow("nothing saved") << "" << "ThemeGreen" << "ThemeGreen" << ""
                                       << "stop:0 #34BB9C, stop:1 #34BB9C";
        QTest::newRow("built-in blue") << "ThemeBlue" << "ThemeBlue" << "ThemeBlue" << "ThemeBlue"
                                       << "stop:0 #2b83fd, stop:1 #2b83fd";
        QTest::newRow("theme of the theme file") << "MediterraneanSea" << "MediterraneanSea" << "ThemeGreen"
                                                 << "MediterraneanSea" << "stop:0 #7fc1ef, stop:1 #4f98e3";
        QTest::newRow("unknown name falls back and is saved") << "Gone" << "ThemeGreen" << "ThemeGreen"
                                                              << "ThemeGreen" << "stop:0 #34BB9C, stop:1 #34BB9C";
    }
    // The saved theme becomes the program's skin and paints the left column.
    void savedSkin()
    {
        QFETCH(QString, saved);
        QFETCH(QString, applied);
        QFETCH(QString, iconTheme);
        QFETCH(QString, storedName);
        QFETCH(QString, gradient);
        // For the first row the key is left out of the file altogether, which is not the same as
        // storing an empty name.
        if (!saved.isEmpty())
            store({{QStringLiteral("/SkinSetting/SkinName"), saved}});
        window()->initSkin();
        QCOMPARE(CommonFun::getSysUIData().getPackId(), applied);
        QCOMPARE(window()->skinThemeName(), iconTheme);
        QCOMPARE(stored("SkinSetting/SkinName"), storedName);
        QVERIFY2(styleOf("transWidget").contains(gradient), qPrintable(styleOf("transWidget")));
        QVERIFY(styleOf("bgWidget").startsWith(QStringLiteral("QWidget#bgWidget{")));
    }

    void savedBubble_data()
    {
        QTest::addColumn<QString>("bubble");
        QTest::addColumn<bool>("known");
        // The id is left empty here because the packs are known only once the window has loaded
        // them; the test fills it in.
        QTest::newRow("known pack") << "" << true;
        QTest::newRow("no pack bears the id") << "NoSuchPack" << false;
    }
    // A known bubble pack replaces the skin's bubbles; an unknown id is ignored and kept.
    void savedBubble()
    {
        QFETCH(QString, bubble);
        QFETCH(bool, known);
        // Called for its side effect: window() waits for the default data loader, and the bubble
        // list is read only after that.
        window();
        const QList<BubblePackData> packs = CommonFun::getBubbleList();
        QVERIFY(!packs.isEmpty());
        const BubblePackData& pack = packs.last();
        if (known)
            bubble = pack.packId;
        store({{QStringLiteral("/SkinSetting/ChatBubble"), bubble}});
        window()->initSkin();
        const SysUIData skin = CommonFun::getSysUIData();
        // Comparing with known checks both directions: a known id must become the theme folder,
        // and an unknown one must not.
        QCOMPARE(skin.getThemeFolder() == pack.packId, known);
        // Only the file name after the last slash is looked for, so "a/b/right.png" would be
        // searched as "right.png" and the folder in front of it may differ.
        QCOMPARE(skin.getRightBubbleImage().contains(pack.rightBubbleImage.section(QLatin1Char('/'), -1)), known);
        // Unlike an unknown skin name, which is overwritten with ThemeGreen, an unknown bubble id
        // stays in the file as it was.
        QCOMPARE(stored("SkinSetting/ChatBubble"), bubble);
    }

    // NewYear is painted red only by a change; the login leaves its background alone.
    void newYear()
    {
        store({{QStringLiteral("/SkinSetting/SkinName"), QStringLiteral("NewYear")}});
        window()->initSkin();
        QCOMPARE(styleOf("bgWidget"), QString());
        QCOMPARE(window()->skinThemeName(), QStringLiteral("ThemeGreen"));

        SysUIData blue;
        for (const SysUIData& skin : CommonFun::getSkinList())
            if (skin.getPackId() == QLatin1String("ThemeBlue"))
                blue = skin;
        // The slot repaints the window with the skin it is given, but the program's global skin
        // remains NewYear, which the next step depends on.
        window()->slot_skinChange(blue);
        QCOMPARE(window()->skinThemeName(), QStringLiteral("ThemeBlue"));
        QVERIFY(styleOf("bgWidget") != QStringLiteral("QWidget#bgWidget{background-color:#bd2130;}"));

        // The global data still holds NewYear, so sending it through the signal is the change that
        // paints the background red.
        emit MainSignalSender::getInstance()->signal_skinChange(CommonFun::getSysUIData());
        QCOMPARE(styleOf("bgWidget"), QStringLiteral("QWidget#bgWidget{background-color:#bd2130;}"));
        // A change never opens the in-program browser.
        QVERIFY(!window()->innerBrowser());
    }

    // The presence icon follows the theme at a skin change.
    void presenceIconFollowsSkin()
    {
        // Login and connection bring the window to the online state, whose icon file is compared
        // below.
        window()->loginSuccess(1);
        window()->slot_IsConnected(true);
        auto* status = window()->findChild<QLabel*>(QStringLiteral("lblStatus"));
        QVERIFY(status);
        SysUIData grey;
        for (const SysUIData& skin : CommonFun::getSkinList())
            if (skin.getPackId() == QLatin1String("ThemeGrey"))
                grey = skin;
        window()->slot_skinChange(grey);
        const QImage shown = status->pixmap(Qt::ReturnByValue).toImage();
        QVERIFY(!shown.isNull());
        // The file is loaded through QPixmap as well, so both images have been through the same
        // conversion and a different pixel format cannot make them unequal. The null checks matter
        // because two null images compare equal.
        const QImage file = QPixmap(QStringLiteral("Resources/Images/MainWindow/kvOnline_ThemeGrey.png")).toImage();
        QVERIFY(!file.isNull());
        QCOMPARE(shown, file);
    }

    void invitations_data()
    {
        QTest::addColumn<bool>("feature");
        QTest::addColumn<bool>("chooserOpened");
        QTest::addColumn<bool>("activityOpened");
        QTest::addColumn<bool>("skinInvite");
        QTest::addColumn<bool>("activityInvite");
        QTest::newRow("never opened") << true << false << false << true << true;
        QTest::newRow("chooser opened before") << true << true << false << false << true;
        QTest::newRow("activity opened before") << true << false << true << true << false;
        QTest::newRow("feature off") << false << false << false << false << false;
    }
    // The invitations exist only while the feature is on and the place was never opened;
    // the window's next resize shows them.
    void invitations()
    {
        QFETCH(bool, feature);
        QFETCH(bool, chooserOpened);
        QFETCH(bool, activityOpened);
        QFETCH(bool, skinInvite);
        QFETCH(bool, activityInvite);
        if (!feature)
            m_double.context().setFeatureSwitchMap({});
        // Both settings are written in each row, so "not opened" is tested as a stored 0 and not
        // as a missing key.
        store({{QStringLiteral("/SkinSetting/SkinWidgetOpen"), chooserOpened ? "1" : "0"},
               {QStringLiteral("/Activity/ActivityWidgetOpen"), activityOpened ? "1" : "0"}});
        window()->initSkin();
        QCOMPARE(window()->skinDot() != nullptr, skinInvite);
        QCOMPARE(window()->skinTip() != nullptr, skinInvite);
        QCOMPARE(window()->activityTip() != nullptr, activityInvite);
        if (skinInvite) {
            QVERIFY(!window()->skinDot()->isVisible());
            window()->show();
            // A resize to the same size sends no resize event, so the width has to change for the
            // invitation to appear.
            window()->resize(window()->width() + 10, window()->height());
            QTRY_VERIFY(window()->skinDot()->isVisible());
        }
        // A second login keeps one of each.
        const QList<QLabel*> before = window()->findChildren<QLabel*>();
        // The window is the same one, so an invitation created a second time would raise the
        // number of labels.
        window()->initSkin();
        QCOMPARE(window()->findChildren<QLabel*>().size(), before.size());
    }

    // The first opening of the chooser stores the setting once and removes the invitation.
    void chooserOpenedTwice()
    {
        // The QPointers follow the widgets themselves. They show that both are deleted by the time
        // the slot returns, which a cleared pointer inside the window would not prove.
        window()->initSkin();
        QPointer<QWidget> dot = window()->skinDot();
        QPointer<QWidget> tip = window()->skinTip();
        QVERIFY(dot && tip);
        window()->slot_skinChangeWidgetShow();
        QVERIFY(!dot && !tip);
        QVERIFY(!window()->skinDot());
        QCOMPARE(stored("SkinSetting/SkinWidgetOpen"), QStringLiteral("1"));
        QVERIFY(CSkinChangeWidget::instance()->isVisible());
        // Reset behind the window's back: a second opening must not write again.
        store({{QStringLiteral("/SkinSetting/SkinWidgetOpen"), QStringLiteral("0")}});
        window()->slot_skinChangeWidgetShow();
        QCOMPARE(stored("SkinSetting/SkinWidgetOpen"), QStringLiteral("0"));
    }

    // The login reports the skin in use, theme and bubble pack as styled JSON, and marks it
    // reported.
    void skinReportOnce()
    {
        // This overrides the 1 that init() stores to keep the report from being sent in the other
        // tests.
        store({{QStringLiteral("/SkinSetting/IsSubmitSkinData"), 0}});
        store({{QStringLiteral("/SkinSetting/SkinName"), QStringLiteral("ThemeBlue")}});
        window()->initSkin();
        window()->loginSuccess(1);
        const QString submit = QStringLiteral("/center/client/log/submitLog.do");
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(submit).size(), 1, TestWait::scaled(15000));
        const LoopbackRequest request = m_double.requestsTo(submit).first();
        QCOMPARE(request.params.value(QStringLiteral("type")), QStringLiteral("10"));
        const QString content = request.params.value(QStringLiteral("content"));
        // The line break and the three spaces before the key pin down the styled form of the JSON;
        // a compact document with the same content would fail.
        QVERIFY2(content.contains(QStringLiteral("\n   \"pcTheme\" : \"ThemeBlue\"")), qPrintable(content));
        QVERIFY(content.contains(QStringLiteral("\"pcBubble\" : \"ThemeBlue\"")));
        QVERIFY(content.contains(QStringLiteral("\"clientResource\" : \"pc\"")));
        QVERIFY(content.contains(QStringLiteral("\"mobileTheme\" : \"\"")));
        QCOMPARE(stored("SkinSetting/IsSubmitSkinData"), QStringLiteral("1"));
    }

    void onlineDocDot_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("dot");
        QTest::newRow("never opened") << "" << true;
        QTest::newRow("opened before") << "1" << false;
    }
    // The login marks the online documents until the user has opened them once.
    void onlineDocDot()
    {
        QFETCH(QString, opened);
        QFETCH(bool, dot);
        if (!opened.isEmpty())
            store({{QStringLiteral("/RedStarTip/OnlineWdWidgetOpen"), opened}});
        window()->loginSuccess(1);
        QPointer<QWidget> first = window()->onlineDocDot();
        QCOMPARE(first != nullptr, dot);
        window()->loginSuccess(1);
        // In the "opened before" row both pointers are null, so this also checks that a second
        // login does not bring the dot after all.
        QCOMPARE(window()->onlineDocDot(), first.data());
    }

    void shots_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::newRow("green") << "ThemeGreen";
        QTest::newRow("blue") << "ThemeBlue";
    }
    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes the
    // window with online, away and offline icons in two skins, with the skin invitation and
    // the moments badge.
    void shots()
    {
        QFETCH(QString, skin);
        store({{QStringLiteral("/SkinSetting/SkinName"), skin}});
        window()->initSkin();
        window()->loginSuccess(1);
        window()->slot_IsConnected(true);
        // The map is passed as a whole, so the SEND_BLESSINGS switch from init() has to be listed
        // again beside the added one.
        CommonFun::setFeatureSwitchMap({{QStringLiteral("SEND_BLESSINGS"), QStringLiteral("1")},
                                        {CGlobalData::featureSwitchName(0), QStringLiteral("1")}});
        window()->setDynamicNoticeCount(42, QString());
        window()->resize(window()->width() + 1, window()->height());
        shoot(window(), QStringLiteral("MainWindow-%1-online").arg(skin));
        window()->slot_pActAway();
        shoot(window(), QStringLiteral("MainWindow-%1-away").arg(skin));
        window()->slot_pActOffline();
        shoot(window(), QStringLiteral("MainWindow-%1-offline").arg(skin));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(TestMainWindowSkin)
#include "tst_mainwindowskin.moc"
