#include "notify/SipPhoneMsgBox.h"

#include "appcore/MainEventProcess.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CBaseFormEx.h"
#include "notify/NotifyLog.h"
#include "notify/NotifyShared.h"
#include "notify/PopupForm.h"
#include "notify/PopupText.h"
#include "notify/PopupTitleBar.h"
#include "notify/ScreenCorner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>

SipPhoneMsgBox* SipPhoneMsgBox::getInstance()
{
    static SipPhoneMsgBox* instance = new SipPhoneMsgBox();
    return instance;
}

SipPhoneMsgBox::SipPhoneMsgBox(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setParent(this);
    setupForm();
    makeCornerPopup(this);
    m_backWidget->setTitleHeight(114);
    m_backWidget->setTranslucent(true);
    PopupTitleBar{m_macMinMax, m_senderLabel, m_btnClose}.finish(tr("close"));
    connect(m_acceptBtn, SIGNAL(clicked()), this, SLOT(slot_accept()));
    connect(m_refuseBtn, SIGNAL(clicked()), this, SLOT(slot_refuse()));
    connect(m_lookupBtn, SIGNAL(clicked()), this, SLOT(slot_lookup()));
    connect(m_macMinMax, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    connect(m_btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(&m_timer, SIGNAL(timeout()), this, SLOT(slot_showTimeout()));
    DpiScale::scaleWidget(this);
}

SipPhoneMsgBox::~SipPhoneMsgBox() = default;

void SipPhoneMsgBox::setupForm()
{
    QVBoxLayout* column = buildCallFrame(this, "SipPhoneMsgBox", &m_backWidget);

    auto* top = new QWidget(m_backWidget);
    top->setObjectName(QStringLiteral("TopWid"));
    top->setMinimumSize(230, 40);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(10, 10, 5, 0);
    topRow->setSpacing(10);
    const PopupTitleBar title = PopupTitleBar::build(top, topRow, false);
    m_macMinMax = title.macMinMax;
    m_senderLabel = title.title;
    m_btnClose = title.close;
    m_btnClose->setFlat(true);
    m_senderLabel->setObjectName(QStringLiteral("Sender_lab"));
    m_senderLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_senderLabel->setMinimumSize(80, 18);
    m_senderLabel->setFixedHeight(18);
    m_imgIcon = new QLabel(top);
    m_imgIcon->setObjectName(QStringLiteral("img_icon"));
    m_imgIcon->setFixedSize(30, 30);
    topRow->insertWidget(1, m_imgIcon);
    column->addWidget(top);

    auto* mid = new QWidget(m_backWidget);
    mid->setObjectName(QStringLiteral("MidWidget"));
    mid->setMinimumSize(230, 70);
    auto* midRow = new QHBoxLayout(mid);
    midRow->setContentsMargins(10, 10, mid->style()->pixelMetric(QStyle::PM_LayoutRightMargin), 20);
    midRow->setSpacing(6);
    auto* image = new QLabel(mid);
    image->setObjectName(QStringLiteral("lbl_img"));
    image->setFixedSize(50, 50);
    m_textLabel = new QLabel(mid);
    m_textLabel->setObjectName(QStringLiteral("lbl_text"));
    m_textLabel->setFixedSize(180, 32);
    // The caller's name comes from another user.
    m_textLabel->setTextFormat(Qt::PlainText);
    midRow->addWidget(image);
    midRow->addWidget(m_textLabel);
    column->addWidget(mid);

    QHBoxLayout* bottomRow = addCallButtonRow(column, m_backWidget);
    QWidget* bottom = bottomRow->parentWidget();
    m_acceptBtn = addRowButton(bottomRow, bottom, "Accept_btn");
    m_refuseBtn = addRowButton(bottomRow, bottom, "Refuse_btn");
    m_lookupBtn = addRowButton(bottomRow, bottom, "Lookup_btn");
    retranslateForm();
}

void SipPhoneMsgBox::retranslateForm()
{
    m_acceptBtn->setText(tr("接受"));
    m_acceptBtn->setProperty("Function", QCoreApplication::translate("SipPhoneMsgBox", "Receive"));
    m_refuseBtn->setText(tr("拒绝"));
    m_refuseBtn->setProperty("Function", QCoreApplication::translate("SipPhoneMsgBox", "Reject"));
    m_lookupBtn->setText(tr("查看"));
}

void SipPhoneMsgBox::setdata(const MessageData& message)
{
    NOTIFY_FUN_SCOPE(2, "SipPhoneMsgBox::setdata");
    m_acceptBtn->show();
    m_refuseBtn->show();
    m_lookupBtn->show();
    m_acceptBtn->setText(tr("listen"));

    // The name gives way so that the words after it stay whole.
    const QString request = tr("requestcall");
    const QFontMetrics metrics(m_textLabel->font());
    const int nameWidth = m_textLabel->width() - metrics.horizontalAdvance(request);
    m_textLabel->setToolTip(
        InertText::toolTip(InertText::isolated(InertText::drawnName(message.senderNick, InertText::kToolTipChars / 2)) + request));
    m_textLabel->setText(InertText::nameAmongWords(message.senderNick, metrics, nameWidth) + request);

    m_imgIcon->setFixedSize(DpiScale::scaleSize(QSize(16, 16)));
    m_imgIcon->setStyleSheet(
        QStringLiteral("QLabel{border-image: url(Resources/images/VoIP/ic_voip_calling.png);}"));
    m_senderLabel->setText(tr("callingtip"));

    m_msg = message;
    m_jid = message.memberJid;
    moveToScreenCorner(this);
    show();
    m_timer.start(kShowMs);
}

void SipPhoneMsgBox::closeMsgBox(const QString& jid)
{
    if (jid == m_jid && isVisible())
        hide();
}

void SipPhoneMsgBox::slot_close()
{
    if (isVisible())
        hide();
}

// The call's two texts that the hooks take are the first two after the message type.
void SipPhoneMsgBox::slot_lookup()
{
    MainEventProcess::lookupSipPhoneCall(m_msg.latitudeText, m_msg.longitudeText);
    hide();
}

void SipPhoneMsgBox::slot_accept()
{
    hide();
    MainEventProcess::acceptSipPhoneCall(m_msg.latitudeText, m_msg.longitudeText);
}

void SipPhoneMsgBox::slot_refuse()
{
    MainEventProcess::refuseSipPhoneCall(m_msg.latitudeText, m_msg.longitudeText);
    hide();
}

void SipPhoneMsgBox::slot_showTimeout()
{
    m_timer.stop();
    hide();
}

void SipPhoneMsgBox::enterEvent(QEvent* event)
{
    emit signal_enterEvent();
    QWidget::enterEvent(event);
    m_timer.stop();
}

void SipPhoneMsgBox::leaveEvent(QEvent* event)
{
    emit signal_leaveEvent();
    QWidget::leaveEvent(event);
    if (!m_timer.isActive())
        m_timer.start(kAfterLeaveMs);
}

void SipPhoneMsgBox::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_timer.stop();
}

void SipPhoneMsgBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm();
        m_acceptBtn->setText(tr("accept"));
        m_refuseBtn->setText(tr("refuse"));
        m_lookupBtn->setText(tr("read"));
    }
}
