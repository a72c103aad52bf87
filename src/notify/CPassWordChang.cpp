/*
 * Lets the user change the account password in a frameless dialog with three password fields, each
 * with a red tip label below it. Edits go through typed, which decides whether OK is enabled;
 * leaving a field checks its length; OK compares the entries and posts them as a form. The answer
 * comes back through m_httpSession to slot_httpRequestResult, which either announces the new
 * password and closes the dialog, or shows a tip or a message box. Closing only hides the dialog
 * and empties it, so the one instance is used again.
 */
#include "notify/CPassWordChang.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/CUrlConfig.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/DialogKeys.h"
#include "ctrls/PushButtonEx.h"
#include "http/AnswerGate.h"
#include "http/CHttpRequest.h"
#include "http/CHttpSession.h"
#include "http/CMonitorLogProxy.h"
#include "http/FormFields.h"
#include "records/ServiceJson.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Set by getInstance and reset by the destructor. The dialog does not delete itself on close, so
// the same object is handed out again afterwards.
CPassWordChang* s_passwordChange = nullptr;

const int kFieldWidth = 210;
const int kFieldHeight = 30;
// Captions and tips line up with the fields at this offset.
const int kFieldOffset = 110;
const int kRowSpacing = 6;
// Below this many characters a field shows the format tip when it loses the focus: "abc12" (5)
// does, "abc123" (6) does not. It counts QString characters, while kMaxPasswordBytes is handed to
// setMaxByteLength as a number of bytes.
const int kMinPasswordHint = 6;
const int kMaxPasswordBytes = 20;

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

CLineEditEx* makePasswordField(QWidget* parent, const char* name)
{
    auto* field = new CLineEditEx(parent);
    field->setObjectName(QLatin1String(name));
    field->setFixedSize(kFieldWidth, kFieldHeight);
    field->setEchoMode(QLineEdit::Password);
    field->setFrame(false);
    field->setContextMenuPolicy(Qt::DefaultContextMenu);
    field->setFocusPolicy(Qt::WheelFocus);
    return field;
}

// A caption and its field in one row.
QHBoxLayout* fieldRow(QLabel* caption, CLineEditEx* field)
{
    // The caption is 110 - 6 = 104 wide and the spacing adds 6, so the field starts at 110, the
    // same offset tipRow uses for its spacer. Change the constants, not one row alone, or the tips
    // no longer line up. The spacing is scaled by hand here, while the caption width is a plain
    // value set before the constructor's scaleWidget.
    auto* row = new QHBoxLayout;
    row->setSpacing(DpiScale::scaleValue(kRowSpacing));
    caption->setFixedWidth(kFieldOffset - kRowSpacing);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A longer caption (English) takes two lines beside its field.
    caption->setWordWrap(true);
    row->addWidget(caption);
    row->addWidget(field);
    row->addStretch();
    return row;
}

// A label under a field, starting where the field starts.
QHBoxLayout* tipRow(QLabel* tip)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addItem(new QSpacerItem(DpiScale::scaleValue(kFieldOffset), 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    row->addWidget(tip, 1);
    return row;
}

PushButtonEx* makeButton(QWidget* parent, const char* name)
{
    auto* button = new PushButtonEx(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(70, 30);
    button->setFlat(true);
    // Reachable with Tab, but a mouse click does not move the focus here. Clicking OK or Cancel
    // therefore does not trigger the focus-out check of the field being edited.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

CPassWordChang* CPassWordChang::getInstance()
{
    if (!s_passwordChange)
        s_passwordChange = new CPassWordChang();
    return s_passwordChange;
}

// A top-level widget without a parent. The session is its child and is destroyed with it.
CPassWordChang::CPassWordChang()
    : QWidget(nullptr)
    , m_httpSession(new CHttpSession(this))
    , m_labelStyle(QStringLiteral("QLabel{font: %1px %2;color: rgba(%3, %4);}"))
{
    // Creates the widgets that the rest of the constructor styles and connects, so it has to run
    // first.
    setupForm();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));

    // The placeholders are filled in rising order: 12 goes into %1, the font name and the colour
    // into %2 and %3, and 255 into %4. The result is "QLabel{font: 12px <font>;color:
    // rgba(255,0,0, 255);}", an opaque red.
    const QString tipStyle = m_labelStyle.arg(12).arg(tr("microsoftyahei"), QStringLiteral("255,0,0")).arg(255);
    for (QLabel* tip : {lblCurTips, lblNewTips, lblConfigTips})
        tip->setStyleSheet(tipStyle);
    // The format hint under the new password.
    m_hintStyle = m_labelStyle.arg(11).arg(tr("microsoftyahei"), QStringLiteral("88,88,88")).arg(255);
    label_5->setStyleSheet(m_hintStyle);

    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(tr("close"));
    macMinMaxWidget->hide();
    widget->setTitleHeight(200);

    // These connections are matched by text at run time. A signal or slot renamed on one side only
    // still compiles but no longer connects, so odd spellings such as signal_foucsout have to stay
    // the same on both sides.
    connect(macMinMaxWidget, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    connect(btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(btnOK, SIGNAL(clicked()), this, SLOT(slot_OKBtnclicked()));
    connect(btnCancel, SIGNAL(clicked()), this, SLOT(slot_CancelBtnclicked()));
    connect(LineEditCurPassWord, SIGNAL(textChanged(const QString&)), this, SLOT(slot_curPassWordChanged(const QString&)));
    connect(LineEditCurPassWord, SIGNAL(signal_foucsout()), this, SLOT(slot_curPassWordFoucsOut()));
    connect(LineEditNewPassWord, SIGNAL(textChanged(const QString&)), this, SLOT(slot_newPassWordChanged(const QString&)));
    connect(LineEditNewPassWord, SIGNAL(signal_foucsout()), this, SLOT(slot_newPassWordFoucsOut()));
    connect(LineEditConfigPassWord, SIGNAL(textChanged(const QString&)), this,
            SLOT(slot_configPassWordChanged(const QString&)));
    connect(LineEditConfigPassWord, SIGNAL(signal_foucsout()), this, SLOT(slot_configPassWordFoucsOut()));
    connect(m_httpSession, SIGNAL(finished(QNetworkReply*)), this, SLOT(slot_httpRequestResult(QNetworkReply*)));

    // Sets the starting state: no tip visible and OK disabled.
    resetInput();
    for (CLineEditEx* field : {LineEditCurPassWord, LineEditNewPassWord, LineEditConfigPassWord})
        field->setMaxByteLength(kMaxPasswordBytes);
    // Lets eventFilter below see the focus leaving the current password field.
    LineEditCurPassWord->installEventFilter(this);
    DpiScale::scaleWidget(this);
}

CPassWordChang::~CPassWordChang()
{
    // Keeps getInstance from returning a destroyed dialog.
    if (s_passwordChange == this)
        s_passwordChange = nullptr;
}

void CPassWordChang::setupForm()
{
    setObjectName(QStringLiteral("CPassWordChang"));
    resize(DpiScale::scaleSize(QSize(365, 261)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    widget = new CBaseFormEx(this);
    widget->setObjectName(QStringLiteral("widget"));
    outer->addWidget(widget);
    auto* body = new QVBoxLayout(widget);
    body->setContentsMargins(4, 4, 4, 4);
    body->setSpacing(2);

    titleWidget = new QWidget(widget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(32);
    auto* title = new QHBoxLayout(titleWidget);
    title->setContentsMargins(5, 2, 5, 0);
    macMinMaxWidget = new CMacMinMaxButton(titleWidget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedSize(24, 24);
    title->addWidget(macMinMaxWidget);
    label_4 = makeLabel(titleWidget, "label_4");
    label_4->setFixedHeight(27);
    label_4->setMinimumWidth(60);
    label_4->setFont(QFont(QStringLiteral("微软雅黑"), 11));
    title->addWidget(label_4);
    title->addStretch();
    btnClose = new CIconButtonEx(titleWidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    btnClose->setFlat(true);
    btnClose->setFocusPolicy(Qt::NoFocus);
    title->addWidget(btnClose);
    body->addWidget(titleWidget);

    label = makeLabel(widget, "label");
    LineEditCurPassWord = makePasswordField(widget, "LineEditCurPassWord");
    body->addLayout(fieldRow(label, LineEditCurPassWord));
    lblCurTips = makeLabel(widget, "lblCurTips");
    body->addLayout(tipRow(lblCurTips));

    label_2 = makeLabel(widget, "label_2");
    LineEditNewPassWord = makePasswordField(widget, "LineEditNewPassWord");
    body->addLayout(fieldRow(label_2, LineEditNewPassWord));
    lblNewTips = makeLabel(widget, "lblNewTips");
    body->addLayout(tipRow(lblNewTips));
    label_5 = makeLabel(widget, "label_5");
    label_5->setFont(QFont(QStringLiteral("微软雅黑"), 8));
    body->addLayout(tipRow(label_5));

    label_3 = makeLabel(widget, "label_3");
    LineEditConfigPassWord = makePasswordField(widget, "LineEditConfigPassWord");
    body->addLayout(fieldRow(label_3, LineEditConfigPassWord));
    lblConfigTips = makeLabel(widget, "lblConfigTips");
    body->addLayout(tipRow(lblConfigTips));
    body->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(DpiScale::scaleValue(10));
    buttons->setContentsMargins(DpiScale::scaleMargins(0, 0, 10, 10));
    // Takes up the free width, which pushes both buttons to the right edge.
    buttons->addItem(new QSpacerItem(188, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnOK = makeButton(widget, "btnOK");
    btnCancel = makeButton(widget, "btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    body->addLayout(buttons);

    // Needs all the labels, fields and buttons above to exist.
    retranslateForm();
}

// The source texts here are readable Chinese, which tr() returns unchanged when no translation is
// found. In retranslateTexts they are keys such as "changePwd", which would show up as they are
// without a translation.
void CPassWordChang::retranslateForm()
{
    setWindowTitle(tr("密码修改"));
    label_4->setText(tr("密码修改"));
    label->setText(tr("当前密码："));
    LineEditCurPassWord->setPlaceholderText(tr("请输入原密码"));
    label_2->setText(tr("新密码："));
    LineEditNewPassWord->setPlaceholderText(tr("请输入新密码"));
    label_5->setText(tr("6-20个字符，可由数字、字母和符号组合。"));
    label_3->setText(tr("确认密码："));
    LineEditConfigPassWord->setPlaceholderText(tr("请确认新密码"));
    btnOK->setText(tr("确定"));
    btnCancel->setText(tr("取消"));
}

void CPassWordChang::retranslateTexts()
{
    label_4->setText(tr("changePwd"));
    label->setText(tr("currPwd"));
    label_2->setText(tr("newPwd"));
    label_3->setText(tr("confirmPwd"));
    LineEditCurPassWord->setPlaceholderText(tr("inputOriginalPwd"));
    LineEditNewPassWord->setPlaceholderText(tr("inputNewPwd"));
    LineEditConfigPassWord->setPlaceholderText(tr("confirmNewPwd"));
    label_5->setText(tr("passWordCharacter"));
    btnOK->setText(tr("sure"));
    btnCancel->setText(tr("cancel"));
}

void CPassWordChang::resetInput()
{
    clearInput();
    LineEditConfigPassWord->setFocus();
}

// Emptying a field that holds text emits textChanged and so runs typed. A field that is already
// empty emits nothing, which is why the tips and the OK button are also set explicitly at the end.
void CPassWordChang::clearInput()
{
    LineEditCurPassWord->clear();
    LineEditNewPassWord->clear();
    LineEditConfigPassWord->clear();
    showTipLabel(0);
    btnOK->setEnabled(false);
}

void CPassWordChang::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The order matters: retranslateTexts overwrites the captions, hints and button texts just
        // set by retranslateForm. The window title is set by retranslateForm alone.
        retranslateForm();
        retranslateTexts();
    }
}

void CPassWordChang::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void CPassWordChang::closeEvent(QCloseEvent* event)
{
    // The base class handles the event first. If it ends up not accepted, the dialog stays open
    // and keeps what was typed.
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The hidden dialog lives on: no password stays behind in it. The focus leaves first,
    // so that no field left on the way out shows its hint.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    clearInput();
}

bool CPassWordChang::eventFilter(QObject* watched, QEvent* event)
{
    // Runs before the field itself handles the event. The event is passed on to the base class
    // filter rather than swallowed, so the field still gets its own focus handling.
    if (watched == LineEditCurPassWord && event->type() == QEvent::FocusOut)
        slot_curPassWordFoucsOut();
    return QWidget::eventFilter(watched, event);
}

void CPassWordChang::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // widget fills the outer layout without margins, so this rectangle covers the whole dialog and
    // a drag can start on any part of it that leaves the mouse press to the dialog.
    m_drag.press(this, event, QRect(0, 0, width(), widget->height()));
}

void CPassWordChang::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void CPassWordChang::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void CPassWordChang::slot_close()
{
    close();
}

void CPassWordChang::slot_CancelBtnclicked()
{
    close();
}

// Shared by the three textChanged slots. OK needs all three fields filled: with the first two
// filled and the confirmation empty it stays disabled. An edit in any field also hides the visible
// tip, including one that came from a server answer.
void CPassWordChang::typed()
{
    const bool allFilled = !LineEditCurPassWord->text().isEmpty() && !LineEditNewPassWord->text().isEmpty()
                           && !LineEditConfigPassWord->text().isEmpty();
    btnOK->setEnabled(allFilled);
    showTipLabel(0);
}

void CPassWordChang::slot_curPassWordChanged(const QString&)
{
    typed();
}

void CPassWordChang::slot_newPassWordChanged(const QString&)
{
    typed();
}

void CPassWordChang::slot_configPassWordChanged(const QString&)
{
    typed();
}

// tip and which must name the same label (1 current, 2 new, 3 confirmation), because showTipLabel
// picks the visible label by number while the text is set through the pointer. An empty field gets
// emptyText, one with 1 to 5 characters the format tip.
void CPassWordChang::checkFieldOnFocusOut(CLineEditEx* field, QLabel* tip, int which, const QString& emptyText)
{
    const QString text = field->text();
    if (text.isEmpty()) {
        showTipLabel(which);
        tip->setText(emptyText);
    } else if (text.length() < kMinPasswordHint) {
        showTipLabel(which);
        tip->setText(tr("pwdFormatErrorAndInputAgain"));
    } else {
        // Hides only this field's own tip; one shown under another field stays.
        tip->hide();
    }
}

void CPassWordChang::slot_curPassWordFoucsOut()
{
    checkFieldOnFocusOut(LineEditCurPassWord, lblCurTips, 1, tr("inputPwd"));
}

void CPassWordChang::slot_newPassWordFoucsOut()
{
    checkFieldOnFocusOut(LineEditNewPassWord, lblNewTips, 2, tr("inputNewPwdWithStar"));
}

void CPassWordChang::slot_configPassWordFoucsOut()
{
    checkFieldOnFocusOut(LineEditConfigPassWord, lblConfigTips, 3, tr("inputConfirmPwdWithStar"));
}

// At most one tip is visible at a time: showing one hides the other two, and 0 hides all three.
void CPassWordChang::showTipLabel(int which)
{
    lblCurTips->setVisible(which == 1);
    lblNewTips->setVisible(which == 2);
    lblConfigTips->setVisible(which == 3);
}

// Reports the first problem only. With current "abc123", new "abc123" and confirmation "xyz789"
// the user is told that the new password equals the old one, not that the confirmation differs.
// Empty fields do not get this far, since OK is enabled only when all three are filled.
bool CPassWordChang::checkPasswords()
{
    if (LineEditNewPassWord->text() == LineEditCurPassWord->text()) {
        showTipLabel(2);
        lblNewTips->setText(tr("newPwdIsSameToOriginalAndInputAgain"));
        return false;
    }
    if (LineEditConfigPassWord->text() != LineEditNewPassWord->text()) {
        showTipLabel(3);
        lblConfigTips->setText(tr("twoInputPwdAndInputAgain"));
        return false;
    }
    return true;
}

void CPassWordChang::showMessage(const QString& content)
{
    BaseDialogEx box(nullptr, tr("tip"), content, BaseDialogEx::DIALOG_PROMPT,
                     BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK, 0);
    box.execDialog();
}

// Reached from the OK button and from Enter in keyPressEvent. The connection is checked first, so
// without one the user gets the message box and the entries are not compared.
void CPassWordChang::slot_OKBtnclicked()
{
    if (!CommonFun::isConnected()) {
        showMessage(tr("feedbackwithlaunch"));
        return;
    }
    if (checkPasswords())
        sendChangeRequest();
}

void CPassWordChang::sendChangeRequest()
{
    const QString url = CUrlConfig::changepwdUrl();
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // The form is built in two steps on purpose. With only userId in it, it is copied into the
    // monitor record; the two passwords are added afterwards, for the post alone. Moving that copy
    // below the addQueryItem calls would put the passwords into the record.
    FormFields fields{{QStringLiteral("userId"), CUserConfigCache::instance()->m_strUserDirName}};

    // Kept in members because the answer arrives later: slot_httpRequestResult completes the
    // record with this start time.
    m_requestStartMs = QDateTime::currentMSecsSinceEpoch();
    m_httpRecord = HttpMonitorRecord();
    m_httpRecord.url = url;
    // The monitor never sees a password.
    m_httpRecord.requestBody = CHttpRequest::formBody(fields);

    // Every value percent-encoded from UTF-8, so "&", "=", "+" and "%" stay inside it.
    fields.addQueryItem(QStringLiteral("passwd"), LineEditCurPassWord->text());
    fields.addQueryItem(QStringLiteral("newpass"), LineEditNewPassWord->text());
    m_httpSession->post(request, CHttpRequest::formBody(fields));
}

// Success is decided in three stages: no network error, a "code" header that is 0 or absent, then
// the integer code in the JSON body, where 1 means the password was changed.
void CPassWordChang::slot_httpRequestResult(QNetworkReply* reply)
{
    IMLOG_DEBUG << "entry fun CPassWordChang::slot_httpRequestResult()" << "\n";
    if (!reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError networkError = reply->error();
    bool numeric = false;
    // A missing or non-numeric header counts as 0, so the body decides. A header of "12" leads to
    // the server error message even if the body says 1.
    int successId = QString::fromLatin1(reply->rawHeader("code")).trimmed().toInt(&numeric);
    if (!numeric)
        successId = 0;
    // readAll empties the reply, so the bytes are kept and used for both the text and the JSON
    // document. From deleteLater on, only these copies are used.
    const QByteArray bytes = reply->readAll();
    const QString body = QString::fromUtf8(bytes);
    const AnswerGate::DocumentPtr document = AnswerGate::documentOf(reply, bytes);
    reply->deleteLater();

    // Runs for failed requests too. Of the body, only the length of the decoded text is recorded,
    // not the text itself.
    m_httpRecord.setAnswer(m_requestStartMs, status, body.length(), 0, QString());
    CMonitorLogProxy::instance()->addHttpRecord(m_httpRecord);
    m_httpRecord.clearResult();

    if (networkError == QNetworkReply::NoError && successId == 0) {
        IMLOG_INFO << "networkError == QNetworkReply::NoError && successId == 0" << "\n";
        const Json::Value* root = AnswerGate::root(document, Json::objectValue);
        qint64 code = 0;
        // An answer without an object and an integer code is no answer of the service.
        if (!root || !ServiceJson::serviceCode(*root, &code)) {
            showMessage(tr("serverexception"));
        } else if (code == 1) {
            // Has to come before close(), because closeEvent empties the field the new password is
            // read from.
            MainEventProcess::sendPasswordChanged(MainEventProcess::getUserInfoData().card.employeeCode,
                                                  LineEditNewPassWord->text());
            close();
        } else if (code == -200) {
            // For -200, -300 and -400 the reason appears under the current password field. The
            // dialog stays open with its entries, and the next edit hides the tip through typed.
            showTipLabel(1);
            lblCurTips->setText(tr("userIsNotExist"));
        } else if (code == -300) {
            showTipLabel(1);
            lblCurTips->setText(tr("originalPwdErrorAndInputAgain"));
        } else if (code == -400) {
            showTipLabel(1);
            lblCurTips->setText(tr("asteriskServerInnerError"));
        } else {
            // Any other integer ends here, 0 included.
            showMessage(tr("serverexception"));
        }
        IMLOG_DEBUG << "exit fun CPassWordChang::slot_httpRequestResult()" << "\n";
    } else if (networkError == QNetworkReply::HostNotFoundError) {
        IMLOG_INFO << "networkError == QNetworkReply::HostNotFoundError" << "\n";
        showMessage(tr("connectservererror"));
        IMLOG_INFO << "Enter CPassWordChang::slot_query(): Login fail" << "\n";
    } else {
        // Covers the other network errors, which in Qt include HTTP statuses such as 404, and
        // replies without an error whose "code" header is not 0.
        showMessage(tr("serverexception"));
    }
}

// The dialog is a plain QWidget, which lacks QDialog's handling of Escape and Enter, so both are
// handled here.
void CPassWordChang::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        slot_close();
        event->accept();
        return;
    }
    if (DialogKeys::isEnter(event)) {
        // A focused button takes precedence, so Enter on Cancel closes the dialog instead of
        // sending the form. Otherwise Enter acts as OK, but only while OK is enabled; it is
        // accepted even when nothing happens.
        if (QAbstractButton* focused = DialogKeys::focusedButton(this))
            focused->click();
        else if (btnOK->isEnabled())
            slot_OKBtnclicked();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
