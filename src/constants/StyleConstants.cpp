/*
 * Builds the shared colours, style sheets and sizes at start-up and publishes them through const
 * references. Palette strings are filled into the sheet templates with QString::arg; some sheets
 * keep a marker for the caller or for menuStyleSheet. The scroll-bar sheets and the icon size
 * depend on the DPI factor, so a hook registered with DpiScale rebuilds them in place, and the
 * references show the new values. menuStyleSheet joins the unscaled menu pieces and scales the
 * result on each call.
 */
#include "constants/StyleConstants.h"

#include "common/DpiScale.h"

// Each value is a file-level static with a reference to it. Within this file the palette
// comes first, so the sheets composed from it always find it built.

namespace {

// ---- palette ----
const QString s_colorTheme = QStringLiteral("#34BB9C");
const QString s_colorText = QStringLiteral("#333333");
const QString s_colorTextSecondary = QStringLiteral("#666666");
const QString s_colorTextWeak = QStringLiteral("#999999");
const QString s_colorIcon = QStringLiteral("#7c7c7c");
const QString s_colorTextBlack = QStringLiteral("#000000");
const QString s_colorWhite = QStringLiteral("#ffffff");
const QString s_colorLine = QStringLiteral("#e0e0e0");
const QString s_colorDisabled = QStringLiteral("#c8c8c8");
const QString s_colorBackground = QStringLiteral("#eeeff1");
const QString s_colorPanel = QStringLiteral("#f7f7f7");
const QString s_colorAlert = QStringLiteral("#e6513d");
const QString s_colorBadge = QStringLiteral("#ff6562");
const QString s_colorMentionSelf = QStringLiteral("#F8A00D");
const QString s_colorAlertLight = QStringLiteral("#fca498");
const QString s_colorBlue = QStringLiteral("#2b83fd");
const QString s_colorDark = QStringLiteral("#3c3d40");

// ---- menu pieces ----
const QString s_qssMenu = QStringLiteral(
    "QMenu{max-width:300px;border-radius:2px;background-color:%1;border: 1px solid %2;"
    "padding-top:5px;font-size:12px;color:%3;}")
    .arg(s_colorWhite, s_colorLine, s_colorText);
// Only %1 is filled here; %2 stays for menuStyleSheet.
const QString s_qssMenuItem = QStringLiteral(
    "QMenu::item{color:%1;height:30px; padding-left:%2px;padding-right:20px;}")
    .arg(s_colorText);
const QString s_qssMenuItemSelected =
    QStringLiteral("QMenu::item:selected{background: %1;color:%2;}").arg(s_colorLine, s_colorText);
const QString s_qssMenuItemDisabled =
    QStringLiteral("QMenu::item:disabled{color:%1;}").arg(s_colorDisabled);
const QString s_qssMenuIcon = QStringLiteral("QMenu::icon{padding-left:20px;}");
// Exclusive indicators belong to actions in an exclusive group, the non-exclusive ones below to
// independent check marks; the style sheet needs a rule for each to show the same tick.
const QString s_qssMenuCheckExclusive = QStringLiteral(
    "QMenu::indicator:exclusive:checked {margin-left:10px;width:15;height:15;"
    "border-image:url(Resources/images/CommonCtrls/kvim_list_ic_selected.png);}");
const QString s_qssMenuCheckNonExclusive = QStringLiteral(
    "QMenu::indicator:non-exclusive:checked {margin-left:10px;width:15;height:15;"
    "border-image:url(Resources/images/CommonCtrls/kvim_list_ic_selected.png);}");

// ---- scroll bars ----
QString scrollBarTail()
{
    // Ending shared by both scroll-bar sheets: it blanks the arrow buttons and the page areas, so
    // the handle and the hovered track are what remains to be seen.
    return QStringLiteral(
        "QScrollBar::add-line:vertical{background: transparent;}"
        "QScrollBar::sub-line:vertical{background: transparent;}"
        "QScrollBar::up-arrow:vertical{background: transparent;}"
        "QScrollBar::down-arrow:vertical{background: transparent;}"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background: transparent;}");
}

// Each piece fills its own %1 before the pieces are joined, because a member call binds tighter
// than +. That lets the same marker stand for a different colour per piece: line, weak text, then
// icon. The handle is visible at once and darkens from #999999 to #7c7c7c under the mouse.
QString hoverScrollBarSheet()
{
    return DpiScale::scaleStyleSheet(
        QStringLiteral("QScrollBar:vertical{border: 0px;width: 6px;margin: 0px 0 0px 0;"
                       "background: transparent;}")
        + QStringLiteral("QScrollBar:vertical:hover{width: 6px;margin: 0px 0 0px 0; "
                         "background-color:%1;border-radius:3px;}").arg(s_colorLine)
        + QStringLiteral("QScrollBar::handle:vertical{background-color: %1; border-radius:3px;"
                         "width: 6px;min-height: 40px;}").arg(s_colorTextWeak)
        + QStringLiteral("QScrollBar::handle:vertical:hover{background-color:%1;"
                         "border-radius:3px;width: 6px;min-height: 40px;}").arg(s_colorIcon)
        + scrollBarTail());
}

// Here the handle stays transparent until the mouse is on it, while the bar keeps the same 6px
// width as in the hover sheet, so switching between the two sheets does not change the bar's
// width.
QString idleScrollBarSheet()
{
    return DpiScale::scaleStyleSheet(
        QStringLiteral("QScrollBar:vertical{ border: 0px; width: 6px; margin: 0px 0 0px 0; "
                       "background: transparent; }")
        + QStringLiteral("QScrollBar:vertical:hover{width: 6px;margin: 0px 0 12px 0; "
                         "background-color:%1;border-radius:3px;}").arg(s_colorLine)
        + QStringLiteral("QScrollBar::handle:vertical{background: transparent;border-radius:3px;"
                         "width: 6px;min-height: 40px;}")
        + QStringLiteral("QScrollBar::handle:vertical:hover{background-color:%1;"
                         "border-radius:3px;width: 6px;min-height: 40px;}").arg(s_colorIcon)
        + scrollBarTail());
}

// Not const: scaled again when the factor follows the screen (DpiScale::addRescaleHook).
QString s_qssScrollBarHover = hoverScrollBarSheet();
QString s_qssScrollBarIdle = idleScrollBarSheet();
QSize s_iconSize20 = DpiScale::scaleSize(QSize(20, 20));

// Starts again from the design sizes, not from the current values, so factors do not multiply:
// going from 1.5 to 2, the icon size goes from 30 to 40, not to 60. The assignments keep the same
// objects, which is why the public references need no update. A widget keeps its own copy of a
// sheet set earlier and has to be given the new one.
void rescaleStyles()
{
    s_qssScrollBarHover = hoverScrollBarSheet();
    s_qssScrollBarIdle = idleScrollBarSheet();
    s_iconSize20 = DpiScale::scaleSize(QSize(20, 20));
}

// The comma expression runs the registration during static initialisation and yields true for the
// constant. It stands after the three values, since statics of one file are built in order, so the
// hook cannot run before they exist.
[[maybe_unused]] const bool s_rescaleHooked = (DpiScale::addRescaleHook(&rescaleStyles), true);

// ---- emoticon picker ----
const QString s_qssPickerFrame =
    QStringLiteral("QWidget#widget{background:#f3f3f3;border:1px solid #D0D0D0;}");
// The open %1 is for the caller. The checked tab takes the same #f3f3f3 as the picker's frame, so
// it blends into the background.
const QString s_qssPickerSetTab = QStringLiteral(
    "QPushButton{background-color:white;border:none;color:#0D0E15;}"
    "QPushButton::checked{border:none;background-color:#f3f3f3;color:%1;}");
// The path sits in quotes, so one with spaces or parentheses still reads as a single url.
const QString s_qssPickerImageButton = QStringLiteral(
    "QPushButton{border-image:url('%1');background-color:#ffffff;}"
    "QPushButton::checked{background-color:#f3f3f3;}");
// The underline is a border with three transparent sides and a coloured bottom. %1 appears twice,
// and one arg call fills both places.
const QString s_qssPickerGroupTab = QStringLiteral(
    "QPushButton::checked{text-align:center;border:4px solid transparent;"
    "border-bottom-color:%1;border-radius:2px;font: 12px '微软雅黑';color: %1;"
    "background: transparent;}"
    "QPushButton::!checked{text-align: center;font: 12px '微软雅黑';color: %2;"
    "background:transparent;}");
const QString s_qssPickerLabel = QStringLiteral("QLabel{font: 12px '微软雅黑';color: #0D0E15;}");
const QString s_qssPickerLinkButton = QStringLiteral(
    "QPushButton{text-align:center;border:1px solid transparent;;border-radius:2px;"
    "border-color:#34BB9C;font: 12px '微软雅黑';color: #34BB9C;background: transparent;}");

// ---- other ----
const QString s_qssVoteTitle =
    QStringLiteral("font-family:Microsoft YaHei; font-size:14px; color:#000000;");

const QColor s_colorBarTrack(QStringLiteral("#f4f4f4"));
const QColor s_colorBarFill(QStringLiteral("#dddddd"));
const QColor s_colorBarTrackActive(QStringLiteral("#ecfaeb"));
const QColor s_colorBarFillActive(QStringLiteral("#a5e6ae"));
const QColor s_colorProgressBackground(QStringLiteral("#f0f1f0"));
const QColor s_colorProgress(QStringLiteral("#46b754"));
const QColor s_colorCitySelected(QStringLiteral("#bee0a0"));
const QColor s_colorCityHover(QStringLiteral("#c8c8c8"));

} // namespace

const QString& COLOR_THEME = s_colorTheme;
const QString& COLOR_TEXT = s_colorText;
const QString& COLOR_TEXT_SECONDARY = s_colorTextSecondary;
const QString& COLOR_TEXT_WEAK = s_colorTextWeak;
const QString& COLOR_ICON = s_colorIcon;
const QString& COLOR_TEXT_BLACK = s_colorTextBlack;
const QString& COLOR_WHITE = s_colorWhite;
const QString& COLOR_LINE = s_colorLine;
const QString& COLOR_DISABLED = s_colorDisabled;
const QString& COLOR_BACKGROUND = s_colorBackground;
const QString& COLOR_PANEL = s_colorPanel;
const QString& COLOR_ALERT = s_colorAlert;
const QString& COLOR_BADGE = s_colorBadge;
const QString& COLOR_MENTION_SELF = s_colorMentionSelf;
const QString& COLOR_ALERT_LIGHT = s_colorAlertLight;
const QString& COLOR_BLUE = s_colorBlue;
const QString& COLOR_DARK = s_colorDark;

const QString& QSS_MENU = s_qssMenu;
const QString& QSS_MENU_ITEM = s_qssMenuItem;
const QString& QSS_MENU_ITEM_SELECTED = s_qssMenuItemSelected;
const QString& QSS_MENU_ITEM_DISABLED = s_qssMenuItemDisabled;
const QString& QSS_MENU_ICON = s_qssMenuIcon;
const QString& QSS_MENU_CHECK_EXCLUSIVE = s_qssMenuCheckExclusive;
const QString& QSS_MENU_CHECK_NONEXCLUSIVE = s_qssMenuCheckNonExclusive;

// Bound to non-const strings that rescaleStyles reassigns: readers see the current scale but
// cannot write through the reference.
const QString& QSS_SCROLLBAR_HOVER = s_qssScrollBarHover;
const QString& QSS_SCROLLBAR_IDLE = s_qssScrollBarIdle;

const QString& QSS_PICKER_FRAME = s_qssPickerFrame;
const QString& QSS_PICKER_SET_TAB = s_qssPickerSetTab;
const QString& QSS_PICKER_IMAGE_BUTTON = s_qssPickerImageButton;
const QString& QSS_PICKER_GROUP_TAB = s_qssPickerGroupTab;
const QString& QSS_PICKER_LABEL = s_qssPickerLabel;
const QString& QSS_PICKER_LINK_BUTTON = s_qssPickerLinkButton;

const QString& QSS_VOTE_TITLE = s_qssVoteTitle;

const QColor& COLOR_BAR_TRACK = s_colorBarTrack;
const QColor& COLOR_BAR_FILL = s_colorBarFill;
const QColor& COLOR_BAR_TRACK_ACTIVE = s_colorBarTrackActive;
const QColor& COLOR_BAR_FILL_ACTIVE = s_colorBarFillActive;
const QColor& COLOR_PROGRESS_BACKGROUND = s_colorProgressBackground;
const QColor& COLOR_PROGRESS = s_colorProgress;
const QColor& COLOR_CITY_SELECTED = s_colorCitySelected;
const QColor& COLOR_CITY_HOVER = s_colorCityHover;

const QSize& ICON_SIZE_20 = s_iconSize20;

QString menuStyleSheet(int style)
{
    // The pieces are joined unscaled and scaled once at the end; scaling a piece earlier would
    // apply the factor to it twice.
    QString sheet = QSS_MENU + QSS_MENU_ITEM_SELECTED + QSS_MENU_ITEM_DISABLED;
    switch (style) {
    case 0:
        // arg fills the lowest marker left, which is %2 as %1 already holds the text colour; this
        // gives padding-left:35px and leaves room for the icon.
        sheet += QSS_MENU_ITEM.arg(35) + QSS_MENU_ICON;
        break;
    case 1:
        sheet += QSS_MENU_ITEM.arg(35) + QSS_MENU_CHECK_NONEXCLUSIVE + QSS_MENU_CHECK_EXCLUSIVE;
        break;
    default:
        // No icon or check column to clear, so the text starts at 15px.
        sheet += QSS_MENU_ITEM.arg(15);
        break;
    }
    return DpiScale::scaleStyleSheet(sheet);
}
