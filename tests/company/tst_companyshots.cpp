/*
 * Builds each window of the company registration in a state worth looking at and hands it to
 * WindowShots, which gets the folder read once from the environment. No server takes part: results
 * are fed straight into the windows' slots, or pages are switched by hand. initTestCase has to run
 * first, since it sets the directory, the global data and the language the windows are built with.
 */
#include "company/ChangeMultiCompany.h"
#include "company/EnterpriseAgreement.h"
#include "company/EnterpriseRegister.h"
#include "company/FaceDetectLoginAgreement.h"
#include "ctrls/CLineEditEx.h"
#include "notify/LoadingMaskWidget.h"
#include "notify/UserTipWidget.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include "WindowShots.h"

#include <QDir>
#include <QStackedWidget>
#include <QTranslator>
#include <QtTest>

// For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes one
// picture per window of the company registration; without it the test only checks that
// every window paints.
class TestCompanyShots : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    QTranslator m_translator;
    QString m_shots;

    void shoot(QWidget* widget, const QString& name) { QVERIFY(WindowShots::shoot(widget, m_shots, name)); }

private slots:
    void initTestCase()
    {
        // The translation file below is loaded by a relative path, so the directory has to be set
        // first.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
        const QString language = qEnvironmentVariable("VEMBRO_SHOT_LANGUAGE", QStringLiteral("zh_CN"));
        if (m_translator.load(QStringLiteral("Resources/Language/IM_%1.qm").arg(language)))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }
    // Takes back the pointer to m_context before the test object and its members go.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void wizard()
    {
        EnterpriseRegister form(false);
        form.show();
        shoot(&form, QStringLiteral("EnterpriseRegister"));
        form.findChild<CLineEditEx*>(QStringLiteral("enterpriseNameLineEdit"))->setText(QStringLiteral("测试科技（上海）有限公司"));
        form.findChild<CLineEditEx*>(QStringLiteral("enterpriseForShortLineEdit"))->setText(QStringLiteral("测试"));
        form.slot_showEnterpriseRegister(true);
        // The short name is made of ideographs and the password is still empty, so this call stops
        // at the form checks and leaves their errors showing for the picture.
        form.slot_enterpriseRegister();
        shoot(&form, QStringLiteral("EnterpriseRegister-errors"));
        // Called directly with a successful result, so the success page appears without a request.
        form.slot_registerEnterpriseFinish(true, QStringLiteral("1001"));
        shoot(&form, QStringLiteral("EnterpriseRegister-success"));
        form.hide();
    }

    void switchDialog()
    {
        ChangeMultiCompany dialog;
        MULTIPLEVCARD personal;
        personal.userId = QStringLiteral("u-1");
        MULTIPLEVCARD acme;
        acme.companyCode = QStringLiteral("ACME");
        acme.companyName = QStringLiteral("测试科技（上海）有限公司，一个很长很长很长的企业名称");
        acme.userId = QStringLiteral("u-2");
        acme.activated = true;
        // A copy keeps the user id and the activated flag of acme; just the code and the name
        // differ.
        MULTIPLEVCARD other = acme;
        other.companyCode = QStringLiteral("BETA");
        other.companyName = QStringLiteral("Beta Ltd");
        dialog.setCompanyList({personal, acme, other});
        dialog.show();
        shoot(&dialog, QStringLiteral("ChangeMultiCompany-list"));
        auto* pages = dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        const char* names[] = {"list", "password", "face", "scan", "face-password", "sms", "captcha"};
        // Page 0 is the list pictured above, so the loop starts at 1. The page number also indexes
        // names: page 2 gives ChangeMultiCompany-face.
        for (int page = 1; page < 6; ++page) {
            pages->setCurrentIndex(page);
            shoot(&dialog, QStringLiteral("ChangeMultiCompany-") + QLatin1String(names[page]));
        }
    }

    void termsDialogs()
    {
        EnterpriseAgreement terms;
        terms.show();
        shoot(&terms, QStringLiteral("EnterpriseAgreement"));
        FaceDetectLoginAgreement face;
        face.show();
        shoot(&face, QStringLiteral("FaceDetectLoginAgreement"));
    }

    void tipAndMask()
    {
        UserTipWidget tip;
        tip.setTipType(1);
        tip.show();
        shoot(&tip, QStringLiteral("UserTipWidget"));
        QWidget owner;
        // Declared after owner so that it is destroyed first, while the widget it was built on
        // still exists.
        LoadingMaskWidget mask(&owner);
        mask.show();
        shoot(&mask, QStringLiteral("LoadingMaskWidget"));
    }
};

QTEST_MAIN(TestCompanyShots)
#include "tst_companyshots.moc"
