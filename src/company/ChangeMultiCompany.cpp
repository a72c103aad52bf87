/*
 * Moves one chosen company card through a stack of pages to signal_relogin, which carries company
 * code, user id and password. chooseCompany keeps the card in m_curCard, which the later requests
 * read, and opens the face page or the password page. A card not yet activated passes an SMS check
 * first, and the operation code from it goes out with the new password. A face scan never signs in
 * alone: a password check follows, and on a first use a second scan and an upload. Scans run in
 * the shared CFaceDetectMgr, so leaving the face page ends the one started here.
 */
#include "company/ChangeMultiCompany.h"

#include "common/InertText.h"
#include "company/CompanyRequest.h"
#include "company/CompanyShared.h"
#include "company/FaceDetectLoginAgreement.h"
#include "company/MultiCompanyListView.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/CircleProgressBar.h"
#include "ctrls/InputBox.h"
#include "ctrls/NoticeWidgetWithIcon.h"
#include "ctrls/VcardHeadLabel.h"
#include "db/CAllUserInfoDB.h"
#include "db/DBLoginInfo.h"
#include "facelogin/CFaceDetectMgr.h"
#include "http/HttpFaceDetect.h"
#include "platform/camera/CCameraDS.h"
#include "qcef/CaptchaPlatformWidget.h"
#include "notify/PopupText.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>

#include <cmath>

namespace {

const QString kFaceCompanyKey = QStringLiteral("/faceLogin/companyCode");
const QString kFaceCompanyDefault = QStringLiteral("facelogin");
const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
// isFaceLoginAccount compares the LoginType of a saved user row with this value.
constexpr int kFaceLoginType = 3;

// Gives bare declarations without a selector, so the result can be a widget's whole sheet or the
// body of a rule, as in the QCheckBox{...} sheet of applyLook.
QString textStyle(int pixelSize, const char* colour)
{
    return QStringLiteral("font-family:'微软雅黑'; font-size:%1px; border:none; color:%2;")
        .arg(pixelSize)
        .arg(QLatin1String(colour));
}

} // namespace

// The order matters: the SMS helper takes widgets made by setupUi and must exist before
// connectPages connects to it, and the scaling comes after the look and texts are set, so that it
// meets the final style sheets.
ChangeMultiCompany::ChangeMultiCompany(QWidget* parent) : QWidget(parent)
{
    IMLOG_DEBUG << "entry fun ChangeMultiCompany::ChangeMultiCompany" << "\n";
    ui.setupUi(this);
    setFixedSize(304, 404);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/pellow.png")));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    // An accepted close deletes the dialog, so an opener must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    ui.backWidget->setTitleHeight(36);

    m_pTip = new NoticeWidgetWithIcon(ui.backWidget);
    m_pTip->hide();
    m_pTip->setNoticeSize(260, 50);
    m_pTip->setFontSize(12, 12);

    // The timer repeats until stopped, so each way out of a scan has to stop it; stopFaceScan and
    // faceScanEnded both do.
    m_faceTimer.setSingleShot(false);
    m_sms = new SmsCodeCountdown(ui.lblRegainTime, ui.btnRegainVerifyCode, ui.captchaPlatformWidget, this);
    showAsWritten({ui.lblCompanyCode, ui.lblCompanyName, ui.lblAccount, ui.lblAccount2});
    applyLook();
    applyTexts();
    connectPages();
    connectFaceManager();
    DpiScale::scaleWidget(this);
    // "Get a new code" is wider than its design width in English.
    fitButtonToText(ui.btnRegainVerifyCode, ui.btnRegainVerifyCode->width(), 4);
    IMLOG_DEBUG << "exit fun ChangeMultiCompany::ChangeMultiCompany" << "\n";
}

ChangeMultiCompany::~ChangeMultiCompany()
{
    // Deleted while shown: no hide event reaches this class any more.
    stopFaceScan();
    // If the back panel still owns the notice, it deletes it during its own destruction, and Qt
    // then drops the pending deferred delete.
    m_pTip->deleteLater();
}

QString ChangeMultiCompany::faceLoginCompanyCode()
{
    return CommonFun::getConfigValue(CommonFun::getIMInfoIniPath(), kFaceCompanyKey, kFaceCompanyDefault).toString();
}

// Sizes here are design pixels. The constructor scales the window afterwards, so a size set later
// than that has to be scaled by its setter.
void ChangeMultiCompany::applyLook()
{
    ui.btnClose->setIconText(glyph(0xE62C), 12, 3);
    ui.macMinMaxWidget->hide();
    for (QLabel* l : {ui.lblTitle, ui.lblCompanyCode, ui.lblAccount, ui.lblAccount2})
        l->setStyleSheet(textStyle(14, "#333333"));
    ui.lblCompanyName->setStyleSheet(textStyle(12, "#333333"));
    // The box is sized by the sheet, so the scale reaches it as it reaches the text.
    ui.checkBox->setStyleSheet(QStringLiteral("QCheckBox{%1}QCheckBox::indicator{width:13px;height:13px;}")
                                   .arg(textStyle(12, "#333333")));
    ui.lblFaceStatus->setStyleSheet(textStyle(16, "#333333"));
    ui.label_3->setStyleSheet(textStyle(16, "#000000"));
    ui.lblCompanyName_2->setStyleSheet(textStyle(12, "#666666"));
    for (QLabel* l : {ui.label, ui.label_5, ui.lblverifyPhoneNum, ui.lblRegainTime, ui.label_9, ui.label_8,
                      ui.lblFaceTip})
        l->setStyleSheet(textStyle(12, "#999999"));
    ui.btnFaceAgreement->setStyleSheet(textStyle(12, "#34BB9C"));
    // The rules select by object name, so each of these buttons needs one. The disabled rule fades
    // the green to 40%, which is how the user sees that a step lacks its input or waits for an
    // answer.
    for (QPushButton* button : {ui.btnCompanyPasswdNext, ui.btnVerifyPhoneNumNext, ui.btnFaceLogin, ui.btnFaceDetect})
        button->setStyleSheet(QStringLiteral("QPushButton#%1{font-family:'微软雅黑'; font-size:14px; background:#34BB9C; "
                                             "color:#ffffff; border:none; border-radius:4px;}"
                                             "QPushButton#%1:disabled{background:rgba(52,187,156,0.40);}")
                                  .arg(button->objectName()));
    ui.btnRegainVerifyCode->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:12px; background:#ffffff; color:#34BB9C; border:none;"));

    const QString password = tr("inputPellowLoginPassword");
    ui.companyPasswdWidget->setInputInfo(password, 20, QString(), true, glyph(0xE6F1), true, false, false, false);
    ui.facePasswdWidget->setInputInfo(password, 20, QString(), true, glyph(0xE6F1), true, false, false, false);
    ui.verifyPhoneNumWidget->setInputInfo(tr("请输入验证码"), 6, QString(), true, glyph(0xE6D4), false,
                                          false, false, false);
    ui.btnCompanyPasswdBack->setIconAndText(glyph(0xE63A), tr("enterSwitchCompanyLoginPassword"), 2);
    for (CPushButtonIconEx* back : {ui.btnFaceDetectBack, ui.btnFaceLoginBack, ui.btnVerifyPhoneNumBack})
        back->setIconAndText(glyph(0xE63A), tr("return"), 2);
    ui.lblCompanyIcon->setHeadImage(QStringLiteral("Resources/images/LoginWindow/icon_company.png"));
    ui.lblFacePhone->setHeadImage(kDefaultHead);
    ui.lblFacePhone2->setHeadImage(kDefaultHead);
    // The countdown shows it once a code is sent; until then it has no seconds to show.
    ui.lblRegainTime->hide();
    // The password rule is longer than the row in some languages and at some text sizes.
    ui.label_5->setWordWrap(true);
}

// Many of these strings are translation keys, not readable text: tr returns the key itself when no
// translation is found. The text of btnCompanyPasswdNext and lblFaceTip set here is just a start
// value; later steps replace it.
void ChangeMultiCompany::applyTexts()
{
    setWindowTitle(tr("switchBusinesses"));
    ui.lblTitle->setText(tr("switchBusinesses"));
    ui.btnClose->setToolTip(tr("close"));
    ui.label->setText(tr("selectCompanyToSwitch"));
    ui.label_5->setText(tr("passwordNeedComposedOfMoreThanThreeTypes"));
    ui.btnCompanyPasswdNext->setText(tr("next"));
    ui.btnFaceDetect->setText(tr("faceLogin"));
    ui.checkBox->setText(tr("agree"));
    ui.btnFaceAgreement->setText(QStringLiteral("《") + tr("faceLoginPellowAgreement") + QStringLiteral("》"));
    ui.lblFaceStatus->setText(tr("pleaseMoveFaceToRect"));
    ui.label_9->setText(tr("workingOnCameraInLightEnvironmet"));
    ui.label_8->setText(tr("easierPassWithoutGlasses"));
    ui.lblFaceTip->setText(tr("firstUseFaceLogin"));
    ui.label_3->setText(tr("验证手机号"));
    ui.btnRegainVerifyCode->setText(tr("重新获取验证码"));
    ui.btnVerifyPhoneNumNext->setText(tr("next"));
    ui.btnFaceLogin->setText(tr("登录"));
}

void ChangeMultiCompany::connectPages()
{
    // Queued because closeEvent emits this signal while a close is still under way: slot_close
    // must call close() after that event has returned, not nested inside it.
    connect(this, &ChangeMultiCompany::signal_closeWidget, this, &ChangeMultiCompany::slot_close,
            Qt::QueuedConnection);
    connect(ui.btnClose, &CIconButtonEx::clicked, this, &ChangeMultiCompany::slot_close);
    connect(ui.macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &ChangeMultiCompany::slot_close);
    connect(ui.listView, &MultiCompanyListView::signal_ItemClicked, this, &ChangeMultiCompany::chooseCompany);
    connect(ui.btnCompanyPasswdBack, &CPushButtonIconEx::clicked, this,
            [this] { showPage(ChangeMultiCompanyForm::CompanyListPage); });
    connect(ui.btnFaceDetectBack, &CPushButtonIconEx::clicked, this,
            [this] { showPage(ChangeMultiCompanyForm::CompanyListPage); });
    // Plain showPage keeps the password page as it was left. showPasswordPage would reset it for
    // the card.
    connect(ui.btnVerifyPhoneNumBack, &CPushButtonIconEx::clicked, this,
            [this] { showPage(ChangeMultiCompanyForm::CompanyPasswdPage); });
    connect(ui.btnFaceLoginBack, &CPushButtonIconEx::clicked, this,
            [this] { showPage(ChangeMultiCompanyForm::FaceLoginPage); });

    connect(ui.companyPasswdWidget, &InputBox::signal_textChanged, this, [this](const QString& text) {
        // For a card not yet activated the box starts hidden and the button begins the SMS step,
        // so the text must not control the button. Without this test, emptying the hidden box
        // could disable it. isHidden tells of an explicit hide, so a box on a page that is not in
        // front does not count as hidden.
        if (!m_curCard.activated && ui.companyPasswdWidget->isHidden())
            return;
        ui.btnCompanyPasswdNext->setEnabled(!text.isEmpty());
    });
    connect(ui.verifyPhoneNumWidget, &InputBox::signal_textChanged, this,
            [this](const QString& text) { ui.btnVerifyPhoneNumNext->setEnabled(!text.isEmpty()); });
    connect(ui.facePasswdWidget, &InputBox::signal_textChanged, this,
            [this](const QString& text) { ui.btnFaceLogin->setEnabled(!text.isEmpty()); });
    connect(ui.btnCompanyPasswdNext, &QPushButton::clicked, this, &ChangeMultiCompany::onCompanyPasswdNext);
    connect(ui.btnVerifyPhoneNumNext, &QPushButton::clicked, this, &ChangeMultiCompany::onVerifyPhoneNumNext);
    connect(ui.btnFaceDetect, &QPushButton::clicked, this, &ChangeMultiCompany::onFaceDetect);
    connect(ui.btnFaceLogin, &QPushButton::clicked, this, &ChangeMultiCompany::onFaceLogin);
    connect(ui.btnFaceAgreement, &QPushButton::clicked, this, [] {
        auto* agreement = new FaceDetectLoginAgreement;
        agreement->showNormal();
        agreement->activateWindow();
    });
    // Consent comes before a scan.
    connect(ui.checkBox, &QCheckBox::stateChanged, this,
            [this](int state) { ui.btnFaceDetect->setEnabled(state != Qt::Unchecked); });

    // A new countdown belongs to a new code, so what was typed for the earlier one is dropped.
    connect(m_sms, &SmsCodeCountdown::countdownRestarted, ui.verifyPhoneNumWidget, &InputBox::clear);
    connect(m_sms, &SmsCodeCountdown::sendFinished, this, &ChangeMultiCompany::onSmsSent);
    connect(m_sms, &SmsCodeCountdown::captchaClosed, this,
            [this] { showPage(ChangeMultiCompanyForm::VerifyPhoneNumPage); });
    connect(&m_faceTimer, &QTimer::timeout, this, &ChangeMultiCompany::onFaceTimeout);
}

// The manager is one shared object, so its signals can arrive when this window is on another page.
// The handlers that change the page therefore act only while the face page is in front. With this
// as the context object, Qt drops the connections when the dialog is destroyed.
void ChangeMultiCompany::connectFaceManager()
{
    CFaceDetectMgr* manager = CFaceDetectMgr::instance();
    connect(manager, &CFaceDetectMgr::signal_initCameraResult, this, [this](bool bResult) {
        if (bResult) {
            // From here on slot_CheckPasswordFinish reads the password from the face page's box;
            // chooseCompany sets the flag back.
            m_bFacePwdInUse = true;
        } else if (ui.stackedWidget->currentIndex() == ChangeMultiCompanyForm::FaceDetectPage) {
            faceScanEnded();
            showPasswordPage();
        }
    });
    connect(manager, &CFaceDetectMgr::signal_sendCatchImage, this, &ChangeMultiCompany::onCatchImage);
    // The loop variable has one type for the whole list, so the three signals must keep the same
    // signature.
    for (auto check : {&CFaceDetectMgr::singal_checkEyeStation, &CFaceDetectMgr::singal_checkMouthStation,
                       &CFaceDetectMgr::singal_checkShakeHead})
        connect(manager, check, this, [this] { ui.lblFaceStatus->setText(tr("recognition")); });
    // Once the picture is taken the time limit no longer applies. m_bFaceScanning stays true, so
    // leaving the page before the result still closes the manager's thread.
    connect(manager, &CFaceDetectMgr::singal_capturePicture, this, [this] { m_faceTimer.stop(); });
    connect(manager, &CFaceDetectMgr::sign_KorvelFaceDetect_compareingroupFinish, this,
            [this](bool bResult, int nCode, QString, QString, float score, float threshold) {
                onCompareFinished(bResult, nCode, score, threshold);
            });
    connect(manager, &CFaceDetectMgr::signal_faceUpdateFinished, this, &ChangeMultiCompany::onFaceUpdateFinished);
}

void ChangeMultiCompany::setCompanyList(QList<MULTIPLEVCARD> list)
{
    ui.listView->setCompanyList(list);
    showPage(ChangeMultiCompanyForm::CompanyListPage);
}

// Showing the face page does not start a scan. Callers switch to it first and then call
// startFaceScan; the other way round, they would start a scan while another page is in front.
void ChangeMultiCompany::showPage(ChangeMultiCompanyForm::Page page)
{
    // Leaving the face page by its back button or any other way ends its scan.
    if (page != ChangeMultiCompanyForm::FaceDetectPage)
        stopFaceScan();
    ui.stackedWidget->setCurrentIndex(page);
}

void ChangeMultiCompany::showTip(const QString& text)
{
    const QPoint back = ui.backWidget->pos();
    const QPoint inBack(back.x() + DpiScale::scaleValue(20), back.y() + DpiScale::scaleValue(50));
    m_pTip->setNoticeText(glyph(0xF657), text, 5, false);
    m_pTip->move(mapToGlobal(ui.backWidget->mapToParent(inBack)));
    m_pTip->showNotice();
}

void ChangeMultiCompany::chooseCompany(const MULTIPLEVCARD& card)
{
    IMLOG_DEBUG << "entry fun ChangeMultiCompany::chooseCompany " << card.companyCode << "\n";
    m_bFacePwdInUse = false;
    // Picking the company already in use does nothing: the list stays in front and m_curCard is
    // unchanged.
    if (card.companyCode == CommonFun::getCompanyCode())
        return;
    m_curCard = card;
    // An enrolment noted for an earlier card must not carry over to this one.
    m_bEnrolAfterCheck = false;
    // The label gets rich text for the black number, so the number is escaped; a "<" in it would
    // otherwise be read as markup.
    ui.lblverifyPhoneNum->setText(
        tr("enterVerifiyCodeandValidfivemin")
            .arg(QStringLiteral("<font color='#000000'>%1</font>").arg(card.mobile.toHtmlEscaped())));
    // The helper needs the number before onCompanyPasswdNext calls send.
    m_sms->setMobile(card.mobile);
    if (isFaceLoginAccount(card)) {
        const DBLoginData saved = DBLoginInfo::getLoginAccount(card.userId);
        for (QLabel* label : {ui.lblAccount, ui.lblAccount2})
            InertText::plain(label);
        ui.lblAccount->setText(InertText::shown(card.employeeCode));
        ui.lblAccount2->setText(InertText::shown(card.employeeCode));
        const QString photo = saved.photoUrl.isEmpty() ? kDefaultHead : saved.photoUrl;
        ui.lblFacePhone->setHeadImage(photo);
        ui.lblFacePhone2->setHeadImage(photo);
        ui.checkBox->setChecked(true);
        // stateChanged fires only on a change, so a box that was already ticked would not enable
        // the button by itself.
        ui.btnFaceDetect->setEnabled(true);
        showPage(ChangeMultiCompanyForm::FaceLoginPage);
        return;
    }
    showPasswordPage();
}

// Face login needs the configured company and a saved user row that agrees with the card in
// company, phone, user id and account. The first such row decides: if its LoginType is 1, the
// answer is false and later rows are not looked at.
bool ChangeMultiCompany::isFaceLoginAccount(const MULTIPLEVCARD& card) const
{
    const QString faceCompany = faceLoginCompanyCode();
    // An empty setting turns face login off. Without this test, a card with an empty company code
    // would match it.
    if (faceCompany.isEmpty() || card.companyCode != faceCompany)
        return false;
    for (const UserUIDData& row : CAllUserInfoDB::getAllUser()) {
        if (row.Enterprise == faceCompany && row.PhoneNum == card.mobile && row.Uid == card.userId &&
            row.Account == card.employeeCode)
            return row.LoginType == kFaceLoginType;
    }
    return false;
}

// Resets the password page for m_curCard, dropping typed text and hiding the password rule. Use
// showPage instead when the page's state has to survive, as after the SMS check.
void ChangeMultiCompany::showPasswordPage()
{
    showPage(ChangeMultiCompanyForm::CompanyPasswdPage);
    for (QLabel* label : {ui.lblCompanyCode, ui.lblCompanyName})
        InertText::plain(label);
    // No more than three lines of the dialog's width can show.
    const int shownChars = InertText::charsFor(width(), 3);
    ui.lblCompanyCode->setText(InertText::shown(m_curCard.companyCode, shownChars, 3));
    ui.lblCompanyName->setText(InertText::shown(m_curCard.companyName, shownChars, 3));
    ui.companyPasswdWidget->clear();
    ui.label_5->hide();
    // An activated card needs its existing password, so the button waits for text. Any other card
    // has no password to type yet: the box is hidden and the button, enabled at once, leads to the
    // SMS step.
    if (m_curCard.activated) {
        ui.companyPasswdWidget->show();
        ui.companyPasswdWidget->setPlaceholderText(tr("inputPellowLoginPassword"));
        ui.btnCompanyPasswdNext->setText(tr("next"));
        ui.btnCompanyPasswdNext->setEnabled(false);
    } else {
        ui.companyPasswdWidget->hide();
        ui.btnCompanyPasswdNext->setText(tr("settingLoginPassword"));
        ui.btnCompanyPasswdNext->setEnabled(true);
    }
}

// One button has three jobs. For an activated card it checks the typed password. For another card
// the first press finds the box hidden and sends an SMS code; after slot_checkSmsVerifyCodeFinish
// has shown the box, the next press sends the new password.
void ChangeMultiCompany::onCompanyPasswdNext()
{
    if (m_curCard.activated) {
        // Blocks a second request while this one runs; slot_CheckPasswordFinish enables the button
        // again.
        ui.btnCompanyPasswdNext->setEnabled(false);
        checkPassword(ui.companyPasswdWidget->text());
    } else if (!ui.companyPasswdWidget->isHidden()) {
        ui.btnCompanyPasswdNext->setEnabled(false);
        const QString cipher = CommonFun::rsaEncryptByPublicKey(ui.companyPasswdWidget->text());
        const QString mac = CommonFun::getMacAddress();
        // Percent-encoding changes reserved characters, "+" to "%2B" for example, and yields plain
        // ASCII, so fromLatin1 loses nothing. m_strOperationCode comes from the SMS check that
        // opened this branch.
        const SetPasswordParam param{m_curCard.mobile,
                                     m_curCard.userId,
                                     m_curCard.companyCode,
                                     QString::fromLatin1(QUrl::toPercentEncoding(cipher)),
                                     QString(),
                                     m_strOperationCode,
                                     mac,
                                     mac};
        // The lambda reports a failed call to the same slot as a real answer, so the button is
        // enabled again in both cases.
        auto* request = oneCall<HttpSetPassword>(this, &HttpSetPassword::signal_OnRequestFinish, [this] {
            slot_setPasswordFinish(HttpSetPassword::CALL_FAILED, SetPasswordResult());
        });
        connect(request, &HttpSetPassword::signal_OnRequestFinish, this, &ChangeMultiCompany::slot_setPasswordFinish);
        request->setPassword(param);
    } else {
        showPage(ChangeMultiCompanyForm::VerifyPhoneNumPage);
        m_sms->send();
    }
}

// Serves the password page and the face page alike; slot_CheckPasswordFinish tells them apart by
// the flags. The fallback passes an empty error code, which ends in the general server message.
void ChangeMultiCompany::checkPassword(const QString& password)
{
    auto* request = oneCall<HttpFaceDetect>(this, &HttpFaceDetect::signal_CheckPasswordFinish,
                                            [this] { slot_CheckPasswordFinish(false, QString()); });
    connect(request, &HttpFaceDetect::signal_CheckPasswordFinish, this, &ChangeMultiCompany::slot_CheckPasswordFinish);
    request->checkPassword(m_curCard.userId, CommonFun::rsaEncryptByPublicKey(password));
}

// A sent code brings the code page to the front, also after a captcha, with an empty box. The
// daily limit, a wrong number and other failures leave the page as it is and show a tip.
void ChangeMultiCompany::onSmsSent(SmsCodeCountdown::Outcome outcome)
{
    switch (outcome) {
    case SmsCodeCountdown::Sent:
        showPage(ChangeMultiCompanyForm::VerifyPhoneNumPage);
        ui.verifyPhoneNumWidget->clear();
        break;
    case SmsCodeCountdown::DailyLimit:
        showTip(tr("CannotSendSMSOutofNum"));
        break;
    case SmsCodeCountdown::CaptchaNeeded:
        showPage(ChangeMultiCompanyForm::VerifyImagePage);
        break;
    case SmsCodeCountdown::WrongNumber:
        showTip(tr("inputPhoneNumberError"));
        break;
    case SmsCodeCountdown::OtherFailure:
        showTip(tr("currentNetCannotUsed"));
        break;
    }
}

void ChangeMultiCompany::onVerifyPhoneNumNext()
{
    const QString code = ui.verifyPhoneNumWidget->text();
    // A code of any other length is refused here without a request: "12345" has 5 characters, so
    // the tip shows and the button stays enabled.
    if (code.size() != 6) {
        showTip(tr("verifyCodeErrorInputAgain"));
        return;
    }
    ui.btnVerifyPhoneNumNext->setEnabled(false);
    auto* request = oneCall<HttpCheckSmsVerifyCode>(this, &HttpCheckSmsVerifyCode::signal_OnRequestFinish,
                                                    [this] { slot_checkSmsVerifyCodeFinish(-1, {}); });
    connect(request, &HttpCheckSmsVerifyCode::signal_OnRequestFinish, this,
            &ChangeMultiCompany::slot_checkSmsVerifyCodeFinish);
    request->checkSmsVerifyCode({m_curCard.mobile, code, QStringLiteral("1")});
}

void ChangeMultiCompany::slot_checkSmsVerifyCodeFinish(int iCode, CheckSmsVerifyCodeResult result)
{
    ui.btnVerifyPhoneNumNext->setEnabled(true);
    // Both the call and the answer inside it must report 0. A failed call arrives as -1 with an
    // empty result, so iCode alone is enough to reject it.
    if (iCode != 0 || result.code != 0) {
        // Drops the operation code of an earlier check, so that a later password request cannot
        // send it.
        m_strOperationCode.clear();
        showTip(tr("verifiyCodeIncorrecTorExpired"));
        return;
    }
    m_strOperationCode = result.operationCode;
    ui.verifyPhoneNumWidget->clear();
    // showPasswordPage would hide the box again. Showing it here is what makes the next press of
    // the button set the password.
    showPage(ChangeMultiCompanyForm::CompanyPasswdPage);
    ui.companyPasswdWidget->show();
    ui.label_5->show();
}

void ChangeMultiCompany::slot_setPasswordFinish(int iCode, SetPasswordResult)
{
    ui.btnCompanyPasswdNext->setEnabled(true);
    // The password is read from the box when the answer arrives, so nothing may clear the box
    // while the request runs.
    if (iCode == 0)
        emit signal_relogin(m_curCard.companyCode, m_curCard.userId, ui.companyPasswdWidget->text());
    else if (iCode == 1)
        showTip(QStringLiteral("密码设置失败"));
    else
        showTip(tr("systemExceptionTryAgainLater"));
}

// Handles the answer for both password boxes. On success it either starts the enrolment scan or
// asks for the new sign-in.
void ChangeMultiCompany::slot_CheckPasswordFinish(bool bSuccess, QString strErrorCode)
{
    ui.btnCompanyPasswdNext->setEnabled(true);
    if (!bSuccess) {
        if (strErrorCode == QLatin1String("10002"))
            showTip(tr("accountLock"));
        else if (strErrorCode == QLatin1String("10001"))
            showTip(tr("passwdError"));
        else if (strErrorCode == QLatin1String("10003"))
            showTip(tr("netLinkTimeout"));
        else
            showTip(tr("serverexception"));
        return;
    }
    // The password is right, but the face still has to be enrolled, so signal_relogin waits for
    // slot_faceUpdateSuccess. The text in facePasswdWidget must stay until then, because the
    // upload and the signal both read it.
    if (m_bEnrolAfterCheck) {
        showPage(ChangeMultiCompanyForm::FaceDetectPage);
        startFaceScan(true);
        return;
    }
    // The flag is true once a camera has started for this card, and then the password was typed on
    // the face page.
    const InputBox* box = m_bFacePwdInUse ? ui.facePasswdWidget : ui.companyPasswdWidget;
    emit signal_relogin(m_curCard.companyCode, m_curCard.userId, box->text());
}

// Counts the cameras that give a name and are not screen capture devices. Of two devices, one a
// screen capture, one is usable and the scan starts; with none, the user goes to the password
// page.
void ChangeMultiCompany::onFaceDetect()
{
    int usable = 0;
    const int count = CCameraDS::cameraCount();
    for (int i = 0; i < count; ++i) {
        char name[1024] = {};
        if (CCameraDS::cameraName(i, name, sizeof name) > 0 && !CCameraDS::isScreenCaptureName(name))
            ++usable;
    }
    if (usable == 0) {
        showPasswordPage();
        return;
    }
    showPage(ChangeMultiCompanyForm::FaceDetectPage);
    // Clears the last picture of an earlier scan before the new one delivers its first.
    ui.faceCollectWidget->setPixmap(QPixmap());
    ui.faceCollectWidget->update();
    startFaceScan(false);
}

// enrol true collects a picture for the account, handled in onFaceUpdateFinished; false compares
// the face, handled in onCompareFinished. The time limit, 15000 ms by default, holds for both.
void ChangeMultiCompany::startFaceScan(bool enrol)
{
    m_faceTimer.start(m_nFaceScanMs);
    // Set before the manager is called: if it reported a camera failure during the call, setting
    // the flag afterwards would mark an ended scan as running.
    m_bFaceScanning = true;
    if (enrol) {
        CFaceDetectMgr::instance()->faceUpdate(m_curCard.userId, QString(), false);
    } else {
        const DBLoginData saved = DBLoginInfo::getLoginAccount(m_curCard.userId);
        CFaceDetectMgr::instance()->beginFaceDetectLogin(m_curCard.userId, saved.displayname, false);
    }
}

void ChangeMultiCompany::onCatchImage(int nAngleScore, int nClarityScore, int, QPixmap img, int nStatues)
{
    ui.faceCollectWidget->setPixmap(img);
    ui.faceCollectWidget->update();
    // The first fault found gives the hint, so position comes before light. Angle 7 with clarity 2
    // asks for better light; angle 7, clarity 3 and status 3 ask for a blink, while status 1 shows
    // recognition.
    if (nAngleScore < 6)
        ui.lblFaceStatus->setText(tr("pleaseMoveFaceToRect"));
    else if (nClarityScore < 3)
        ui.lblFaceStatus->setText(tr("correctCamAdjustLight"));
    else if (nStatues == 0 || nStatues == 3)
        ui.lblFaceStatus->setText(tr("pleaseBlink"));
    else
        ui.lblFaceStatus->setText(tr("recognition"));
}

// Each outcome leads to the password page of the face login; the score changes only the text above
// the box. With a threshold of 0.7, a score of 0.8 asks to confirm by password and 0.6 says that
// the face login failed.
void ChangeMultiCompany::onCompareFinished(bool bResult, int nCode, float score, float threshold)
{
    if (ui.stackedWidget->currentIndex() != ChangeMultiCompanyForm::FaceDetectPage)
        return;
    // Has to come before showPage, which would otherwise take the scan as still running and close
    // the manager's thread.
    faceScanEnded();
    showPage(ChangeMultiCompanyForm::FacePasswdPage);
    QString tip = tr("faceLoginErrorInputPasswd");
    if (bResult && nCode == 0) {
        // A NaN compares false, so it counts as below.
        if (score >= threshold)
            tip = tr("enterPasswdConfirmInformation");
    } else if (bResult && (nCode == 17 || nCode == 28 || nCode == 37)) {
        // These codes are treated as a first use: the next correct password starts an enrolment
        // scan. The flag stays set until another card is chosen, so a failed enrolment can be
        // tried again by entering the password.
        m_bEnrolAfterCheck = true;
        tip = tr("firstUseFaceLogin");
    }
    ui.lblFaceTip->setText(tip);
}

void ChangeMultiCompany::onFaceLogin()
{
    checkPassword(ui.facePasswdWidget->text());
}

// The result flag is ignored; the picture itself decides. A null picture or a failed JPG encoding
// leaves the string empty and ends in the failure branch below.
void ChangeMultiCompany::onFaceUpdateFinished(bool, QPixmap img)
{
    if (ui.stackedWidget->currentIndex() != ChangeMultiCompanyForm::FaceDetectPage)
        return;
    faceScanEnded();
    QString picture;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!img.isNull() && buffer.open(QIODevice::WriteOnly) && img.save(&buffer, "JPG"))
        picture = QString::fromLatin1(jpeg.toBase64());
    const QString password = ui.facePasswdWidget->text();
    if (picture.isEmpty() || password.isEmpty()) {
        // Nothing would be sent, so nothing would answer.
        slot_faceUpdateSuccess(false, HttpFaceDetect::NO_ANSWER, QString(), 0);
        return;
    }
    auto* request = oneCall<HttpFaceDetect>(this, &HttpFaceDetect::signal_updateRecpgnitionFinish, [this] {
        slot_faceUpdateSuccess(false, HttpFaceDetect::NO_ANSWER, QString(), 0);
    });
    connect(request, &HttpFaceDetect::signal_updateRecpgnitionFinish, this, &ChangeMultiCompany::slot_faceUpdateSuccess);
    request->updateRecpgnition(m_curCard.userId, QString(), CommonFun::rsaEncryptByPublicKey(password), picture, 0);
}

// Success needs both values. On failure the user is back at the password box, and since
// m_bEnrolAfterCheck is still set, a correct password starts another enrolment scan.
void ChangeMultiCompany::slot_faceUpdateSuccess(bool bSuccess, int nCode, QString, int)
{
    if (bSuccess && nCode == 0) {
        emit signal_relogin(m_curCard.companyCode, m_curCard.userId, ui.facePasswdWidget->text());
        return;
    }
    showPage(ChangeMultiCompanyForm::FacePasswdPage);
    ui.lblFaceTip->setText(tr("faceUpdateFailed"));
    showTip(tr("faceUpdateFailed"));
}

// Covers both the comparing and the enrolling scan, and leaves the password as the way on.
void ChangeMultiCompany::onFaceTimeout()
{
    stopFaceScan();
    showPage(ChangeMultiCompanyForm::FacePasswdPage);
    ui.lblFaceTip->setText(tr("faceLoginTimeOutInputPasswd"));
}

void ChangeMultiCompany::stopFaceScan()
{
    m_faceTimer.stop();
    // The manager is shared, so its thread is closed only for a scan that this window started.
    // This also makes repeated calls harmless, as when onFaceTimeout stops the scan and showPage
    // then asks again.
    if (!m_bFaceScanning)
        return;
    // Cleared before the manager is called, so a call that comes back here meanwhile finds nothing
    // to stop.
    m_bFaceScanning = false;
    CFaceDetectMgr::instance()->closeFaceDetectThread();
}

void ChangeMultiCompany::faceScanEnded()
{
    m_faceTimer.stop();
    m_bFaceScanning = false;
}

void ChangeMultiCompany::slot_close()
{
    // Lets closeEvent accept the close that follows. The window's own close buttons come straight
    // here, without signal_closeWidget.
    m_bConfirmClose = false;
    close();
}

void ChangeMultiCompany::closeEvent(QCloseEvent* event)
{
    // A close from elsewhere, such as the system's, is refused at first and announced by
    // signal_closeWidget. The queued slot_close then clears the flag and closes again, and that
    // second event is accepted, which deletes the dialog.
    if (m_bConfirmClose) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    QWidget::closeEvent(event);
}

void ChangeMultiCompany::hideEvent(QHideEvent* event)
{
    // A close (which hides) or a hide; a minimised window is hidden by the system instead.
    if (!event->spontaneous())
        stopFaceScan();
    QWidget::hideEvent(event);
}

void ChangeMultiCompany::changeEvent(QEvent* event)
{
    // The camera serves only a window that shows: a minimise ends the scan, and the password
    // page says why when the window returns.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_bFaceScanning) {
        stopFaceScan();
        showPage(ChangeMultiCompanyForm::FacePasswdPage);
        ui.lblFaceTip->setText(tr("faceLoginStoppedMinimisedInputPasswd"));
    }
    QWidget::changeEvent(event);
}

void ChangeMultiCompany::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // The window can be dragged by an area as large as the back panel. It is measured at each
    // press, so it follows the scaled size.
    m_drag.press(this, event, QRect(0, 0, ui.backWidget->width(), ui.backWidget->height()));
}

void ChangeMultiCompany::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void ChangeMultiCompany::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
