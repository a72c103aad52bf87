#pragma once

#include "company/TermsDialog.h"

class PushButtonEx;

// The terms of service shown before a company is registered; answers agree or not.
class EnterpriseAgreement : public TermsDialog
{
    Q_OBJECT

public:
    explicit EnterpriseAgreement(QWidget* parent = nullptr);
    ~EnterpriseAgreement() override;

signals:
    void signal_return(bool agreement);

public slots:
    void slot_return();
    void slot_agreement();

private:
    PushButtonEx* btnBack = nullptr;
    PushButtonEx* btnAgree = nullptr;
};
