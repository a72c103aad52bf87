#pragma once

#include <QObject>
#include <QString>

class CaptchaPlatformWidget;
class QLabel;
class QPushButton;
class QTimer;

// The SMS code of the membership forms: sends it (scene "1"), runs the resend countdown on
// its owner's label and button, and falls back to the image captcha when the service asks
// for one. The owner shows the pages and its own messages for each outcome.
class SmsCodeCountdown : public QObject
{
    Q_OBJECT

public:
    enum Outcome { Sent, DailyLimit, CaptchaNeeded, WrongNumber, OtherFailure };
    Q_ENUM(Outcome)

    static constexpr int kSeconds = 60;

    SmsCodeCountdown(QLabel* lblRegainTime, QPushButton* btnRegainVerifyCode, CaptchaPlatformWidget* captcha,
                     QObject* parent);

    void setMobile(const QString& mobile) { m_mobile = mobile; }
    // Restarts the countdown and asks for a new code (the resend button does the same).
    void send();
    int secondsLeft() const { return m_secondsLeft; }
    // 1000 ms; tests shorten it.
    void setTickInterval(int milliseconds);

signals:
    // The countdown started again: the owner clears its code edit.
    void countdownRestarted();
    // The answer to a send. With CaptchaNeeded the captcha is already fetching its ticket.
    void sendFinished(SmsCodeCountdown::Outcome outcome);
    // The captcha was solved (a new send is under way) or cancelled.
    void captchaClosed();

private slots:
    void slot_tick();
    void slot_sendMobileVerifyCodeFinish(bool bSuccess, QString strErrorCode, qint64 iRemainCount);
    void slot_captchaPlatformToken(const QString& strUUID, const QString& strToken, int nIndex);
    void slot_captchaPlatformCancel(int nIndex);

private:
    void request(const QString& kind, const QString& uuid, const QString& token);
    void showSeconds();

    QLabel* m_label;
    QPushButton* m_resend;
    CaptchaPlatformWidget* m_captcha;
    QTimer* m_timer;
    QString m_mobile;
    int m_secondsLeft = 0;
};
