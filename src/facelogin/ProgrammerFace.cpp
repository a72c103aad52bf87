/*
 * Runs the face login window: it builds its widgets in code and steps one run through m_state as
 * answers come in from the face manager, the HTTP requests and the upload. A login scan that
 * matches goes on to upload the picture. Three error codes of the comparison lead instead to the
 * password page, a password check, an enrolment scan and an enrolment request, and then to the
 * same upload. The slots that carry a run on test m_state first, so an answer that arrives after a
 * stop or out of turn is dropped. For this to hold, the state must be set before the next piece of
 * work is started. Closing the window, hiding it or minimising it during a scan stops the face
 * manager.
 */
#include "facelogin/ProgrammerFace.h"

#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/BaseMainFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CircleProgressBar.h"
#include "ctrls/NoticeWidgetWithIcon.h"
#include "ctrls/PushButtonEx.h"
#include "ctrls/VcardHeadLabel.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBLoginInfo.h"
#include "facelogin/CFaceDetectMgr.h"
#include "facelogin/FaceUpload.h"
#include "facelogin/KorvelFaceDetect.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

ProgrammerFace* ProgrammerFace::s_instance = nullptr;

namespace {

// The font name is not ASCII, so both rules must be read with QString::fromUtf8(); QLatin1String
// would garble it.
const char kFontRule[] = "font-family:'微软雅黑'; font-size:%1px; color:%2;";
const char kFlatRule[] = "font-family:'微软雅黑'; font-size:12px;border:none; color:%1;";
// A code point of the Unicode private use area: it has a shape only in a font that defines one,
// such as the icon font.
const QString kNoticeGlyph = QString(QChar(0xF657));
const int kNoticeSeconds = 5;
const char kDefaultHead[] = "Resources/images/FriendDetail/defaultHead.png";

// Empty means that no override is set. The static lives inside the function, so it is constructed
// at its first use and does not depend on the order in which source files are initialised.
QString& modelFolderOverride()
{
    static QString folder;
    return folder;
}

// An empty std::function tests false; failWithBox() then opens the real dialog.
std::function<void(const QString&)>& messageBoxHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// The parent owns the label. The object name matters beyond debugging: style sheet selectors such
// as QLabel#lblWidgetTitle find the label by it.
QLabel* label(QWidget* parent, const char* name, QLayout* layout)
{
    auto* created = new QLabel(parent);
    created->setObjectName(QLatin1String(name));
    if (layout)
        layout->addWidget(created);
    return created;
}

void setFontStyle(QLabel* target, int pixelSize, const char* colour)
{
    // Each arg() replaces the lowest numbered marker still left, so the size must come before the
    // colour: 14 and "#333333" give "font-size:14px; color:#333333;".
    target->setStyleSheet(QString::fromUtf8(kFontRule).arg(pixelSize).arg(QLatin1String(colour)));
}

// Scales the pixel size itself, as the size goes into a QFont and not into a style sheet. With a
// null colour the label gets no sheet of its own and keeps the colour of the window's QLabel rule.
void setGlyph(QLabel* target, ushort glyph, int pixelSize, const char* colour)
{
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(DpiScale::scaleValue(pixelSize));
    target->setFont(font);
    target->setText(QString(QChar(glyph)));
    target->setAlignment(Qt::AlignCenter);
    if (colour)
        target->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(colour)));
}

// A result page: a glyph over a headline and a hint.
QWidget* resultPage(QStackedWidget* stack, const char* name, QLabel*& icon, const char* iconName, QLabel*& title,
                    const char* titleName, QLabel*& hint, const char* hintName)
{
    // The page starts without a parent; addWidget() below hands it to the stack, which then owns
    // it. The page's index is its place in the order of these calls. The three labels go back to
    // the caller through the reference parameters.
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    icon = label(page, iconName, layout);
    icon->setFixedHeight(64);
    title = label(page, titleName, layout);
    hint = label(page, hintName, layout);
    for (QLabel* text : {title, hint})
        text->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    stack->addWidget(page);
    return page;
}

QWidget* emptyPage(QStackedWidget* stack, const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    stack->addWidget(page);
    return page;
}

// The picture as JPEG bytes in Base64; empty when it cannot be encoded.
QString jpegBase64(const QPixmap& picture)
{
    // The buffer writes into bytes without owning it, so bytes must be declared first and outlive
    // it. The tests run from left to right: a null picture ends the function before the buffer is
    // opened or a conversion is tried.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.toImage().save(&buffer, "jpg"))
        return QString();
    // Base64 is plain ASCII, so fromLatin1() converts it without loss.
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Builds the whole widget tree at its unscaled size; applyStyles() scales it later. The numbers
// depend on each other: the window's width of 310 less the two margins of 5 leaves the 300 that
// the stack is fixed to. In height, the title bar's 44, the spacing of 1 and the stack's 321 make
// 366, which fits the 400 left between the margins. The order in which pages are added sets their
// indexes, and the index constants used elsewhere rely on it.
void Ui_ProgrammerFace::setupUi(QWidget* window)
{
    window->setObjectName(QStringLiteral("ProgrammerFace"));
    window->setFixedSize(310, 410);
    window->setWindowModality(Qt::WindowModal);
    horizontalLayout_12 = new QHBoxLayout(window);
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    backWidget = new BaseMainFormEx(window);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    horizontalLayout_12->addWidget(backWidget);
    verticalLayout_5 = new QVBoxLayout(backWidget);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(1);
    verticalLayout_5->setContentsMargins(5, 5, 5, 5);

    titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(44);
    auto* horizontalLayout_3 = new QHBoxLayout(titleWidget);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    auto* horizontalLayout = new QHBoxLayout;
    // A margin of -1 leaves that side at the layout's default.
    horizontalLayout->setContentsMargins(10, -1, 5, -1);
    horizontalLayout_3->addLayout(horizontalLayout);
    macMinMaxWidget = new CMacMinMaxButton(titleWidget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedSize(24, 24);
    horizontalLayout->addWidget(macMinMaxWidget);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    lblWidgetTitle = label(titleWidget, "lblWidgetTitle", horizontalLayout);
    // Grows with a longer translation; the spacers keep it centred.
    lblWidgetTitle->setMinimumWidth(80);
    lblWidgetTitle->setFixedHeight(25);
    lblWidgetTitle->setAlignment(Qt::AlignCenter);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnClose = new CIconButtonEx(titleWidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    btnClose->setFocusPolicy(Qt::NoFocus);
    horizontalLayout->addWidget(btnClose);
    verticalLayout_5->addWidget(titleWidget);

    faceDetectPage = new QWidget(backWidget);
    faceDetectPage->setObjectName(QStringLiteral("faceDetectPage"));
    auto* verticalLayout = new QVBoxLayout(faceDetectPage);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    stackedWidget_2 = new QStackedWidget(faceDetectPage);
    stackedWidget_2->setObjectName(QStringLiteral("stackedWidget_2"));
    stackedWidget_2->setFixedSize(300, 321);
    verticalLayout->addWidget(stackedWidget_2);
    verticalLayout_5->addWidget(faceDetectPage);

    // Page 0: the password.
    faceLoginPage = new QWidget;
    faceLoginPage->setObjectName(QStringLiteral("faceLoginPage"));
    auto* login = new QVBoxLayout(faceLoginPage);
    login->setContentsMargins(0, 52, 0, 0);
    headwidget = new QWidget(faceLoginPage);
    headwidget->setObjectName(QStringLiteral("headwidget"));
    auto* head = new QHBoxLayout(headwidget);
    head->setContentsMargins(0, 0, 0, 0);
    label_logo_2 = new VcardHeadLabel(headwidget);
    label_logo_2->setObjectName(QStringLiteral("label_logo_2"));
    label_logo_2->setFixedSize(64, 64);
    head->addWidget(label_logo_2, 0, Qt::AlignHCenter);
    login->addWidget(headwidget);
    lblfaceLogin = label(faceLoginPage, "lblfaceLogin", login);
    lblfaceLogin->setFixedHeight(20);
    lblfaceLogin->setAlignment(Qt::AlignCenter);
    lblfaceLoginFirst = label(faceLoginPage, "lblfaceLoginFirst", login);
    lblfaceLoginFirst->setMinimumHeight(16);
    lblfaceLoginFirst->setWordWrap(true);
    lblfaceLoginFirst->setAlignment(Qt::AlignCenter);

    accountWidget = new QWidget(faceLoginPage);
    accountWidget->setObjectName(QStringLiteral("accountWidget"));
    auto* account = new QVBoxLayout(accountWidget);
    account->setContentsMargins(20, 16, 20, 0);
    account->setSpacing(7);
    auto* row = new QHBoxLayout;
    account->addLayout(row);
    lblaccount = label(accountWidget, "lblaccount", row);
    lblaccount->setFixedSize(14, 14);
    accountLineEdit = new QLineEdit(accountWidget);
    accountLineEdit->setObjectName(QStringLiteral("accountLineEdit"));
    accountLineEdit->setEchoMode(QLineEdit::Password);
    // QLineEdit cuts typed and pasted text at this length, so the password slots get at most 20
    // characters.
    accountLineEdit->setMaxLength(20);
    row->addWidget(accountLineEdit);
    btnShowCheckPasswd = new QPushButton(accountWidget);
    btnShowCheckPasswd->setObjectName(QStringLiteral("btnShowCheckPasswd"));
    btnShowCheckPasswd->setFixedSize(24, 24);
    btnShowCheckPasswd->setFlat(true);
    row->addWidget(btnShowCheckPasswd);
    btnFaceLogin2 = new CIconButtonEx(accountWidget);
    btnFaceLogin2->setObjectName(QStringLiteral("btnFaceLogin2"));
    btnFaceLogin2->setFixedSize(24, 24);
    btnFaceLogin2->setFlat(true);
    row->addWidget(btnFaceLogin2);
    line_19 = new QFrame(accountWidget);
    line_19->setObjectName(QStringLiteral("line_19"));
    line_19->setFrameShape(QFrame::HLine);
    line_19->setFrameShadow(QFrame::Sunken);
    account->addWidget(line_19);
    login->addWidget(accountWidget);

    faceLoginBtnWidget = new QWidget(faceLoginPage);
    faceLoginBtnWidget->setObjectName(QStringLiteral("faceLoginBtnWidget"));
    // The page has a fixed height: the head picture must not be squeezed by layout margins.
    auto* buttons = new QHBoxLayout(faceLoginBtnWidget);
    buttons->setContentsMargins(0, 10, 0, 0);
    btnFaceLogin3 = new PushButtonEx(faceLoginBtnWidget);
    btnFaceLogin3->setObjectName(QStringLiteral("btnFaceLogin3"));
    btnFaceLogin3->setFixedSize(260, 36);
    buttons->addWidget(btnFaceLogin3, 0, Qt::AlignHCenter);
    login->addWidget(faceLoginBtnWidget);
    agreementWidget = new QWidget(faceLoginPage);
    agreementWidget->setObjectName(QStringLiteral("agreementWidget"));
    auto* agreement = new QHBoxLayout(agreementWidget);
    agreement->setContentsMargins(0, 0, 0, 0);
    agreement->addStretch();
    checkBox_agree = new QCheckBox(agreementWidget);
    checkBox_agree->setObjectName(QStringLiteral("checkBox_agree"));
    agreement->addWidget(checkBox_agree);
    btnAgreementBook = new QPushButton(agreementWidget);
    btnAgreementBook->setObjectName(QStringLiteral("btnAgreementBook"));
    btnAgreementBook->setFlat(true);
    agreement->addWidget(btnAgreementBook);
    agreement->addStretch();
    login->addWidget(agreementWidget);
    login->addStretch();
    stackedWidget_2->addWidget(faceLoginPage);

    // Pages 1 to 3: results the window itself never selects.
    resultPage(stackedWidget_2, "faceScanOkPage", lblScanOkIcon, "lblScanOkIcon", lblScanOk, "lblScanOk", lblScanOk2,
               "lblScanOk2");
    resultPage(stackedWidget_2, "faceFailPage", lblFaceFailIcon, "lblFaceFailIcon", lblFaceFail, "lblFaceFail",
               lblFaceFail2, "lblFaceFail2");
    resultPage(stackedWidget_2, "noFacePage", lblNoFaceIcon, "lblNoFaceIcon", lblNoFace, "lblNoFace", lblNoFace2,
               "lblNoFace2");

    // Page 4: the capture.
    faceCollectPage = new QWidget;
    faceCollectPage->setObjectName(QStringLiteral("faceCollectPage"));
    auto* collect = new QVBoxLayout(faceCollectPage);
    lblfaceCollect = label(faceCollectPage, "lblfaceCollect", collect);
    lblfaceCollect->setFixedHeight(22);
    lblfaceCollect->setAlignment(Qt::AlignCenter);
    faceCollectWidget = new CircleProgressBar(faceCollectPage);
    faceCollectWidget->setObjectName(QStringLiteral("faceCollectWidget"));
    faceCollectWidget->setFixedSize(200, 197);
    collect->addWidget(faceCollectWidget, 0, Qt::AlignHCenter);
    lblFaceCollectTip = label(faceCollectPage, "lblFaceCollectTip", collect);
    lblfaceCollect2 = label(faceCollectPage, "lblfaceCollect2", collect);
    for (QLabel* tip : {lblFaceCollectTip, lblfaceCollect2}) {
        tip->setFixedHeight(17);
        tip->setAlignment(Qt::AlignCenter);
    }
    stackedWidget_2->addWidget(faceCollectPage);

    // Pages 5 and 6 (QR code, change of user) have no use in this window.
    emptyPage(stackedWidget_2, "faceScanQRPage");
    emptyPage(stackedWidget_2, "faceChangeUser");
    stackedWidget_2->setCurrentIndex(0);

    retranslateUi(window);
}

// The Chinese texts are the lookup keys and also what is shown when no translation is loaded.
// setupUi() calls this before applyStyles() puts other texts on some of the same labels, so the
// order of those two calls decides what a new window shows.
void Ui_ProgrammerFace::retranslateUi(QWidget* window)
{
    window->setWindowTitle(QCoreApplication::translate("ProgrammerFace", "猿脸识别"));
    lblWidgetTitle->setText(QCoreApplication::translate("ProgrammerFace", "猿脸识别"));
    lblfaceLoginFirst->setText(
        QCoreApplication::translate("ProgrammerFace", "首次使用刷脸登录，请先输入密码设置人脸信息"));
    btnFaceLogin3->setText(QCoreApplication::translate("ProgrammerFace", "刷脸登录"));
    checkBox_agree->setText(QCoreApplication::translate("ProgrammerFace", "同意"));
    btnAgreementBook->setText(QCoreApplication::translate("ProgrammerFace", "《刷脸登录KorvelPellow服务协议》"));
    lblScanOk->setText(QCoreApplication::translate("ProgrammerFace", "扫描成功"));
    lblScanOk2->setText(QCoreApplication::translate("ProgrammerFace", "请在手机上扫脸确认登录"));
    lblFaceFail->setText(QCoreApplication::translate("ProgrammerFace", "没有通过人脸识别验证"));
    lblFaceFail2->setText(QCoreApplication::translate("ProgrammerFace", "请确保本人操作"));
    lblNoFace->setText(QCoreApplication::translate("ProgrammerFace", "数据库无人脸数据"));
    lblNoFace2->setText(QCoreApplication::translate("ProgrammerFace", "请用其他方式登录后设置人脸信息"));
    lblfaceCollect->setText(QCoreApplication::translate("ProgrammerFace", "请将人脸移入识别框"));
    lblFaceCollectTip->setText(QCoreApplication::translate("ProgrammerFace", "建议在光线强度适中环境下摘掉眼镜操作"));
    lblfaceCollect2->setText(QCoreApplication::translate("ProgrammerFace", "Korvel提供技术支持"));
}

// Builds the window at the first call. It has no parent to delete it. Once it is deleted the
// destructor clears the pointer, and the next call builds a new one. Nothing is locked here, and
// as a widget it belongs to the GUI thread.
ProgrammerFace* ProgrammerFace::instance()
{
    if (!s_instance)
        s_instance = new ProgrammerFace;
    return s_instance;
}

ProgrammerFace::ProgrammerFace()
    : QWidget(nullptr)
{
    ui.setupUi(this);
    setWindowTitle(tr("codeMonkeyFaceIdentify"));
    // Replaces the window modality that setupUi() has set: while this window shows, the
    // application's other windows take no input.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a frame the window has no native title bar, so moving it is left to the mouse
    // handlers below. The minimise hint still lets the window be minimised, which changeEvent()
    // has to deal with.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    applyStyles();
    makeConnections();
    m_pNotice = new NoticeWidgetWithIcon(ui.backWidget);
    m_pNotice->setNoticeSize(264, 44);
    m_pNotice->setFontSize(12, 12);
}

ProgrammerFace::~ProgrammerFace()
{
    // Deleted while a run is under way: no hide event reaches this class any more.
    if (isRunning())
        CFaceDetectMgr::instance()->closeFaceDetectThread();
    // Clears the pointer only if it refers to this object, so that instance() does not hand out a
    // deleted window.
    if (s_instance == this)
        s_instance = nullptr;
}

void ProgrammerFace::applyStyles()
{
    ui.lblWidgetTitle->setStyleSheet(
        QStringLiteral("QLabel#lblWidgetTitle{color:%1;font:14px 微软雅黑;font-weight:bold}").arg(QStringLiteral("#ffffff")));
    // The selector with the object name keeps the background to this one widget; a bare rule would
    // also reach its children.
    ui.titleWidget->setStyleSheet(QStringLiteral("QWidget#titleWidget{background-color:#41B24E}"));
    ui.backWidget->setTitleHeight(44);
    // This sheet covers the whole window. A sheet set on a widget itself takes precedence over it,
    // so lblfaceLogin shows its own #333333 while a label without a colour of its own gets
    // #7c7c7c.
    setStyleSheet(DpiScale::scaleStyleSheet(
        QStringLiteral("QLineEdit#enterpriseName, QLineEdit#usrName, QLineEdit#passWd, QLineEdit#verificationEdit, "
                       "QLineEdit#msgvertifylineEdit, QLineEdit#picvertifylineEdit, QLineEdit#accountLineEdit, "
                       "QLineEdit#mobileLineEdit{font-size: 12px;background: transparent;border-width: 0;"
                       "border-style:outset;} ")
        + QStringLiteral("QLabel{color:%1;}").arg(QStringLiteral("#7c7c7c"))));
    ui.faceDetectPage->setStyleSheet(QStringLiteral("QWidget#faceDetectPage{background-color:#FFFFFF;}"));

    ui.btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui.btnClose->setToolTip(tr("close"));
    ui.btnClose->setIconColor(QStringLiteral("#FFFFFF"));
    ui.macMinMaxWidget->hide();

    setFontStyle(ui.lblfaceLogin, 14, "#333333");
    setFontStyle(ui.lblfaceLoginFirst, 12, "#333333");
    ui.lblfaceLoginFirst->setText(tr("firstUseFaceLogin"));
    // The null colour leaves this glyph in the grey of the window's QLabel rule.
    setGlyph(ui.lblaccount, 0xE6F1, 14, nullptr);
    ui.accountLineEdit->setPlaceholderText(tr("inputPellowLoginPassword"));
    ui.btnShowCheckPasswd->setFont(CommonFun::getIconFont());
    ui.btnShowCheckPasswd->setText(QString(QChar(0xF66F)));
    ui.btnShowCheckPasswd->setStyleSheet(QStringLiteral("font-size:14px;border:none;"));
    // Nothing has been typed yet; slot_checkPasswordChanged() shows the button once the field
    // holds text.
    ui.btnShowCheckPasswd->hide();
    ui.btnFaceLogin2->setIconText(QString(QChar(0xF650)), 18, 0);
    ui.btnFaceLogin2->setIconColor(QStringLiteral("#41B24E"));
    ui.btnFaceLogin3->setButtonType(0);
    ui.btnFaceLogin3->setFontSize(14);
    ui.btnFaceLogin3->setEnabled(false);
    // The mark carries its own size, scaled with the page, whatever the program's sheet holds.
    ui.checkBox_agree->setStyleSheet(QStringLiteral("QCheckBox{%1} QCheckBox::indicator{width:16px;height:16px;}")
                                         .arg(QString::fromUtf8(kFlatRule).arg(QStringLiteral("#333333"))));
    ui.btnAgreementBook->setStyleSheet(QString::fromUtf8(kFlatRule).arg(QStringLiteral("#34BB9C")));
    ui.btnAgreementBook->setText(tr("faceLoginPellowAgreement"));

    setGlyph(ui.lblScanOkIcon, 0xF65A, 64, "#41B24E");
    setGlyph(ui.lblFaceFailIcon, 0xF659, 64, "#F15C5D");
    setGlyph(ui.lblNoFaceIcon, 0xF659, 64, "#F15C5D");
    for (QLabel* headline : {ui.lblScanOk, ui.lblFaceFail, ui.lblNoFace})
        setFontStyle(headline, 18, "#333333");
    for (QLabel* hint : {ui.lblScanOk2, ui.lblFaceFail2, ui.lblNoFace2, ui.lblFaceCollectTip, ui.lblfaceCollect2})
        setFontStyle(hint, 12, "#7c7c7c");
    ui.lblfaceCollect->setStyleSheet(
        QStringLiteral("font-weight:bold; font-family:'微软雅黑'; font-size:16px; color:%1;").arg(QStringLiteral("#333333")));
    ui.lblFaceCollectTip->setText(tr("workingOnCameraInLightEnvironmet"));
    ui.lblfaceCollect2->setText(tr("easierPassWithoutGlasses"));

    // Stays the last step, after the fixed sizes and style sheets above have been set.
    DpiScale::scaleWidget(this);
}

void ProgrammerFace::makeConnections()
{
    // SIGNAL and SLOT connections are matched by name at run time: after a rename they still
    // compile, and only a warning at run time tells that the connection failed.
    connect(ui.btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(ui.macMinMaxWidget, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    connect(&m_httpFaceDetect, &HttpFaceDetect::signal_CheckPasswordFinish, this,
            &ProgrammerFace::slot_checkPasswordFinish);
    connect(&m_httpFaceDetect, &HttpFaceDetect::signal_updateRecpgnitionFinish, this,
            &ProgrammerFace::slot_faceUpdateSuccess);
    // An expired login is the check's only report: it ends the check like a failed answer.
    connect(&m_httpFaceDetect, &HttpFaceDetect::signal_UserOverdue, this,
            [this] { slot_checkPasswordFinish(false, QString()); });
    connect(ui.btnFaceLogin2, SIGNAL(clicked()), this, SLOT(slot_checkPassword()));

    // The manager outlives a single run and is reached through a shared instance, so its signals
    // can come when this window is waiting for nothing. The slots that act on them therefore test
    // the state before they touch the window.
    CFaceDetectMgr* manager = CFaceDetectMgr::instance();
    connect(manager, &CFaceDetectMgr::sign_KorvelFaceDetect_compareingroupFinish, this,
            &ProgrammerFace::slot_compareingroupFinish);
    connect(manager, &CFaceDetectMgr::signal_initCameraResult, this, &ProgrammerFace::slot_initCameraResult);
    connect(manager, &CFaceDetectMgr::signal_initModels, this, &ProgrammerFace::slot_initModels);
    connect(manager, &CFaceDetectMgr::signal_sendCatchImage, this, &ProgrammerFace::slot_sendCatchImage);
    connect(manager, &CFaceDetectMgr::singal_checkEyeStation, this, &ProgrammerFace::slot_checkEyeStation);
    connect(manager, &CFaceDetectMgr::singal_checkMouthStation, this, &ProgrammerFace::slot_checkMouthStation);
    connect(manager, &CFaceDetectMgr::signal_faceUpdateFinished, this, &ProgrammerFace::slot_faceUpdateFinished);
    connect(manager, &CFaceDetectMgr::signal_compareInGroup, this, &ProgrammerFace::slot_compareInGroup);
    connect(manager, &CFaceDetectMgr::signal_catchImgFinished, this, &ProgrammerFace::slot_compareingroup);

    connect(ui.btnShowCheckPasswd, &QPushButton::clicked, this, &ProgrammerFace::slot_showCheckPasswordContent);
    connect(ui.accountLineEdit, &QLineEdit::textChanged, this, &ProgrammerFace::slot_checkPasswordChanged);
}

// An empty folder takes the override away again, as modelFolder() treats empty as not set.
void ProgrammerFace::setModelFolder(const QString& folder)
{
    modelFolderOverride() = folder;
}

QString ProgrammerFace::modelFolder()
{
    const QString folder = modelFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/model") : folder;
}

void ProgrammerFace::setMessageBoxHook(std::function<void(const QString&)> hook)
{
    messageBoxHook() = std::move(hook);
}

// The paths are relative to modelFolder(). checkActionModel() refuses a login scan when one of
// them is absent, so a name added here becomes a condition for logging in by face.
QStringList ProgrammerFace::modelFiles()
{
    // From the library's three model folders.
    return {QStringLiteral("mtcnn_model/det1.prototxt"),
            QStringLiteral("mtcnn_model/det1.caffemodel"),
            QStringLiteral("mtcnn_model/det2.prototxt"),
            QStringLiteral("mtcnn_model/det2.caffemodel"),
            QStringLiteral("mtcnn_model/det3.prototxt"),
            QStringLiteral("mtcnn_model/det3.caffemodel"),
            QStringLiteral("align_model/faceAlign_106.prototxt"),
            QStringLiteral("align_model/faceAlign_106.caffemodel"),
            QStringLiteral("alive_model/eoec.prototxt"),
            QStringLiteral("alive_model/eoec.caffemodel")};
}

// Stops at the first path that is missing or is not a regular file. It looks at presence only and
// does not open the files. The second log line is reached only when the set is complete, so a
// single line in the log means that a file was not found.
bool ProgrammerFace::checkActionModel(bool bLog)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::checkActionModel()." << int(bLog) << "\n";
    const QDir folder(modelFolder());
    for (const QString& file : modelFiles())
        if (!QFileInfo(folder.filePath(file)).isFile())
            return false;
    IMLOG_DEBUG << "entry fun ProgrammerFace::checkActionModel()." << int(bLog) << "\n";
    return true;
}

void ProgrammerFace::slot_close()
{
    // The state goes to Idle first: answers still on their way are then dropped by the slots, and
    // the hide event that close() causes finds the run already ended.
    m_state = State::Idle;
    CFaceDetectMgr::instance()->closeFaceDetectThread();
    close();
}

// Prepares the page only; the caller sets m_state. Clearing m_bStoppedMinimised keeps
// changeEvent() from writing the text about a stopped scan over a new run, and the empty pixmap
// removes the last frame of the run before.
void ProgrammerFace::startCapture()
{
    m_bStoppedMinimised = false;
    ui.faceCollectWidget->setPixmap(QPixmap());
    ui.stackedWidget_2->setCurrentIndex(CapturePage);
}

void ProgrammerFace::slot_faceDetectLogin()
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_faceDetectLogin()0." << "\n";
    if (isRunning()) {
        // One run at a time: a second start would queue a second scan behind the first.
        IMLOG_DEBUG << "ProgrammerFace::slot_faceDetectLogin() a run is under way" << "\n";
        return;
    }
    // Without the model files no scan can work, so the failure is reported at once and the camera
    // is never asked for.
    if (!checkActionModel(true)) {
        m_state = State::Idle;
        emit signal_faceCompareResult(false, QString());
        return;
    }
    // Set before the manager is called, so that its first answers already find the state that
    // accepts them. The last argument below asks for the picture to be saved, which startUpload()
    // needs later.
    m_state = State::Comparing;
    startCapture();
    CFaceDetectMgr* manager = CFaceDetectMgr::instance();
    manager->initActionModel();
    manager->beginFaceDetectLogin(CommonFun::getUserId(), QString(), true);
}

void ProgrammerFace::slot_compareingroupFinish(bool bIsSuccess, int nErrorCode, QString, QString strRequestId,
                                               float confidence, float minConfidence)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_compareingroupFinish() " << nErrorCode << strRequestId
                << QString::number(double(confidence), 'g', 6) << "\n";
    if (m_state != State::Comparing)
        return;
    // A comparison that did not succeed fails whatever its code says. With code 0 the confidence
    // decides, and equality passes: against a minimum of 80, a confidence of 80 goes on to the
    // upload and 79.9 fails.
    if (!bIsSuccess) {
        slot_switchFaceLoginFailed();
    } else if (nErrorCode == 0) {
        // NaN compares false: not a pass.
        if (confidence >= minConfidence)
            startUpload();
        else
            slot_switchFaceLoginFailed();
    } else if (nErrorCode == 17 || nErrorCode == 28 || nErrorCode == 37) {
        // These three codes do not end the run as failed. They open the password page, where the
        // user confirms the account so that a face can be enrolled; codes other than these and 0
        // end in failure.
        m_state = State::PasswordEntry;
        ui.stackedWidget_2->setCurrentIndex(PasswordPage);
        ui.faceLoginBtnWidget->hide();
        ui.agreementWidget->hide();
        ui.accountWidget->show();
        ui.accountLineEdit->clear();
        ui.accountLineEdit->setFocus(Qt::OtherFocusReason);
        ui.lblfaceLoginFirst->setText(tr("firstUseFaceLogin"));
        const QString photo = DBLoginInfo::getLoginAccount(CommonFun::getUserId()).getPhotoUrl();
        // The stored photo path is used only if the file exists on this machine; otherwise the
        // built-in head picture is shown.
        m_strHeadPicture = !photo.isEmpty() && QFileInfo(photo).isFile() ? photo : QString::fromLatin1(kDefaultHead);
        ui.label_logo_2->setHeadImage(m_strHeadPicture);
        ui.lblfaceLoginFirst->show();
    } else {
        slot_switchFaceLoginFailed();
    }
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_compareingroupFinish() " << "\n";
}

// A false result can come in the middle of a scan as well as at its start: the scan also reports
// it after LOST_CAMERA_FRAMES, 30, cycles in a row without a frame. The page is left as it is and
// the news goes out through signal_cameraOpen.
void ProgrammerFace::slot_initCameraResult(bool bResult)
{
    if (!scanning())
        return;
    if (bResult)
        ui.stackedWidget_2->setCurrentIndex(CapturePage);
    else
        emit signal_cameraOpen(false);
}

// A model failure ends the run through the same path as a failed comparison, so the listener gets
// one kind of result for both.
void ProgrammerFace::slot_initModels(int, bool bResult)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_initModels() " << int(bResult) << "\n";
    if (!scanning())
        return;
    if (bResult) {
        ui.stackedWidget_2->setCurrentIndex(CapturePage);
        ui.lblfaceCollect->setText(tr("pleaseBlink"));
    } else {
        slot_switchFaceLoginFailed();
    }
}

// Picks one hint per frame, the most basic problem first. An angle score of 5 asks the user to
// move the face whatever the other scores are; 6 with a clarity of 2 asks for better light; 6 with
// 3 and status 0 or 3 asks for a blink; any other status shows that recognition is under way. The
// brightness score is not used.
void ProgrammerFace::slot_sendCatchImage(int nAngleScore, int nClarityScore, int, QPixmap qImage, int nStatues)
{
    if (!scanning())
        return;
    QString key;
    if (nAngleScore < 6)
        key = tr("pleaseMoveFaceToRect");
    else if (nClarityScore < 3)
        key = tr("correctCamAdjustLight");
    else if (nStatues == 0 || nStatues == 3)
        key = tr("pleaseBlink");
    else
        key = tr("recognition");
    ui.lblfaceCollect->setText(key);
    ui.faceCollectWidget->setPixmap(qImage.isNull() ? QPixmap() : qImage);
    ui.faceCollectWidget->setPercent(nAngleScore, 7.0);
    ui.faceCollectWidget->update();
}

// The argument is ignored: either value moves the text on to recognition.
void ProgrammerFace::slot_checkEyeStation(bool)
{
    if (scanning())
        ui.lblfaceCollect->setText(tr("recognition"));
}

void ProgrammerFace::slot_checkMouthStation(bool bFinished)
{
    slot_checkEyeStation(bFinished);
}

void ProgrammerFace::slot_compareInGroup(bool) {}

// Turns the enrolment scan's picture into the enrolment request. The flag is not looked at: a scan
// without a usable picture shows itself by an empty Base64 text and ends in the message box.
void ProgrammerFace::slot_faceUpdateFinished(bool, QPixmap qImage)
{
    if (m_state != State::Enrolling)
        return;
    CUserConfigCache* cache = CommonFun::getUserConfigCache();
    // Splits the user's data folder into its last part and the folder above: "/data/1001" gives
    // "1001" and "/data". A missing cache, an empty path or a path that ends in a slash gives an
    // empty name, and the database is then not opened here.
    const QFileInfo userFolder(cache ? cache->m_strUserDataDir : QString());
    const QString userId = CommonFun::getUserId();
    if (!userFolder.fileName().isEmpty())
        openBasicInfoDatabase(userFolder.fileName(), userFolder.absolutePath(), false);
    const DBLoginData login = DBLoginInfo::getLoginAccount(userId);
    // The field still holds the text that slot_checkPassword() sent, because nothing clears it in
    // between. It is encrypted anew for this request and must be read before the clear() below,
    // which removes the plain text whether or not the request goes out.
    const QString password = CommonFun::rsaEncryptByPublicKey(ui.accountLineEdit->text());
    const QString picture = jpegBase64(qImage);
    ui.accountLineEdit->clear();
    // The request sends nothing and never answers without both.
    if (password.isEmpty() || picture.isEmpty()) {
        failWithBox(tr("faceRegisterFailed"));
        return;
    }
    m_state = State::EnrolRequest;
    m_httpFaceDetect.updateRecpgnition(userId, login.getRemCookie(), password, picture, 0);
}

// Code 10002 is tested before 0 and shows a notice about the password, whereas
// slot_checkPasswordFinish() answers the text "10002" with the message for a locked account. The
// two requests must not share one table of codes.
void ProgrammerFace::slot_faceUpdateSuccess(bool bSuccess, int nCode, QString)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_faceUpdateSuccess() " << nCode << "\n";
    if (m_state != State::EnrolRequest)
        return;
    if (bSuccess && nCode == 10002) {
        // faceDetectPage is a child of backWidget, so its position is already in the coordinates
        // that showNotice() expects.
        const QPoint at(ui.faceDetectPage->x() + DpiScale::scaleValue(20),
                        ui.faceDetectPage->y() + DpiScale::scaleValue(10));
        showNotice(tr("passwdEntryError"), at);
    } else if (bSuccess && nCode == 0) {
        startUpload();
    } else {
        failWithBox(tr("faceRegisterFailed"));
    }
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_faceUpdateSuccess() " << "\n";
}

// Reached from a successful password check. It differs from the login scan in its state: only
// Enrolling lets slot_faceUpdateFinished() take the picture, and a comparison result would be
// ignored.
void ProgrammerFace::slot_faceUpdate()
{
    m_state = State::Enrolling;
    startCapture();
    CFaceDetectMgr::instance()->faceUpdate(QString(), QString(), true);
}

void ProgrammerFace::slot_compareingroup(QString, QPixmap) {}

void ProgrammerFace::slot_switchFaceLoginFailed()
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_switchFaceLoginFailed()." << "\n";
    m_state = State::Idle;
    emit signal_faceCompareResult(false, QString());
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_switchFaceLoginFailed()." << "\n";
}

// Both ways to a success meet here. The file is the one the scan saved under a fixed name, which
// is why both kinds of scan are started with the saving flag set. The path is empty when its
// folder cannot be made.
void ProgrammerFace::startUpload()
{
    m_state = State::Uploading;
    // This window is given as the parent. The signal is connected only after the constructor has
    // returned, so a result emitted inside the constructor would be missed.
    auto* upload = new FaceUpload(KorvelFaceDetect::programmerPicturePath(), QString(), this);
    connect(upload, &FaceUpload::signal_uploadFinished, this, &ProgrammerFace::slot_uploadFinished);
}

void ProgrammerFace::slot_uploadFinished(bool bSuccess, const QString& requestId)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_uploadFinished(), bSuccess:" << int(bSuccess) << " requestId:"
                << requestId << "\n";
    if (m_state != State::Uploading)
        return;
    if (bSuccess) {
        // Idle comes before the signal, so a listener that closes the window or starts another run
        // from its slot finds this run finished.
        m_state = State::Idle;
        emit signal_faceCompareResult(true, requestId);
    } else {
        failWithBox(tr("uploadFail"));
    }
}

// Ends the run, tells the user and then closes the window. The state is Idle before the box opens,
// so answers that come in while it is up are dropped. A hook takes the place of the box and gets
// the same text; the window closes in both cases.
void ProgrammerFace::failWithBox(const QString& content)
{
    m_state = State::Idle;
    if (messageBoxHook()) {
        messageBoxHook()(content);
    } else {
        auto box = std::make_unique<BaseDialogEx>(nullptr, tr("tip"), content, BaseDialogEx::DIALOG_PROMPT,
                                                  BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK, 0);
        box->execDialog();
    }
    slot_close();
}

void ProgrammerFace::slot_checkPassword()
{
    if (m_state != State::PasswordEntry)
        return;
    const QString text = ui.accountLineEdit->text();
    if (text.isEmpty()) {
        showPasswordToast(tr("passcannotempty"));
        return;
    }
    // The button stays disabled until the answer comes, and the CheckingPassword state also stops
    // a second request. The text is left in the field, as the enrolment request needs it once
    // more.
    ui.btnFaceLogin2->setDisabled(true);
    m_state = State::CheckingPassword;
    m_httpFaceDetect.checkPassword(CommonFun::getUserId(), CommonFun::rsaEncryptByPublicKey(text));
}

// Success goes straight on to the enrolment scan. A failure returns to PasswordEntry, so the user
// can try again: "10002" shows the locked account, "10001" the wrong password, and anything else a
// server error. An expired login arrives with a null code and so shows the server error.
void ProgrammerFace::slot_checkPasswordFinish(bool bSuccess, QString strErrCode)
{
    IMLOG_DEBUG << "entry fun ProgrammerFace::slot_checkPasswordFinish() " << int(bSuccess) << "@" << strErrCode
                << "\n";
    if (m_state != State::CheckingPassword)
        return;
    if (bSuccess) {
        slot_faceUpdate();
    } else {
        m_state = State::PasswordEntry;
        if (strErrCode == QLatin1String("10002")) {
            showPasswordToast(tr("accountLock"));
        } else {
            ui.accountLineEdit->setFocus(Qt::OtherFocusReason);
            showPasswordToast(strErrCode == QLatin1String("10001") ? tr("passwdError") : tr("serverexception"));
        }
    }
    ui.btnFaceLogin2->setEnabled(true);
    IMLOG_DEBUG << "exit fun ProgrammerFace::slot_checkPasswordFinish() " << "\n";
}

void ProgrammerFace::showPasswordToast(const QString& text)
{
    // backWidget fills the window from its corner, so the offsets count from there. At normal
    // scale the 60 puts the notice below the title bar, which ends at 5 + 44 = 49.
    const QPoint at(ui.backWidget->x() + DpiScale::scaleValue(20), ui.backWidget->y() + DpiScale::scaleValue(60));
    showNotice(text, at);
}

// The point is in the coordinates of backWidget. It is mapped to the window and then to the
// screen: with backWidget at the window's corner and the window at (100, 200), the point (20, 60)
// becomes (120, 260).
void ProgrammerFace::showNotice(const QString& text, const QPoint& at)
{
    m_pNotice->setNoticeText(kNoticeGlyph, text, kNoticeSeconds, false);
    m_pNotice->move(mapToGlobal(ui.backWidget->mapTo(this, at)));
    m_pNotice->showNotice();
}

void ProgrammerFace::slot_showCheckPasswordContent()
{
    // The flag still holds the state before the click and is flipped last. On the first click it
    // is false, so the text becomes readable, the glyph changes to 0xF671 and the flag turns true.
    ui.btnShowCheckPasswd->setText(QString(QChar(m_bPasswordVisible ? 0xF66F : 0xF671)));
    ui.accountLineEdit->setEchoMode(m_bPasswordVisible ? QLineEdit::Password : QLineEdit::Normal);
    m_bPasswordVisible = !m_bPasswordVisible;
}

void ProgrammerFace::slot_checkPasswordChanged(QString strPassword)
{
    ui.btnShowCheckPasswd->setVisible(!strPassword.isEmpty());
}

void ProgrammerFace::mousePressEvent(QMouseEvent* event)
{
    // The rectangle has the title bar's size and starts 12 pixels from the window's left edge. It
    // is computed at each press, so it follows the scaled size.
    m_drag.press(this, event, QRect(QPoint(12, 0), ui.titleWidget->size()));
    QWidget::mousePressEvent(event);
}

void ProgrammerFace::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void ProgrammerFace::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    if (event->button() == Qt::LeftButton) {
        // After a drag the window is brought back within reach, vertically only and against the
        // primary screen. QRect::bottom() is the last row inside the area: with rows 0 to 1039, a
        // window dropped at -30 moves to -5 and one dropped at 1100 moves to 1034. At normal scale
        // -5 puts the title bar at the screen's edge, as the window's margin is 5. Without a
        // screen the rectangle is invalid and nothing moves.
        const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                            : QRect();
        if (area.isValid()) {
            if (y() < area.top() - 5)
                move(x(), area.top() - 5);
            else if (y() > area.bottom() - 5)
                move(x(), area.bottom() - 5);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

// Spontaneous hides come from the window system and are passed over here; minimising during a scan
// is handled by changeEvent().
void ProgrammerFace::hideEvent(QHideEvent* event)
{
    // The camera serves this window only while it shows: a close or hide by any other path
    // than slot_close (the window manager's close among them) ends the run as slot_close does.
    if (!event->spontaneous() && isRunning()) {
        m_state = State::Idle;
        CFaceDetectMgr::instance()->closeFaceDetectThread();
    }
    QWidget::hideEvent(event);
}

void ProgrammerFace::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Qt sends this event when a translator is installed or removed.
        ui.retranslateUi(this);
    } else if (event->type() == QEvent::WindowStateChange) {
        if (isMinimized() && scanning()) {
            // The camera serves only a window that shows: the run ends here.
            m_state = State::Idle;
            // Remembers why the scan ended, so that the window can say so once it is visible
            // again. No result signal is sent.
            m_bStoppedMinimised = true;
            CFaceDetectMgr::instance()->closeFaceDetectThread();
        } else if (!isMinimized() && m_bStoppedMinimised) {
            // Runs once after the window is restored: the old frame goes and the text explains the
            // stop. The scan is not started again from here.
            m_bStoppedMinimised = false;
            ui.faceCollectWidget->setPixmap(QPixmap());
            ui.lblfaceCollect->setText(tr("faceCheckStoppedMinimised"));
        }
    }
    QWidget::changeEvent(event);
}
