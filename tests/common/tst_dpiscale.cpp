#include "common/CommonFun.h"
#include "common/DpiScale.h"

#include "DpiChild.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

#include <climits>

// The factor is fixed per process, so each factor other than the screen's runs in a
// child process of this executable (DpiChild). Rows of the factor-dependent tables carry
// their factor; a process runs the rows of its own factor only.

namespace {

bool rowApplies(double factor)
{
    return qFuzzyCompare(factor, DpiScale::scaleFactor());
}

QString factorTag(double factor)
{
    return QStringLiteral("x%1").arg(factor);
}

} // namespace

class TestDpiScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void factorSteps_data();
    void factorSteps();
    void logicalDpiProvider();
    void invalidOverrideIgnored_data();
    void invalidOverrideIgnored();

    void scaleValues_data();
    void scaleValues();
    void scaleGeometry();
    void scaleSizes_data();
    void scaleSizes();
    void styleSheets_data();
    void styleSheets();
    void longStyleSheetInOnePass();
    void pictureFiles_data();
    void pictureFiles();
    void scaleWidgetTree();
    void pointFontsFollowDpi_data();
    void pointFontsFollowDpi();

    void otherFactors_data();
    void otherFactors();
};

void TestDpiScale::initTestCase()
{
    const double factor = DpiScale::scaleFactor();
    QVERIFY2(factor == 1.0 || factor == 1.2 || factor == 1.5 || factor == 2.0,
             qPrintable(QStringLiteral("no rows for factor %1").arg(factor)));
    // Every child runs at a scaled DPI; an unscaled child would pass the 1.0 rows unseen.
    if (DpiChild::isChild())
        QVERIFY(DpiScale::isScaled());
}

void TestDpiScale::factorSteps_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("factor");

    QTest::newRow("96") << 96 << 1.0;
    QTest::newRow("120") << 120 << 1.2;
    QTest::newRow("144") << 144 << 1.5;
    QTest::newRow("168 stays on 1.5") << 168 << 1.5;
    QTest::newRow("192") << 192 << 2.0;
    QTest::newRow("0") << 0 << 1.0;
    QTest::newRow("negative") << -144 << 1.0;
    QTest::newRow("100") << 100 << 1.0;
    QTest::newRow("115 just below 1.2") << 115 << 1.0;
    QTest::newRow("143 just below 1.5") << 143 << 1.2;
    QTest::newRow("191 just below 2.0") << 191 << 1.5;
    QTest::newRow("240") << 240 << 2.5;
    QTest::newRow("288") << 288 << 3.0;
    QTest::newRow("336") << 336 << 3.5;
    QTest::newRow("383") << 383 << 3.5;
    QTest::newRow("384") << 384 << 4.0;
    QTest::newRow("huge") << INT_MAX << 4.0;
}

void TestDpiScale::factorSteps()
{
    QFETCH(int, dpi);
    QFETCH(double, factor);
    QCOMPARE(DpiScale::factorForDpi(dpi), factor);
}

void TestDpiScale::logicalDpiProvider()
{
    bool overridden = false;
    const int envDpi = qEnvironmentVariableIntValue(DpiScale::DPI_ENV_VAR, &overridden);
    if (overridden) {
        // The override holds over the screen.
        QCOMPARE(CommonFun::getLogicalDpi(), envDpi);
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(CommonFun::getLogicalDpi(), qRound(screen->logicalDotsPerInch()));
    }
    QCOMPARE(DpiScale::scaleFactor(), DpiScale::factorForDpi(CommonFun::getLogicalDpi()));
    QCOMPARE(DpiScale::isScaled(), DpiScale::scaleFactor() > 1.0);
}

void TestDpiScale::invalidOverrideIgnored_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("text") << QByteArray("abc");
    QTest::newRow("zero") << QByteArray("0");
    QTest::newRow("negative") << QByteArray("-144");
    QTest::newRow("empty") << QByteArray("");
}

void TestDpiScale::invalidOverrideIgnored()
{
    if (DpiChild::isChild())
        QSKIP("the child keeps its override");
    QFETCH(QByteArray, value);
    const int screenDpi = CommonFun::getLogicalDpi();
    qputenv(DpiScale::DPI_ENV_VAR, value);
    const int dpi = CommonFun::getLogicalDpi();
    qunsetenv(DpiScale::DPI_ENV_VAR);
    QCOMPARE(dpi, screenDpi);
}

void TestDpiScale::scaleValues_data()
{
    QTest::addColumn<bool>("unscale");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    struct Row { double factor; bool unscale; int value; int expected; };
    const Row rows[] = {
        {1.0, false, 10, 10}, {1.0, false, -7, -7}, {1.0, true, 12, 12},
        {1.0, false, INT_MAX, INT_MAX},
        {1.2, false, 10, 12}, {1.2, false, 5, 6}, {1.2, false, 3, 3}, {1.2, true, 12, 10},
        {1.2, false, -3, -3},
        {1.5, false, 10, 15}, {1.5, false, 7, 10}, {1.5, false, 15, 22}, {1.5, false, -7, -10},
        {1.5, true, 15, 10}, {1.5, true, 10, 6},
        {2.0, false, 20, 40}, {2.0, true, 41, 20},
        {2.0, false, INT_MAX, INT_MAX}, {2.0, false, INT_MIN, INT_MIN},
    };
    for (const Row& row : rows) {
        if (!rowApplies(row.factor))
            continue;
        QTest::addRow("%s %s %d", qPrintable(factorTag(row.factor)),
                      row.unscale ? "unscale" : "scale", row.value)
            << row.unscale << row.value << row.expected;
    }
}

void TestDpiScale::scaleValues()
{
    QFETCH(bool, unscale);
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(unscale ? DpiScale::unscaleValue(value) : DpiScale::scaleValue(value), expected);
}

void TestDpiScale::scaleGeometry()
{
    // Each coordinate goes through scaleValue; a real is not truncated.
    const double factor = DpiScale::scaleFactor();
    QCOMPARE(DpiScale::scalePoint(10, -7), QPoint(DpiScale::scaleValue(10), DpiScale::scaleValue(-7)));
    QCOMPARE(DpiScale::scaleMargins(1, 2, 3, 4),
             QMargins(DpiScale::scaleValue(1), DpiScale::scaleValue(2), DpiScale::scaleValue(3),
                      DpiScale::scaleValue(4)));
    QCOMPARE(DpiScale::scaleReal(0.5), 0.5 * factor);
    if (factor == 1.5) {
        QCOMPARE(DpiScale::scalePoint(10, 7), QPoint(15, 10));
        QCOMPARE(DpiScale::scaleMargins(10, 7, 3, 0), QMargins(15, 10, 4, 0));
        QCOMPARE(DpiScale::scaleReal(7.0), 10.5);
    }
}

void TestDpiScale::scaleSizes_data()
{
    QTest::addColumn<bool>("isRect");
    QTest::addColumn<QRect>("input");
    QTest::addColumn<QRect>("expected");

    const int open = QWIDGETSIZE_MAX;
    struct Row { double factor; const char* tag; bool isRect; QRect input; QRect expected; };
    const Row rows[] = {
        {1.0, "unlimited kept", false, QRect(0, 0, open, open), QRect(0, 0, open, open)},
        {1.0, "odd size", false, QRect(0, 0, 7, 7), QRect(0, 0, 7, 7)},
        {1.0, "rect", true, QRect(3, 4, 7, 7), QRect(3, 4, 7, 7)},
        {1.2, "rounded up", false, QRect(0, 0, 5, 3), QRect(0, 0, 6, 4)},
        {1.2, "rect", true, QRect(-2, 9, 10, 3), QRect(-2, 9, 12, 4)},
        {1.5, "rounded, not truncated", false, QRect(0, 0, 7, 7), QRect(0, 0, 11, 11)},
        {1.5, "icon 20", false, QRect(0, 0, 20, 20), QRect(0, 0, 30, 30)},
        {1.5, "rect keeps corner", true, QRect(3, 4, 7, 7), QRect(3, 4, 11, 11)},
        {2.0, "open width", false, QRect(0, 0, open, 30), QRect(0, 0, open, 60)},
        {2.0, "open height", false, QRect(0, 0, 40, open), QRect(0, 0, 80, open)},
        {2.0, "both open", false, QRect(0, 0, open, open), QRect(0, 0, 33554430, 33554430)},
        {2.0, "rect open height", true, QRect(-5, 10, 20, open), QRect(-5, 10, 40, open)},
    };
    for (const Row& row : rows) {
        if (rowApplies(row.factor))
            QTest::addRow("%s %s", qPrintable(factorTag(row.factor)), row.tag)
                << row.isRect << row.input << row.expected;
    }
}

void TestDpiScale::scaleSizes()
{
    QFETCH(bool, isRect);
    QFETCH(QRect, input);
    QFETCH(QRect, expected);
    if (isRect)
        QCOMPARE(DpiScale::scaleRect(input), expected);
    else
        QCOMPARE(DpiScale::scaleSize(input.size()), expected.size());
}

void TestDpiScale::styleSheets_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    struct Row { double factor; const char* tag; const char* input; const char* expected; };
    const Row rows[] = {
        {1.0, "unchanged", "width:10px;height:7px;font:12pt", "width:10px;height:7px;font:12pt"},
        {1.0, "empty", "", ""},
        {1.2, "menu item", "height:30px; padding-left:35px;", "height:36px; padding-left:42px;"},
        {1.2, "only pt", "font: 12pt", "font: 12pt"},
        {1.5, "px truncated", "width:10px;height:7px", "width:15px;height:10px"},
        {1.5, "pt becomes px", "font-size:12pt;border:1px", "font-size:24px;border:1px"},
        {1.5, "decimal point ends the number", "margin:1.5px", "margin:1.7px"},
        {1.5, "minus sign copied", "left:-6px", "left:-9px"},
        {1.5, "only pt", "font:12pt;", "font:12pt;"},
        {1.5, "upper-case P stops", "a:10PX;b:10Px;c:10pX;d:10PT", "a:10PX;b:10Px;c:15px;d:10PT"},
        {1.5, "unit without digits", "width:px;p:x;2x", "width:px;p:x;2x"},
        {1.5, "not a number", "width:99999999999px", "width:0px"},
        {1.5, "kept in int range", "width:2147483647px", "width:2147483647px"},
        {1.5, "colour digits kept", "color:#0D0E15;border:1px solid #D0D0D0;",
         "color:#0D0E15;border:1px solid #D0D0D0;"},
        {2.0, "scroll bar", "QScrollBar{width: 6px;min-height: 40px;}",
         "QScrollBar{width: 12px;min-height: 80px;}"},
        {2.0, "pt with px elsewhere", "font-size:9pt;border:1px", "font-size:24px;border:2px"},
        {2.0, "only pt", "font: 12pt", "font: 12pt"},
        {2.0, "case-insensitive px test", "font:9pt;w:1PX", "font:24px;w:1PX"},
        {1.2, "picture below 1.5x", "w:16px;image:url(" VEMBRO_BIN_DIR "/Resources/images/icon/btn_radio_normal.png)",
         "w:19px;image:url(" VEMBRO_BIN_DIR "/Resources/images/icon/btn_radio_normal.png)"},
        {1.5, "double-size picture", "w:16px;image:url('" VEMBRO_BIN_DIR "/Resources/images/icon/btn_radio_normal.png')",
         "w:24px;image:url('" VEMBRO_BIN_DIR "/Resources/images/icon/btn_radio_normal@2x.png')"},
        {2.0, "double-size picture", "w:16px;image:url(" VEMBRO_BIN_DIR "/Resources/images/icon/btn_checkbox_pressed.png)",
         "w:32px;image:url(\"" VEMBRO_BIN_DIR "/Resources/images/icon/btn_checkbox_pressed@2x.png\")"},
        {2.0, "picture in a sheet without px", "QPushButton{border-image:url('" VEMBRO_BIN_DIR "/Resources/images/icon/01emoji.png');}",
         "QPushButton{border-image:url('" VEMBRO_BIN_DIR "/Resources/images/icon/01emoji@2x.png');}"},
        {2.0, "picture without a twin", "w:1px;image:url(" VEMBRO_BIN_DIR "/Resources/images/commonctrls/bg_main.png)",
         "w:2px;image:url(" VEMBRO_BIN_DIR "/Resources/images/commonctrls/bg_main.png)"},
    };
    for (const Row& row : rows) {
        if (rowApplies(row.factor))
            QTest::addRow("%s %s", qPrintable(factorTag(row.factor)), row.tag)
                << QString::fromUtf8(row.input) << QString::fromUtf8(row.expected);
    }
}

void TestDpiScale::styleSheets()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(DpiScale::scaleStyleSheet(input), expected);
}

void TestDpiScale::pictureFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

#define ICONS VEMBRO_BIN_DIR "/Resources/images/icon/"
#define CLASSIC VEMBRO_BIN_DIR "/Resources/emotion/classic/"
    struct Row { double factor; const char* tag; const char* path; const char* expected; };
    const Row rows[] = {
        {1.0, "plain screen", CLASSIC "0_weixiao.png", CLASSIC "0_weixiao.png"},
        {1.2, "below 1.5x", ICONS "ic_main_delete1.png", ICONS "ic_main_delete1.png"},
        {1.5, "emoticon still", CLASSIC "0_weixiao.png", CLASSIC "0_weixiao@2x.png"},
        {2.0, "emoticon still", CLASSIC "0_weixiao.png", CLASSIC "0_weixiao@2x.png"},
        {2.0, "cancel mark", ICONS "ic_main_delete1.png", ICONS "ic_main_delete1@2x.png"},
        {2.0, "emoticon animation", CLASSIC "0_weixiao.gif", CLASSIC "0_weixiao@2x.gif"},
        {2.0, "animation without a twin", VEMBRO_BIN_DIR "/Resources/emotion/kvim_small_a001_smile.webp",
         VEMBRO_BIN_DIR "/Resources/emotion/kvim_small_a001_smile.webp"},
        {2.0, "already the twin", ICONS "ic_main_delete1@2x.png", ICONS "ic_main_delete1@2x.png"},
        {2.0, "dot only in a folder", VEMBRO_BIN_DIR "/Resources/emotion.d/file", VEMBRO_BIN_DIR "/Resources/emotion.d/file"},
        {2.0, "empty", "", ""},
    };
#undef ICONS
#undef CLASSIC
    for (const Row& row : rows) {
        if (rowApplies(row.factor))
            QTest::addRow("%s %s", qPrintable(factorTag(row.factor)), row.tag)
                << QString::fromUtf8(row.path) << QString::fromUtf8(row.expected);
    }
}

void TestDpiScale::pictureFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(DpiScale::pictureFile(path), expected);
}

void TestDpiScale::longStyleSheetInOnePass()
{
    const int repeats = 200000;
    const QString scaledPiece = QStringLiteral("w:%1px;").arg(DpiScale::scaleValue(10));
    const QString result = DpiScale::scaleStyleSheet(QStringLiteral("w:10px;").repeated(repeats));
    QCOMPARE(result.size(), scaledPiece.size() * repeats);
    QVERIFY(result.endsWith(scaledPiece));
}

void TestDpiScale::scaleWidgetTree()
{
    DpiScale::scaleWidget(nullptr);
    CommonFun::scaleWidgetFont(nullptr);

    const double factor = DpiScale::scaleFactor();
    if (factor != 1.0 && factor != 1.5)
        QSKIP("checked at 1.0 and 1.5");
    const bool scaled = factor == 1.5;

    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(10, 7, 0, 2);
    layout->setSpacing(4);
    root.setMinimumSize(100, 50);
    root.setMaximumSize(QWIDGETSIZE_MAX, 200);
    root.setStyleSheet(QStringLiteral("QWidget{padding:10px;}"));

    auto addChild = [](QObject* parent, const QString& name) {
        auto* child = new QWidget(static_cast<QWidget*>(parent));
        child->setObjectName(name);
        child->setMinimumSize(20, 20);
        return child;
    };
    QWidget* named = addChild(&root, QStringLiteral("named"));
    QWidget* inner = addChild(named, QStringLiteral("inner"));
    QWidget* unnamed = addChild(&root, QString());
    QWidget* belowUnnamed = addChild(unnamed, QStringLiteral("deep"));
    QWidget* internal = addChild(&root, QStringLiteral("qt_scrollarea_viewport"));
    QWidget* chatView = addChild(&root, QStringLiteral("CChatView"));
    QWidget* inChatView = addChild(chatView, QStringLiteral("bubble"));
    auto* plainObject = new QObject(&root);
    plainObject->setObjectName(QStringLiteral("plain"));

    DpiScale::scaleWidget(&root);

    const QSize small(20, 20);
    const QSize grown = scaled ? QSize(30, 30) : small;
    QCOMPARE(layout->contentsMargins(), scaled ? QMargins(15, 10, 0, 3) : QMargins(10, 7, 0, 2));
    QCOMPARE(layout->spacing(), scaled ? 6 : 4);
    QCOMPARE(root.minimumSize(), scaled ? QSize(150, 75) : QSize(100, 50));
    QCOMPARE(root.maximumSize(), QSize(QWIDGETSIZE_MAX, scaled ? 300 : 200));
    QCOMPARE(root.styleSheet(),
             scaled ? QStringLiteral("QWidget{padding:15px;}") : QStringLiteral("QWidget{padding:10px;}"));
    QCOMPARE(named->minimumSize(), grown);
    QCOMPARE(inner->minimumSize(), grown);
    // An unlimited maximum stays unlimited.
    QCOMPARE(named->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(unnamed->minimumSize(), small);
    QCOMPARE(belowUnnamed->minimumSize(), small);
    QCOMPARE(internal->minimumSize(), small);
    QCOMPARE(chatView->minimumSize(), small);
    QCOMPARE(inChatView->minimumSize(), small);

    QLabel label;
    QFont font = label.font();
    font.setPointSize(10);
    label.setFont(font);
    CommonFun::scaleWidgetFont(&label);
    QCOMPARE(label.font().pointSize(), scaled ? 15 : 10);

    // A font sized in pixels has no point size to scale.
    font.setPixelSize(12);
    label.setFont(font);
    CommonFun::scaleWidgetFont(&label);
    QCOMPARE(label.font().pixelSize(), 12);

    // A 1-pixel-wide label with a long sheet is scaled like any other widget.
    QLabel thin(QStringLiteral("x").repeated(100000));
    thin.setObjectName(QStringLiteral("thin"));
    thin.setFixedWidth(1);
    thin.setWordWrap(true);
    thin.setStyleSheet(QStringLiteral("QLabel{margin:2px;}"));
    DpiScale::scaleWidget(&thin);
    QCOMPARE(thin.minimumWidth(), scaled ? 2 : 1);
    QCOMPARE(thin.maximumWidth(), scaled ? 2 : 1);
    QCOMPARE(thin.styleSheet(), scaled ? QStringLiteral("QLabel{margin:3px;}")
                                       : QStringLiteral("QLabel{margin:2px;}"));
    QVERIFY(thin.heightForWidth(thin.maximumWidth()) > 0);
}

void TestDpiScale::pointFontsFollowDpi_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");

    // What a screen of that DPI shows; 100 is the offscreen platform's own.
    struct Row { int dpi; int points; int pixels; };
    const Row rows[] = {
        {96, 9, 12}, {96, 12, 16}, {100, 9, 13},
        {120, 9, 15}, {144, 9, 18}, {168, 9, 21}, {192, 9, 24}, {192, 12, 32},
    };
    for (const Row& row : rows) {
        if (row.dpi == CommonFun::getLogicalDpi())
            QTest::addRow("%d dpi %d pt", row.dpi, row.points) << row.points << row.pixels;
    }
}

void TestDpiScale::pointFontsFollowDpi()
{
    if (!QTest::currentDataTag())
        QSKIP("no rows for this DPI");
    QFETCH(int, points);
    QFETCH(int, pixels);
    QLabel label(QStringLiteral("x"));
    QFont font = label.font();
    font.setPointSize(points);
    label.setFont(font);
    QCOMPARE(label.fontInfo().pixelSize(), pixels);
}

void TestDpiScale::otherFactors_data()
{
    QTest::addColumn<QByteArray>("dpi");
    QTest::newRow("120") << QByteArray("120");
    QTest::newRow("144") << QByteArray("144");
    QTest::newRow("168") << QByteArray("168");
    QTest::newRow("192") << QByteArray("192");
}

void TestDpiScale::otherFactors()
{
    if (DpiChild::isChild())
        QSKIP("runs in the parent process");
    QFETCH(QByteArray, dpi);

    QByteArray output;
    QVERIFY2(DpiChild::run(dpi, &output), output.constData());
}

QTEST_MAIN(TestDpiScale)
#include "tst_dpiscale.moc"
