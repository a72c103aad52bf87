/*
 * Runs two flows side by side over one label, one button and a captcha widget: a countdown that
 * ends by swapping the label for the resend button, and a chain of send requests whose error codes
 * become outcomes. send() starts both, and the countdown goes on whatever the answer is. When the
 * service asks for a captcha, the token comes back through a slot that repeats the request without
 * restarting the countdown. The number has to be set before send(), since request() reads m_mobile
 * at the moment it runs.
 */
#include "company/SmsCodeCountdown.h"

#include "http/CHttpSendMobileVerifyCode.h"
#include "qcef/CaptchaPlatformWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kSceneId = QStringLiteral("1");
const QString kByImage = QStringLiteral("ByImg");

} // namespace

SmsCodeCountdown::SmsCodeCountdown(QLabel* lblRegainTime, QPushButton* btnRegainVerifyCode,
                                   CaptchaPlatformWidget* captcha, QObject* parent)
    : QObject(parent), m_label(lblRegainTime), m_resend(btnRegainVerifyCode), m_captcha(captcha),
      m_timer(new QTimer(this))
{
    qRegisterMetaType<SmsCodeCountdown::Outcome>();
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &SmsCodeCountdown::slot_tick);
    connect(m_resend, &QPushButton::clicked, this, &SmsCodeCountdown::send);
    connect(m_captcha, &CaptchaPlatformWidget::signal_captchaPlatformToken, this,
            &SmsCodeCountdown::slot_captchaPlatformToken);
    connect(m_captcha, &CaptchaPlatformWidget::signal_cancelToken, this, &SmsCodeCountdown::slot_captchaPlatformCancel);
}

void SmsCodeCountdown::setTickInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void SmsCodeCountdown::send()
{
    // A send during a running countdown starts over with a full first interval and the full number
    // of seconds.
    m_timer->stop();
    m_secondsLeft = kSeconds;
    m_timer->start();
    m_label->show();
    m_resend->hide();
    emit countdownRestarted();
    showSeconds();
    request(QString(), QString(), QString());
}

void SmsCodeCountdown::slot_tick()
{
    // From 60, the first tick shows 59 and the sixtieth shows 0; that last one also stops the
    // timer and brings the resend button back.
    --m_secondsLeft;
    showSeconds();
    if (m_secondsLeft < 1) {
        m_timer->stop();
        m_label->hide();
        m_resend->show();
    }
}

void SmsCodeCountdown::showSeconds()
{
    m_label->setText(tr("getVerifiyCodeAgaininSeconds").arg(m_secondsLeft));
}

void SmsCodeCountdown::request(const QString& kind, const QString& uuid, const QString& token)
{
    auto* sender = new CHttpSendMobileVerifyCode;
    // The answer to a captcha send comes on its own signal.
    if (kind == kByImage)
        connect(sender, &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeByImgFinish, this,
                &SmsCodeCountdown::slot_sendMobileVerifyCodeFinish);
    else
        connect(sender, &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeFinish, this,
                &SmsCodeCountdown::slot_sendMobileVerifyCodeFinish);
    // The request has told the passport; the owner hears of a send that failed.
    connect(sender, &CHttpSendMobileVerifyCode::signal_UserOverdue, this,
            [this] { slot_sendMobileVerifyCodeFinish(false, QString(), 0); });
    sender->requestMobileVerifyCode(m_mobile, kSceneId, kind, uuid, token);
}

// A send that failed on an overdue login arrives here with an empty code, matches none of the
// cases and so ends as OtherFailure.
void SmsCodeCountdown::slot_sendMobileVerifyCodeFinish(bool bSuccess, QString strErrorCode, qint64)
{
    if (bSuccess) {
        emit sendFinished(Sent);
    } else if (strErrorCode == QLatin1String("01001")) {
        emit sendFinished(DailyLimit);
    } else if (strErrorCode == QLatin1String("-4")) {
        m_captcha->getVerifyCodeTicket(0);
        emit sendFinished(CaptchaNeeded);
    } else if (strErrorCode == QLatin1String("-1")) {
        emit sendFinished(WrongNumber);
    } else {
        emit sendFinished(OtherFailure);
    }
}

void SmsCodeCountdown::slot_captchaPlatformToken(const QString& strUUID, const QString& strToken, int)
{
    // Announced before the new request, so the owner can leave the captcha page before the answer
    // comes.
    emit captchaClosed();
    request(kByImage, strUUID, strToken);
}

void SmsCodeCountdown::slot_captchaPlatformCancel(int)
{
    emit captchaClosed();
}
