#pragma once

#include "notify/FramedDialog.h"

#include <QMap>
#include <QString>
#include <QStringList>

class CIconButtonEx;
class CLineEditEx;
class CMacMinMaxButton;
class ComboboxEx;
class LoadingMaskWidget;
class PushButtonEx;
class QLabel;
class QPushButton;
class QStackedWidget;

// The company self-registration wizard: name, short name, optional scale, location and
// industry, the user's own password and the terms; then the request under a loading mask,
// and the success page or the reason for the failure. Deletes itself on close; closing the
// success page emits signal_loginAgain so the opener can sign the user in again.
class EnterpriseRegister : public FramedDialog
{
    Q_OBJECT

public:
    // The flag is kept for the opener; the wizard itself does not use it.
    explicit EnterpriseRegister(bool flag = false, QWidget* parent = nullptr);
    ~EnterpriseRegister() override;

signals:
    void signal_loginAgain(QString strpassword);

public slots:
    void slot_closeEnterpriseRegisterWidget();
    void slot_enterpriseRegister();
    void slot_gotoEnterpriseBackground();
    void slot_enterpriseCityIndexChanged(int index);
    void slot_enterpriseNameTextChanged(const QString& text);
    void slot_enterpriseForShortTextChanged(const QString& text);
    void slot_passwordTextChanged(const QString& text);
    void slot_registerEnterpriseFinish(bool bSuccess, QString strErrorCode);
    void slot_showEnterpriseAgreement();
    void slot_showEnterpriseRegister(bool bAgreement);
    void slot_showPasswordContent();
    void slot_min();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupForm();
    QWidget* setupInfoPage();
    QWidget* setupSuccessPage();
    void setTexts();
    void setStyles();
    void makeConnections();
    void loadProvinces();
    void loadTrades();
    void updateRegisterButton();
    void showStateIcon(QLabel* state, bool accepted);
    void showFieldError(QLabel* error, QLabel* tip, QLabel* state, const QString& message);

    QMap<QString, QStringList> m_provinceMap;
    bool m_flag = false;
    LoadingMaskWidget* m_loadingMask = nullptr;
    bool m_bPasswordShown = false;
    bool m_bAgreement = false;

    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* lblTitle = nullptr;
    CIconButtonEx* btnMinimize = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* setInfopage = nullptr;
    QWidget* registerSuccessPage = nullptr;

    QLabel* lblEnterpriseName = nullptr;
    CLineEditEx* enterpriseNameLineEdit = nullptr;
    QLabel* lblEnterpriseNameState = nullptr;
    QLabel* lblEnterpriseNameErrTip = nullptr;
    QLabel* lblEnterpriseNameTip = nullptr;
    QLabel* lblEnterpriseForShort = nullptr;
    CLineEditEx* enterpriseForShortLineEdit = nullptr;
    QLabel* lblEnterpriseForShortState = nullptr;
    QLabel* lblEnterpriseForShortErrTip = nullptr;
    QLabel* lblEnterpriseForShortTip = nullptr;
    QLabel* lblEnterpriseScale = nullptr;
    ComboboxEx* enterpriseScaleComboBox = nullptr;
    QLabel* lblEnterpriseLocation = nullptr;
    ComboboxEx* enterpriseProvinceComboBox = nullptr;
    ComboboxEx* enterpriseCityComboBox = nullptr;
    QLabel* lblEnterpriseTrade = nullptr;
    ComboboxEx* enterpriseTradesComboBox = nullptr;
    QLabel* lblPassword = nullptr;
    CLineEditEx* passwordLineEdit = nullptr;
    QLabel* lblPasswordErrorTip = nullptr;
    QLabel* lblPasswordTip = nullptr;
    QLabel* lblAgreement = nullptr;
    QPushButton* btnAgreement = nullptr;
    PushButtonEx* btnRegister = nullptr;

    QLabel* lblRegisterSuccessIcon = nullptr;
    QLabel* lblSuccess = nullptr;
    QLabel* lblTip_1 = nullptr;
    QLabel* lblTip_3 = nullptr;
    QPushButton* btnEnterpriseBackground = nullptr;
    QLabel* lblTip_2 = nullptr;
};
