/*
 * Terms dialog with one centred button; that button and the base class's dismissal hook are both
 * wired to slot_return, which reports through signal_return and closes the window.
 */
#include "company/FaceDetectLoginAgreement.h"

#include "ctrls/PushButtonEx.h"

FaceDetectLoginAgreement::FaceDetectLoginAgreement(QWidget* parent)
    : TermsDialog(QStringLiteral("FaceDetectLoginAgreement"), QSize(525, 510), parent)
{
    btnBack = new PushButtonEx(this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setFixedSize(70, 30);
    btnBack->setCursor(Qt::PointingHandCursor);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnBack);
    buttonRow->addStretch(1);
    btnBack->setText(tr("return"));
    connect(btnBack, &PushButtonEx::clicked, this, &FaceDetectLoginAgreement::slot_return);
    connectDismissal(SLOT(slot_return()));
    finishSetup(tr("personalRegister"), tr("userUseAgreement"), QStringLiteral("Resources/Html/agreement/FaceDetectLoginAgreement.html"));
}

FaceDetectLoginAgreement::~FaceDetectLoginAgreement() = default;

void FaceDetectLoginAgreement::slot_return()
{
    // Emitted before close(), so a directly connected receiver has finished its work by the time
    // closing starts.
    emit signal_return();
    close();
}
