/*
 * Shows a reminder for one appointment at a time and turns the user's answer into a plugin request
 * or a close. setData stores the appointment, writes its sentence, starts the countdown and pops
 * the box up; then the start button, a close control or the timer ends it. Starting first checks
 * the connection, the system version and the feature switches, and a refusal leaves the reminder
 * open. closeTip detaches the window from s_instance before close() deletes it, so getInstance
 * returns the current reminder or builds a new one.
 */
#include "notify/LiveAppointTip.h"

#include "notify/PopupText.h"

#include "appcore/MainEventProcess.h"
#include "appcore/PluginManager.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/ErrorMessage.h"
#include "notify/NotifyLog.h"
#include "notify/PopupForm.h"
#include "notify/PopupTitleBar.h"
#include "notify/ScreenCorner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimerEvent>

namespace {

const int kLiveKind = 2;
const int kVoiceKind = 0;
const int kVideoKind = 1;
// Compared with the sub-kind, not the kind, though it has the same value as kLiveKind.
const int kImportant = 2;

// Numbers passed to CommonFun::isFeatureEnabled. None may be 0, as missingFeature returns 0 when
// nothing is missing.
const int kFeatureVideoConference = 17;
const int kFeatureVoiceConference = 18;
const int kFeatureBroadcast = 21;
const int kFeatureBigVideoMeeting = 34;
const int kFeatureImportantVoice = 36;
const int kFeatureImportantVideo = 38;

} // namespace

LiveAppointTip* LiveAppointTip::s_instance = nullptr;

// Call this for each reminder instead of keeping the pointer: the object is deleted once it
// closes, and the next call may return another one.
LiveAppointTip* LiveAppointTip::getInstance()
{
    if (!s_instance)
        s_instance = new LiveAppointTip();
    return s_instance;
}

LiveAppointTip::LiveAppointTip(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    makeCornerPopup(this);
    // close() then leaves the deletion to the event loop, so the slot that called it can still
    // return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_btnBegin, SIGNAL(clicked()), this, SLOT(slot_accept()));
    connect(m_btnCancel, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(m_btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(m_macMinMax, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    m_backWidget->setTitleHeight(36);
    m_backWidget->setTranslucent(true);
    PopupTitleBar{m_macMinMax, m_lblTitle, m_btnClose}.finish(tr("close"));
    m_btnBegin->setStyleSheet(QStringLiteral(
        "QPushButton#btnBegin{color:#ffffff;background-color:#41b24e; font:12px '微软雅黑';border-style:none;}"));
    m_btnCancel->setStyleSheet(QStringLiteral(
        "QPushButton#btnCancel{color:#ffffff;background-color:#ff383c; font:12px '微软雅黑';border-style:none;}"));
    m_lblTitle->setStyleSheet(QStringLiteral("QLabel#lblTitle{font:14px '微软雅黑'; font-weight:bold}"));
    m_lblTip->setStyleSheet(QStringLiteral("QLabel#lblTip{font:12px '微软雅黑'}"));
    updateTexts();
    DpiScale::scaleWidget(this);
}

// Cuts the sentence afresh from m_strTip when the label's size changes, since text already cut
// could not grow back. Resizes before the first setData are skipped, as there is no sentence yet.
// The event still reaches the label.
bool LiveAppointTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lblTip && event->type() == QEvent::Resize && !m_strTip.isEmpty())
        setElidedLabelText(m_lblTip, m_strTip);
    return QWidget::eventFilter(watched, event);
}

// After closeTip a newer reminder may already be in s_instance while this one waits for deletion;
// the comparison keeps that pointer from being cleared.
LiveAppointTip::~LiveAppointTip()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void LiveAppointTip::setupForm()
{
    setObjectName(QStringLiteral("LiveAppointTip"));
    setFixedSize(286, 160);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backWidget = new CBaseFormEx(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    outer->addWidget(m_backWidget);
    auto* column = new QVBoxLayout(m_backWidget);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(0);
    column->setContentsMargins(4, 4, 4, 4);

    auto* top = new QWidget(m_backWidget);
    top->setObjectName(QStringLiteral("TopWid"));
    top->setFixedHeight(36);
    auto* topRow = new QHBoxLayout(top);
    topRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    topRow->setSpacing(0);
    topRow->setContentsMargins(5, 0, 5, 0);
    const PopupTitleBar title = PopupTitleBar::build(top, topRow, false);
    m_macMinMax = title.macMinMax;
    m_lblTitle = title.title;
    m_btnClose = title.close;
    m_lblTitle->setMinimumWidth(80);
    m_lblTitle->setFixedHeight(18);
    column->addWidget(top);

    // Before scaling, 160 less the outer margins of 4 and 4, the title's 36 and the buttons' 26
    // leaves 90 here; the margins of 20 above and below leave 50 for the text.
    auto* mid = new QWidget(m_backWidget);
    mid->setObjectName(QStringLiteral("MidWidget"));
    auto* midRow = new QHBoxLayout(mid);
    midRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    midRow->setSpacing(6);
    midRow->setContentsMargins(10, 20, 0, 20);
    m_lblTip = new QLabel(mid);
    m_lblTip->setObjectName(QStringLiteral("lblTip"));
    QFont tipFont(QStringLiteral("微软雅黑"));
    tipFont.setPointSize(10);
    m_lblTip->setFont(tipFont);
    m_lblTip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblTip->setWordWrap(true);
    // The time comes from the plugin: shown as written.
    m_lblTip->setTextFormat(Qt::PlainText);
    m_lblTip->installEventFilter(this);
    midRow->addWidget(m_lblTip);
    column->addWidget(mid, 1);

    auto* bottom = new QWidget(m_backWidget);
    bottom->setObjectName(QStringLiteral("BottomWid"));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setObjectName(QStringLiteral("horizontalLayout"));
    bottomRow->setSpacing(0);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    m_btnBegin = new QPushButton(bottom);
    m_btnBegin->setObjectName(QStringLiteral("btnBegin"));
    m_btnBegin->setFixedSize(68, 26);
    m_btnBegin->setProperty("Function", QCoreApplication::translate("LiveAppointTip", "Receive"));
    m_btnCancel = new QPushButton(bottom);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setFixedSize(68, 26);
    m_btnCancel->setProperty("Function", QCoreApplication::translate("LiveAppointTip", "Reject"));
    bottomRow->addWidget(m_btnBegin);
    bottomRow->addWidget(m_btnCancel);
    column->addWidget(bottom);
}

void LiveAppointTip::updateTexts()
{
    m_lblTitle->setText(tr("remind"));
    m_btnBegin->setText(tr("startLive"));
    m_btnCancel->setText(tr("donotStartYet"));
}

// Can be called again on a shown reminder: the new appointment replaces the old one. A kind other
// than 2 gets the meeting wording. The sub-kind and bigMeeting are kept only for missingFeature;
// the request to the plugin carries just the id and kind.
void LiveAppointTip::setData(const QString& id, const QString& time, int kind, int subKind, int bigMeeting)
{
    NOTIFY_FUN_SCOPE(2, "LiveAppointTip::setData");
    m_btnBegin->show();
    m_btnCancel->show();
    QString sentence;
    if (kind == kLiveKind) {
        m_btnBegin->setText(tr("startLive"));
        sentence = tr("yourscheduledLiveToTime");
    } else {
        m_btnBegin->setText(tr("startmeeting"));
        sentence = tr("meetingappointedsubjectouttime");
    }
    m_strAppointId = id;
    m_nKind = kind;
    m_nSubKind = subKind;
    m_nBigMeeting = bigMeeting;
    // A long title gets the lines the reminder has, cut with "…"; whole in the tool tip. The
    // label's size is known once the reminder is laid out: its resizes cut it again.
    m_strTip = sentence.arg(time);
    setElidedLabelText(m_lblTip, m_strTip);
    // A reminder that replaces a shown one counts its own minute.
    stopCloseTimer();
    // A coarse timer may be off by up to 5%, so 60000 ms ends somewhere between 57 and 63 seconds.
    m_nTimerId = startTimer(m_closeAfterMs, Qt::CoarseTimer);
    popupBox();
    setElidedLabelText(m_lblTip, m_strTip);
}

void LiveAppointTip::popupBox()
{
    moveToScreenCorner(this);
    show();
}

// An id of 0 stands for no running timer, so a repeated call, or one before the first start, kills
// nothing.
void LiveAppointTip::stopCloseTimer()
{
    if (m_nTimerId != 0)
        killTimer(m_nTimerId);
    m_nTimerId = 0;
}

void LiveAppointTip::closeTip()
{
    // From now on a new reminder gets a window of its own, not this closing one.
    if (s_instance == this)
        s_instance = nullptr;
    close();
}

// Acts only while visible, so a click delivered after the reminder has closed does not run
// closeTip again.
void LiveAppointTip::slot_close()
{
    if (!isVisible())
        return;
    stopCloseTimer();
    closeTip();
}

// Collects the switches the appointment needs, then returns the first one that is off. An
// important video meeting (kind 1, subKind 2) with bigMeeting 1 needs 38 and 34; if both are off,
// the result is 38. A combination not listed here, such as kind 0 with subKind 1, needs no switch
// and gives 0.
int LiveAppointTip::missingFeature() const
{
    QList<int> needed;
    if (m_nKind == kLiveKind) {
        needed << kFeatureBroadcast;
    } else if (m_nKind == kVoiceKind) {
        if (m_nSubKind == 0)
            needed << kFeatureVoiceConference;
        else if (m_nSubKind == kImportant)
            needed << kFeatureImportantVoice;
    } else if (m_nKind == kVideoKind) {
        if (m_nSubKind == 0)
            needed << kFeatureVideoConference;
        else if (m_nSubKind == kImportant)
            needed << kFeatureImportantVideo;
        if (m_nBigMeeting == 1)
            needed << kFeatureBigVideoMeeting;
    }
    for (int feature : needed) {
        if (!CommonFun::isFeatureEnabled(feature))
            return feature;
    }
    return 0;
}

void LiveAppointTip::refuse(const QString& text)
{
    ErrorMessage box(QString(), QStringLiteral("确定"));
    box.setErrorMsg(tr("tip"), text);
}

// The countdown stops before the checks, so it cannot close the reminder while a refusal is being
// read. It is not restarted after a refusal: the reminder then stays until the user acts or
// setData starts a new countdown.
void LiveAppointTip::slot_accept()
{
    NOTIFY_FUN_SCOPE(2, "LiveAppointTip::slot_accept");
    stopCloseTimer();
    if (!CommonFun::isConnected()) {
        refuse(tr("isOfflinePleaseLogin"));
        return;
    }
    if (!CommonFun::isVistaOrLater()) {
        refuse(tr("xpnotsupportTelvo"));
        return;
    }
    if (missingFeature() != 0) {
        refuse(tr("functionclose"));
        return;
    }
    PluginManager* plugins = PluginManager::getInstance();
    // Loading is tried only when the plugin is not loaded yet; a failure is logged and the request
    // below is still sent.
    if (plugins->isNotLoaded(QLatin1String(PLUGIN_ID_LORVICK))
        && !plugins->loadPluginDllInst(QStringLiteral("Lorvick.dll"))) {
        IMLOG(5) << "multimedia plugin could not be loaded\n";
    }
    MainEventProcess::sendLiveAppoint(m_strAppointId, m_nKind);
    closeTip();
}

// Qt timers repeat until killed, so the countdown is stopped before closing. Other timer ids go to
// the base class.
void LiveAppointTip::timerEvent(QTimerEvent* event)
{
    if (m_nTimerId == 0 || event->timerId() != m_nTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    stopCloseTimer();
    closeTip();
}

void LiveAppointTip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateTexts();
}
