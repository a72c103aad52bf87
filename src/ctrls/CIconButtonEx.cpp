/*
 * Implements a glyph button as a flat push button on a backdrop widget, both coloured through
 * style sheets. Sheets are built from rule templates filled with colours from the current skin,
 * and a style type decides whether glyph, backdrop or both react to hovering. Mouse presses and
 * releases are caught by an event filter, which emits clicked() itself, so the inner button never
 * handles them. Checked state is kept here and changes only when the owner calls setChecked, not
 * through a click. Entering or leaving an enabled button applies its style again.
 */
#include "ctrls/CIconButtonEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kWhite = "#ffffff";

// Used by style types 0 and 1, which then hover in a fixed dark red instead of the skin's accent
// colour.
bool isFestiveSkin(const SysUIData& skin)
{
    return skin.getPackId() == QLatin1String("NewYear") || skin.getPackId() == QLatin1String("Anniversary");
}

} // namespace

CIconButtonEx::CIconButtonEx(QWidget* parent)
    : QWidget(parent)
{
    // The form comes first because the filters need both child widgets. The rules must be in place
    // before a style is applied, since each sheet is made from them.
    setupForm();
    widgetBG->installEventFilter(this);
    pushButton->installEventFilter(this);
    pushButton->setEnabled(true);
    iconColor = CommonFun::getSysUIData().getSecondaryTextColor();
    resetRules();
}

CIconButtonEx::~CIconButtonEx() = default;

void CIconButtonEx::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CIconButtonEx"));
    resize(92, 33);
    setMinimumSize(22, 22);

    // Zero margins here and in the inner layout let the push button fill the whole widget, so its
    // full area takes clicks.
    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    widgetBG = new QWidget(this);
    widgetBG->setObjectName(QStringLiteral("widgetBG"));
    // No minimum of its own: a button fixed smaller than 22 pixels (a combo box's arrow) must
    // still hold its face.
    widgetBG->setMouseTracking(true);
    verticalLayout_2->addWidget(widgetBG);

    verticalLayout = new QVBoxLayout(widgetBG);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    pushButton = new QPushButton(widgetBG);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pushButton->setMinimumSize(12, 12);
    pushButton->setCursor(Qt::PointingHandCursor);
    pushButton->setMouseTracking(true);
    pushButton->setFlat(true);
    // Glyph buttons are pointer targets: Tab and a dialog's first focus pass them by.
    pushButton->setFocusPolicy(Qt::NoFocus);
    verticalLayout->addWidget(pushButton);
}

void CIconButtonEx::resetRules()
{
    // The QWidget rules set on the backdrop also reach the push button, which is its child. The
    // button's own sheet takes precedence, and its transparent background lets the backdrop's
    // colour show through.
    normalRule = QStringLiteral("QPushButton{color: %1;background:transparent;}");
    hoverRule = QStringLiteral("QPushButton::hover{color: %1;background:transparent;}");
    bgRule = QStringLiteral("QWidget{border-radius:2px;background-color:rgba(%1,%2);}");
    // Only the radius is filled in here, leaving %2 and %3 for later. It is scaled at this point,
    // so another scale needs a new call of resetRules.
    roundBgRule = QStringLiteral("QWidget{border-radius:%1px;background-color:rgba(%2,%3);}")
                      .arg(DpiScale::scaleValue(14));
    hoverBgRule = QStringLiteral("QWidget::hover{background-color: %1;}");
}

QString CIconButtonEx::normalText(const QString& colour) const
{
    return normalRule.arg(colour);
}

QString CIconButtonEx::hoverText(const QString& colour) const
{
    return hoverRule.arg(colour);
}

// The colour fills a single marker inside rgba(), so its text has to supply red, green and blue
// together. Alpha runs from 0, an invisible backdrop, to 255, an opaque one.
QString CIconButtonEx::background(const QString& colour, int alpha) const
{
    return bgRule.arg(colorHexToRgbText(colour), QString::number(alpha));
}

QString CIconButtonEx::roundBackground(const QString& colour, int alpha) const
{
    // roundBgRule holds %2 and %3 once its radius is in.
    return roundBgRule.arg(colorHexToRgbText(colour), QString::number(alpha));
}

QString CIconButtonEx::hoverBackground(const QString& colour) const
{
    return hoverBgRule.arg(colour);
}

void CIconButtonEx::setIconText(const QString& glyph, int pixelSize, int type)
{
    QFont font = CommonFun::getIconFont();
    // QFont accepts only pixel sizes above zero, so a tiny or zero request becomes 1.
    font.setPixelSize(qMax(1, DpiScale::scaleValue(pixelSize)));
    pushButton->setFont(font);
    pushButton->setText(glyph);
    styleType = type;
    // Type 5 styles only the backdrop in applyStyle, so the glyph gets its grey here.
    if (type == 5)
        pushButton->setStyleSheet(normalText(QStringLiteral("#888888")));
    applyStyle(type);
}

// Reads the skin anew on each call, so a changed skin shows the next time a style is applied.
// Several types also store their hover colour in hoverColor, where setHighlighted and setEnabled
// pick it up.
void CIconButtonEx::applyStyle(int type)
{
    const SysUIData skin = CommonFun::getSysUIData();
    const QString white = QString::fromLatin1(kWhite);
    switch (type) {
    case 0:
    case 1:
        hoverColor = isFestiveSkin(skin) ? QStringLiteral("#660000") : skin.getAccentTextColor();
        // A checked button gets the hover colour without a hover rule, so it looks the same with
        // or without the pointer over it.
        pushButton->setStyleSheet(checked ? normalText(hoverColor)
                                          : normalText(iconColor) + hoverText(hoverColor));
        break;
    // The backdrop starts at alpha 0 and appears only through its hover rule. The white style
    // swaps the skin's colours for a white glyph on a fixed green.
    case 2:
        if (whiteStyle) {
            pushButton->setStyleSheet(normalText(white) + hoverText(white));
            widgetBG->setStyleSheet(background(QStringLiteral("#34BB9C"), 0)
                                    + hoverBackground(QStringLiteral("#34BB9C")));
        } else {
            hoverColor = skin.getIconButtonHoverColor();
            pushButton->setStyleSheet(normalText(iconColor) + hoverText(hoverColor));
            widgetBG->setStyleSheet(background(skin.getIconButtonAlertColor(), 0)
                                    + hoverBackground(skin.getIconButtonLightHoverColor()));
        }
        break;
    // Hovering fills the backdrop with the skin's alert colour, and the glyph turns white to stand
    // out against it.
    case 3:
        if (whiteStyle) {
            pushButton->setStyleSheet(normalText(white) + hoverText(white));
        } else {
            hoverColor = skin.getIconButtonHoverColor();
            pushButton->setStyleSheet(normalText(iconColor) + hoverText(white));
        }
        widgetBG->setStyleSheet(background(skin.getIconButtonAlertColor(), 0)
                                + hoverBackground(skin.getIconButtonAlertColor()));
        break;
    case 4:
        pushButton->setStyleSheet(normalText(iconColor));
        break;
    case 5:
        // The sum binds tighter than the conditional: the hover rule belongs to the unchecked case
        // alone, while a checked button keeps its opaque round backdrop.
        widgetBG->setStyleSheet(checked ? roundBackground(QStringLiteral("#eeeff1"), 255)
                                        : roundBackground(white, 0)
                                              + hoverBackground(QStringLiteral("#eeeff1")));
        break;
    default:
        hoverColor = skin.getAccentTextColor();
        pushButton->setStyleSheet(normalText(iconColor) + hoverText(hoverColor));
        break;
    }
}

// An empty colour keeps the current one, and the style is still applied again.
void CIconButtonEx::setIconColor(const QString& colour)
{
    if (!colour.isEmpty())
        iconColor = colour;
    applyStyle(styleType);
}

void CIconButtonEx::setHoverColor(const QString& colour)
{
    if (!colour.isEmpty())
        hoverColor = colour;
    applyStyle(styleType);
}

// The colour goes straight into the sheet and is not stored, so a later applyStyle replaces it for
// the types that style the glyph.
void CIconButtonEx::setTextColor(const QString& colour)
{
    pushButton->setStyleSheet(normalText(colour));
}

// Sets no hover rule, so the chosen colour holds under the pointer as well. It reads hoverColor as
// the last applyStyle or setHoverColor left it.
void CIconButtonEx::setHighlighted(bool highlighted)
{
    pushButton->setStyleSheet(normalText(highlighted ? hoverColor : iconColor));
}

// Disables only the inner button and leaves this widget itself enabled. QWidget's own setEnabled
// is not virtual, so a call through a QWidget pointer does not come here. The stored flag stops
// enterEvent and leaveEvent from painting over the disabled colour.
void CIconButtonEx::setEnabled(bool value)
{
    enabled = value;
    pushButton->setEnabled(value);
    if (value)
        pushButton->setStyleSheet(normalText(iconColor) + hoverText(hoverColor));
    else
        pushButton->setStyleSheet(normalText(CommonFun::getSysUIData().getIconDisabledColor()));
}

void CIconButtonEx::setDisabled(bool disabled)
{
    pushButton->setDisabled(disabled);
    if (!disabled)
        pushButton->setStyleSheet(normalText(iconColor) + hoverText(hoverColor));
    else
        pushButton->setStyleSheet(normalText(CommonFun::getSysUIData().getIconDisabledColor()));
}

bool CIconButtonEx::isEnabled() const
{
    return enabled;
}

void CIconButtonEx::setCheckable(bool value)
{
    checkable = value;
}

bool CIconButtonEx::isCheckable() const
{
    return checkable;
}

// Has no effect unless setCheckable(true) was called before.
void CIconButtonEx::setChecked(bool value)
{
    if (!checkable)
        return;
    pushButton->setChecked(value);
    checked = value;

    const SysUIData skin = CommonFun::getSysUIData();
    // The warning style takes over whatever the style type is: checked shows an opaque backdrop,
    // unchecked one with alpha 0, which cannot be seen.
    if (warnStyle) {
        if (value) {
            widgetBG->setStyleSheet(background(QStringLiteral("#fca498"), 255));
            pushButton->setStyleSheet(normalText(skin.getAccentTextColor()));
        } else {
            widgetBG->setStyleSheet(background(skin.getIconButtonAlertColor(), 0));
            pushButton->setStyleSheet(normalText(iconColor) + hoverText(skin.getAccentTextColor()));
        }
        return;
    }
    if (value) {
        // Type 5 shows its state through the round backdrop and leaves the glyph's sheet alone;
        // the other types show it through the glyph colour.
        if (styleType == 5)
            widgetBG->setStyleSheet(roundBackground(QStringLiteral("#eeeff1"), 255));
        else
            pushButton->setStyleSheet(normalText(skin.getAccentTextColor()));
    } else {
        if (styleType == 5)
            widgetBG->setStyleSheet(roundBackground(QString::fromLatin1(kWhite), 0)
                                    + hoverBackground(QStringLiteral("#eeeff1")));
        else
            pushButton->setStyleSheet(normalText(iconColor) + hoverText(skin.getAccentTextColor()));
    }
}

// setCheckable(false) leaves checked as it was, so both flags have to be tested.
bool CIconButtonEx::isChecked() const
{
    return checkable && checked;
}

// Passing the unchanged state to setChecked rebuilds the sheets with the current skin's colours. A
// button that is not checkable only gets the repaint.
void CIconButtonEx::updateStyle()
{
    pushButton->repaint();
    setChecked(checked);
}

// Refreshes the stored colour and the rules but sets no sheet; the new values show when a style is
// next applied.
void CIconButtonEx::resetStyle()
{
    iconColor = CommonFun::getSysUIData().getSecondaryTextColor();
    resetRules();
}

// Only stored here; types 2 and 3 read it in applyStyle, so set it before setIconText or another
// call that applies the style.
void CIconButtonEx::setWhiteStyle(bool white)
{
    whiteStyle = white;
}

// Read by setChecked alone, so it shows from the next call of that method.
void CIconButtonEx::setWarnStyle(bool warn)
{
    warnStyle = warn;
}

void CIconButtonEx::setTextFlat(const QString& text)
{
    pushButton->setText(text);
    pushButton->setFlat(true);
}

void CIconButtonEx::setIconSize(const QSize& size)
{
    pushButton->setIconSize(size);
}

void CIconButtonEx::setFlat(bool flat)
{
    pushButton->setFlat(flat);
}

void CIconButtonEx::setDefault(bool isDefault)
{
    pushButton->setDefault(isDefault);
}

void CIconButtonEx::setAutoDefault(bool autoDefault)
{
    pushButton->setAutoDefault(autoDefault);
}

// Returning true keeps an event from the watched widget. With presses swallowed, the inner button
// never goes down or emits its own click, and the release alone decides.
bool CIconButtonEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != pushButton && watched != widgetBG)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A double click stands in for the second press; let through, it would leave the
        // inner button down.
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the release to the widget that took the press, even with the pointer outside,
        // so the position is checked in backdrop coordinates. On a button 92 wide, a release at x
        // = 100 emits nothing, which lets the user drag off to cancel. Any button but the right
        // one counts, and a disabled button swallows the release silently.
        const QPoint pos = watched == widgetBG ? mouse->pos() : pushButton->mapTo(widgetBG, mouse->pos());
        if (pushButton->isEnabled() && mouse->button() != Qt::RightButton && widgetBG->rect().contains(pos))
            emit clicked();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CIconButtonEx::enterEvent(QEvent* event)
{
    // A disabled button skips this, or applyStyle would replace its disabled colour.
    if (enabled)
        applyStyle(styleType);
    QWidget::enterEvent(event);
}

void CIconButtonEx::leaveEvent(QEvent* event)
{
    // Same condition as in enterEvent, so the disabled colour also survives the pointer leaving.
    if (enabled)
        applyStyle(styleType);
    QWidget::leaveEvent(event);
}
