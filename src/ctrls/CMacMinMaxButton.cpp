/*
 * Shows up to four round title-bar buttons and reports their clicks as signals; acting on the
 * window is left to the owner. The usual order is setIconPixelSize, which stores the size and
 * hides all four buttons, then setButton for each one wanted, which colours and shows it. Calling
 * setIconPixelSize later hides them again. The hover symbols are kept as strings, and the enter
 * and leave events of the whole widget swap them with the resting dot on all buttons at once.
 */
#include "ctrls/CMacMinMaxButton.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The dot every dressed button shows at rest.
const QChar kRestGlyph(0xF6ED);

} // namespace

// The form must exist before the connections are made. Each click goes through a public slot that
// emits the matching signal, so code can trigger the same signal by calling the slot.
CMacMinMaxButton::CMacMinMaxButton(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    connect(btnClose, &QPushButton::clicked, this, &CMacMinMaxButton::slot_close);
    connect(btnMin, &QPushButton::clicked, this, &CMacMinMaxButton::slot_min);
    connect(btnMax, &QPushButton::clicked, this, &CMacMinMaxButton::slot_max);
    connect(btnNormal, &QPushButton::clicked, this, &CMacMinMaxButton::slot_normal);
}

// Nothing to release by hand: the buttons are child widgets, and the spacers belong to their
// layouts.
CMacMinMaxButton::~CMacMinMaxButton() = default;

// Needs widgetBG and horizontalLayout to exist. Each button is appended to the row, so the order
// of calls is the order from left to right.
QPushButton* CMacMinMaxButton::makeButton(const QString& name)
{
    auto* button = new QPushButton(widgetBG);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Equal minimum and maximum fix the button at 20 by 20, so swapping the dot for a symbol
    // cannot move its neighbours.
    button->setMinimumSize(20, 20);
    button->setMaximumSize(20, 20);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    // Clicking a title-bar button must not take the keyboard focus from the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    horizontalLayout->addWidget(button);
    return button;
}

// The two expanding spacers take the spare room to the right and below, which keeps the row in the
// top left corner: four buttons of 20 fill 80 of the initial width of 92. A hidden button gives up
// its place, and the ones after it move left.
void CMacMinMaxButton::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMacMinMaxButton"));
    resize(92, 24);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(12, 12);

    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    widgetBG = new QWidget(this);
    widgetBG->setObjectName(QStringLiteral("widgetBG"));
    widgetBG->setMinimumSize(12, 12);
    widgetBG->setMouseTracking(true);
    verticalLayout_2->addWidget(widgetBG);

    verticalLayout_3 = new QVBoxLayout(widgetBG);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    verticalLayout_3->addLayout(horizontalLayout_2);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    horizontalLayout_2->addLayout(verticalLayout);
    horizontalSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    verticalLayout->addLayout(horizontalLayout);
    verticalSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer);

    btnClose = makeButton(QStringLiteral("btnClose"));
    btnClose->setMouseTracking(true);
    btnMin = makeButton(QStringLiteral("btnMin"));
    btnMax = makeButton(QStringLiteral("btnMax"));
    btnNormal = makeButton(QStringLiteral("btnNormal"));
}

// Stores the symbol for enterEvent and shows the dot for now, even if the pointer is already over
// the group; the symbol then appears at the next enter. The colour is chosen during the call, so
// after a change of skin the close button needs another call.
void CMacMinMaxButton::setButton(const QString& hoverText, int index)
{
    QFont font = CommonFun::getIconFont();
    // QFont accepts only pixel sizes above zero, so a size that scales down to 0 becomes 1.
    font.setPixelSize(qMax(1, DpiScale::scaleValue(iconPixelSize)));

    QPushButton* button = nullptr;
    QString style;
    switch (index) {
    case 1:
        button = btnClose;
        closeHoverText = hoverText;
        // Only the close button's colour depends on the skin pack.
        style = CommonFun::getSysUIData().getPackId() == QLatin1String("LittleCat")
                    ? QStringLiteral("QPushButton{color:#e35050; background:transparent;}")
                    : QStringLiteral("QPushButton{color:#FF7968; background:transparent;}");
        break;
    case 2:
        button = btnMin;
        minHoverText = hoverText;
        style = QStringLiteral("QPushButton{color:#FFBE2D; background:transparent;}");
        break;
    case 3:
        button = btnMax;
        maxHoverText = hoverText;
        style = QStringLiteral("QPushButton{color:#63EA78; background:transparent;}");
        break;
    default:
        button = btnNormal;
        normalHoverText = hoverText;
        style = QStringLiteral("QPushButton{ color:%1; background:transparent; }")
                    .arg(QStringLiteral("#34BB9C"));
        break;
    }
    button->show();
    button->setFont(font);
    button->setText(QString(kRestGlyph));
    button->setStyleSheet(style);
}

// Keeps the unscaled size, and setButton scales it afresh, so the factor is never applied twice:
// at a factor of 1.5 a size of 12 gives a font of 18 while the field stays 12.
void CMacMinMaxButton::setIconPixelSize(int pixelSize)
{
    iconPixelSize = pixelSize;
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(qMax(1, DpiScale::scaleValue(pixelSize)));
    for (QPushButton* button : {btnClose, btnMin, btnMax, btnNormal})
        button->setFont(font);
    hideAllButtons();
}

// Changes visibility only. A button that setButton has not dressed would appear without its
// colour.
void CMacMinMaxButton::setCloseVisible(bool visible)
{
    btnClose->setVisible(visible);
}

void CMacMinMaxButton::setMinVisible(bool visible)
{
    btnMin->setVisible(visible);
}

// Texts, fonts and colours are kept, so a button dressed earlier can be shown again as it was.
void CMacMinMaxButton::hideAllButtons()
{
    for (QPushButton* button : {btnClose, btnMin, btnMax, btnNormal})
        button->hide();
}

void CMacMinMaxButton::setButtonsEnabled(bool enabled)
{
    buttonsEnabled = enabled;
    for (QPushButton* button : {btnClose, btnMax, btnMin, btnNormal})
        button->setEnabled(enabled);
}

bool CMacMinMaxButton::isButtonsEnabled() const
{
    return buttonsEnabled;
}

void CMacMinMaxButton::setButtonsDisabled(bool disabled)
{
    for (QPushButton* button : {btnClose, btnMin, btnMax, btnNormal})
        button->setDisabled(disabled);
}

void CMacMinMaxButton::setButtonsFlat(bool flat)
{
    for (QPushButton* button : {btnClose, btnMin, btnMax, btnNormal})
        button->setFlat(flat);
}

void CMacMinMaxButton::setButtonsDefault(bool isDefault)
{
    for (QPushButton* button : {btnClose, btnMin, btnMax, btnNormal})
        button->setDefault(isDefault);
}

void CMacMinMaxButton::setButtonsAutoDefault(bool autoDefault)
{
    for (QPushButton* button : {btnClose, btnMin, btnMax, btnNormal})
        button->setAutoDefault(autoDefault);
}

// Reaches only a QIcon set on a button. The symbols here are text, and their size comes from
// setIconPixelSize.
void CMacMinMaxButton::setButtonsIconSize(const QSize& size)
{
    for (QPushButton* button : {btnClose, btnMin, btnMax, btnNormal})
        button->setIconSize(size);
}

void CMacMinMaxButton::slot_close()
{
    emit closeClicked();
}

void CMacMinMaxButton::slot_min()
{
    emit minClicked();
}

void CMacMinMaxButton::slot_max()
{
    emit maxClicked();
}

void CMacMinMaxButton::slot_normal()
{
    emit normalClicked();
}

// Moving from one button to the next stays inside this widget and brings no new enter or leave, so
// the symbols do not flicker. Buttons that were never dressed get an empty text.
void CMacMinMaxButton::enterEvent(QEvent* event)
{
    btnNormal->setText(normalHoverText);
    btnClose->setText(closeHoverText);
    btnMin->setText(minHoverText);
    btnMax->setText(maxHoverText);
    QWidget::enterEvent(event);
}

// Puts the dot back on all four, hidden ones included, so a button shown later starts in the
// resting look.
void CMacMinMaxButton::leaveEvent(QEvent* event)
{
    for (QPushButton* button : {btnNormal, btnClose, btnMin, btnMax})
        button->setText(QString(kRestGlyph));
    QWidget::leaveEvent(event);
}
