/*
 * Checks the menu and scroll bar style sheets, icon sizes, layout numbers and list geometry
 * against hand-written values for the factors 1.0 and 1.5. At another factor some tests compare
 * with the DpiScale functions instead and others skip. Two data functions read the factor in force
 * and leave out rows that belong to another one. The last test starts two child processes: one
 * runs the whole program at 144 DPI, the other runs a single test that moves the process-wide
 * factor up and back down. That test skips itself in an ordinary run, so the other tests see one
 * factor from start to end.
 */
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/LayoutConstants.h"
#include "constants/StyleConstants.h"

#include <QProcess>
#include <QtTest>

#include <climits>

// The scaled constants are computed while the program loads, so a factor other than 1.0
// needs a process started with VEMBRO_DPI set: the parent re-runs this executable.

namespace {

// The value tells the two kinds of child apart: "1" for a full run, "update" for the run of
// updateRescalesConstants alone.
const char* const kChildMarker = "VEMBRO_DPI_CHILD";

// Looks for the variable, not its value, so both kinds of child count. childProcesses relies on
// this to keep a child from starting children of its own.
bool isChildProcess()
{
    return qEnvironmentVariableIsSet(kChildMarker);
}

// Used while tables are built, to keep rows out, and in the tests, to skip when no row can apply.
bool rowApplies(double factor)
{
    return qFuzzyCompare(factor, DpiScale::scaleFactor());
}

// Gives "x1" for 1.0 and "x1.5" for 1.5, so a failure message shows at which factor the row ran.
QString factorTag(double factor)
{
    return QStringLiteral("x%1").arg(factor);
}

// Holds no pixel values, so it is the same at every factor. It must stay above the two templates:
// objects in one source file are initialised from top to bottom, and both templates append it.
const QString kScrollBarTail = QStringLiteral(
    "QScrollBar::add-line:vertical{background: transparent;}"
    "QScrollBar::sub-line:vertical{background: transparent;}"
    "QScrollBar::up-arrow:vertical{background: transparent;}"
    "QScrollBar::down-arrow:vertical{background: transparent;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background: transparent;}");

// %1 bar width, %2 corner radius, %3 minimum handle height, %4 idle hover bottom margin.
const QString kHoverTemplate = QStringLiteral(
    "QScrollBar:vertical{border: 0px;width: %1px;margin: 0px 0 0px 0;background: transparent;}"
    "QScrollBar:vertical:hover{width: %1px;margin: 0px 0 0px 0; background-color:#e0e0e0;border-radius:%2px;}"
    "QScrollBar::handle:vertical{background-color: #999999; border-radius:%2px;width: %1px;min-height: %3px;}"
    "QScrollBar::handle:vertical:hover{background-color:#7c7c7c;border-radius:%2px;width: %1px;min-height: %3px;}")
    + kScrollBarTail;
// Unlike the hover sheet, the handle stays transparent until the mouse is over it, and the hover
// rule has a bottom margin, %4. This template therefore needs four arg() calls where the hover one
// takes three. Each call fills the lowest number left, so the calls must come in the order width,
// radius, height, margin.
const QString kIdleTemplate = QStringLiteral(
    "QScrollBar:vertical{ border: 0px; width: %1px; margin: 0px 0 0px 0; background: transparent; }"
    "QScrollBar:vertical:hover{width: %1px;margin: 0px 0 %4px 0; background-color:#e0e0e0;border-radius:%2px;}"
    "QScrollBar::handle:vertical{background: transparent;border-radius:%2px;width: %1px;min-height: %3px;}"
    "QScrollBar::handle:vertical:hover{background-color:#7c7c7c;border-radius:%2px;width: %1px;min-height: %3px;}")
    + kScrollBarTail;

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot's "_data" partner
// first to fill its table.
class TestStyleConstants : public QObject
{
    Q_OBJECT

private slots:
    void providerWithoutScreen();
    void menuPieces();
    void menuStyleSheet_data();
    void menuStyleSheet();
    void scrollBarSheets_data();
    void scrollBarSheets();
    void iconSize();
    void layoutConstants_data();
    void layoutConstants();
    void viewGeometry_data();
    void viewGeometry();

    // Does its work only in the child marked "update", because it changes constants that the other
    // tests read.
    void updateRescalesConstants();
    void childProcesses_data();
    void childProcesses();
};

void TestStyleConstants::providerWithoutScreen()
{
    // No QGuiApplication here: the override, else 96.
    bool overridden = false;
    // The flag stays false when the variable is missing or is no number, and then 96 is expected.
    // In the child started at 144 the expected value is 144.
    const int envDpi = qEnvironmentVariableIntValue(DpiScale::DPI_ENV_VAR, &overridden);
    QCOMPARE(CommonFun::getLogicalDpi(), overridden ? envDpi : 96);
    QCOMPARE(DpiScale::scaleFactor(), DpiScale::factorForDpi(CommonFun::getLogicalDpi()));
}

// The pieces are compared with fixed text whatever the factor is: they stay at their 96 DPI sizes,
// and scaling is left to the finished sheet in menuStyleSheet().
void TestStyleConstants::menuPieces()
{
    QCOMPARE(QSS_MENU,
             QStringLiteral("QMenu{max-width:300px;border-radius:2px;background-color:#ffffff;"
                            "border: 1px solid #e0e0e0;padding-top:5px;font-size:12px;color:#333333;}"));
    // The left padding is still a placeholder here. In the finished sheets below it has become 35
    // or 15, depending on the style.
    QCOMPARE(QSS_MENU_ITEM,
             QStringLiteral("QMenu::item{color:#333333;height:30px; padding-left:%2px;"
                            "padding-right:20px;}"));
    QCOMPARE(QSS_MENU_ITEM_SELECTED,
             QStringLiteral("QMenu::item:selected{background: #e0e0e0;color:#333333;}"));
    QCOMPARE(QSS_MENU_ITEM_DISABLED, QStringLiteral("QMenu::item:disabled{color:#c8c8c8;}"));
}

void TestStyleConstants::menuStyleSheet_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("unscaled");

    // The whole text is compared later, so the order of the pieces counts: menu, selected,
    // disabled, item, then the icon or check mark rules.
    const QString head = QSS_MENU + QSS_MENU_ITEM_SELECTED + QSS_MENU_ITEM_DISABLED;
    const QString item35 = QStringLiteral(
        "QMenu::item{color:#333333;height:30px; padding-left:35px;padding-right:20px;}");
    const QString item15 = QStringLiteral(
        "QMenu::item{color:#333333;height:30px; padding-left:15px;padding-right:20px;}");
    QTest::newRow("0 icons") << 0 << head + item35 + QSS_MENU_ICON;
    QTest::newRow("1 check marks")
        << 1 << head + item35 + QSS_MENU_CHECK_NONEXCLUSIVE + QSS_MENU_CHECK_EXCLUSIVE;
    // Styles other than 0 and 1 have no marks to make room for and get the narrow padding of 15.
    // The rows -1 and 7 pin down that unknown numbers are treated like 2.
    QTest::newRow("2 default") << 2 << head + item15;
    QTest::newRow("-1") << -1 << head + item15;
    QTest::newRow("7") << 7 << head + item15;
}

void TestStyleConstants::menuStyleSheet()
{
    QFETCH(int, style);
    QFETCH(QString, unscaled);
    // The leading "::" is needed, since this test method has the same name and would hide the
    // global function.
    const QString sheet = ::menuStyleSheet(style);
    QCOMPARE(sheet, DpiScale::scaleStyleSheet(unscaled));
    // Exact comparison works here because 1.0 and 1.5 have exact binary forms.
    if (DpiScale::scaleFactor() == 1.0)
        QCOMPARE(sheet, unscaled);
    // The comparison above uses scaleStyleSheet() on the expected side, so a mistake inside it
    // could go unseen. These numbers are worked out by hand: 300 * 1.5 = 450, 35 * 1.5 = 52.5
    // gives 52, and 15 * 1.5 = 22.5 gives 22.
    if (DpiScale::scaleFactor() == 1.5) {
        QVERIFY(sheet.contains(QLatin1String("max-width:450px")));
        QVERIFY(sheet.contains(style == 0 || style == 1 ? QLatin1String("padding-left:52px")
                                                        : QLatin1String("padding-left:22px")));
    }
}

void TestStyleConstants::scrollBarSheets_data()
{
    QTest::addColumn<QString>("hover");
    QTest::addColumn<QString>("idle");

    // The numbers are written out for each factor instead of being scaled here. From 1.0 to 1.5
    // the radius goes from 3 to 4, as the half of 4.5 is dropped.
    struct Row { double factor; int width; int radius; int minHeight; int idleMargin; };
    const Row rows[] = {
        {1.0, 6, 3, 40, 12},
        {1.5, 9, 4, 60, 18},
    };
    for (const Row& row : rows) {
        // At a factor other than these two the table stays empty.
        if (rowApplies(row.factor))
            QTest::newRow(qPrintable(factorTag(row.factor)))
                << kHoverTemplate.arg(row.width).arg(row.radius).arg(row.minHeight)
                << kIdleTemplate.arg(row.width).arg(row.radius).arg(row.minHeight).arg(row.idleMargin);
    }
}

void TestStyleConstants::scrollBarSheets()
{
    // Must come before QFETCH: with an empty table Qt Test still calls the function once, but
    // there is no row to fetch from.
    if (!rowApplies(1.0) && !rowApplies(1.5))
        QSKIP("checked at 1.0 and 1.5");
    QFETCH(QString, hover);
    QFETCH(QString, idle);
    QCOMPARE(QSS_SCROLLBAR_HOVER, hover);
    QCOMPARE(QSS_SCROLLBAR_IDLE, idle);
}

void TestStyleConstants::iconSize()
{
    // At 1.5 the size is given as a plain number, so that the check does not rest on scaleSize()
    // alone.
    QCOMPARE(ICON_SIZE_20, DpiScale::scaleFactor() == 1.5 ? QSize(30, 30)
                                                          : DpiScale::scaleSize(QSize(20, 20)));
    if (DpiScale::scaleFactor() == 1.0)
        QCOMPARE(ICON_SIZE_20, QSize(20, 20));
    // Given at 96 DPI; the dialogs scale themselves.
    QCOMPARE(DIALOG_SIZE_TIP, QSize(288, 158));
    QCOMPARE(DIALOG_SIZE_NOTICE, DIALOG_SIZE_TIP);
    // The same rectangle is expected at every factor, so this constant is not scaled either.
    QCOMPARE(REQUEST_AVATAR_RECT, QRect(10, 2, 26, 26));
}

void TestStyleConstants::layoutConstants_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("atOneAndHalf");

    // The reference binds to the constant itself; its value is copied when the row is added below,
    // just before the test runs. The last column is worked out by hand with the fraction dropped:
    // 249 * 1.5 = 373.5 gives 373, and 17 * 1.5 = 25.5 gives 25.
    struct Row { const char* name; const int& value; int base; int atOneAndHalf; };
    const Row rows[] = {
        {"PACKET_ROW_HEIGHT", PACKET_ROW_HEIGHT, 76, 114},
        {"PACKET_LIST_MAX_HEIGHT", PACKET_LIST_MAX_HEIGHT, 550, 825},
        {"PACKET_COVER_LEFT", PACKET_COVER_LEFT, 15, 22},
        {"PACKET_COVER_TOP", PACKET_COVER_TOP, 6, 9},
        {"PACKET_COVER_SIZE", PACKET_COVER_SIZE, 60, 90},
        {"PACKET_TEXT_GAP", PACKET_TEXT_GAP, 8, 12},
        {"PACKET_TITLE_TOP", PACKET_TITLE_TOP, 18, 27},
        {"PACKET_TEXT_WIDTH", PACKET_TEXT_WIDTH, 516, 774},
        {"PACKET_TITLE_HEIGHT", PACKET_TITLE_HEIGHT, 20, 30},
        {"PACKET_LINE_GAP", PACKET_LINE_GAP, 3, 4},
        {"PACKET_DESC_HEIGHT", PACKET_DESC_HEIGHT, 20, 30},
        {"PACKET_BUTTON_WIDTH", PACKET_BUTTON_WIDTH, 50, 75},
        {"PACKET_BUTTON_HEIGHT", PACKET_BUTTON_HEIGHT, 24, 36},
        {"PACKET_BUTTON_RADIUS", PACKET_BUTTON_RADIUS, 2, 3},
        {"PACKET_RIGHT_MARGIN", PACKET_RIGHT_MARGIN, 20, 30},
        {"PACKET_PROGRESS_WIDTH", PACKET_PROGRESS_WIDTH, 44, 66},
        {"PACKET_PROGRESS_HEIGHT", PACKET_PROGRESS_HEIGHT, 8, 12},
        {"PACKET_PROGRESS_RADIUS", PACKET_PROGRESS_RADIUS, 4, 6},
        {"EMOTICON_CELL_SIZE", EMOTICON_CELL_SIZE, 40, 60},
        {"EMOTICON_CELL_INSET", EMOTICON_CELL_INSET, 4, 6},
        {"FAVORITE_ROW_WIDTH", FAVORITE_ROW_WIDTH, 249, 373},
        {"FAVORITE_ROW_HEIGHT", FAVORITE_ROW_HEIGHT, 125, 187},
        {"FAVORITE_SHORT_ROW_HEIGHT", FAVORITE_SHORT_ROW_HEIGHT, 117, 175},
        {"FAVORITE_TEXT_ROW_HEIGHT", FAVORITE_TEXT_ROW_HEIGHT, 127, 190},
        {"FAVORITE_TALL_ROW_HEIGHT", FAVORITE_TALL_ROW_HEIGHT, 167, 250},
        {"COMPANY_ROW_WIDTH", COMPANY_ROW_WIDTH, 270, 405},
        {"COMPANY_ROW_HEIGHT", COMPANY_ROW_HEIGHT, 50, 75},
        {"COMPANY_AVATAR_SIZE", COMPANY_AVATAR_SIZE, 30, 45},
        {"COMPANY_AVATAR_TOP", COMPANY_AVATAR_TOP, 12, 18},
        {"COMPANY_TEXT_GAP", COMPANY_TEXT_GAP, 8, 12},
        {"COMPANY_NAME_TOP", COMPANY_NAME_TOP, 8, 12},
        {"COMPANY_NAME_WIDTH", COMPANY_NAME_WIDTH, 200, 300},
        {"COMPANY_NAME_HEIGHT", COMPANY_NAME_HEIGHT, 20, 30},
        {"COMPANY_DETAIL_WIDTH", COMPANY_DETAIL_WIDTH, 200, 300},
        {"COMPANY_DETAIL_HEIGHT", COMPANY_DETAIL_HEIGHT, 17, 25},
        {"COMPANY_MARK_GAP", COMPANY_MARK_GAP, 10, 15},
        {"COMPANY_MARK_TOP", COMPANY_MARK_TOP, 24, 36},
        {"COMPANY_MARK_SIZE", COMPANY_MARK_SIZE, 16, 24},
        {"HIRE_PAGE_WIDTH", HIRE_PAGE_WIDTH, 880, 1320},
        {"HIRE_PAGE_HEIGHT", HIRE_PAGE_HEIGHT, 610, 915},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << row.value << row.base << row.atOneAndHalf;
}

void TestStyleConstants::layoutConstants()
{
    QFETCH(int, value);
    QFETCH(int, base);
    QFETCH(int, atOneAndHalf);
    // The two known factors are held against written numbers. Any other factor can only be checked
    // for agreement with scaleValue().
    const double factor = DpiScale::scaleFactor();
    if (factor == 1.0)
        QCOMPARE(value, base);
    else if (factor == 1.5)
        QCOMPARE(value, atOneAndHalf);
    else
        QCOMPARE(value, DpiScale::scaleValue(base));
}

void TestStyleConstants::viewGeometry_data()
{
    QTest::addColumn<bool>("packetList");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("expected");

    // One table serves two functions, and packetList chooses between them. Packet heights are
    // count times row height up to a limit: 3 * 76 = 228, while 8 * 76 = 608 is cut to 550.
    // INT_MAX must reach the limit too, although the plain product would overflow an int. The page
    // sizes fit height / FAVORITE_ROW_HEIGHT + 5, with 10 as the least: 900 / 125 gives 7, so 12;
    // at 1.5, 1870 / 187 gives 10, so 15.
    struct Row { double factor; const char* tag; bool packetList; int input; int expected; };
    const Row rows[] = {
        {1.0, "3 packets", true, 3, 228},
        {1.0, "8 packets capped", true, 8, 550},
        {1.0, "no packets", true, 0, 0},
        {1.0, "negative count", true, -2, 0},
        {1.0, "huge count", true, INT_MAX, 550},
        {1.5, "7 packets", true, 7, 798},
        {1.5, "8 packets capped, not 912", true, 8, 825},
        {1.0, "page for 900", false, 900, 12},
        {1.0, "page for 500 is at least 10", false, 500, 10},
        {1.0, "page for 0", false, 0, 10},
        {1.0, "page for 1250", false, 1250, 15},
        {1.5, "page for 900", false, 900, 10},
        {1.5, "page for 1870", false, 1870, 15},
    };
    for (const Row& row : rows) {
        if (rowApplies(row.factor))
            QTest::addRow("%s %s", qPrintable(factorTag(row.factor)), row.tag)
                << row.packetList << row.input << row.expected;
    }
}

void TestStyleConstants::viewGeometry()
{
    if (!rowApplies(1.0) && !rowApplies(1.5))
        QSKIP("checked at 1.0 and 1.5");
    QFETCH(bool, packetList);
    QFETCH(int, input);
    QFETCH(int, expected);
    QCOMPARE(packetList ? packetListHeight(input) : favoritePageSize(input), expected);
}

void TestStyleConstants::updateRescalesConstants()
{
    // The value is compared, not just its presence, so the full child run at 144 skips this test
    // as well.
    if (qgetenv(kChildMarker) != "update")
        QSKIP("runs in its own process");
    // The parent removed the DPI override for this child, so it starts unscaled.
    QCOMPARE(DpiScale::scaleFactor(), 1.0);
    QCOMPARE(PACKET_ROW_HEIGHT, 76);

    // What happens when the factor follows the screen once the application exists.
    qputenv(DpiScale::DPI_ENV_VAR, "144");
    // The return value is the DPI that was found, not the factor.
    QCOMPARE(DpiScale::updateScaleFactor(), 144);
    QCOMPARE(DpiScale::scaleFactor(), 1.5);
    QVERIFY(DpiScale::isScaled());
    // The same names now read differently: the constants are variables that the update recomputes
    // in place.
    QCOMPARE(PACKET_ROW_HEIGHT, 114);
    QCOMPARE(HIRE_PAGE_HEIGHT, 915);
    QCOMPARE(ICON_SIZE_20, QSize(30, 30));
    QCOMPARE(QSS_SCROLLBAR_IDLE, kIdleTemplate.arg(9).arg(4).arg(60).arg(18));
    QCOMPARE(packetListHeight(8), 825);

    // The same factor again scales nothing a second time.
    QCOMPARE(DpiScale::updateScaleFactor(), 144);
    // A second scaling would have turned 114 into 171.
    QCOMPARE(PACKET_ROW_HEIGHT, 114);

    qputenv(DpiScale::DPI_ENV_VAR, "96");
    QCOMPARE(DpiScale::updateScaleFactor(), 96);
    QCOMPARE(PACKET_ROW_HEIGHT, 76);
    // Going back must start from the base values. The radius 3 had become 4, and 4 / 1.5 with the
    // fraction dropped would give 2, not 3.
    QCOMPARE(QSS_SCROLLBAR_HOVER, kHoverTemplate.arg(6).arg(3).arg(40));
}

void TestStyleConstants::childProcesses_data()
{
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QStringList>("arguments");

    // No arguments means that the child runs all tests. The second row names one function, and its
    // empty DPI stands for no override.
    QTest::newRow("loaded at 144") << QByteArray("144") << QByteArray("1") << QStringList();
    QTest::newRow("update from 96")
        << QByteArray() << QByteArray("update") << QStringList{QStringLiteral("updateRescalesConstants")};
}

void TestStyleConstants::childProcesses()
{
    // Without this the full child would start further children without end.
    if (isChildProcess())
        QSKIP("runs in the parent process");
    QFETCH(QByteArray, dpi);
    QFETCH(QByteArray, marker);
    QFETCH(QStringList, arguments);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first so that an override set for the parent does not leak into a child that should
    // start at 96.
    env.remove(QString::fromLatin1(DpiScale::DPI_ENV_VAR));
    if (!dpi.isEmpty())
        env.insert(QString::fromLatin1(DpiScale::DPI_ENV_VAR), QString::fromLatin1(dpi));
    env.insert(QString::fromLatin1(kChildMarker), QString::fromLatin1(marker));
    QProcess child;
    child.setProcessEnvironment(env);
    // Brings standard output and error output together, so the message of a failed check shows
    // both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("-silent")} + arguments);
    // If the wait runs out, the test returns here and the QProcess destructor kills the child.
    QVERIFY2(child.waitForFinished(TestWait::scaled(240000)), "child did not finish");
    const QByteArray output = child.readAll();
    // A Qt Test program returns the number of failed tests, so 0 means none. In the check after
    // this one the space in " 0 passed" matters: without it "10 passed" would match too.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // A child that ran nothing would also exit with 0.
    QVERIFY2(output.contains("Totals:") && !output.contains(" 0 passed"), output.constData());
}

// Creates a QCoreApplication and no QGuiApplication, which is the state providerWithoutScreen
// expects.
QTEST_GUILESS_MAIN(TestStyleConstants)
#include "tst_styleconstants.moc"
