/*
 * Runs a single window for registering a company, adding team members, showing a pending join
 * application or joining by company code; the mode given to the constructor picks the title, texts
 * and first page. Next buttons check the input locally, send one request and leave it to a finish
 * slot to report a failure or move to another page. State is carried between steps: the operation
 * code from the SMS check goes into the registration, and the password stays in its line edit
 * until it is registered or used to join. Registration and a completed join emit signal_loginAgain
 * with the new credentials before the window closes.
 */
#include "company/AddCompanyMemberWidget.h"

#include "common/InertText.h"
#include "company/CompanyRequest.h"
#include "company/CompanyShared.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/NoticeWidgetWithIcon.h"
#include "http/HttpAddEmployee.h"
#include "http/HttpGetCompanyInfoByInviteCode.h"
#include "http/HttpJoinCompany.h"
#include "notify/PopupText.h"
#include "qcef/CaptchaPlatformWidget.h"

#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QUrl>

namespace {

const QString kAccent = QStringLiteral("#34BB9C");
// %1 is the pixel size and %2 the colour. Chained arg calls fill the lowest number first, so
// arg(16).arg("#000000") gives 16px black text; swapping the calls would put the colour into
// font-size.
const QString kTextStyle = QStringLiteral("font-family:'微软雅黑'; font-size:%1px;border:none; color:%2;");

// pixelSize before scaling: fonts set in code are not reached by the tree's scaling.
void setGlyph(QLabel* label, ushort code, int pixelSize)
{
    // The codes lie in the Unicode private use area, so an ordinary text font has no such symbol;
    // the label needs the icon font to draw it.
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(DpiScale::scaleValue(pixelSize));
    label->setFont(font);
    label->setText(glyph(code));
}

} // namespace

// The order matters: setupUi creates the widgets, m_sms is built from three of them, connectPages
// connects m_sms, and only then may the mode switch call send(), so that its outcome finds
// onSmsSent connected.
AddCompanyMemberWidget::AddCompanyMemberWidget(int mode, const QString& mobile, const QString& userName,
                                               const QString& companyName, const QString& companyAdmin,
                                               QWidget* parent)
    : QWidget(parent), m_mode(mode), m_mobile(mobile), m_userName(userName)
{
    ui.setupUi(this);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/pellow.png")));
    // An accepted close deletes the object, so it has to be created with new, and a caller that
    // keeps a pointer needs one that notices the deletion, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a frame the system offers no title bar to drag; the mouse handlers at the end of the
    // file take over that job.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    ui.backWidget->setTitleHeight(36);
    ui.btnClose->setIconText(glyph(0xE62C), 12, 3);
    ui.btnClose->setToolTip(tr("close"));
    ui.macMinMaxWidget->hide();

    // One notice is created here and reused by showNotice for each message; backWidget owns it.
    m_notice = new NoticeWidgetWithIcon(ui.backWidget);
    m_notice->hide();
    m_notice->setNoticeSize(260, 50);
    m_notice->setFontSize(12, 12);
    // Lets only digits be typed. It does not limit the length or the first digit, which
    // onAddMember checks.
    ui.memberPhoneNumLineEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), ui.memberPhoneNumLineEdit));

    showAsWritten({ui.label_17, ui.label_24, ui.label_25, ui.label_37});
    m_sms = new SmsCodeCountdown(ui.lblRegainTime, ui.btnRegainVerifyCode, ui.captchaPlatformWidget, this);
    m_sms->setMobile(m_mobile);
    applyLook();
    connectPages();

    // A mode outside these four keeps the form's default title, texts and page, and is still
    // scaled below.
    switch (m_mode) {
    case RegisterEnterprise:
        setWindowTitle(tr("registerEnterprise"));
        ui.label_10->setText(tr("registerEnterprise"));
        ui.label_16->setText(tr("enterVerifiyCodeandValidfivemin").arg(m_mobile));
        ui.lblSetPasswordPhoneNum->setText(tr("setPasswordForpellowAccount").arg(m_mobile));
        // The first code is requested as the window opens, without a click. The outcome arrives in
        // onSmsSent, which may switch to the captcha page.
        m_sms->send();
        showPage(AddCompanyMemberForm::VerifyPhoneNumPage);
        break;
    case AddTeamMember:
        setWindowTitle(tr("addTeamMember"));
        ui.label_10->setText(tr("addTeamMember"));
        ui.label_2->setText(tr("getAllPartenersToPellow"));
        ui.label_9->setText(tr("downloadTheLinkInMessage"));
        // Both member fields start empty; their textChanged handlers enable the button later.
        ui.btnAddMember2->setEnabled(false);
        showPage(AddCompanyMemberForm::AddMember1Page);
        break;
    case PendingJoinApplication:
        setWindowTitle(tr("joinCompany"));
        ui.label_10->setText(tr("joinCompany"));
        ui.label_17->setText(tr("hasJoinedAndCanenter").arg(m_mobile));
        for (QLabel* label : {ui.label_24, ui.label_25})
            InertText::plain(label);
        // Both names come from the caller, not from the translations, so they go through InertText
        // before being shown.
        ui.label_24->setText(InertText::shown(InertText::drawnName(companyName)));
        ui.label_25->setText(InertText::shown(InertText::drawnName(companyAdmin)));
        showPage(AddCompanyMemberForm::ToAuditPage);
        break;
    case JoinByEnterpriseCode:
        setWindowTitle(tr("joinCompany"));
        ui.label_10->setText(tr("joinCompany"));
        // This mode skips the SMS step and starts on the password page; onPasswordNext then
        // branches to the company code instead of the company name.
        ui.lblSetPasswordPhoneNum->setText(tr("passwordUsedWhenAfterJoinCompany"));
        showPage(AddCompanyMemberForm::SetPasswordPage);
        break;
    default:
        break;
    }
    // Comes last, when the sizes and style sheets above are in place. Pixel values used later,
    // such as the offsets in showNotice, have to go through DpiScale::scaleValue themselves.
    DpiScale::scaleWidget(this);
}

AddCompanyMemberWidget::~AddCompanyMemberWidget() = default;

void AddCompanyMemberWidget::applyLook()
{
    // findChildren searches the whole tree, so a line edit added to any page gets this look
    // without being listed.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setStyleSheet(QStringLiteral("QLineEdit{font-size: 12px;font-family:'microsoft yahei';border:none;}"));
    for (QLabel* icon : {ui.label_18, ui.label_13, ui.label_23, ui.label_5})
        setGlyph(icon, 0xE637, 14);
    setGlyph(ui.label_6, 0xE602, 14);
    for (QLabel* title : {ui.label_15, ui.label_11, ui.label_21, ui.label, ui.label_4, ui.label_8, ui.label_12,
                          ui.label_27, ui.label_31, ui.label_33})
        title->setStyleSheet(kTextStyle.arg(16).arg(QStringLiteral("#000000")));
    ui.label_36->setStyleSheet(kTextStyle.arg(16).arg(kAccent));
    for (QLabel* hint : {ui.label_16, ui.lblRegainTime, ui.lblSetPasswordPhoneNum, ui.label_14, ui.label_22, ui.label_2,
                         ui.label_9, ui.label_17, ui.label_25, ui.label_28, ui.label_32, ui.label_34, ui.label_37,
                         ui.label_38})
        hint->setStyleSheet(kTextStyle.arg(12).arg(QStringLiteral("#999999")));
    ui.label_24->setStyleSheet(kTextStyle.arg(14).arg(kAccent));
    // Both %1 places receive the object name, for example QPushButton#btnAddMember1, so a button
    // needs a unique, non-empty name. The paler :disabled rule is what shows the user that a step
    // is not ready yet.
    for (QPushButton* button : {ui.btnVerifyPhoneNumNext, ui.btnSetPasswordNext, ui.btnFillCompanyNext, ui.btnAddMember1,
                                ui.btnAddMember2, ui.btnContinueToAdd, ui.btnToAuditNext, ui.btnEnterCompanyCodeNext,
                                ui.btnAuditStatusNext, ui.btnJoinSuccessNext})
        button->setStyleSheet(QStringLiteral("QPushButton#%1{font-family:'微软雅黑'; font-size:14px; background:#34BB9C; "
                                             "color:#ffffff; border:none; border-radius:4px;}"
                                             "QPushButton#%1:disabled{background:rgba(52,187,156,0.40); color:#ffffff;}")
                                  .arg(button->objectName()));
    ui.btnRegainVerifyCode->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:12px; background:#ffffff; color:#34BB9C; border:none;"));
    ui.btnLaterOnAdd->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:12px; background:#ffffff; color:#999999; border:none;"));
    ui.btnFinishAdding->setStyleSheet(QStringLiteral("font-family:'微软雅黑'; font-size:14px; background:#F2F3F5; "
                                                     "color:#7A8499; border:1px solid #CBCBCB; border-radius:4px;"));
    // The sheet names no font family on purpose of the glyph: a family in a style sheet overrides
    // setFont, and the icon font set below would be lost.
    ui.btnShowPassword->setStyleSheet(QStringLiteral("font-size:14px;border:none;"));
    QFont eye = CommonFun::getIconFont();
    eye.setPixelSize(DpiScale::scaleValue(16));
    ui.btnShowPassword->setFont(eye);
    ui.btnShowPassword->setText(glyph(0xF66F));
    // Stays hidden until the password text first changes; the handler in connectPages shows it.
    ui.btnShowPassword->hide();
    // Echo mode and glyph belong together: hidden text goes with 0xF66F, visible text with 0xF671.
    // onShowPassword changes both at once.
    ui.setPasswordLineEdit->setEchoMode(QLineEdit::Password);
    ui.btnFillCompanyBack->setIconAndText(glyph(0xE63A), tr("return"), 2);
    // The relative path is resolved against the working directory. If the image cannot be loaded
    // the pixmap is null and label_3 keeps what it had.
    const QPixmap invite(QStringLiteral("Resources/images/LoginWindow/addCompany.png"));
    if (!invite.isNull())
        ui.label_3->setPixmap(invite.scaled(ui.label_3->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    setGlyph(ui.label_7, 0xF65A, 64);
    ui.label_7->setStyleSheet(QStringLiteral("QLabel#label_7{color:#34BB9C;}"));
    setGlyph(ui.label_29, 0xF65A, 15);
    ui.label_29->setStyleSheet(QStringLiteral("QLabel#label_29{color:#34BB9C;}"));
    setGlyph(ui.label_30, 0xF6ED, 5);
    ui.label_30->setStyleSheet(QStringLiteral("QLabel#label_30{color:#D8D8D8;}"));
    setGlyph(ui.label_35, 0xF636, 58);
    ui.label_35->setStyleSheet(QStringLiteral("QLabel#label_35{color:#34BB9C;}"));
    // The id selector keeps the border on the box itself; a bare declaration would be inherited by
    // the rules of the widgets inside it as well.
    ui.widget_11->setStyleSheet(QStringLiteral("QWidget#widget_11{border:1px solid #E1E2E1; border-radius:5px;}"));
    ui.label_26->setStyleSheet(QStringLiteral("font-family:'微软雅黑'; font-size:12px;border:1px solid #E1E2E1; "
                                              "border-radius:2px; background:#EBEBEB; color:#9B9B9B;"));
    for (QFrame* line : {ui.line, ui.line_2, ui.line_3, ui.line_4, ui.line_6, ui.line_7, ui.line_8})
        line->setStyleSheet(QStringLiteral("QFrame#%1{ border:1px solid #E1E2E1;}").arg(line->objectName()));
}

// Called once from the constructor, after m_sms exists; a second call would double the connections
// and thus the requests sent per click.
void AddCompanyMemberWidget::connectPages()
{
    connect(ui.btnClose, &CIconButtonEx::clicked, this, &AddCompanyMemberWidget::slot_close);
    connect(ui.macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &AddCompanyMemberWidget::slot_close);
    // closeEvent emits this signal while a close is still being handled. The queued connection
    // lets that event finish first, so slot_close starts a fresh close from the event loop.
    connect(this, &AddCompanyMemberWidget::signal_closeWidget, this, &AddCompanyMemberWidget::slot_close,
            Qt::QueuedConnection);

    // SMS code.
    connect(m_sms, &SmsCodeCountdown::countdownRestarted, ui.verifyPhoneNumLineEdit, &QLineEdit::clear);
    connect(m_sms, &SmsCodeCountdown::sendFinished, this, &AddCompanyMemberWidget::onSmsSent);
    // Leaving the captcha brings the user back to the code page, where a new code can be
    // requested.
    connect(m_sms, &SmsCodeCountdown::captchaClosed, this,
            [this] { showPage(AddCompanyMemberForm::VerifyPhoneNumPage); });
    // Any text enables the button; the exact length is checked in onVerifyNext. When a restarted
    // countdown clears the field, this handler also disables the button again.
    connect(ui.verifyPhoneNumLineEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui.btnVerifyPhoneNumNext->setEnabled(!text.isEmpty()); });
    connect(ui.btnVerifyPhoneNumNext, &QPushButton::clicked, this, &AddCompanyMemberWidget::onVerifyNext);

    // Password.
    connect(ui.setPasswordLineEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui.btnSetPasswordNext->setEnabled(!text.isEmpty());
        // Shown from the first change on, and it stays visible even if the field is emptied
        // afterwards.
        ui.btnShowPassword->show();
    });
    connect(ui.btnShowPassword, &QPushButton::clicked, this, &AddCompanyMemberWidget::onShowPassword);
    connect(ui.btnSetPasswordNext, &QPushButton::clicked, this, &AddCompanyMemberWidget::onPasswordNext);

    // Company name: nothing to send until a name is typed.
    ui.btnFillCompanyNext->setEnabled(false);
    // Counts UTF-16 units, so a Chinese character normally counts as one: three characters leave
    // the button disabled, four enable it.
    connect(ui.companyNameLineEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui.btnFillCompanyNext->setEnabled(text.size() >= 4); });
    connect(ui.btnFillCompanyBack, &CPushButtonIconEx::clicked, this,
            [this] { showPage(AddCompanyMemberForm::SetPasswordPage); });
    connect(ui.btnFillCompanyNext, &QPushButton::clicked, this, &AddCompanyMemberWidget::onRegister);

    // Members.
    connect(ui.btnAddMember1, &QPushButton::clicked, this, [this] { showPage(AddCompanyMemberForm::AddMember2Page); });
    connect(ui.btnLaterOnAdd, &QPushButton::clicked, this, &QWidget::close);
    connect(ui.memberPhoneNumLineEdit, &QLineEdit::textChanged, this, [this](const QString& phone) {
        ui.btnAddMember2->setEnabled(!phone.isEmpty() && !ui.memberNameLineEdit->text().isEmpty());
    });
    connect(ui.memberNameLineEdit, &QLineEdit::textChanged, this, [this](const QString& name) {
        ui.btnAddMember2->setEnabled(!name.isEmpty() || !ui.memberPhoneNumLineEdit->text().isEmpty());
    });
    connect(ui.btnAddMember2, &QPushButton::clicked, this, &AddCompanyMemberWidget::onAddMember);
    // Clearing the filled fields fires their textChanged handlers, which leave btnAddMember2
    // disabled for the next member.
    connect(ui.btnContinueToAdd, &QPushButton::clicked, this, [this] {
        ui.memberPhoneNumLineEdit->clear();
        ui.memberNameLineEdit->clear();
        showPage(AddCompanyMemberForm::AddMember2Page);
    });
    connect(ui.btnFinishAdding, &QPushButton::clicked, this, &QWidget::close);
    connect(ui.btnToAuditNext, &QPushButton::clicked, this, &QWidget::close);

    // Joining.
    connect(ui.enterCompanyCodeLineEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { ui.btnEnterCompanyCodeNext->setEnabled(text.size() >= 4); });
    connect(ui.btnEnterCompanyCodeNext, &QPushButton::clicked, this, &AddCompanyMemberWidget::onCompanyCodeNext);
    // slot_joinCompanyFinish stores m_joinedUserId before it shows this page. The password is read
    // from its field here, so the field must not be cleared between the password step and this
    // click.
    connect(ui.btnJoinSuccessNext, &QPushButton::clicked, this, [this] {
        emit signal_loginAgain(QString(), m_joinedUserId, ui.setPasswordLineEdit->text());
        close();
    });
    connect(ui.btnAuditStatusNext, &QPushButton::clicked, this, &QWidget::close);
}

// Accepts 6 to 20 characters from the allowed set with at least three of four kinds: digit, lower
// case, upper case, symbol. "abc123" has two kinds and fails, "Abc123" has three and passes, "Abc
// 123" fails because of the space.
bool AddCompanyMemberWidget::checkPasswordRule(const QString& password)
{
    if (password.size() < 6 || password.size() > 20)
        return false;
    static const QRegularExpression allowed(QStringLiteral("^[0-9a-zA-Z!$#%@&*\\-_]+$"));
    if (!allowed.match(password).hasMatch())
        return false;
    int kinds = 0;
    // Together these classes cover exactly the characters allowed above. A symbol added to one
    // pattern has to be added to the other, or it would be refused or not counted as a kind.
    for (const char* pattern : {"[0-9]", "[a-z]", "[A-Z]", "[_!$#%@&*\\-]"})
        kinds += password.contains(QRegularExpression(QLatin1String(pattern))) ? 1 : 0;
    return kinds >= 3;
}

// Relies on the Page values being the page positions in stackedWidget; setCurrentIndex does not
// check the meaning of the number.
void AddCompanyMemberWidget::showPage(AddCompanyMemberForm::Page page)
{
    ui.stackedWidget->setCurrentIndex(page);
}

// Places the notice relative to widget_3, with d as the vertical offset in unscaled pixels. At
// scale 1, with widget_3 at (0, 36) and d = 50, the point is (20, 86) in backWidget, which is then
// mapped to this window and on to the screen.
void AddCompanyMemberWidget::showNotice(const QString& message, int d, int seconds)
{
    const QPoint cell = ui.widget_3->pos();
    // The position of widget_3 is already in real pixels, so only the two offsets are scaled.
    const QPoint inBack(cell.x() + DpiScale::scaleValue(20), cell.y() + DpiScale::scaleValue(d));
    m_notice->setNoticeText(glyph(0xF657), message, seconds, false);
    m_notice->move(mapToGlobal(ui.backWidget->mapToParent(inBack)));
    m_notice->showNotice();
}

void AddCompanyMemberWidget::showMessage(const QString& message)
{
    // The box lives on the stack and is gone when this method returns, unlike the reused m_notice.
    BaseDialogEx box(nullptr, tr("tip"), message, BaseDialogEx::DIALOG_PROMPT, BaseDialogEx::BUTTON_OK, 0);
    box.execDialog();
}

// Reads the field at the moment of the call, so the password must still be there when registering
// or joining.
QString AddCompanyMemberWidget::encryptedPassword() const
{
    const QString cipher = CommonFun::rsaEncryptByPublicKey(ui.setPasswordLineEdit->text());
    // Percent-encoding keeps characters with a meaning in URLs or form data intact, for example
    // '+' becomes %2B. The result is pure ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(cipher));
}

// Only Sent and CaptchaNeeded change the page. The other outcomes show a notice and leave the user
// where they are.
void AddCompanyMemberWidget::onSmsSent(SmsCodeCountdown::Outcome outcome)
{
    switch (outcome) {
    case SmsCodeCountdown::Sent:
        showPage(AddCompanyMemberForm::VerifyPhoneNumPage);
        break;
    case SmsCodeCountdown::DailyLimit:
        showNotice(tr("hasMaximumCodesTodayTryAgainTomorrow"), 50);
        break;
    case SmsCodeCountdown::CaptchaNeeded:
        showPage(AddCompanyMemberForm::VerifyImagePage);
        break;
    case SmsCodeCountdown::WrongNumber:
        showNotice(tr("phoneNumError"), 50);
        break;
    case SmsCodeCountdown::OtherFailure:
        showNotice(tr("currentNetCannotUsed"), 50);
        break;
    }
}

void AddCompanyMemberWidget::onVerifyNext()
{
    const QString code = ui.verifyPhoneNumLineEdit->text();
    // A code such as "12345" is turned down here without a request; whether the characters are
    // right is left to the server.
    if (code.size() != 6) {
        showNotice(tr("verifyCodeErrorInputAgain"));
        return;
    }
    // Blocks a second click while the request is running; slot_checkSmsVerifyCodeFinish enables
    // the button again.
    ui.btnVerifyPhoneNumNext->setEnabled(false);
    // The lambda passes a failure code to the same slot that handles a real answer, so both paths
    // restore the button and show a notice.
    auto* request = oneCall<HttpCheckSmsVerifyCode>(this, &HttpCheckSmsVerifyCode::signal_OnRequestFinish,
                                                    [this] { slot_checkSmsVerifyCodeFinish(-1, {}); });
    // Connected before the request is started, so the answer cannot arrive without a receiver.
    connect(request, &HttpCheckSmsVerifyCode::signal_OnRequestFinish, this,
            &AddCompanyMemberWidget::slot_checkSmsVerifyCodeFinish);
    request->checkSmsVerifyCode({m_mobile, code, QStringLiteral("1")});
}

void AddCompanyMemberWidget::slot_checkSmsVerifyCodeFinish(int iCode, CheckSmsVerifyCodeResult result)
{
    ui.btnVerifyPhoneNumNext->setEnabled(true);
    // Both the code of the call and the code inside the result must be 0. Otherwise the operation
    // code is dropped, so one from an earlier check cannot end up in a registration.
    if (iCode != 0 || result.code != 0) {
        m_operationCode.clear();
        showNotice(tr("verifiyCodeIncorrecTorExpired"), 50);
        return;
    }
    m_operationCode = result.operationCode;
    ui.setPasswordLineEdit->clear();
    // Needed in addition to clear(): an already empty field emits no textChanged, and the button
    // would keep its former state.
    ui.btnSetPasswordNext->setEnabled(false);
    showPage(AddCompanyMemberForm::SetPasswordPage);
}

void AddCompanyMemberWidget::onShowPassword()
{
    if (ui.setPasswordLineEdit->echoMode() != QLineEdit::Normal) {
        ui.setPasswordLineEdit->setEchoMode(QLineEdit::Normal);
        ui.btnShowPassword->setText(glyph(0xF671));
    } else {
        ui.setPasswordLineEdit->setEchoMode(QLineEdit::Password);
        ui.btnShowPassword->setText(glyph(0xF66F));
    }
}

void AddCompanyMemberWidget::onPasswordNext()
{
    const QString password = ui.setPasswordLineEdit->text();
    // checkPasswordRule tests the length too, but doing it here first gives the user a message
    // about length: "abc12" gets this one, "abcdef1" the one about the rule.
    if (password.size() < 6 || password.size() > 20) {
        showNotice(tr("passwordCannotLessAndGreater"));
        return;
    }
    if (!checkPasswordRule(password)) {
        showNotice(tr("passwordUnmatchRule"));
        return;
    }
    // The password page is common to both flows, and the mode set at construction decides how it
    // goes on.
    showPage(m_mode == JoinByEnterpriseCode ? AddCompanyMemberForm::EnterCompanyCodePage
                                            : AddCompanyMemberForm::FillCompanyPage);
}

void AddCompanyMemberWidget::onRegister()
{
    ui.btnFillCompanyNext->setEnabled(false);
    const QString device = CommonFun::getMacAddress();
    auto* request = oneCall<HttpRegisterAccount>(this, &HttpRegisterAccount::signal_OnRequestFinish, [this] {
        slot_registerAccountFinish(HttpRegisterAccount::CALL_FAILED, RegisterAccountResult());
    });
    connect(request, &HttpRegisterAccount::signal_OnRequestFinish, this,
            &AddCompanyMemberWidget::slot_registerAccountFinish);
    // The values are matched by position, so their order must follow the fields of the request's
    // parameter type. m_operationCode comes from the successful SMS check; the MAC address fills
    // both trailing fields.
    request->registerAccount({m_mobile, m_userName, encryptedPassword(), m_operationCode,
                              ui.companyNameLineEdit->text(), device, device});
}

void AddCompanyMemberWidget::slot_registerAccountFinish(int iCode, RegisterAccountResult result)
{
    // Done for every result, so that after a failure the user can try again with the name still in
    // the field.
    ui.btnFillCompanyNext->setEnabled(true);
    if (iCode == 0) {
        // The login name is the employee code and company code joined by '@': "1001" and "88" give
        // "1001@88". The signal goes out before close() starts taking the window down.
        emit signal_loginAgain(result.companyCode, result.employeeCode + QLatin1Char('@') + result.companyCode,
                               ui.setPasswordLineEdit->text());
        close();
    } else if (iCode == 1) {
        showNotice(tr("operationExpiredLogoutAndRegisterAgain"), 50);
    } else {
        showNotice(tr("serverexception"), 50);
    }
}

void AddCompanyMemberWidget::onAddMember()
{
    const QString phone = ui.memberPhoneNumLineEdit->text();
    const QString name = ui.memberNameLineEdit->text();
    // The validator has already limited the input to digits. Ten digits, or eleven that start with
    // 2, are refused here.
    if (phone.size() != 11 || !phone.startsWith(QLatin1Char('1'))) {
        showNotice(tr("inputPhoneNumberError"));
        return;
    }
    // 2 and 20 characters are still accepted, 1 and 21 are not.
    if (name.size() < 2 || name.size() > 20) {
        showNotice(tr("inputRealName"));
        return;
    }
    ui.btnAddMember2->setEnabled(false);
    auto* request = oneCall<HttpAddEmployee>(this, &HttpAddEmployee::signal_OnRequestFinish,
                                             [this] { slot_addEmployeeFinish(HttpAddEmployee::CALL_FAILED); });
    connect(request, &HttpAddEmployee::signal_OnRequestFinish, this, &AddCompanyMemberWidget::slot_addEmployeeFinish);
    request->addEmployee(phone, name);
}

void AddCompanyMemberWidget::slot_addEmployeeFinish(int iCode)
{
    // Enabled before the code is examined. On failure the fields keep their text for correction;
    // on success btnContinueToAdd clears them.
    ui.btnAddMember2->setEnabled(true);
    switch (iCode) {
    case 0:
        showPage(AddCompanyMemberForm::AddSuccessPage);
        break;
    // Shares the switch with the server codes, so CALL_FAILED must stay different from 0 to 4; a
    // clash would not compile.
    case HttpAddEmployee::CALL_FAILED:
        showNotice(tr("currentNetCannotUsed"));
        break;
    case 1:
        showNotice(tr("requestParamError"));
        break;
    case 2:
        showNotice(tr("onlyAdminCanAddMember"));
        break;
    case 3:
        showNotice(tr("phoneNumAlreadyRegistered"));
        break;
    case 4:
        showNotice(tr("beyondEnterpriseSize"));
        break;
    default:
        showNotice(tr("addMemberExceptionTryAgain"));
        break;
    }
}

void AddCompanyMemberWidget::onCompanyCodeNext()
{
    const QString code = ui.enterCompanyCodeLineEdit->text();
    if (code.size() < 4 || code.size() > 20) {
        showNotice(tr("inputRealName"), 10, 5);
        return;
    }
    ui.btnEnterCompanyCodeNext->setEnabled(false);
    // The fallback reports bSuccess as false together with code 0, so the finish slot must not
    // take code 0 alone for success.
    auto* request = oneCall<HttpGetCompanyInfoByInviteCode>(
        this, &HttpGetCompanyInfoByInviteCode::signal_OnRequestFinish,
        [this] { slot_getCompanyInfoByInviteCodeFinish(false, 0, QString()); });
    connect(request, &HttpGetCompanyInfoByInviteCode::signal_OnRequestFinish, this,
            &AddCompanyMemberWidget::slot_getCompanyInfoByInviteCodeFinish);
    request->getCompanyInfoByInviteCode(code);
}

void AddCompanyMemberWidget::slot_getCompanyInfoByInviteCodeFinish(bool bSuccess, int iCode,
                                                                   const QString& strCompanyName)
{
    if (bSuccess && iCode == 0) {
        // A name of any length takes at most two lines of the box (its text is 12 px in a
        // label 260 wide), and the box grows to its text; the name cannot reorder the words
        // around it.
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPixelSize(DpiScale::scaleValue(12));
        // The limit is a total width: at scale 1 it is 2 * 260 = 520 px. ElideMiddle keeps the
        // beginning and the end of a long name readable.
        const QString name =
            InertText::nameAmongWords(strCompanyName, QFontMetrics(font), 2 * DpiScale::scaleValue(260), Qt::ElideMiddle);
        InertText::plain(ui.label_37);
        // Filled now because the later join answer delivers a user id but no company name. The
        // label becomes visible only on JoinSuccessPage.
        ui.label_37->setText(tr("youHaveJoined").arg(name));
        BaseDialogEx box(nullptr, tr("tip"), tr("youAreApplyingSureToSubmit").arg(name),
                         BaseDialogEx::DIALOG_PROMPT, BaseDialogEx::BUTTON_OK | BaseDialogEx::BUTTON_CANCEL, 0);
        // Looks the label up by object name. If the dialog has no such child, the question still
        // appears, just without the tool tip.
        if (auto* content = box.findChild<QLabel*>(QStringLiteral("m_labContent"))) {
            showAsWritten({content});
            // A name longer than any widget lays out was shortened, whatever it holds: only a
            // shorter one is compared whole.
            if (strCompanyName.size() > InertText::kShownChars || name != InertText::isolated(strCompanyName))
                content->setToolTip(InertText::toolTip(strCompanyName));
        }
        // Has to follow the changes to the content label, so that the box is sized for its final
        // state.
        box.adjustToContent();
        // The join request hangs on the OK button alone, so Cancel sends nothing. The connection
        // ends with the box, which is destroyed at the end of this block.
        connect(&box, &BaseDialogEx::signal_OkBtnClicked, this, &AddCompanyMemberWidget::slot_ensureJoinCompany);
        box.execDialog();
    } else if (!bSuccess) {
        // Tested before the codes below, since iCode carries no answer when the call itself
        // failed.
        showMessage(tr("netAccessFailAndCheck"));
    } else if (iCode == 2) {
        showMessage(QStringLiteral("企业码错误，请联系企业管理员确认！"));
    } else if (iCode == 3) {
        showMessage(QStringLiteral("企业码已过期，请联系企业管理员重新获取！"));
    } else {
        showMessage(tr("systemExceptionTryAgainLater"));
    }
    // Every branch ends here, so the button comes back after a cancelled question as well as after
    // an error.
    ui.btnEnterCompanyCodeNext->setEnabled(true);
}

// Takes the company code and password from their fields again; nothing is passed on from the
// lookup, so both must still hold their text.
void AddCompanyMemberWidget::slot_ensureJoinCompany()
{
    auto* request = oneCall<HttpJoinCompany>(this, &HttpJoinCompany::signal_OnRequestFinish,
                                             [this] { slot_joinCompanyFinish(false, 0, QString()); });
    connect(request, &HttpJoinCompany::signal_OnRequestFinish, this, &AddCompanyMemberWidget::slot_joinCompanyFinish);
    request->joinCompany(ui.enterCompanyCodeLineEdit->text(), encryptedPassword());
}

void AddCompanyMemberWidget::slot_joinCompanyFinish(bool bSuccess, int iCode, const QString& strUserId)
{
    // Checked first because the fallback in slot_ensureJoinCompany also passes code 0, which would
    // otherwise look like a completed join.
    if (!bSuccess) {
        showMessage(tr("currentNetCannotUsed"));
    } else if (iCode == 0) {
        // Stored before the page appears, since its button sends this id in signal_loginAgain.
        m_joinedUserId = strUserId;
        showPage(AddCompanyMemberForm::JoinSuccessPage);
    } else if (iCode == 1) {
        // Code 1 is no error: the application goes on to the audit page, and no login is
        // triggered.
        showPage(AddCompanyMemberForm::AuditStatusPage);
    } else if (iCode == 2) {
        showMessage(tr("codeIsWrongPleaseContactAdministrator"));
    } else if (iCode == 3) {
        showMessage(tr("codeHasExpiredPleaseContactAdministrator"));
    } else if (iCode == 4) {
        showMessage(tr("youHaveAlreadyJoinedTheCompany"));
    } else if (iCode == 5) {
        showMessage(tr("operationExpiredLogoutAndRegisterAgain"));
    } else {
        showMessage(tr("serverexception"));
    }
}

void AddCompanyMemberWidget::slot_close()
{
    // Must come before close(): with the flag still set, closeEvent would refuse again and queue
    // another call of this slot, without end.
    m_deferredClose = false;
    close();
}

void AddCompanyMemberWidget::closeEvent(QCloseEvent* event)
{
    // While the flag is set a close takes two rounds: this event is ignored, the queued signal
    // reaches slot_close, which clears the flag and calls close() again, and that second event
    // passes to the base class.
    if (m_deferredClose) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    QWidget::closeEvent(event);
}

void AddCompanyMemberWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // A drag can start anywhere within the height of backWidget. Presses on children that accept
    // the mouse, such as buttons, do not arrive here and so do not move the window.
    m_drag.press(this, event, QRect(0, 0, width(), ui.backWidget->height()));
}

void AddCompanyMemberWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // Every move is forwarded; m_drag holds the state from the press and has to decide whether a
    // drag is under way.
    m_drag.move(this, event);
}

void AddCompanyMemberWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Matches the press above; without it m_drag would not learn that the button was let go.
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
