#pragma once

#include "company/AddCompanyMemberForm.h"
#include "company/SmsCodeCountdown.h"
#include "ctrls/FramelessDrag.h"
#include "http/HttpCheckSmsVerifyCode.h"
#include "http/HttpRegisterAccount.h"

#include <QString>
#include <QWidget>

class NoticeWidgetWithIcon;

enum AddCompanyMemberMode {
    RegisterEnterprise = 0,
    AddTeamMember = 1,
    PendingJoinApplication = 2,
    JoinByEnterpriseCode = 3
};

// One frameless form for a short membership task chosen by its opener: register a company
// by SMS code and password, add members, show a pending application, or join a company by
// its enterprise code. Tasks that make a new membership end in signal_loginAgain.
class AddCompanyMemberWidget : public QWidget
{
    Q_OBJECT

public:
    AddCompanyMemberWidget(int mode, const QString& mobile, const QString& userName, const QString& companyName,
                           const QString& companyAdmin, QWidget* parent = nullptr);
    ~AddCompanyMemberWidget() override;

    // 6 to 20 characters of digits, letters and ! $ # % @ & * - _, with at least three of
    // the four kinds (digits, lower case, upper case, those signs).
    static bool checkPasswordRule(const QString& password);

    SmsCodeCountdown* smsCode() const { return m_sms; }

signals:
    // strAccount and the typed password go to the opener, which signs in again.
    void signal_loginAgain(const QString& strCompanyCode, const QString& strAccount, const QString& password);
    void signal_closeWidget();

private slots:
    void slot_checkSmsVerifyCodeFinish(int iCode, CheckSmsVerifyCodeResult result);
    void slot_registerAccountFinish(int iCode, RegisterAccountResult result);
    void slot_addEmployeeFinish(int iCode);
    void slot_getCompanyInfoByInviteCodeFinish(bool bSuccess, int iCode, const QString& strCompanyName);
    void slot_ensureJoinCompany();
    void slot_joinCompanyFinish(bool bSuccess, int iCode, const QString& strUserId);
    void slot_close();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLook();
    void connectPages();
    void setupMode();
    void showPage(AddCompanyMemberForm::Page page);
    // d: the notice's distance below the title cell, before scaling.
    void showNotice(const QString& message, int d = 10, int seconds = 2);
    void showMessage(const QString& message);
    QString encryptedPassword() const;

    void onSmsSent(SmsCodeCountdown::Outcome outcome);
    void onVerifyNext();
    void onPasswordNext();
    void onShowPassword();
    void onRegister();
    void onAddMember();
    void onCompanyCodeNext();

    AddCompanyMemberForm ui;
    int m_mode;
    QString m_mobile;
    QString m_userName;
    SmsCodeCountdown* m_sms = nullptr;
    QString m_operationCode;
    NoticeWidgetWithIcon* m_notice = nullptr;
    QString m_joinedUserId;
    bool m_deferredClose = true;
    FramelessDrag m_drag;
};
