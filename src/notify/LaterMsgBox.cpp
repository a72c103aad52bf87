/*
 * Shows a small reminder box whose content depends on m_nCount. While the count is 0, a new
 * message appears with its own text and time; from then on each further message only raises the
 * count, and a sentence with the total replaces the text. The buttons and close controls set the
 * count back to 0 before the box hides, so the next message starts with its own text again.
 * Looking up also relays to the main window through INotifyMainWindow.
 */
#include "notify/LaterMsgBox.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/PushButtonEx.h"
#include "notify/INotifyMainWindow.h"
#include "notify/NotifyLog.h"
#include "notify/PopupForm.h"
#include "notify/PopupText.h"
#include "notify/PopupTitleBar.h"
#include "notify/ScreenCorner.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Used both as the label's fixed width and as the width its text is cut to; the two must agree, or
// the single line would be clipped or cut too early.
const int kTextWidth = 250;
const int kButtonWidth = 68;

} // namespace

// Qt::WA_DeleteOnClose is not set on the box, so close() only hides it and the pointer stays valid
// until the program ends.
LaterMsgBox* LaterMsgBox::getInstance()
{
    static LaterMsgBox* instance = new LaterMsgBox();
    return instance;
}

LaterMsgBox::LaterMsgBox(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_lblTitle->setStyleSheet(QStringLiteral("QLabel#lblTitle{color:#333333;font:14px 'microsoft yahei';}"));
    m_lblText->setStyleSheet(QStringLiteral("QLabel#lbl_text{color:#333333;font:12px 'microsoft yahei';}"));
    m_lblTime->setStyleSheet(QStringLiteral("QLabel#lblTime{color:#333333;font:12px 'microsoft yahei';}"));
    connect(m_btnOprate, SIGNAL(clicked()), this, SLOT(slot_lookup()));
    connect(m_btnLaterDo, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(m_btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(m_macMinMax, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    m_backWidget->setTitleHeight(100);
    m_backWidget->setTranslucent(true);
    PopupTitleBar{m_macMinMax, m_lblTitle, m_btnClose}.finish(tr("close"));
    updateTexts();
    DpiScale::scaleWidget(this);
    fitButtons();
}

LaterMsgBox::~LaterMsgBox() = default;

void LaterMsgBox::setupForm()
{
    setObjectName(QStringLiteral("LaterMsgBox"));
    resize(274, 150);
    setWindowTitle(QCoreApplication::translate("LaterMsgBox", "LaterMsgBox"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backWidget = new CBaseFormEx(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    m_backWidget->setFixedSize(274, 150);
    outer->addWidget(m_backWidget);
    auto* column = new QVBoxLayout(m_backWidget);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto* titleBar = new QWidget(m_backWidget);
    titleBar->setObjectName(QStringLiteral("widget_2"));
    titleBar->setFixedHeight(30);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setObjectName(QStringLiteral("horizontalLayout"));
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(5, 0, 5, 0);
    const PopupTitleBar title = PopupTitleBar::build(titleBar, titleRow, true);
    m_macMinMax = title.macMinMax;
    m_lblTitle = title.title;
    m_btnClose = title.close;
    m_lblTitle->setFixedHeight(26);
    m_lblTitle->setMinimumWidth(20);
    column->addWidget(titleBar);

    // The title bar's 30 and the buttons' 40 leave 80 of the form's 150 for the body, which
    // therefore ends at 110; its bottom margin of 15 puts the lower edge of the time at 95.
    auto* body = new QWidget(m_backWidget);
    body->setObjectName(QStringLiteral("widget_3"));
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    bodyColumn->setSpacing(10);
    // The title area's line runs 2 pixels below its 100: the time ends above it, not on it.
    bodyColumn->setContentsMargins(0, 0, 0, 15);
    // Takes the spare height above the labels, so the text moves down when the time is hidden.
    bodyColumn->addStretch(1);
    m_lblText = new QLabel(body);
    m_lblText->setObjectName(QStringLiteral("lbl_text"));
    m_lblText->setFixedWidth(kTextWidth);
    m_lblText->setMinimumHeight(20);
    QFont textFont(QStringLiteral("微软雅黑"));
    textFont.setPointSize(10);
    m_lblText->setFont(textFont);
    m_lblText->setAlignment(Qt::AlignCenter);
    m_lblText->setWordWrap(false);
    // The text comes from a chat message: shown as written.
    m_lblText->setTextFormat(Qt::PlainText);
    bodyColumn->addWidget(m_lblText, 0, Qt::AlignHCenter);
    m_lblTime = new QLabel(body);
    m_lblTime->setObjectName(QStringLiteral("lblTime"));
    m_lblTime->setFixedHeight(15);
    m_lblTime->setAlignment(Qt::AlignCenter);
    m_lblTime->setTextFormat(Qt::PlainText);
    bodyColumn->addWidget(m_lblTime);
    column->addWidget(body, 1);

    auto* buttons = new QWidget(m_backWidget);
    buttons->setObjectName(QStringLiteral("widget_4"));
    buttons->setFixedHeight(40);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonRow->setSpacing(6);
    buttonRow->setContentsMargins(0, 0, 10, 5);
    buttonRow->addStretch(1);
    m_btnOprate = addRowButton(buttonRow, buttons, "btnOprate", kButtonWidth, 26);
    m_btnLaterDo = addRowButton(buttonRow, buttons, "btnLaterDo", kButtonWidth, 26);
    column->addWidget(buttons);
}

void LaterMsgBox::updateTexts()
{
    m_lblTitle->setText(tr("remind"));
    m_btnOprate->setText(tr("imedateDo"));
    m_btnLaterDo->setText(tr("LaterView"));
}

void LaterMsgBox::fitButtons()
{
    fitRowButton(m_btnOprate, kButtonWidth);
    fitRowButton(m_btnLaterDo, kButtonWidth);
}

// Cuts the text to one line for the label and passes the uncut text on for the tool tip.
void LaterMsgBox::setText(const QString& text)
{
    // The style sheet's font, not the form's, decides where the text is cut.
    m_lblText->ensurePolished();
    m_lblText->setText(elidedForLabel(m_lblText, text, kTextWidth));
    m_lblText->setToolTip(InertText::toolTip(text));
}

// With the count at 0, a message "A" sets it to 1 and shows "A" with its time. A second message
// "B" raises it to 2 and shows only the sentence with 2: its own text and time are not displayed.
// A blank time hides the time label, which could otherwise still hold an earlier message's time.
void LaterMsgBox::showLaterMsg(const QString&, const QString& text, const QString& time)
{
    NOTIFY_FUN_SCOPE(2, "LaterMsgBox::showLaterMsg");
    if (m_nCount > 0) {
        m_lblTime->hide();
        ++m_nCount;
        showCount();
        return;
    }
    ++m_nCount;
    setText(text);
    if (time.trimmed().isEmpty()) {
        m_lblTime->hide();
    } else {
        m_lblTime->setText(CommonFun::formatDateTime(time));
        m_lblTime->show();
    }
    showAtCorner();
}

// Messages counted here do not show their own text: adding 3 to a count of 1 gives the sentence
// with 4, and adding 1 to a count of 0 gives the sentence with 1.
void LaterMsgBox::addLaterCount(int n)
{
    NOTIFY_FUN_SCOPE(2, "LaterMsgBox::addLaterCount");
    m_lblTime->hide();
    m_nCount += n;
    showCount();
}

// A box already on screen keeps its place and only changes its text; a hidden one is placed and
// shown.
void LaterMsgBox::showCount()
{
    setText(tr("youHaveUnfinishMsg").arg(m_nCount));
    if (!isVisible())
        showAtCorner();
}

void LaterMsgBox::showAtCorner()
{
    // The framed body's size places the box, as the window may be larger than it.
    moveToScreenCorner(this, m_backWidget->size());
    show();
}

void LaterMsgBox::slot_close()
{
    m_nCount = 0;
    close();
}

// The box closes and the count is cleared even when no main window is installed and the relay is
// dropped.
void LaterMsgBox::slot_lookup()
{
    NOTIFY_FUN_SCOPE(2, "LaterMsgBox::slot_lookup");
    m_nCount = 0;
    INotifyMainWindow::relayToChatPage5064OrDrop();
    close();
}

void LaterMsgBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(QCoreApplication::translate("LaterMsgBox", "LaterMsgBox"));
        updateTexts();
        // The widths depend on the texts, so the buttons are fitted after updateTexts, here as in
        // the constructor.
        fitButtons();
    }
}
