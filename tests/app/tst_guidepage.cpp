#include "TempHome.h"

#include "app/GuidePage.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

// The guide over a page folder beside the test program, with 0, 1 and 3 pages.
class TestGuidePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;

    static void setPages(int count)
    {
        QDir folder(GuidePage::pageFolder());
        folder.removeRecursively();
        QDir().mkpath(folder.path());
        for (int i = 0; i < count; ++i) {
            QImage page(88, 61, QImage::Format_RGB32);
            page.fill(QColor::fromHsv(i * 90, 120, 230));
            page.save(folder.filePath(QStringLiteral("guide_%1.png").arg(i + 1)));
        }
    }

    static bool visible(GuidePage* guide, const char* name)
    {
        auto* button = guide->findChild<QPushButton*>(QLatin1String(name));
        return button && !button->isHidden();
    }

    static QStringList indicatorStyles(GuidePage* guide)
    {
        QStringList styles;
        for (QLabel* label : guide->findChildren<QLabel*>()) {
            if (label->size() == QSize(16, 4) || label->minimumSize() == label->maximumSize())
                styles << label->styleSheet();
        }
        return styles;
    }

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
    }

    void cleanupTestCase()
    {
        QDir(GuidePage::pageFolder()).removeRecursively();
        CommonFun::setGlobalData(nullptr);
    }

    void noPagesClosesItself()
    {
        setPages(0);
        QVERIFY(!needShowGuide());
        QPointer<GuidePage> guide = GuidePage::instance();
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
        QTest::mouseClick(guide->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        QTRY_VERIFY(guide.isNull());
        QVERIFY(GuidePage::instance() != nullptr); // a new one after the old one is gone
        delete GuidePage::instance();
    }

    void threePagesStepThrough()
    {
        setPages(3);
        QPointer<GuidePage> guide = GuidePage::instance();
        guide->show();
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

        QTest::mouseClick(guide->findChild<QPushButton*>("closeContineBtn"), Qt::LeftButton);
        QVERIFY(visible(guide, "prepageBtn"));
        QVERIFY(!visible(guide, "closeContineBtn"));
        QVERIFY(guide->findChild<QWidget*>("widget")->styleSheet().contains("guide_3.png"));
        QCOMPARE(indicatorStyles(guide), (QStringList{outlined, outlined, filled}));

        QTest::mouseClick(guide->findChild<QPushButton*>("prepageBtn"), Qt::LeftButton);
        QTest::mouseClick(guide->findChild<QPushButton*>("prepageBtn"), Qt::LeftButton);
        QVERIFY(!visible(guide, "prepageBtn"));
        QVERIFY(visible(guide, "closeContineBtn"));
        QCOMPARE(indicatorStyles(guide), (QStringList{filled, outlined, outlined}));
        guide->slot_closeButtonClick();
        QTRY_VERIFY(guide.isNull());
    }

    void dueOnlyOnce()
    {
        TempHome home;
        QVERIFY(home.isValid());
        setPages(2);
        QVERIFY(needShowGuide());
        QSettings version(CommonFun::getVersionIniPath(), QSettings::IniFormat);
        version.setValue("/ShowGuide/showGuide", "1");
        version.sync();
        QVERIFY(!needShowGuide());
    }
};

QTEST_MAIN(TestGuidePage)
#include "tst_guidepage.moc"
