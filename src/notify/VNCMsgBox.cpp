/*
 * Shows one remote-control request at a time in a popup at the screen corner. setRemoteRequest
 * stores the request and the requester's jid, fills the labels, shows the box and starts a
 * countdown. Accept, refuse and lookup pass the stored data to MainEventProcess and end the
 * request through closeAndClearMark. The countdown and the close button just hide the box and
 * leave the tray's mark, so showAgain can bring the same request back. The pointer entering the
 * box stops the countdown and leaving it starts a new one.
 */
#include "notify/VNCMsgBox.h"
#include "notify/NotifyShared.h"
#include "notify/PopupText.h"

#include "appcore/MainEventProcess.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/PushButtonEx.h"
#include "notify/BiuMsgBox.h"
#include "notify/PopupForm.h"
#include "notify/ScreenCorner.h"
#include "notify/SystemTrayManager.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Matched against the kind of an incoming message; another kind makes setRemoteRequest treat the
// message as the end of a request.
const int kRequestKind = 1;
// Written into the answer that slot_refuse sends.
const int kRefusalKind = 2;

} // namespace

VNCMsgBox* VNCMsgBox::s_instance = nullptr;

// Creates the box on first use, without a parent. There is no lock, and a QWidget belongs to the
// GUI thread, so call it from there.
VNCMsgBox* VNCMsgBox::getInstance()
{
    if (!s_instance)
        s_instance = new VNCMsgBox();
    return s_instance;
}

VNCMsgBox::VNCMsgBox(QWidget* parent)
    : QWidget(parent)
{
    // The timer is a member and still may have this parent: members are destroyed before the
    // QObject base, and a dying child leaves its parent's list, so it is not deleted a second
    // time.
    m_timer.setParent(this);
    setupForm();
    makeCornerPopup(this);
    m_backWidget->setTitleHeight(114);
    m_backWidget->setTranslucent(true);
    m_btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    m_btnClose->setToolTip(tr("close"));
    m_macMinMax->hide();

    connect(m_acceptBtn, SIGNAL(clicked()), this, SLOT(slot_accept()));
    connect(m_refuseBtn, SIGNAL(clicked()), this, SLOT(slot_refuse()));
    connect(m_lookupBtn, SIGNAL(clicked()), this, SLOT(slot_lookup()));
    connect(m_btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(m_macMinMax, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    connect(&m_timer, SIGNAL(timeout()), this, SLOT(slot_showTimeout()));
    // Comes after setupForm, when the child widgets and their fixed sizes exist to be scaled.
    DpiScale::scaleWidget(this);
}

VNCMsgBox::~VNCMsgBox()
{
    // Resetting the pointer lets a later getInstance build a new box instead of returning a
    // destroyed one.
    if (s_instance == this)
        s_instance = nullptr;
}

void VNCMsgBox::setupForm()
{
    QVBoxLayout* column = buildCallFrame(this, "VNCMsgBox", &m_backWidget);

    auto* top = new QWidget(m_backWidget);
    top->setObjectName(QStringLiteral("TopWid"));
    top->setMinimumSize(230, 40);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(5, 5, 5, 0);
    auto* macColumn = new QWidget(top);
    macColumn->setObjectName(QStringLiteral("widget_2"));
    macColumn->setFixedWidth(24);
    auto* macLayout = new QVBoxLayout(macColumn);
    macLayout->setContentsMargins(0, 0, 0, 0);
    m_macMinMax = new CMacMinMaxButton(macColumn);
    m_macMinMax->setObjectName(QStringLiteral("macMinMaxWidget"));
    m_macMinMax->setFixedSize(24, 24);
    macLayout->addWidget(m_macMinMax);
    topRow->addWidget(macColumn);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    titleRow->setContentsMargins(0, 0, 0, 10);
    m_imgIcon = new QLabel(top);
    m_imgIcon->setObjectName(QStringLiteral("img_icon"));
    m_imgIcon->setFixedSize(30, 30);
    m_senderLabel = new QLabel(top);
    m_senderLabel->setObjectName(QStringLiteral("Sender_lab"));
    m_senderLabel->setTextFormat(Qt::PlainText);
    m_senderLabel->setMinimumWidth(80);
    m_senderLabel->setMaximumWidth(220);
    m_senderLabel->setFixedHeight(18);
    QFont titleFont(QStringLiteral("微软雅黑"));
    titleFont.setPointSize(10);
    m_senderLabel->setFont(titleFont);
    titleRow->addStretch(1);
    titleRow->addWidget(m_imgIcon);
    titleRow->addWidget(m_senderLabel);
    titleRow->addStretch(1);
    topRow->addLayout(titleRow, 1);
    m_btnClose = new CIconButtonEx(top);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setFixedSize(24, 24);
    m_btnClose->setFlat(true);
    topRow->addWidget(m_btnClose);
    column->addWidget(top);

    auto* mid = new QWidget(m_backWidget);
    mid->setObjectName(QStringLiteral("MidWidget"));
    mid->setMinimumSize(230, 70);
    auto* midLayout = new QHBoxLayout(mid);
    midLayout->setContentsMargins(0, 0, 0, 0);
    m_textLabel = new QLabel(mid);
    m_textLabel->setObjectName(QStringLiteral("lbl_text"));
    // Names come from other users.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setFixedSize(240, 40);
    m_textLabel->setFont(QFont(QStringLiteral("微软雅黑")));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setWordWrap(true);
    midLayout->addWidget(m_textLabel, 0, Qt::AlignCenter);
    column->addWidget(mid);

    QHBoxLayout* bottomRow = addCallButtonRow(column, m_backWidget);
    // The buttons need the widget that carries the row as their parent, and the helper returns
    // just its layout.
    QWidget* bottom = bottomRow->parentWidget();
    m_lookupBtn = addRowButton(bottomRow, bottom, "Lookup_btn");
    m_acceptBtn = addRowButton(bottomRow, bottom, "Accept_btn");
    m_refuseBtn = addRowButton(bottomRow, bottom, "Refuse_btn");
    retranslateForm();
}

void VNCMsgBox::retranslateForm()
{
    m_lookupBtn->setText(tr("查看"));
    m_acceptBtn->setText(tr("接受"));
    m_acceptBtn->setProperty("Function", tr("Receive"));
    m_refuseBtn->setText(tr("拒绝"));
    m_refuseBtn->setProperty("Function", tr("Reject"));
}

void VNCMsgBox::setRemoteRequest(const PopupMsgData& request)
{
    m_nMode = -1;
    m_acceptBtn->show();
    m_refuseBtn->show();
    m_imgIcon->show();
    // A message of another kind closes the box if it comes from the stored requester. It returns
    // before m_strJid and m_request are written, so a message about someone else leaves the
    // waiting request as it was.
    if (request.kind != kRequestKind) {
        if (request.peerJid == m_strJid)
            closeAndClearMark();
        return;
    }
    m_strJid = request.peerJid;
    m_lookupBtn->hide();
    const QString suffix = tr("requestremote");
    m_textLabel->setToolTip(
        InertText::toolTip(InertText::isolated(InertText::drawnName(request.peerName, InertText::kToolTipChars / 2)) + suffix));
    const QFontMetrics metrics(m_textLabel->font());
    // The name gets the width that the suffix leaves: in a label 240 wide with a suffix of 100,
    // the name has 140.
    const int room = m_textLabel->width() - metrics.horizontalAdvance(suffix);
    m_textLabel->setText(InertText::nameAmongWords(request.peerName, metrics, room) + suffix);
    m_textLabel->setAlignment(Qt::AlignCenter);
    // Replaces the 30 by 30 size from setupForm. It is scaled by hand because the constructor's
    // scaling ran earlier.
    m_imgIcon->setFixedSize(DpiScale::scaleValue(16), DpiScale::scaleValue(16));
    m_imgIcon->setStyleSheet(
        QStringLiteral("QLabel{border-image: url(Resources/images/SysTrayIcon/ic_tray_control.png);}"));
    m_senderLabel->setText(tr("remotetip"));
    // Kept whole because accept and lookup pass on the complete request, while refuse takes its
    // number from it.
    m_request = request;
    moveToScreenCorner(this);
    show();
    // Starting a running timer restarts it, so a request that replaces another gets the full time.
    m_timer.start(kShowMs);
}

// Ends the request itself, not just its display: besides closing the box it removes the tray's
// mark. The three answering slots call it after their work is handed over.
void VNCMsgBox::closeAndClearMark()
{
    m_timer.stop();
    close();
    SystemTrayManager::getInstance()->clearRemoteRequest();
}

void VNCMsgBox::closeMsgBox(const QString& jid)
{
    // Another requester's withdrawal leaves the waiting request, and its mark, alone.
    if (jid != m_strJid)
        return;
    // The countdown may have hidden the box already; the mark is cleared in either case. A timer
    // still running does no harm, as its timeout merely hides the box.
    if (isVisible())
        close();
    SystemTrayManager::getInstance()->clearRemoteRequest();
}

void VNCMsgBox::closeAllMsgBox()
{
    if (isVisible())
        close();
    SystemTrayManager::getInstance()->clearRemoteRequest();
}

// Fills in nothing, so it shows what the last setRemoteRequest left in the labels. The countdown
// is the one used after the pointer leaves, not the one for a new request.
void VNCMsgBox::showAgain()
{
    moveToScreenCorner(this);
    activateWindow();
    showNormal();
    m_timer.start(kAfterLeaveMs);
}

void VNCMsgBox::parseMention(QString& text)
{
    text = BiuMsgBox::convertMention(text);
}

void VNCMsgBox::slot_accept()
{
    MainEventProcess::openChatSession(m_strJid, QString(), QString(), QString(), false);
    MainEventProcess::acceptRemoteRequest(m_request);
    closeAndClearMark();
}

void VNCMsgBox::slot_refuse()
{
    // The answer is built afresh: peerJid names the requester, while peerName carries the local
    // user's own display name. The request number ties the refusal to the request.
    PopupMsgData refusal;
    refusal.kind = kRefusalKind;
    refusal.requestNo = m_request.requestNo;
    refusal.spareFlag4 = false;
    refusal.peerJid = m_strJid;
    refusal.peerName = MainEventProcess::getUserInfoData().showName();
    MainEventProcess::refuseRemoteRequest(refusal);
    closeAndClearMark();
}

void VNCMsgBox::slot_lookup()
{
    // isVisible is also false for a child of a hidden window, so nothing is passed on while the
    // box is hidden.
    if (!m_imgIcon->isVisible())
        return;
    MainEventProcess::viewRemoteRequest(m_request);
    closeAndClearMark();
}

// Hides the box without answering: the request stays stored and the tray's mark stays set.
void VNCMsgBox::slot_close()
{
    m_timer.stop();
    if (isVisible())
        close();
}

void VNCMsgBox::slot_showTimeout()
{
    m_timer.stop();
    hide();
}

void VNCMsgBox::slot_updatevcard(const QMap<QString, FriendData>&) {}

void VNCMsgBox::enterEvent(QEvent* event)
{
    emit signal_enterEvent();
    m_timer.stop();
    QWidget::enterEvent(event);
}

void VNCMsgBox::leaveEvent(QEvent* event)
{
    emit signal_leaveEvent();
    // A countdown that is already running keeps its remaining time.
    if (!m_timer.isActive())
        m_timer.start(kAfterLeaveMs);
    QWidget::leaveEvent(event);
}

void VNCMsgBox::mouseMoveEvent(QMouseEvent* event)
{
    // Covers a countdown started while the pointer was already inside, as when a second request
    // arrives: no new enter event would stop it.
    m_timer.stop();
    QWidget::mouseMoveEvent(event);
}

void VNCMsgBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // This renews the "Function" properties too; the three button texts it sets are then replaced
    // by the ones below.
    retranslateForm();
    m_lookupBtn->setText(tr("read"));
    m_acceptBtn->setText(tr("accept"));
    m_refuseBtn->setText(tr("refuse"));
}
