/*
 * Checks three button widgets by comparing the style sheets, fonts and icon pixels on their inner
 * child widgets with expected values spelled out here. A skin of known colours is stored in the
 * shared global data before each test row. Each test then builds a button, drives it by setters,
 * synthetic pointer events or mouse events, and reads the result from its children. The buttons
 * pull colours from the skin and are not told of a change, so tests that alter the skin must
 * trigger a repaint before comparing. Size checks are repeated in a child process at a higher DPI.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/PushButtonEx.h"

#include "DpiChild.h"
#include "TestWait.h"

#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

// Every skin colour the buttons read is distinct, so a field read in the wrong place shows.
// The alert colour is the default skin's, whose rest background the close buttons show.

namespace {

// Takes the skin by value and overwrites only the fields listed, so the rest keep what the caller
// passed in. The returned copy does nothing until it is stored with setSysUIData.
SysUIData testSkin(SysUIData skin)
{
    skin.setButtonBorderColor(QStringLiteral("#100001"));
    skin.setButtonBgColor(QStringLiteral("#100002"));
    skin.setAccentColor(QStringLiteral("#100003"));
    skin.setButtonDisabledBgColor(QStringLiteral("#100004"));
    skin.setButtonTextColor(QStringLiteral("#100005"));
    skin.setButtonHoverTextColor(QStringLiteral("#100006"));
    skin.setButtonDisabledTextColor(QStringLiteral("#100007"));
    skin.setFillButtonBgColor(QStringLiteral("#100008"));
    skin.setFillButtonHoverBgColor(QStringLiteral("#100009"));
    skin.setFillButtonDisabledBgColor(QStringLiteral("#10000a"));
    skin.setFillButtonTextColor(QStringLiteral("#10000b"));
    skin.setSecondaryTextColor(QStringLiteral("#200001"));
    skin.setAccentTextColor(QStringLiteral("#200002"));
    skin.setIconButtonHoverColor(QStringLiteral("#200003"));
    skin.setIconButtonLightHoverColor(QStringLiteral("#200004"));
    // In decimal e6, 51, 3d is 230, 81, 61, the triple that the expected rest backgrounds are
    // written with. Changing this colour means changing those strings as well.
    skin.setIconButtonAlertColor(QStringLiteral("#e6513d"));
    skin.setIconDisabledColor(QStringLiteral("#200006"));
    return skin;
}

// Copies the current skin, changes one field through the setter pointer and stores the copy back.
// Calls within one test therefore add up, and init() drops them before the next one. No button is
// notified, so the caller has to send a pointer event or call a method that restyles.
void changeSkin(void (SysUIData::*setter)(const QString&), const QString& value)
{
    SysUIData skin = CommonFun::getSysUIData();
    (skin.*setter)(value);
    CommonFun::setSysUIData(skin);
}

// Delivers the event straight to the widget without moving the real cursor. sendEvent returns
// after the handlers have run, so the next line can compare at once, and the event may live on the
// stack.
void sendEnter(QWidget* widget)
{
    QEvent event(QEvent::Enter);
    QCoreApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Keeps a data row only when its factor is the one this process runs at. The comparison is
// relative, which suits the non-zero factors 1.0 and 1.5 used by the rows.
bool rowApplies(double factor)
{
    return qFuzzyCompare(factor, DpiScale::scaleFactor());
}

// ---- PushButtonEx rules ----

QString squareRules(const QString& n1, const QString& n2, const QString& h1, const QString& h2,
                    const QString& d1, const QString& d2)
{
    // The arguments are pairs of text and background for normal, hover and disabled; the checked
    // rule takes the hover pair again. Tests compare the whole string, so the order of the four
    // rules and the mix of one and two colons must match exactly what the button writes.
    return QStringLiteral("QPushButton#btnEx{color:%1;background-color:%2;border-style:none;}").arg(n1, n2)
           + QStringLiteral("QPushButton#btnEx::hover{color:%1;background-color:%2;border-style:none;}").arg(h1, h2)
           + QStringLiteral("QPushButton#btnEx:checked{color:%1;background-color:%2;border-style:none;}").arg(h1, h2)
           + QStringLiteral("QPushButton#btnEx::disabled{color:%1;background-color:%2;border-style:none;}").arg(d1, d2);
}

// Normal is button text on button background, hover is hover text on the accent colour, disabled
// is the disabled pair. These constants are built before main runs, which is fine for plain
// strings that need no application object.
const QString kBorderedSheet = squareRules("#100005", "#100002", "#100006", "#100003", "#100007", "#100004");
const QString kBorderedFrame =
    QStringLiteral("QWidget#widgetBG{border:1px solid #100001;border-radius:2px;background-color:transparent;}");

// ---- CIconButtonEx rules ----

QString N(const QString& colour)
{
    return QStringLiteral("QPushButton{color: %1;background:transparent;}").arg(colour);
}

// The hover rule, which expected sheets append after the rest rule.
QString H(const QString& colour)
{
    return QStringLiteral("QPushButton::hover{color: %1;background:transparent;}").arg(colour);
}

// The frame background with the small fixed radius. Alpha runs from 0 to 255: "230,81,61" with 0
// gives rgba(230,81,61,0), a fully transparent fill, and 255 gives a solid one.
QString B(const QString& rgb, int alpha)
{
    return QStringLiteral("QWidget{border-radius:2px;background-color:rgba(%1,%2);}").arg(rgb).arg(alpha);
}

// The frame background of the round style. Unlike the fixed 2px above, this radius goes through
// scaleValue, so the expected text depends on the DPI factor of the running process.
QString R(const QString& rgb, int alpha)
{
    return QStringLiteral("QWidget{border-radius:%1px;background-color:rgba(%2,%3);}")
        .arg(DpiScale::scaleValue(14))
        .arg(rgb)
        .arg(alpha);
}

// The frame's hover fill, used together with a transparent rest fill so that the background
// appears only under the pointer.
QString HB(const QString& colour)
{
    return QStringLiteral("QWidget::hover{background-color: %1;}").arg(colour);
}

// A private use code point: it has a meaning only in the icon font, so initTestCase must have made
// that font loadable before a test draws it.
const QString kGlyph = QString(QChar(0xE62C));

// Draws the expected icon with the shared font helper. The box size and the glyph size 14 have to
// equal those the button uses, otherwise the pixel comparison fails whatever the colour.
QImage glyphImage(const QString& colour)
{
    return CommonFun::getIconFontPixmap(kGlyph, QColor(colour), ICON_SIZE_20, 14).toImage();
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first and cleanupTestCase
// last. A slot ending in _data fills the table for the slot of the same name, which then runs once
// for each row.
class TestButtons : public QObject
{
    Q_OBJECT

private:
    // Owned here, while CommonFun is handed only the raw pointer. It has to outlive each button
    // and skin access in the tests.
    std::unique_ptr<CGlobalData> m_context;
    // The reference skin, built once and stored again by init(), so no test depends on what an
    // earlier one changed.
    SysUIData m_skin;
    // The working folder before the tests moved it, put back at the end.
    QString m_oldCurrent;

    // Searches the whole child tree by object name and gives null if nothing matches. The callers
    // use the result directly, so the names "btnEx" and "pushButton" are part of what the tests
    // rely on.
    static QPushButton* inner(QWidget* owner, const char* name)
    {
        return owner->findChild<QPushButton*>(QLatin1String(name));
    }
    // The background widget around the inner button, which carries border and fill. Both
    // PushButtonEx and CIconButtonEx name it the same way, so one lookup serves both.
    static QWidget* frame(QWidget* owner)
    {
        return owner->findChild<QWidget*>(QStringLiteral("widgetBG"));
    }

private slots:
    // Sets up what each test shares. A failed QVERIFY here makes Qt Test skip the test functions,
    // so a missing font or an unscaled child is reported once instead of as a series of
    // mismatches.
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        m_skin = testSkin(CommonFun::getSysUIData());
        // The child runs at a scaled DPI; unscaled it would pass the 1.0 rows unseen.
        if (DpiChild::isChild())
            QVERIFY(DpiScale::isScaled());
        // The icon font is found relative to the working folder.
        const QString font = QFINDTESTDATA("../../Resources/BaseConfig/korvelimiconfont.ttf");
        QVERIFY(!font.isEmpty());
        m_oldCurrent = QDir::currentPath();
        // From Resources/BaseConfig, two levels up is the folder that holds Resources, which
        // becomes the working folder. The old path has to be saved before this call.
        QVERIFY(QDir::setCurrent(QFileInfo(font).absoluteDir().absoluteFilePath(QStringLiteral("../.."))));
        // The same family as the default font would mean the icon font did not load and a text
        // font stood in for it.
        QVERIFY(CommonFun::getIconFont().family() != QFont().family());
    }

    // The global pointer is cleared before the object is destroyed, so CommonFun is not left
    // pointing at freed memory.
    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldCurrent);
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    // Runs before each data row, not just once for each function, so a row that changes the skin
    // cannot affect the next one.
    void init() { CommonFun::setSysUIData(m_skin); }

    // ---- PushButtonEx ----

    void pushButtonLooks_data()
    {
        QTest::addColumn<int>("type");        // -1: no setButtonType call
        QTest::addColumn<QString>("enable");  // "", "off", "on": a later setEnabled
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("frame");

        // The later border-style:none overrides the style set by the border shorthand, so this
        // frame draws no line even though the border colour still stands in the text.
        const QString filledFrame = QStringLiteral(
            "QWidget#widgetBG{border:1px solid #100001;background-color:transparent;border-style:none;}");
        const QString roundFrame = QStringLiteral(
            "QWidget#widgetBG{border:1px solid #100001;background-color:transparent;border-radius:4px;}");
        const QString roundNormal =
            QStringLiteral("QPushButton#btnEx{color:#10000b;background-color:#100008;border-radius:4px;}");
        const QString roundHover =
            QStringLiteral("QPushButton#btnEx::hover{color:#10000b;background-color:#100009;border-radius:4px;}");

        // Type -1 makes no setButtonType call, so this row and the next together show that a new
        // button already looks like type 1.
        QTest::newRow("fresh is bordered") << -1 << "" << kBorderedSheet << kBorderedFrame;
        QTest::newRow("type 1") << 1 << "" << kBorderedSheet << kBorderedFrame;
        // The filled look uses one text colour, #10000b, in all states; only the background tells
        // them apart: #100008 at rest, #100009 on hover or checked, #10000a when disabled.
        QTest::newRow("type 0 filled")
            << 0 << "" << squareRules("#10000b", "#100008", "#10000b", "#100009", "#10000b", "#10000a")
            << filledFrame;
        QTest::newRow("type 2 rounded")
            << 2 << ""
            << roundNormal + roundHover
                   + "QPushButton#btnEx:checked{color:#10000b;background-color:#100009;border-radius:4px;}"
                   + "QPushButton#btnEx::disabled{color:#10000b;background-color:#10000a;border-radius:4px;}"
            << roundFrame;
        // An unknown type number falls back to the bordered look instead of leaving the button
        // unstyled.
        QTest::newRow("type 7 looks like 1") << 7 << "" << kBorderedSheet << kBorderedFrame;
        // setEnabled(false) replaces the four-rule sheet by the disabled rule on its own.
        QTest::newRow("disabled: disabled rule alone")
            << 0 << "off"
            << "QPushButton#btnEx::disabled{color:#10000b;background-color:#10000a;border-style:none;}"
            << filledFrame;
        // The button was enabled all along, yet the call still rewrites the sheet and drops the
        // checked and disabled rules. Calling setEnabled is therefore not neutral, even when the
        // state does not change.
        QTest::newRow("enabled: normal and hover only") << 2 << "on" << roundNormal + roundHover << roundFrame;
        QTest::newRow("type 7 disabled")
            << 7 << "off"
            << "QPushButton#btnEx::disabled{color:#100007;background-color:#100004;border-style:none;}"
            << kBorderedFrame;
    }

    // Applies type and enabled state in that order, skipping a setter when its column holds -1 or
    // an empty string, so those rows show what construction alone leaves behind.
    void pushButtonLooks()
    {
        QFETCH(int, type);
        QFETCH(QString, enable);
        QFETCH(QString, sheet);
        QFETCH(QString, frame);

        PushButtonEx button;
        if (type >= 0)
            button.setButtonType(type);
        if (!enable.isEmpty())
            button.setEnabled(enable == QLatin1String("on"));
        QCOMPARE(inner(&button, "btnEx")->styleSheet(), sheet);
        // The local string frame hides the helper of the same name, hence the qualified call here
        // and in the next test, which follows the same form.
        QCOMPARE(TestButtons::frame(&button)->styleSheet(), frame);
        QCOMPARE(button.isEnabled(), enable != QLatin1String("off"));
        QCOMPARE(inner(&button, "btnEx")->isEnabled(), enable != QLatin1String("off"));
        // The wrapper itself stays enabled for the form around it.
        QVERIFY(button.QWidget::isEnabled());
    }

    // Shows when PushButtonEx reads the skin again: on Enter, on Leave and in updateStyle. The
    // events go to the wrapper, not to the inner button.
    void pushButtonPointerRebuildsFromSkin()
    {
        PushButtonEx button;
        button.setButtonType(7);
        button.setEnabled(false);
        changeSkin(&SysUIData::setButtonTextColor, QStringLiteral("#300005"));
        changeSkin(&SysUIData::setButtonBorderColor, QStringLiteral("#300001"));
        // Nothing is noticed until the pointer comes by.
        QCOMPARE(TestButtons::frame(&button)->styleSheet(), kBorderedFrame);

        sendEnter(&button);
        // Enter writes all four rules again, although setEnabled(false) had left the disabled rule
        // alone. The button stays disabled; only its sheet has changed.
        QCOMPARE(inner(&button, "btnEx")->styleSheet(),
                 squareRules("#300005", "#100002", "#100006", "#100003", "#100007", "#100004"));
        // replace() edits in place, so it works on a copy and the shared constant stays intact for
        // other tests.
        QCOMPARE(TestButtons::frame(&button)->styleSheet(),
                 QString(kBorderedFrame).replace(QLatin1String("#100001"), QLatin1String("#300001")));
        QVERIFY(!button.isEnabled());

        changeSkin(&SysUIData::setButtonTextColor, QStringLiteral("#400005"));
        sendLeave(&button);
        QVERIFY(inner(&button, "btnEx")->styleSheet().startsWith(
            QLatin1String("QPushButton#btnEx{color:#400005;")));

        // updateStyle reads the skin as well.
        changeSkin(&SysUIData::setButtonTextColor, QStringLiteral("#500005"));
        button.updateStyle();
        QVERIFY(inner(&button, "btnEx")->styleSheet().startsWith(
            QLatin1String("QPushButton#btnEx{color:#500005;")));
    }

    // Clicks land on the inner button and are counted on the wrapper, which proves the signal is
    // passed on. Each setter is then checked on the inner button, where the state really lives.
    void pushButtonClickAndForwarders()
    {
        QWidget window;
        // Parented to the window, which deletes it when the test returns.
        auto* button = new PushButtonEx(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(button, &PushButtonEx::clicked);

        button->setText(QStringLiteral("确定"));
        QCOMPARE(button->text(), QStringLiteral("确定"));
        QPushButton* btnEx = inner(button, "btnEx");
        QTest::mouseClick(btnEx, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);

        // Must come before setChecked, because a QPushButton ignores setChecked(true) while it is
        // not checkable.
        button->setCheckable(true);
        button->setChecked(true);
        QVERIFY(button->isChecked());
        QVERIFY(btnEx->isChecked());
        button->setDefault(true);
        QVERIFY(btnEx->isDefault());
        button->setFlat(true);
        QVERIFY(btnEx->isFlat());

        // The count stays at 1: the inner button is disabled too and emits nothing.
        button->setEnabled(false);
        QTest::mouseClick(btnEx, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void fontSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pixels");
        struct Row { double factor; int size; int pixels; };
        // Sizes are base pixels times the factor: 12 * 1.5 = 18 and 14 * 1.5 = 21. Size 0 makes no
        // setFontSize call, so its rows give the default of 12.
        const Row rows[] = {{1.0, 0, 12}, {1.0, 14, 14}, {1.5, 0, 18}, {1.5, 14, 21}};
        for (const Row& row : rows) {
            if (rowApplies(row.factor))
                QTest::addRow("x%g size %d", row.factor, row.size) << row.size << row.pixels;
        }
    }

    // The rows depend on the process: the first two run at factor 1.0 and the last two in the
    // scaled child. The family list is checked as well, since it names a fallback for systems
    // without the first font.
    void fontSizes()
    {
        QFETCH(int, size);
        QFETCH(int, pixels);
        PushButtonEx button;
        if (size > 0)
            button.setFontSize(size);
        const QFont font = inner(&button, "btnEx")->font();
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(font.family(), QStringLiteral("微软雅黑"));
        QVERIFY(font.families().contains(QStringLiteral("Noto Sans CJK SC")));
    }

    // ---- CIconButtonEx ----

    void iconStyles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("white");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("packId");
        QTest::addColumn<QString>("buttonSheet");
        QTest::addColumn<QString>("frameSheet");

        // At rest, types 2 and 3 share the alert colour at alpha 0, so nothing is visible until
        // the hover rule takes over.
        const QString alertRest = B(QStringLiteral("230,81,61"), 0);
        QTest::newRow("0") << 0 << false << false << "" << N("#200001") + H("#200002") << "";
        // A checked button has no hover rule: it already shows the accent colour and keeps it
        // under the pointer.
        QTest::newRow("1 checked") << 1 << false << true << "" << N("#200002") << "";
        // With this pack the accent role is played by #660000 instead of the skin's #200002. The
        // row with the Anniversary pack shows the same swap for a checked button.
        QTest::newRow("0 NewYear") << 0 << false << false << "NewYear" << N("#200001") + H("#660000") << "";
        QTest::newRow("1 Anniversary checked") << 1 << false << true << "Anniversary" << N("#660000") << "";
        QTest::newRow("2") << 2 << false << false << "" << N("#200001") + H("#200003") << alertRest + HB("#200004");
        // The rest fill is the hover colour at alpha 0: 34, BB, 9C in hex are 52, 187, 156. The
        // upper case letters matter, as the sheets are compared as text.
        QTest::newRow("2 white") << 2 << true << false << ""
                                 << N("#ffffff") + H("#ffffff") << B("52,187,156", 0) + HB("#34BB9C");
        QTest::newRow("3") << 3 << false << false << "" << N("#200001") + H("#ffffff") << alertRest + HB("#e6513d");
        // The white style changes only the glyph's rest colour for type 3; its hover glyph was
        // white already and the backgrounds stay the same.
        QTest::newRow("3 white") << 3 << true << false << "" << N("#ffffff") + H("#ffffff")
                                 << alertRest + HB("#e6513d");
        QTest::newRow("3 NewYear is not festive") << 3 << false << false << "NewYear"
                                                  << N("#200001") + H("#ffffff") << alertRest + HB("#e6513d");
        QTest::newRow("4") << 4 << false << false << "" << N("#200001") << "";
        // Type 5 uses fixed colours instead of the test skin's. Its hover #eeeff1 is 238, 239,
        // 241, the same fill the checked row shows solid and without a hover rule.
        QTest::newRow("5") << 5 << false << false << "" << N("#888888") << R("255,255,255", 0) + HB("#eeeff1");
        QTest::newRow("5 checked") << 5 << false << true << "" << N("#888888") << R("238,239,241", 255);
        QTest::newRow("-1 neutral") << -1 << false << false << "" << N("#200001") + H("#200002") << "";
        // Outside the known types both the checked state and the pack are ignored, so the result
        // equals an unchecked type 0 with no pack.
        QTest::newRow("9 neutral, NewYear ignored") << 9 << false << true << "NewYear"
                                                    << N("#200001") + H("#200002") << "";
    }

    // Pack, white style and checked state are set before setIconText, because applying the type is
    // what combines them into a sheet. The closing Leave shows that pointer handling arrives at
    // the same result and does not lose the checked or white state.
    void iconStyles()
    {
        QFETCH(int, type);
        QFETCH(bool, white);
        QFETCH(bool, checked);
        QFETCH(QString, packId);
        QFETCH(QString, buttonSheet);
        QFETCH(QString, frameSheet);

        if (!packId.isEmpty())
            changeSkin(&SysUIData::setPackId, packId);
        CIconButtonEx button;
        button.setWhiteStyle(white);
        if (checked)
            button.setChecked(true);
        button.setIconText(kGlyph, 12, type);
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), buttonSheet);
        QCOMPARE(frame(&button)->styleSheet(), frameSheet);
        QCOMPARE(inner(&button, "pushButton")->text(), kGlyph);
        QCOMPARE(inner(&button, "pushButton")->font().pixelSize(), DpiScale::scaleValue(12));

        // The pointer applies the same style type again.
        sendLeave(&button);
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), buttonSheet);
        QCOMPARE(frame(&button)->styleSheet(), frameSheet);
    }

    void iconChecked_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("warn");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("buttonSheet");
        QTest::addColumn<QString>("frameSheet");

        QTest::newRow("warn on") << 0 << true << true << N("#200002") << B("252,164,152", 255);
        QTest::newRow("warn off") << 0 << true << false << N("#200001") + H("#200002") << B("230,81,61", 0);
        // The warn style wins over the type: the expected sheets are the same as for type 0,
        // without type 2's hover fill.
        QTest::newRow("warn on over type 2") << 2 << true << true << N("#200002") << B("252,164,152", 255);
        QTest::newRow("on") << 0 << false << true << N("#200002") << "";
        QTest::newRow("off") << 0 << false << false << N("#200001") + H("#200002") << "";
        QTest::newRow("5 on") << 5 << false << true << N("#888888") << R("238,239,241", 255);
        QTest::newRow("5 off") << 5 << false << false << N("#888888") << R("255,255,255", 0) + HB("#eeeff1");
    }

    void iconChecked()
    {
        QFETCH(int, type);
        QFETCH(bool, warn);
        QFETCH(bool, checked);
        QFETCH(QString, buttonSheet);
        QFETCH(QString, frameSheet);

        CIconButtonEx button;
        button.setIconText(kGlyph, 12, type);
        button.setWarnStyle(warn);
        // Checks the button first in each row, so the "off" rows test the way back from checked
        // and not merely the initial look.
        button.setChecked(true);
        button.setChecked(checked);
        QCOMPARE(button.isChecked(), checked);
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), buttonSheet);
        QCOMPARE(frame(&button)->styleSheet(), frameSheet);

        // updateStyle shows the same checked look again.
        button.updateStyle();
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), buttonSheet);
    }

    // CIconButtonEx accepts setChecked without a setCheckable(true) call, as the tests above rely
    // on. Once made non-checkable it ignores setChecked(true), and both sheets keep their
    // unchecked look.
    void iconNotCheckable()
    {
        CIconButtonEx button;
        button.setIconText(kGlyph, 12, 5);
        const QString before = frame(&button)->styleSheet();
        button.setCheckable(false);
        QVERIFY(!button.isCheckable());
        button.setChecked(true);
        QVERIFY(!button.isChecked());
        QCOMPARE(frame(&button)->styleSheet(), before);
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#888888"));
    }

    // One button carried through a chain of changes. Each check depends on the colours left by the
    // steps before it, so the order cannot be altered freely.
    void iconColoursAndSkin()
    {
        CIconButtonEx button;
        button.setIconText(kGlyph, 12, 0);
        button.setIconColor(QStringLiteral("#300001"));
        // Only the rest colour is replaced; the hover rule still comes from the skin's accent
        // text.
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#300001") + H("#200002"));

        // An empty colour keeps the glyph colour but applies the style type again.
        changeSkin(&SysUIData::setAccentTextColor, QStringLiteral("#300002"));
        button.setIconColor(QString());
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#300001") + H("#300002"));

        // A skin change reaches the button at the next pointer movement.
        changeSkin(&SysUIData::setPackId, QStringLiteral("NewYear"));
        sendEnter(&button);
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#300001") + H("#660000"));

        button.setHighlighted(true);
        // Highlighting shows the accent colour, by now the pack's #660000, and writes a single
        // rule. Turning it off returns to the button's own #300001, still without a hover rule.
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#660000"));
        button.setHighlighted(false);
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#300001"));
        button.setTextColor(QStringLiteral("#123456"));
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#123456"));

        // The rest colour comes from the skin only at construction and on reset.
        changeSkin(&SysUIData::setSecondaryTextColor, QStringLiteral("#300003"));
        button.resetStyle();
        // resetStyle leaves the visible sheet alone, so the glyph is still #123456 here.
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#123456"));
        button.applyStyle(0);
        // Now the rest colour is #300003 and no longer the #300001 set earlier. The hover stays
        // #660000 because the pack is still in force.
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#300003") + H("#660000"));
    }

    // Contrasts two ways of disabling. setEnabled(false) also turns pointer handling off, so the
    // grey look survives Enter and Leave; setDisabled(true) only paints it.
    void iconDisabled()
    {
        CIconButtonEx button;
        button.setIconText(kGlyph, 12, 3);
        button.setEnabled(false);
        QVERIFY(!button.isEnabled());
        QVERIFY(!inner(&button, "pushButton")->isEnabled());
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#200006"));
        sendEnter(&button);
        sendLeave(&button);
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#200006"));

        // Style type 3 took its hover colour from the skin.
        button.setEnabled(true);
        // Enabling does not bring back the sheet that setIconText wrote, whose hover is #ffffff.
        // That returns with the next pointer event, as the last check shows.
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#200001") + H("#200003"));

        // setDisabled leaves the pointer handling on.
        button.setDisabled(true);
        // isEnabled() still reports true, so callers cannot use it to find out whether setDisabled
        // was called.
        QVERIFY(button.isEnabled());
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#200006"));
        sendEnter(&button);
        QCOMPARE(inner(&button, "pushButton")->styleSheet(), N("#200001") + H("#ffffff"));
    }

    void iconClicks_data()
    {
        QTest::addColumn<bool>("onFrame");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("releaseInside");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");

        // The mouse button is stored as a plain int to fit the column type, and the test casts it
        // back.
        QTest::newRow("left inside") << false << int(Qt::LeftButton) << true << true << 1;
        QTest::newRow("left inside on the frame") << true << int(Qt::LeftButton) << true << true << 1;
        // The middle button counts as a click just like the left one; only the right button is
        // refused here.
        QTest::newRow("middle inside") << false << int(Qt::MiddleButton) << true << true << 1;
        QTest::newRow("right inside") << false << int(Qt::RightButton) << true << true << 0;
        QTest::newRow("released outside") << false << int(Qt::LeftButton) << false << true << 0;
        QTest::newRow("released outside the frame") << true << int(Qt::LeftButton) << false << true << 0;
        QTest::newRow("disabled") << false << int(Qt::LeftButton) << true << false << 0;
    }

    // Presses and releases on either the frame or the inner button, since both must act as one
    // click area. The click is decided at the release, which has to fall inside the widget that
    // was pressed.
    void iconClicks()
    {
        QFETCH(bool, onFrame);
        QFETCH(int, button);
        QFETCH(bool, releaseInside);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);

        QWidget window;
        auto* iconButton = new CIconButtonEx(&window);
        iconButton->setIconText(kGlyph, 12, 3);
        iconButton->resize(30, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        iconButton->setEnabled(enabled);
        QPushButton* pushButton = inner(iconButton, "pushButton");
        QWidget* target = onFrame ? frame(iconButton) : pushButton;
        QSignalSpy clicked(iconButton, &CIconButtonEx::clicked);
        // The inner button's own signals must stay silent. Otherwise the outer click could come
        // from QPushButton's handling, and one press might be reported twice.
        QSignalSpy innerClicked(pushButton, &QPushButton::clicked);
        QSignalSpy innerPressed(pushButton, &QPushButton::pressed);

        const auto mouseButton = Qt::MouseButton(button);
        const QPoint inside = target->rect().center();
        QTest::mousePress(target, mouseButton, {}, inside);
        QVERIFY(!pushButton->isDown());
        // The outside point lies left of and below the target, whatever its size. It is sent to
        // the same widget because Qt delivers the release to the widget that took the press.
        QTest::mouseRelease(target, mouseButton, {}, releaseInside ? inside : QPoint(-4, target->height() + 4));
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(innerPressed.count(), 0);
        QCOMPARE(innerClicked.count(), 0);
    }

    void iconDoubleClick()
    {
        QWidget window;
        auto* iconButton = new CIconButtonEx(&window);
        iconButton->setIconText(kGlyph, 12, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton* pushButton = inner(iconButton, "pushButton");
        QSignalSpy clicked(iconButton, &CIconButtonEx::clicked);

        // The second press of a double click arrives as a double-click event.
        QTest::mousePress(pushButton, Qt::LeftButton);
        QTest::mouseRelease(pushButton, Qt::LeftButton);
        QTest::mouseDClick(pushButton, Qt::LeftButton);
        QVERIFY(!pushButton->isDown());
        QTest::mouseRelease(pushButton, Qt::LeftButton);
        QVERIFY(!pushButton->isDown());
        // One click for each release: the first after the normal press, the second after the
        // double-click event. If that event were passed on to QPushButton, isDown() would have
        // been true above.
        QCOMPARE(clicked.count(), 2);
    }

    // ---- CPushButtonIconEx ----

    void iconPushColours_data()
    {
        // Each row lists steps to run in order, then the caption and glyph colours expected at the
        // end.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("glyph");

        const QString rest = QStringLiteral("#100005");
        const QString restGlyph = QStringLiteral("#200001");
        const QString accent = QStringLiteral("#200002");
        const QString light = QStringLiteral("#100002");
        // Straight after setIconAndText the glyph is #7c7c7c, which is not a colour of the test
        // skin. The first repaint replaces it by #200001, so seeing #7c7c7c later means that
        // nothing was painted in between.
        QTest::newRow("glyph and text, mode 2") << QStringList() << rest << "#7c7c7c";
        QTest::newRow("enter") << QStringList{"enter"} << accent << accent;
        QTest::newRow("enter, leave") << QStringList{"enter", "leave"} << rest << restGlyph;
        QTest::newRow("mode 1") << QStringList{"mode1"} << light << light;
        QTest::newRow("mode 1, enter, leave") << QStringList{"mode1", "enter", "leave"} << light << light;
        // Enter turns caption and glyph to the accent colour, and with mode 3 the Leave does not
        // turn them back.
        QTest::newRow("mode 3 leaves paint nothing") << QStringList{"mode3", "enter", "leave"} << accent << accent;
        QTest::newRow("disabled") << QStringList{"disable"} << "#100007" << "#200006";
        QTest::newRow("disabled ignores the pointer") << QStringList{"disable", "enter"} << "#100007" << "#200006";
        QTest::newRow("enabled again") << QStringList{"disable", "enable"} << rest << restGlyph;
        // Mode 1 takes priority over the disabled colours: the button looks the same whether
        // enabled or not.
        QTest::newRow("mode 1 disabled keeps light") << QStringList{"mode1", "disable"} << light << light;
        QTest::newRow("mode 1 enabled") << QStringList{"mode1", "disable", "enable"} << light << light;
        QTest::newRow("checked stays lit on leave") << QStringList{"checkable", "check", "leave"} << accent << accent;
        QTest::newRow("unchecked") << QStringList{"checkable", "check", "uncheck"} << rest << restGlyph;
        // Unlike CIconButtonEx, this button needs setCheckable(true) first. The glyph is still
        // #7c7c7c, so the call did not even repaint.
        QTest::newRow("check without checkable") << QStringList{"check"} << rest << "#7c7c7c";
        // setHighlighted overrides mode 1 in both directions: on gives the accent colour, off
        // gives the ordinary rest colours and not the light ones.
        QTest::newRow("highlighted in mode 1") << QStringList{"mode1", "highlight"} << accent << accent;
        QTest::newRow("not highlighted in mode 1") << QStringList{"mode1", "plain"} << rest << restGlyph;
    }

    // Translates the step words into calls on a button set up with glyph and text. "mode3" loses
    // its first four characters and becomes setColorMode(3); an unknown word fails the row, so a
    // typing error cannot pass as a step that did nothing.
    void iconPushColours()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, caption);
        QFETCH(QString, glyph);

        CPushButtonIconEx button;
        QPushButton* pushButton = inner(&button, "pushButton");
        button.setIconAndText(kGlyph, QStringLiteral("投票"), 2);
        for (const QString& step : steps) {
            if (step == QLatin1String("enter"))
                sendEnter(pushButton);
            else if (step == QLatin1String("leave"))
                sendLeave(pushButton);
            else if (step.startsWith(QLatin1String("mode")))
                button.setColorMode(step.mid(4).toInt());
            else if (step == QLatin1String("disable") || step == QLatin1String("enable"))
                button.setEnabled(step == QLatin1String("enable"));
            else if (step == QLatin1String("checkable"))
                button.setCheckable(true);
            else if (step == QLatin1String("check") || step == QLatin1String("uncheck"))
                button.setChecked(step == QLatin1String("check"));
            else if (step == QLatin1String("highlight") || step == QLatin1String("plain"))
                button.setHighlighted(step == QLatin1String("highlight"));
            else
                QFAIL(qPrintable(step));
        }
        QCOMPARE(pushButton->styleSheet(),
                 QStringLiteral("border-radius:2px;color:%1;text-align:left;").arg(caption));
        // The glyph colour is not in the style sheet, so it can be checked only through the
        // pixels. Both images are brought to one format first, because QImage compares formats as
        // well as content.
        QCOMPARE(pushButton->icon().pixmap(ICON_SIZE_20).toImage().convertToFormat(QImage::Format_ARGB32),
                 glyphImage(glyph).convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(button.buttonText(), QStringLiteral("投票"));
    }

    // The 1 passed to setIconAndText picks the bordered layout and is unrelated to
    // setColorMode(1): the caption starts in the normal text colour, not the light one.
    void iconPushBorderedMode()
    {
        CPushButtonIconEx button;
        QPushButton* pushButton = inner(&button, "pushButton");
        QCOMPARE(pushButton->iconSize(), ICON_SIZE_20);
        QCOMPARE(pushButton->font().pixelSize(), DpiScale::scaleValue(12));
        button.setIconAndText(kGlyph, QStringLiteral("投票"), 1);
        const QString bordered =
            QStringLiteral("color:%1;border:1px solid #e1e2e1;background-color:#ffffff;text-align:left;");
        QCOMPARE(pushButton->styleSheet(), bordered.arg(QLatin1String("#100005")));
        sendEnter(pushButton);
        QCOMPARE(pushButton->styleSheet(), bordered.arg(QLatin1String("#200002")));
        // A skin change shows at the next pointer movement.
        changeSkin(&SysUIData::setButtonTextColor, QStringLiteral("#300005"));
        sendLeave(pushButton);
        QCOMPARE(pushButton->styleSheet(), bordered.arg(QLatin1String("#300005")));
        button.resetStyle();
        // resetStyle leaves the bordered layout and returns to the borderless sheet, keeping the
        // text colour of the changed skin.
        QCOMPARE(pushButton->styleSheet(), QStringLiteral("border-radius:2px;color:#300005;text-align:left;"));
    }

    void delayedClick_data()
    {
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("releaseInside");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("one press") << 1 << true << false;
        // The release position does not matter here, in contrast to CIconButtonEx: the press alone
        // sets off the delayed click.
        QTest::newRow("released outside") << 1 << false << false;
        QTest::newRow("burst of three") << 3 << true << false;
        QTest::newRow("double click") << 2 << true << true;
    }

    // Checks that a press starts a timer and that the click comes from the timer. However many
    // presses fall into that time, they end in a single click.
    void delayedClick()
    {
        QFETCH(int, presses);
        QFETCH(bool, releaseInside);
        QFETCH(bool, doubleClick);

        QWidget window;
        auto* button = new CPushButtonIconEx(&window);
        button->resize(120, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton* pushButton = inner(button, "pushButton");
        QSignalSpy clicked(button, &CPushButtonIconEx::clicked);
        QSignalSpy innerPressed(pushButton, &QPushButton::pressed);

        const QPoint inside = pushButton->rect().center();
        for (int i = 0; i < presses; ++i) {
            // For a double click the first round sends a normal press and the second a
            // double-click event, the sequence Qt produces for a real one.
            if (doubleClick && i > 0)
                QTest::mouseDClick(pushButton, Qt::LeftButton, {}, inside);
            else
                QTest::mousePress(pushButton, Qt::LeftButton, {}, inside);
            QVERIFY(!pushButton->isDown());
            QTest::mouseRelease(pushButton, Qt::LeftButton, {}, releaseInside ? inside : QPoint(-5, -5));
        }
        // Nothing may be emitted during the presses themselves; the timer has to be found running
        // before the wait begins.
        QCOMPARE(clicked.count(), 0);
        auto* timer = button->findChild<QTimer*>();
        QVERIFY(timer && timer->isActive());
        // Runs the event loop so the timer can fire and returns as soon as the click arrives. The
        // argument is an upper limit, not the expected delay.
        QVERIFY(clicked.wait(TestWait::bound(500)));
        QCOMPARE(clicked.count(), 1);
        // The timer is the only way to a click: stopped, no second one can follow.
        QVERIFY(!timer->isActive());
        QCOMPARE(innerPressed.count(), 0);
    }

    // A second press while the timer runs must not push the click further away. No release is
    // sent, which also shows that the press is enough.
    void delayedClickNotRestarted()
    {
        QWidget window;
        auto* button = new CPushButtonIconEx(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton* pushButton = inner(button, "pushButton");
        QSignalSpy clicked(button, &CPushButtonIconEx::clicked);

        QTest::mousePress(pushButton, Qt::LeftButton, {}, pushButton->rect().center());
        auto* timer = button->findChild<QTimer*>();
        QVERIFY(timer);
        // A timer that has stopped reports -1 and would pass this test too. The count of 0 on the
        // next line rules that out, since a timer that had fired would have emitted the click.
        QTRY_VERIFY_WITH_TIMEOUT(timer->remainingTime() < 200, TestWait::bound(500));
        QCOMPARE(clicked.count(), 0);
        QTest::mousePress(pushButton, Qt::LeftButton, {}, pushButton->rect().center());
        // A restart would set the remaining time back to the full interval. The check can notice
        // this only while that interval is longer than 200 ms.
        QVERIFY(timer->remainingTime() < 200);
        QVERIFY(clicked.wait(TestWait::bound(500)));
        QCOMPARE(clicked.count(), 1);
    }

    void ignoredPresses_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("right") << int(Qt::RightButton) << true << true;
        QTest::newRow("outside") << int(Qt::LeftButton) << false << true;
        QTest::newRow("disabled") << int(Qt::LeftButton) << true << false;
    }

    // The timer is created only when a press is accepted, so the absence of a QTimer child proves
    // the press was refused without waiting for a delay to pass.
    void ignoredPresses()
    {
        QFETCH(int, button);
        QFETCH(bool, inside);
        QFETCH(bool, enabled);

        QWidget window;
        auto* iconPush = new CPushButtonIconEx(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        iconPush->setEnabled(enabled);
        QPushButton* pushButton = inner(iconPush, "pushButton");
        QSignalSpy clicked(iconPush, &CPushButtonIconEx::clicked);
        QTest::mousePress(pushButton, Qt::MouseButton(button), {},
                          inside ? pushButton->rect().center() : QPoint(-3, -3));
        QTest::mouseRelease(pushButton, Qt::MouseButton(button), {},
                            inside ? pushButton->rect().center() : QPoint(-3, -3));
        // Without a timer no click can come later.
        QVERIFY(!iconPush->findChild<QTimer*>());
        QCOMPARE(clicked.count(), 0);

        // click() emits at once without the timer, and it does so in the disabled row as well.
        iconPush->click();
        QCOMPARE(clicked.count(), 1);
    }

    // Each symbol has a shape of its own: no two meanings share a glyph, and none is blank.
    void iconGlyphsAreDistinct()
    {
        // The names serve only as failure messages. Their order matters, because a clash is
        // reported by looking up the earlier image's index in this list.
        const QList<QPair<int, const char*>> symbols = {
            {0xE62C, "close"},    {0xE62A, "minimise"}, {0xE62B, "maximise"},   {0xE635, "restore"},
            {0xE63B, "arrow"},    {0xE609, "add"},      {0xE683, "edit"},       {0xE622, "discard"},
            {0xE629, "search"},   {0xF6A0, "check"},    {0xF6ED, "dot"},        {0xF66F, "eye hidden"},
            {0xF671, "eye shown"}, {0xE63A, "back"},    {0xE639, "forward"},    {0xF657, "notice"},
        };
        QFontMetrics metrics(CommonFun::getIconFont());
        QList<QImage> images;
        for (const auto& symbol : symbols) {
            // Without this check a missing code point could be drawn from another font and pass as
            // a proper symbol.
            QVERIFY2(metrics.inFont(QChar(symbol.first)), symbol.second);
            const QImage image =
                CommonFun::getIconFontPixmap(QString(QChar(symbol.first)), Qt::black, QSize(32, 32), 24).toImage();
            // Counts the pixels that are not fully transparent. Requiring more than 20 of the 1024
            // in a 32 by 32 image rules out blanks and stray specks while still letting the small
            // dot through.
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
            QVERIFY2(inked > 20, symbol.second);
            // Compares with each earlier image, so each pair is checked once: 16 symbols make 120
            // comparisons.
            for (int i = 0; i < images.size(); ++i)
                QVERIFY2(images.at(i) != image,
                         qPrintable(QStringLiteral("%1 looks like %2").arg(symbol.second, symbols.at(i).second)));
            images.append(image);
        }
    }

    // Starts this test program again with a DPI of 144, which is 1.5 times the usual 96, and runs
    // only the two functions whose expected values depend on scaling. The skip keeps a child from
    // starting children of its own. If the run fails, its output becomes the failure message.
    void otherFactors()
    {
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        QVERIFY2(DpiChild::run("144", &output, {QStringLiteral("fontSizes"), QStringLiteral("iconStyles")}),
                 output.constData());
    }
};

// Supplies main with the application object that widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
