/*
 * Adds two buttons to the TermsDialog layout and reports the choice through signal_return before
 * closing: true for btnAgree, false for btnBack.
 */
#include "company/EnterpriseAgreement.h"

#include "ctrls/PushButtonEx.h"

#include <QTextEdit>

EnterpriseAgreement::EnterpriseAgreement(QWidget* parent)
    : TermsDialog(QStringLiteral("EnterpriseAgreement"), QSize(630, 488), parent)
{
    agreementTextEdit->setMaximumHeight(405);
    btnBack = new PushButtonEx(this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setFixedSize(68, 26);
    btnBack->setCursor(Qt::PointingHandCursor);
    btnAgree = new PushButtonEx(this);
    btnAgree->setObjectName(QStringLiteral("btnAgree"));
    btnAgree->setFixedSize(68, 26);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnBack);
    buttonRow->addWidget(btnAgree);
    btnBack->setText(tr("disagreed"));
    btnAgree->setText(tr("agree"));
    // slot_return answers and then closes.
    connect(btnBack, &PushButtonEx::clicked, this, &EnterpriseAgreement::slot_return);
    connect(btnAgree, &PushButtonEx::clicked, this, &EnterpriseAgreement::slot_agreement);
    // Dismissing the dialog runs the same slot as btnBack, so it counts as a refusal and the
    // receiver still gets an answer.
    connectDismissal(SLOT(slot_return()));
    finishSetup(tr("enterpriseRegister"), tr("pellowTermsOfService"), QStringLiteral("Resources/Html/agreement/EnterpriseAgreement.html"));
}

EnterpriseAgreement::~EnterpriseAgreement() = default;

void EnterpriseAgreement::slot_return()
{
    // Sent before close(), so a directly connected form is back on screen before this dialog goes.
    emit signal_return(false);
    close();
}

void EnterpriseAgreement::slot_agreement()
{
    emit signal_return(true);
    close();
}
