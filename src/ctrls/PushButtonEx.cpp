/*
 * Wraps a push button in a framed widget and styles both from the current skin. setStyleColor
 * turns the skin's colours into three sets of style rules, and setButtonType picks a set and
 * applies it, so the first must run before the second. The pointer entering or leaving repeats
 * both steps, which also picks up a changed skin. Text, font, checked and enabled state live in
 * the inner button, and its click is passed on as the wrapper's own signal.
 */
#include "ctrls/PushButtonEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CtrlFonts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Hover and disabled with a double colon, checked with one: kept as the skins expect them.
const char* const kSquareNormal = "QPushButton#btnEx{color:%1;background-color:%2;border-style:none;}";
const char* const kSquareHover = "QPushButton#btnEx::hover{color:%1;background-color:%2;border-style:none;}";
const char* const kSquareChecked = "QPushButton#btnEx:checked{color:%1;background-color:%2;border-style:none;}";
const char* const kSquareDisabled =
    "QPushButton#btnEx::disabled{color:%1;background-color:%2;border-style:none;}";
const char* const kRoundNormal = "QPushButton#btnEx{color:%1;background-color:%2;border-radius:4px;}";
const char* const kRoundHover = "QPushButton#btnEx::hover{color:%1;background-color:%2;border-radius:4px;}";
const char* const kRoundChecked = "QPushButton#btnEx:checked{color:%1;background-color:%2;border-radius:4px;}";
const char* const kRoundDisabled =
    "QPushButton#btnEx::disabled{color:%1;background-color:%2;border-radius:4px;}";
const char* const kFrameBordered =
    "QWidget#widgetBG{border:1px solid %1;border-radius:2px;background-color:transparent;}";
// The later border-style:none cancels the border, yet %1 is still there, so the same one-argument
// call fills all three frame rules.
const char* const kFrameFilled =
    "QWidget#widgetBG{border:1px solid %1;background-color:transparent;border-style:none;}";
const char* const kFrameRounded =
    "QWidget#widgetBG{border:1px solid %1;background-color:transparent;border-radius:4px;}";

QString fill(const char* rule, const QString& text, const QString& background)
{
    // The two-argument arg replaces %1 and %2 in one pass, so the first value is not searched for
    // markers. The first value becomes the text colour and the second the background.
    return QString::fromLatin1(rule).arg(text, background);
}

} // namespace

PushButtonEx::PushButtonEx(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    connect(btnEx, SIGNAL(clicked()), this, SLOT(slot_btnClicked()));
    btnEx->setEnabled(true);
    btnEx->setFont(CtrlFonts::textFont(QStringLiteral("微软雅黑"), 12));
    // The style sets are empty until this call, so setButtonType has to come after it.
    setStyleColor();
    setButtonType(1);
}

PushButtonEx::~PushButtonEx() = default;

void PushButtonEx::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PushButtonEx"));
    resize(159, 130);

    verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);

    widgetBG = new QWidget(this);
    // This name and btnEx below are the ids the style rules select by; with another name the rules
    // would match nothing.
    widgetBG->setObjectName(QStringLiteral("widgetBG"));
    verticalLayout_3->addWidget(widgetBG);

    horizontalLayout = new QHBoxLayout(widgetBG);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    // One pixel on each side keeps the button from covering the 1px border that widgetBG draws.
    horizontalLayout->setContentsMargins(1, 1, 1, 1);

    btnEx = new QPushButton(widgetBG);
    btnEx->setObjectName(QStringLiteral("btnEx"));
    btnEx->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    btnEx->setFlat(false);
    horizontalLayout->addWidget(btnEx);
}

void PushButtonEx::setText(const QString& text)
{
    btnEx->setText(text);
}

QString PushButtonEx::text() const
{
    return btnEx->text();
}

// Types 0 and 2 have their own set, and any other value, 1 included, gets the bordered one. The
// reference points to a member, so a later setStyleColor changes what it refers to.
const PushButtonEx::StyleSet& PushButtonEx::styleSet(int type) const
{
    if (type == 0)
        return filledStyle;
    if (type == 2)
        return roundedStyle;
    return borderedStyle;
}

// Only rebuilds the strings; the widgets keep their old look until setButtonType or setEnabled
// applies a set. The skin is fetched anew each time, so no colour is cached beyond the rules
// themselves.
void PushButtonEx::setStyleColor()
{
    const SysUIData skin = CommonFun::getSysUIData();
    const QString border = skin.getButtonBorderColor();

    borderedStyle.normal = fill(kSquareNormal, skin.getButtonTextColor(), skin.getButtonBgColor());
    borderedStyle.hover = fill(kSquareHover, skin.getButtonHoverTextColor(), skin.getAccentColor());
    // A checked button uses the hover colours, so it looks the same as one under the pointer. The
    // other two sets do likewise.
    borderedStyle.checked = fill(kSquareChecked, skin.getButtonHoverTextColor(), skin.getAccentColor());
    borderedStyle.disabled =
        fill(kSquareDisabled, skin.getButtonDisabledTextColor(), skin.getButtonDisabledBgColor());
    borderedStyle.frame = QString::fromLatin1(kFrameBordered).arg(border);

    const QString fillText = skin.getFillButtonTextColor();
    filledStyle.normal = fill(kSquareNormal, fillText, skin.getFillButtonBgColor());
    filledStyle.hover = fill(kSquareHover, fillText, skin.getFillButtonHoverBgColor());
    filledStyle.checked = fill(kSquareChecked, fillText, skin.getFillButtonHoverBgColor());
    filledStyle.disabled = fill(kSquareDisabled, fillText, skin.getFillButtonDisabledBgColor());
    filledStyle.frame = QString::fromLatin1(kFrameFilled).arg(border);

    roundedStyle.normal = fill(kRoundNormal, fillText, skin.getFillButtonBgColor());
    roundedStyle.hover = fill(kRoundHover, fillText, skin.getFillButtonHoverBgColor());
    roundedStyle.checked = fill(kRoundChecked, fillText, skin.getFillButtonHoverBgColor());
    roundedStyle.disabled = fill(kRoundDisabled, fillText, skin.getFillButtonDisabledBgColor());
    roundedStyle.frame = QString::fromLatin1(kFrameRounded).arg(border);
}

void PushButtonEx::setButtonType(int type)
{
    // Remembered so that updateStyle and the pointer events can apply the same type again.
    buttonType = type;
    const StyleSet& set = styleSet(type);
    // The frame rule selects by the id widgetBG, so it does not reach the button inside although
    // style sheets cascade to children.
    widgetBG->setStyleSheet(set.frame);
    // setStyleSheet replaces the whole previous sheet, so the rules for the four states are joined
    // and set together.
    btnEx->setStyleSheet(set.normal + set.hover + set.checked + set.disabled);
}

void PushButtonEx::updateStyle()
{
    setStyleColor();
    setButtonType(buttonType);
    // Paints at once instead of waiting for the event loop to handle a queued update.
    btnEx->repaint();
}

// Disables only the inner button, so the wrapper itself stays enabled. QWidget::setEnabled is not
// virtual: a call through a QWidget pointer goes to the base method and skips this styling.
void PushButtonEx::setEnabled(bool enabled)
{
    btnEx->setEnabled(enabled);
    const StyleSet& set = styleSet(buttonType);
    btnEx->setStyleSheet(enabled ? set.normal + set.hover : set.disabled);
}

bool PushButtonEx::isEnabled() const
{
    // Also false when the wrapper or a widget above it is disabled, because Qt disables children
    // along with their parent.
    return btnEx->isEnabled();
}

void PushButtonEx::setFontSize(int pixelSize)
{
    QFont font = btnEx->font();
    // QFont needs a pixel size above 0, hence the lower bound of 1. The button rules name no font,
    // so applying them again does not replace this size.
    font.setPixelSize(qMax(1, DpiScale::scaleValue(pixelSize)));
    btnEx->setFont(font);
}

void PushButtonEx::setFlat(bool flat)
{
    btnEx->setFlat(flat);
}

void PushButtonEx::setDefault(bool isDefault)
{
    btnEx->setDefault(isDefault);
}

void PushButtonEx::setAutoDefault(bool autoDefault)
{
    btnEx->setAutoDefault(autoDefault);
}

void PushButtonEx::setCheckable(bool checkable)
{
    btnEx->setCheckable(checkable);
}

void PushButtonEx::setChecked(bool checked)
{
    // Has no effect unless setCheckable(true) was called before. It does not emit clicked, so
    // listeners of this wrapper hear nothing of a change made in code.
    btnEx->setChecked(checked);
}

bool PushButtonEx::isChecked() const
{
    return btnEx->isChecked();
}

void PushButtonEx::slot_btnClicked()
{
    // A checkable button has already toggled when this runs, so a receiver that calls isChecked
    // gets the new state.
    emit clicked();
}

void PushButtonEx::enterEvent(QEvent* event)
{
    // The colours are read again before the type is applied. This also brings back the full set of
    // four rules after setEnabled has left only part of them on the button.
    setStyleColor();
    setButtonType(buttonType);
    QWidget::enterEvent(event);
}

void PushButtonEx::leaveEvent(QEvent* event)
{
    // Same two steps as on entering, so a skin changed while the pointer was inside shows once it
    // leaves.
    setStyleColor();
    setButtonType(buttonType);
    QWidget::leaveEvent(event);
}
