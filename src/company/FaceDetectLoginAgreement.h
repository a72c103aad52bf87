#pragma once

#include "company/TermsDialog.h"

class PushButtonEx;

// The face-login service terms; reports when it closes.
class FaceDetectLoginAgreement : public TermsDialog
{
    Q_OBJECT

public:
    explicit FaceDetectLoginAgreement(QWidget* parent = nullptr);
    ~FaceDetectLoginAgreement() override;

signals:
    void signal_return();

public slots:
    void slot_return();

private:
    PushButtonEx* btnBack = nullptr;
};
