#pragma once

#include "company/ChangeMultiCompanyForm.h"
#include "company/SmsCodeCountdown.h"
#include "ctrls/FramelessDrag.h"
#include "http/HttpCheckSmsVerifyCode.h"
#include "http/HttpSetPassword.h"
#include "records/MultipleVcardData.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

class NoticeWidgetWithIcon;

// The dialog in which the signed-in user picks another company of the same mobile number and
// proves access: by password, by SMS code and a new password, or by face and password. A
// success ends in signal_relogin; the opener signs in again.
class ChangeMultiCompany : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFaceScanMs = 15000;

    explicit ChangeMultiCompany(QWidget* parent = nullptr);
    ~ChangeMultiCompany() override;

    void setCompanyList(QList<MULTIPLEVCARD> list);

    // The company whose face-login accounts may sign in by face (a setting).
    static QString faceLoginCompanyCode();
    // kFaceScanMs unless set; tests shorten it.
    void setFaceScanTimeout(int milliseconds) { m_nFaceScanMs = milliseconds; }
    SmsCodeCountdown* smsCode() const { return m_sms; }

signals:
    // The password travels only here, to the opener.
    void signal_relogin(QString strCompanyCode, QString strAccount, QString strPassword);
    void signal_closeWidget();

public slots:
    void slot_CheckPasswordFinish(bool bSuccess, QString strErrorCode);
    void slot_faceUpdateSuccess(bool bSuccess, int nCode, QString strMsg, int nTime);
    void slot_checkSmsVerifyCodeFinish(int iCode, CheckSmsVerifyCodeResult result);
    void slot_setPasswordFinish(int iCode, SetPasswordResult result);
    void slot_close();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLook();
    void applyTexts();
    void connectPages();
    void connectFaceManager();
    void showPage(ChangeMultiCompanyForm::Page page);
    void showTip(const QString& text);
    void chooseCompany(const MULTIPLEVCARD& card);
    bool isFaceLoginAccount(const MULTIPLEVCARD& card) const;
    void showPasswordPage();
    void onCompanyPasswdNext();
    void onSmsSent(SmsCodeCountdown::Outcome outcome);
    void onVerifyPhoneNumNext();
    void onFaceDetect();
    void onCatchImage(int nAngleScore, int nClarityScore, int nBrightScore, QPixmap img, int nStatues);
    void onCompareFinished(bool bResult, int nCode, float score, float threshold);
    void onFaceLogin();
    void checkPassword(const QString& password);
    void onFaceUpdateFinished(bool bResult, QPixmap img);
    void onFaceTimeout();
    void startFaceScan(bool enrol);
    // Stops this window's scan, if one runs: the camera serves the face page only while it shows.
    void stopFaceScan();
    // The scan ended by itself (a result, a camera that failed): nothing left to stop.
    void faceScanEnded();

    ChangeMultiCompanyForm ui;
    FramelessDrag m_drag;
    MULTIPLEVCARD m_curCard;
    bool m_bEnrolAfterCheck = false;
    QTimer m_faceTimer;
    int m_nFaceScanMs = kFaceScanMs;
    SmsCodeCountdown* m_sms = nullptr;
    QString m_strOperationCode;
    NoticeWidgetWithIcon* m_pTip = nullptr;
    bool m_bFacePwdInUse = false;
    bool m_bConfirmClose = true;
    bool m_bFaceScanning = false;
};
