/*
 * Drives the guide window through its whole life: whether it is due, which picture it shows,
 * stepping between pages, and closing. Most tests first write small generated pictures into the
 * page folder, then fetch the single guide through GuidePage::instance(). They hold it in a
 * QPointer, which turns null when the window is destroyed, so closing can be observed. The folder,
 * the guide and the global data are shared by all the tests, so each test sets the pages it needs
 * and gets rid of its guide before the next one.
 */
#include "TempHome.h"
#include "WindowShots.h"

#include "app/GuidePage.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "mainwindow/CMainWindowNew.h"

#include <QApplication>
#include <QScreen>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include <memory>

// The guide over a page folder beside the test program, with 0, 1 and 3 pages.
class TestGuidePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;

    // Replaces whatever an earlier test left with exactly count pictures, placed in the folder
    // itself rather than in a language subfolder. With 0 the folder exists but is empty.
    static void setPages(int count)
    {
        QDir folder(GuidePage::pageFolder());
        folder.removeRecursively();
        QDir().mkpath(folder.path());
        // Names count from 1 while hues count from 0: three pages give guide_1 to guide_3 with
        // hues 0, 90 and 180.
        for (int i = 0; i < count; ++i) {
            QImage page(88, 61, QImage::Format_RGB32);
            page.fill(QColor::fromHsv(i * 90, 120, 230));
            page.save(folder.filePath(QStringLiteral("guide_%1.png").arg(i + 1)));
        }
    }

    static bool visible(GuidePage* guide, const char* name)
    {
        // isHidden() looks at the button's own state, whereas isVisible() would also depend on its
        // parents being shown. A button that isn't found counts as not visible.
        auto* button = guide->findChild<QPushButton*>(QLatin1String(name));
        return button && !button->isHidden();
    }

    static QStringList indicatorStyles(GuidePage* guide)
    {
        QStringList styles;
        for (QLabel* label : guide->findChildren<QLabel*>()) {
            // Picks the indicators out of all the labels by their size: 16 by 4, or any fixed
            // size. An ordinary label has a minimum of 0 and a very large maximum, so it fails the
            // second test.
            if (label->size() == QSize(16, 4) || label->minimumSize() == label->maximumSize())
                styles << label->styleSheet();
        }
        return styles;
    }

private slots:
    void initTestCase()
    {
        // The test object keeps ownership; CommonFun gets a bare pointer, which must be withdrawn
        // before the data is freed.
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
    }

    void cleanupTestCase()
    {
        QDir(GuidePage::pageFolder()).removeRecursively();
        // Done while m_context is still alive, so CommonFun isn't left with a pointer to freed
        // data.
        CommonFun::setGlobalData(nullptr);
    }

    void noPagesClosesItself()
    {
        setPages(0);
        QVERIFY(!needShowGuide());
        QPointer<GuidePage> guide = GuidePage::instance();
        // The guide goes away without a click, but only once the event loop runs, so the check
        // retries instead of testing at once.
        QTRY_VERIFY(guide.isNull());
    }

    void onePageHasOnlyClose()
    {
        setPages(1);
        QPointer<GuidePage> guide = GuidePage::instance();
        guide->show();
        QVERIFY(!visible(guide, "prepageBtn"));
        QVERIFY(!visible(guide, "closeContineBtn"));
        QVERIFY(visible(guide, "btnClose"));
        // Centred on the screen at the size it has.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::center() rounds to whole pixels, so one pixel of difference is accepted. The
        // limit covers both axes together: off by one in x and in y would fail.
        QVERIFY2((guide->geometry().center() - available.center()).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(guide->x()).arg(guide->y())));
        QTest::mouseClick(guide->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        QTRY_VERIFY(guide.isNull());
        QVERIFY(GuidePage::instance() != nullptr); // a new one after the old one is gone
        // Removes the guide made by the line above, so the next test starts without one.
        delete GuidePage::instance();
    }

    // The guide would stay open behind the main window: it closes when the window opens.
    void closesWhenMainWindowOpens()
    {
        // Declared before the window so that it is destroyed after it.
        TempHome home;
        setPages(3);
        // Set up before the window exists, because the window's first opening is what has to close
        // the guide.
        GuidePage::closeWhenMainWindowOpens();
        QPointer<GuidePage> guide = GuidePage::instance();
        guide->show();
        QVERIFY(guide->isVisible());
        auto window = std::make_unique<CMainWindowNew>();
        window->show();
        QTRY_VERIFY(guide.isNull());
        // Shown again (from the tray), the window does nothing more.
        window->hide();
        window->show();
        window->hide();
        // The loader thread runs apart from the window, so the test waits for it to be gone before
        // destroying the window. The QPointer makes this work whether the thread has already ended
        // or not.
        QPointer<QThread> loader = window->defaultDataLoader();
        QTRY_VERIFY_WITH_TIMEOUT(!loader, TestWait::scaled(15000));
        window.reset();
        // The hook is static and would outlive this test, so it is cleared for windows opened
        // later.
        CMainWindowNew::setOpenedHook(nullptr);
    }

    void threePagesStepThrough()
    {
        setPages(3);
        QPointer<GuidePage> guide = GuidePage::instance();
        guide->show();
        // The accent colour is read from the current skin, so the expected styles hold for any
        // skin. The page shown has a filled indicator and the others an outlined one.
        const QString colour = CommonFun::getSysUIData().getAccentColor();
        const QString filled = "background-color: " + colour + ";";
        const QString outlined = "border:1px solid " + colour + ";";
        QCOMPARE(indicatorStyles(guide), (QStringList{filled, outlined, outlined}));
        QVERIFY(!visible(guide, "prepageBtn"));
        QVERIFY(visible(guide, "closeContineBtn"));
        QVERIFY(guide->findChild<QWidget*>("widget")->styleSheet().contains("guide_1.png"));

        QTest::mouseClick(guide->findChild<QPushButton*>("closeContineBtn"), Qt::LeftButton);
        QVERIFY(visible(guide, "prepageBtn"));
        QVERIFY(visible(guide, "closeContineBtn"));
        QCOMPARE(indicatorStyles(guide), (QStringList{outlined, filled, outlined}));

        // The second step reaches page 3 of 3, so the button for going on disappears and only the
        // way back is left.
        QTest::mouseClick(guide->findChild<QPushButton*>("closeContineBtn"), Qt::LeftButton);
        QVERIFY(visible(guide, "prepageBtn"));
        QVERIFY(!visible(guide, "closeContineBtn"));
        QVERIFY(guide->findChild<QWidget*>("widget")->styleSheet().contains("guide_3.png"));
        QCOMPARE(indicatorStyles(guide), (QStringList{outlined, outlined, filled}));

        // Two steps back, 3 to 2 to 1, must restore the exact state the guide opened with.
        QTest::mouseClick(guide->findChild<QPushButton*>("prepageBtn"), Qt::LeftButton);
        QTest::mouseClick(guide->findChild<QPushButton*>("prepageBtn"), Qt::LeftButton);
        QVERIFY(!visible(guide, "prepageBtn"));
        QVERIFY(visible(guide, "closeContineBtn"));
        QCOMPARE(indicatorStyles(guide), (QStringList{filled, outlined, outlined}));
        guide->slot_closeButtonClick();
        QTRY_VERIFY(guide.isNull());
    }

    // The picture shown is the current language's, double-size on a scaled screen; a language
    // without pictures takes the Chinese ones, and pages of the folder itself come last.
    void pictureForLanguageAndScale_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("pages");
        // Two pages for each of two languages, each in both sizes, plus one stray picture in the
        // folder itself. The expected count of 2 shows that neither the double-size files nor
        // guide_9.png count as extra pages.
        const QStringList both{"en/guide_1.png",    "en/guide_1@2x.png",    "en/guide_2.png",
                               "en/guide_2@2x.png", "zh_CN/guide_1.png",    "zh_CN/guide_1@2x.png",
                               "zh_CN/guide_2.png", "zh_CN/guide_2@2x.png", "guide_9.png"};
        QTest::newRow("en, 96 dpi") << "en" << 96 << both << "en/guide_1.png" << 2;
        QTest::newRow("en, 192 dpi") << "en" << 192 << both << "en/guide_1@2x.png" << 2;
        QTest::newRow("zh_CN, 192 dpi") << "zh_CN" << 192 << both << "zh_CN/guide_1@2x.png" << 2;
        QTest::newRow("no pictures of the language") << "zh_TW" << 96 << both << "zh_CN/guide_1.png" << 2;
        // At 192 dpi the single-size picture has to serve when there is no "@2x" file.
        QTest::newRow("no double size") << "en" << 192 << QStringList{"en/guide_1.png", "en/guide_2.png"}
                                        << "en/guide_1.png" << 2;
        QTest::newRow("pages of the folder itself") << "en" << 192 << QStringList{"guide_1.png", "guide_1@2x.png"}
                                                    << "guide_1@2x.png" << 1;
    }

    void pictureForLanguageAndScale()
    {
        QFETCH(QString, language);
        QFETCH(int, dpi);
        QFETCH(QStringList, files);
        QFETCH(QString, shown);
        QFETCH(int, pages);
        // Must come before the ini path is asked for, so that the language is written under the
        // temporary home.
        TempHome home;
        QVERIFY(home.isValid());
        QSettings settings(CommonFun::getIMInfoIniPath(), QSettings::IniFormat);
        settings.setValue("/languageSetting/language", language);
        // Writes the language to the ini file before the guide is created and has to choose its
        // pictures.
        settings.sync();
        QDir folder(GuidePage::pageFolder());
        folder.removeRecursively();
        // Only the picture that should show is blue.
        const QColor blue(0x2b, 0x83, 0xfd);
        for (const QString& file : files) {
            // Creates the parent of each file: "en" for "en/guide_1.png", the page folder itself
            // for "guide_9.png". Saving an image doesn't create folders.
            QVERIFY(folder.mkpath(QFileInfo(folder.filePath(file)).path()));
            QImage page(88, 61, QImage::Format_RGB32);
            page.fill(file == shown ? blue : QColor(Qt::white));
            QVERIFY(page.save(folder.filePath(file)));
        }
        // The scale factor is recomputed from this variable, so it is set first, and both steps
        // come before the guide is built.
        qputenv(DpiScale::DPI_ENV_VAR, QByteArray::number(dpi));
        DpiScale::updateScaleFactor();
        // A failed check returns from the test early; the guard still puts the scale back. It
        // recomputes at 96 first and only then removes the variable.
        const auto restore = qScopeGuard([] {
            qputenv(DpiScale::DPI_ENV_VAR, "96");
            DpiScale::updateScaleFactor();
            qunsetenv(DpiScale::DPI_ENV_VAR);
        });

        QVERIFY(needShowGuide());
        QPointer<GuidePage> guide = GuidePage::instance();
        // Declared after the scale guard, so it runs before it: the guide is deleted while its own
        // scale still applies. Deleting through a null QPointer does nothing.
        const auto closeGuide = qScopeGuard([&] { delete guide; });
        QCOMPARE(indicatorStyles(guide).size(), pages);
        QVERIFY(guide->findChild<QWidget*>("widget")->styleSheet().contains(folder.absoluteFilePath(shown)));
        const QImage painted = guide->grab().toImage();
        // Each picture is a single colour, so scaling can't change the sampled value; white here
        // would mean that another file was painted.
        QCOMPARE(painted.pixelColor(painted.width() / 2, painted.height() / 3), blue);
    }

    // The program's own pages, for a person's eye: VEMBRO_SHOT_DIR=<folder> (run under Xvfb
    // at 96 and 192 DPI), each page of each language.
    void shotsOfTheProgramsPages()
    {
        const QString shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        if (shots.isEmpty())
            QSKIP("no shot folder");
        // Starts from an empty folder, since QFile::copy fails when the target already exists.
        QDir(GuidePage::pageFolder()).removeRecursively();
        const QString source = QStringLiteral(VEMBRO_BIN_DIR "/Resources/images/guidewidget");
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")}) {
            QVERIFY(QDir().mkpath(GuidePage::pageFolder() + '/' + language));
            for (const QString& name : QDir(source + '/' + language).entryList(QDir::Files))
                QVERIFY(QFile::copy(source + '/' + language + '/' + name,
                                    GuidePage::pageFolder() + '/' + language + '/' + name));
        }
        TempHome home;
        QSettings settings(CommonFun::getIMInfoIniPath(), QSettings::IniFormat);
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")}) {
            settings.setValue("/languageSetting/language", language);
            settings.sync();
            QPointer<GuidePage> guide = GuidePage::instance();
            guide->show();
            // Without this wait the first shot could be taken before the window has been painted.
            QVERIFY(QTest::qWaitForWindowExposed(guide));
            const int pages = GuidePage::pages().size();
            QVERIFY(pages > 1);
            // The shot comes before the step forward, so the number in the file name is that of
            // the page in the picture.
            for (int page = 1; page <= pages; ++page) {
                const QString name =
                    QStringLiteral("guide_%1_%2dpi_%3").arg(language).arg(CommonFun::getLogicalDpi()).arg(page);
                QVERIFY(WindowShots::shoot(guide, shots, name));
                guide->slot_closeContinueButtonClick();
            }
            // The next language needs a newly built guide; instance() would otherwise hand back
            // this one.
            delete guide;
        }
    }

    void dueOnlyOnce()
    {
        // A fresh home has no record of the guide having been shown, which the first check relies
        // on.
        TempHome home;
        QVERIFY(home.isValid());
        setPages(2);
        QVERIFY(needShowGuide());
        QSettings version(CommonFun::getVersionIniPath(), QSettings::IniFormat);
        // The test writes the mark itself instead of showing the guide, so it covers only how
        // needShowGuide() reads it. The two pages are still there, so the mark alone turns the
        // answer to false.
        version.setValue("/ShowGuide/showGuide", "1");
        version.sync();
        QVERIFY(!needShowGuide());
    }
};

QTEST_MAIN(TestGuidePage)
#include "tst_guidepage.moc"
