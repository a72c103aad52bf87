/*
 * Wraps a QPushButton and takes over its mouse handling and its colours. The event filter on the
 * inner button turns presses into a delayed clicked() and repaints on enter and leave. A look is a
 * pair of caption and glyph colours taken from the skin copy; paintColours() puts the pair into
 * styleRule and the icon. The public methods and the filter therefore refresh skin first and paint
 * afterwards, choosing the pair by the checked state, colorMode and enabled.
 */
#include "ctrls/CPushButtonIconEx.h"

#include "common/CommonFun.h"
#include "constants/StyleConstants.h"
#include "ctrls/CtrlFonts.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace {

const int kClickDelayMs = 300;
const int kGlyphPixelSize = 14;

QString initialStyleRule()
{
    return QStringLiteral("border-radius:2px;color:%1;text-align:left;");
}

} // namespace

CPushButtonIconEx::CPushButtonIconEx(QWidget* parent)
    : QWidget(parent)
{
    // The order counts: setupForm() creates pushButton, and styleRule must be set before
    // setHighlighted() builds the first style sheet from it.
    setupForm();
    pushButton->installEventFilter(this);
    pushButton->setIconSize(ICON_SIZE_20);
    pushButton->setEnabled(true);
    pushButton->setFont(CtrlFonts::textFont(QStringLiteral("Microsoft YaHei"), 12));
    styleRule = initialStyleRule();
    setHighlighted(pushButton->isChecked());
}

CPushButtonIconEx::~CPushButtonIconEx() = default;

void CPushButtonIconEx::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CPushButtonIconEx"));
    resize(267, 61);

    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    pushButton = new QPushButton(this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pushButton->setFlat(true);
    horizontalLayout->addWidget(pushButton);
}

void CPushButtonIconEx::paintColours(const QString& caption, const QString& glyphColour)
{
    // arg() returns a new string, so styleRule keeps its %1 and serves the next repaint too.
    pushButton->setStyleSheet(styleRule.arg(caption));
    pushButton->setIcon(QIcon(
        CommonFun::getIconFontPixmap(glyph, QColor(glyphColour), ICON_SIZE_20, kGlyphPixelSize)));
}

void CPushButtonIconEx::paintRest()
{
    paintColours(skin.getButtonTextColor(), skin.getSecondaryTextColor());
}

void CPushButtonIconEx::paintLight()
{
    paintColours(skin.getButtonBgColor(), skin.getButtonBgColor());
}

void CPushButtonIconEx::paintHighlight()
{
    paintColours(skin.getAccentTextColor(), skin.getAccentTextColor());
}

void CPushButtonIconEx::setIconAndText(const QString& glyphText, const QString& text, int mode)
{
    glyph = glyphText;
    // With a mode other than 1 this grey glyph stays until the next repaint gives it a skin
    // colour; with mode 1 setHighlighted() repaints it at once.
    pushButton->setIcon(QIcon(CommonFun::getIconFontPixmap(glyph, QColor(QStringLiteral("#7c7c7c")),
                                                           ICON_SIZE_20, kGlyphPixelSize)));
    pushButton->setText(text);
    if (mode == 1) {
        styleRule = QStringLiteral("color:%1;border:1px solid #e1e2e1;background-color:#ffffff;text-align:left;");
        setHighlighted(pushButton->isChecked());
    }
}

void CPushButtonIconEx::setHighlighted(bool highlighted)
{
    skin = CommonFun::getSysUIData();
    if (highlighted)
        paintHighlight();
    else
        paintRest();
}

void CPushButtonIconEx::setColorMode(int mode)
{
    skin = CommonFun::getSysUIData();
    colorMode = mode;
    // Any other mode is stored but paints nothing here.
    if (mode == 0 || mode == 2)
        paintRest();
    else if (mode == 1)
        paintLight();
}

void CPushButtonIconEx::resetStyle()
{
    styleRule = initialStyleRule();
    setHighlighted(pushButton->isChecked());
}

// QWidget::setEnabled() is not virtual, so this method and isEnabled() apply only to calls made
// through this class. It disables the inner button, not the outer widget.
void CPushButtonIconEx::setEnabled(bool value)
{
    skin = CommonFun::getSysUIData();
    enabled = value;
    pushButton->setEnabled(value);
    const bool skinText = colorMode == 0 || colorMode == 2;
    if (value) {
        // Enabling paints in every mode. Disabling recolours in modes 0 and 2 only; in other modes
        // the present colours stay.
        if (skinText)
            paintRest();
        else
            paintLight();
    } else if (skinText) {
        paintColours(skin.getButtonDisabledTextColor(), skin.getIconDisabledColor());
    }
}

bool CPushButtonIconEx::isEnabled() const
{
    return enabled;
}

void CPushButtonIconEx::setChecked(bool checked)
{
    skin = CommonFun::getSysUIData();
    pushButton->setChecked(checked);
    // QAbstractButton ignores setChecked() while it is not checkable, so the colours are left
    // alone as well.
    if (!pushButton->isCheckable())
        return;
    if (checked)
        paintHighlight();
    else
        paintRest();
}

bool CPushButtonIconEx::isChecked() const
{
    return pushButton->isChecked();
}

bool CPushButtonIconEx::isCheckable() const
{
    return pushButton->isCheckable();
}

void CPushButtonIconEx::setCheckable(bool checkable)
{
    pushButton->setCheckable(checkable);
}

void CPushButtonIconEx::setFlat(bool flat)
{
    pushButton->setFlat(flat);
}

void CPushButtonIconEx::setDefault(bool isDefault)
{
    pushButton->setDefault(isDefault);
}

void CPushButtonIconEx::setAutoDefault(bool autoDefault)
{
    pushButton->setAutoDefault(autoDefault);
}

void CPushButtonIconEx::setText(const QString& text)
{
    pushButton->setText(text);
}

QString CPushButtonIconEx::buttonText() const
{
    return pushButton->text();
}

void CPushButtonIconEx::click()
{
    emit clicked();
}

void CPushButtonIconEx::slot_click()
{
    // The timer is not single-shot: without the stop it would fire again every 300 ms. A direct
    // call of this slot during a wait emits at once and cancels the pending click.
    if (clickTimer)
        clickTimer->stop();
    emit clicked();
}

bool CPushButtonIconEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != pushButton)
        return QWidget::eventFilter(watched, event);

    skin = CommonFun::getSysUIData();
    switch (event->type()) {
    case QEvent::Enter:
        if (!enabled)
            return false;
        // A checked button keeps its highlight: neither entering nor leaving repaints it.
        if (pushButton->isChecked())
            return QWidget::eventFilter(watched, event);
        paintHighlight();
        return true;
    case QEvent::Leave:
        if (!enabled)
            return false;
        if (pushButton->isChecked())
            return QWidget::eventFilter(watched, event);
        if (colorMode == 0 || colorMode == 2)
            paintRest();
        else if (colorMode == 1)
            paintLight();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A double click stands in for the second press of a burst.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A right press goes on to the inner button; a press of any other mouse button counts as a
        // click.
        if (!enabled || mouse->button() == Qt::RightButton)
            return false;
        if (!pushButton->rect().contains(mouse->pos()))
            return QWidget::eventFilter(watched, event);
        if (!clickTimer) {
            clickTimer = new QTimer(this);
            clickTimer->setObjectName(QStringLiteral("clickTimer"));
            connect(clickTimer, &QTimer::timeout, this, &CPushButtonIconEx::slot_click);
        }
        // Only the first press starts the timer: presses at 0, 100 and 250 ms give one clicked()
        // at about 300 ms, and a press at 400 ms starts a new wait.
        if (!clickTimer->isActive())
            clickTimer->start(kClickDelayMs);
        // The press is consumed, so it neither pushes down nor toggles the inner button. A
        // checkable button changes its state through setChecked().
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
