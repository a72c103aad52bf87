/*
 * Pops up an incoming call or conference invitation and reports the user's answer through
 * MainEventProcess. showConfInvite and showCallInvite first settle an invitation still on screen,
 * then store the new one in the members and go through startInvite, which starts the expiry timer
 * and shows the box. The accept, refuse and close slots, cancelInvite and the timeout share one
 * path: stop the timer, send an answer built from those members, close. Closing deletes the widget
 * and clears the shared instance, so a later invitation gets a new box.
 */
#include "notify/AVMsgBox.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "notify/ScreenCorner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const int kExpiryMs = 60000;
// This kind stands apart: accepting it joins the stream in sendAnswer rather than sending an
// answer, and confText words it without the topic.
const int kLiveStreamConf = 3;

QString inviterName(const QString& jid)
{
    return MainEventProcess::getFriendData(jid).showName();
}

} // namespace

AVMsgBox* AVMsgBox::s_instance = nullptr;

// Creates the box on demand. Fetch it anew for each use, since WA_DeleteOnClose ends the object
// after a close and the destructor resets s_instance.
AVMsgBox* AVMsgBox::getInstance()
{
    if (!s_instance)
        s_instance = new AVMsgBox();
    return s_instance;
}

// Reads s_instance directly, because going through getInstance would create a box merely to ask
// about it.
bool AVMsgBox::isShow()
{
    return s_instance && s_instance->isVisible();
}

AVMsgBox::AVMsgBox(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    m_backWidget->setTitleHeight(36);
    m_backWidget->setTranslucent(true);
    m_btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    m_btnClose->setToolTip(tr("close"));
    m_macMinMax->hide();

    connect(m_acceptBtn, &QPushButton::clicked, this, &AVMsgBox::slot_accept);
    connect(m_refuseBtn, &QPushButton::clicked, this, &AVMsgBox::slot_refuse);
    connect(m_btnClose, &CIconButtonEx::clicked, this, &AVMsgBox::slot_close);
    connect(m_macMinMax, &CMacMinMaxButton::closeClicked, this, &AVMsgBox::slot_close);
    // The inviter's name may be unknown when the box opens; the text is rebuilt once contact data
    // for that jid arrives.
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_friendInfo, this,
            &AVMsgBox::slot_updateStranger);
    DpiScale::scaleWidget(this);
    // Set after the scaling pass: a sheet changed once the buttons were polished left their font small.
    setStyleSheet(DpiScale::scaleStyleSheet(QStringLiteral(
        "QPushButton#Accept_btn{color:#ffffff;background-color:#41b24e; font:12px '微软雅黑';border-style:none;}"
        "QPushButton#Refuse_btn{color:#ffffff;background-color:#ff383c; font:12px '微软雅黑';border-style:none;}"
        "QLabel#Sender_lab{font:14px '微软雅黑'; font-weight:bold}"
        "QLabel#lbl_text{font:12px '微软雅黑'}")));
}

AVMsgBox::~AVMsgBox()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void AVMsgBox::setupForm()
{
    setObjectName(QStringLiteral("AVMsgBox"));
    setFixedSize(286, 160);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_backWidget = new CBaseFormEx(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    outer->addWidget(m_backWidget);

    auto* column = new QVBoxLayout(m_backWidget);
    column->setContentsMargins(12, 4, 8, 12);
    column->setSpacing(6);

    auto* top = new QWidget(m_backWidget);
    top->setObjectName(QStringLiteral("TopWid"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    m_senderLabel = new QLabel(top);
    m_senderLabel->setObjectName(QStringLiteral("Sender_lab"));
    m_macMinMax = new CMacMinMaxButton(top);
    m_macMinMax->setObjectName(QStringLiteral("macMinMaxWidget"));
    m_btnClose = new CIconButtonEx(top);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setFixedSize(24, 24);
    topRow->addWidget(m_senderLabel, 1);
    topRow->addWidget(m_macMinMax);
    topRow->addWidget(m_btnClose);
    column->addWidget(top);

    auto* mid = new QWidget(m_backWidget);
    mid->setObjectName(QStringLiteral("MidWidget"));
    auto* midRow = new QHBoxLayout(mid);
    midRow->setContentsMargins(0, 0, 0, 0);
    m_textLabel = new QLabel(mid);
    m_textLabel->setObjectName(QStringLiteral("lbl_text"));
    // Names and topics come from other users.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setWordWrap(true);
    midRow->addWidget(m_textLabel);
    column->addWidget(mid, 1);

    auto* bottom = new QWidget(m_backWidget);
    bottom->setObjectName(QStringLiteral("BottomWid"));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->addStretch(1);
    m_acceptBtn = new QPushButton(bottom);
    m_acceptBtn->setObjectName(QStringLiteral("Accept_btn"));
    m_acceptBtn->setFixedSize(68, 26);
    m_acceptBtn->setProperty("Function", QStringLiteral("Receive"));
    m_refuseBtn = new QPushButton(bottom);
    m_refuseBtn->setObjectName(QStringLiteral("Refuse_btn"));
    m_refuseBtn->setFixedSize(68, 26);
    m_refuseBtn->setProperty("Function", QStringLiteral("Reject"));
    bottomRow->addWidget(m_acceptBtn);
    bottomRow->addWidget(m_refuseBtn);
    column->addWidget(bottom);

    m_senderLabel->setTextFormat(Qt::PlainText);
    retranslateForm();
}

void AVMsgBox::retranslateForm()
{
    m_acceptBtn->setText(tr("接受"));
    m_refuseBtn->setText(tr("拒绝"));
    m_textLabel->clear();
}

void AVMsgBox::showConfInvite(const QString& inviteId, const QString& inviterJid, const QString& topic,
                              const QString&, int confType)
{
    // Has to run before the members below are overwritten, because sendAnswer reads the old
    // invitation's id, kind and type from them.
    answerReplaced();
    m_isConf = true;
    m_inviterJid = inviterJid;
    m_inviteId = inviteId;
    m_confTopic = topic;
    m_confType = confType;
    const QString name = inviterName(inviterJid);
    QString title;
    switch (confType) {
    case kLiveStreamConf:
        title = tr("liveStreamMeetingInvite");
        break;
    case 2:
        title = tr("livingmeetinginvite");
        break;
    case 0:
        title = tr("videoconfinvite");
        break;
    case 1:
        title = tr("audioconfinvite");
        break;
    default:
        title = tr("confInvite");
        break;
    }
    // The name is joined on outside arg(), so a "%1" inside it stays plain text. It gets one
    // line's width, the topic two.
    startInvite(title, outside(name, 1) + tr("inviteYouTo").arg(outside(topic, 2)));
}

void AVMsgBox::showCallInvite(const QString& inviteId, const QString& inviterJid, int callType,
                              const QString&, const QString&)
{
    answerReplaced();
    m_isConf = false;
    m_inviterJid = inviterJid;
    m_inviteId = inviteId;
    m_callType = callType;
    const QString name = inviterName(inviterJid);
    const bool audio = callType == 0;
    const QString text = outside(name, 1) + QStringLiteral("邀请你进行") + (audio ? QStringLiteral("音频通话") : QStringLiteral("视频通话"));
    startInvite(audio ? QStringLiteral("音频通话邀请") : QStringLiteral("视频通话邀请"), text);
}

// Common last step for both kinds. The timer id kept here marks the invitation as unanswered until
// stopTimer sets it back to 0.
void AVMsgBox::startInvite(const QString& title, const QString& text)
{
    m_acceptBtn->show();
    m_refuseBtn->show();
    m_acceptBtn->setText(tr("accept"));
    m_senderLabel->setText(title);
    m_textLabel->setText(text);
    m_timerId = startTimer(kExpiryMs, Qt::CoarseTimer);
    popupBox();
}

// A running timer on a visible box means that nobody has answered yet. The box stays open, since
// the caller fills it with the new invitation at once.
void AVMsgBox::answerReplaced()
{
    // The replaced inviter would otherwise wait for an answer that never comes.
    if (m_timerId != 0 && isVisible()) {
        stopTimer();
        sendAnswer(Closed);
    }
}

void AVMsgBox::popupBox()
{
    moveToScreenCorner(this);
    show();
}

// Resetting the id matters as much as killing the timer: answerReplaced and timerEvent take 0 as
// no invitation waiting, and a second call does nothing.
void AVMsgBox::stopTimer()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

// Picks the call from the stored invitation. With m_confType 3, Accepted ends in joinLive, while
// Refused is sent as an ordinary conference answer with type 3 and answer 0. A call's reply
// carries no type.
void AVMsgBox::sendAnswer(int answer)
{
    if (!m_isConf)
        MainEventProcess::sendAvInviteReply(m_inviteId, answer);
    else if (answer == Accepted && m_confType == kLiveStreamConf)
        MainEventProcess::joinLive(m_inviteId);
    else
        MainEventProcess::sendAvInviteAnswer(m_inviteId, m_confType, answer);
}

void AVMsgBox::slot_close()
{
    // A hidden box has nothing to answer, so a second close request sends no second answer.
    if (!isVisible())
        return;
    stopTimer();
    sendAnswer(Closed);
    close();
}

void AVMsgBox::slot_lookup()
{
}

void AVMsgBox::slot_accept()
{
    stopTimer();
    sendAnswer(Accepted);
    close();
}

void AVMsgBox::slot_refuse()
{
    stopTimer();
    sendAnswer(Refused);
    close();
}

// Matches by inviter, not by invite id, so a cancel from somebody else leaves the box untouched.
// The invitation is still answered, with Closed.
void AVMsgBox::cancelInvite(const QString& inviterJid)
{
    if (inviterJid != m_inviterJid)
        return;
    stopTimer();
    sendAnswer(Closed);
    close();
}

void AVMsgBox::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QWidget::timerEvent(event);
        return;
    }
    // startTimer repeats until killed, so the timer is stopped before the answer goes out.
    stopTimer();
    sendAnswer(Closed);
    close();
}

QString AVMsgBox::confText(const QString& name) const
{
    if (m_confType == kLiveStreamConf)
        return tr("inviteYouWatchLive").arg(outside(name, 1));
    // Kinds without a wording of their own read like a plain conference.
    return outside(name, 1) + tr("inviteYouTo").arg(outside(m_confTopic, 2));
}

QString AVMsgBox::outside(const QString& text, int lines) const
{
    // The label's font comes from the style sheet and is applied on polishing; before the first
    // show the metrics could otherwise be those of the default font.
    m_textLabel->ensurePolished();
    const int margins = DpiScale::scaleValue(20);
    // At scale 1 the box is 286 wide and the column's side margins take 12 + 8 = 20, leaving 266
    // pixels for one line and 532 for two. qMax keeps the room positive.
    const int room = qMax(1, width() - margins) * lines;
    return InertText::nameAmongWords(text, m_textLabel->fontMetrics(), room);
}

QString AVMsgBox::callText(const QString& name) const
{
    return outside(name, 1) + QStringLiteral("邀请你进行") + (m_callType == 0 ? tr("audioCall") : tr("videoCall"));
}

void AVMsgBox::slot_updateStranger(QMap<QString, FriendData> mapData)
{
    // The map is keyed by jid and may lack the current inviter, in which case the text stays as it
    // is.
    const auto found = mapData.constFind(m_inviterJid);
    if (found == mapData.constEnd())
        return;
    const QString name = found->showName();
    m_textLabel->setText(m_isConf ? confText(name) : callText(name));
}

void AVMsgBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm();
        // Placed after retranslateForm, which has just set both buttons to its own texts.
        m_acceptBtn->setText(tr("accept"));
        m_refuseBtn->setText(tr("refuse"));
    }
}
