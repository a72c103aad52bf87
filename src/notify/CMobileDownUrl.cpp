/*
 * Shows one small frameless window with a picture, a download address and a few lines of text. The
 * constructor lays it out in setupForm, fills in texts and style sheets, connects the signals and
 * scales the result last. A skin change later rewrites the two labels that carry the theme colour.
 * Both close buttons and Escape end in close(), which deletes the object, and the destructor
 * clears s_instance so that it does not dangle.
 */
#include "notify/CMobileDownUrl.h"

#include "appcore/MainSignalSender.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "notify/NotifyShared.h"
#include "notify/PopupForm.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Our own neutral stand-in for the mobile download site.
const char* const kDownloadHost = "m.example.com";

// The rule matches by object name, so name has to equal the one the label got in setupForm. The
// colour follows font directly, so a font text must end with a semicolon: "lblTip", kTipFont and
// "#ff0000" give "QLabel#lblTip{font-size: 14px; ... font-weight:bold;color: #ff0000;}". The font
// is read as UTF-8 because Latin-1 would garble the Chinese family name.
QString labelStyle(const char* name, const char* font, const QString& colour)
{
    return QStringLiteral("QLabel#%1{%2color: %3;}").arg(QLatin1String(name), QString::fromUtf8(font), colour);
}

const char* const kTipFont = "font-size: 14px;font-family:'微软雅黑';font-weight:bold;";
const char* const kLineFont = "font-size: 12px;font-family:'微软雅黑';";

QLabel* lineLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(19);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

CMobileDownUrl* CMobileDownUrl::s_instance = nullptr;

CMobileDownUrl* CMobileDownUrl::getInstance()
{
    if (!s_instance)
        s_instance = new CMobileDownUrl();
    return s_instance;
}

CMobileDownUrl::CMobileDownUrl(QWidget* parent)
    : FramedDialog(parent)
{
    // Has to come first: the lines below dereference the labels and buttons it creates.
    setupForm();
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setAttribute(Qt::WA_TranslucentBackground);
    // close() frees the object, so a pointer from getInstance must not be used after it.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(tr("mobilepellow"));
    lblTip->setText(tr("scanToDownloadPellowMobileClient"));
    lblDownTip->setText(tr("alsoAccessibleViaMobileBrowser"));
    lblInstall->setText(tr("downloadAndInstall"));
    btnClose->setToolTip(tr("close"));
    lblDownTip->setStyleSheet(labelStyle("lblDownTip", kLineFont, QLatin1String(kGrey)));
    lblInstall->setStyleSheet(labelStyle("lblInstall", kLineFont, QLatin1String(kGrey)));
    applyThemeColour(CommonFun::getSysUIData().getThemeColor());
    lblPicture->setStyleSheet(
        QStringLiteral("QLabel#lblPicture{border-image: url(Resources/images/MainWindow/kvim_ic_about_code.png); }"));
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CMobileDownUrl::slot_close);
    connect(btnClose, &CIconButtonEx::clicked, this, &CMobileDownUrl::slot_close);
    // Having this as the receiver ends the connection with the dialog, so a skin change after a
    // close reaches no deleted object.
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &CMobileDownUrl::slot_SkinChange);
    // Comes last, once the plain pixel sizes and the style sheets above are in place.
    DpiScale::scaleWidget(this);
}

CMobileDownUrl::~CMobileDownUrl()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void CMobileDownUrl::setupForm()
{
    setObjectName(QStringLiteral("CMobileDownUrl"));
    setFixedSize(260, 280);
    QVBoxLayout* column = buildFrame(QMargins(0, 0, 0, 10));
    backWidget->setObjectName(QStringLiteral("mainWidget"));

    auto* title = new QWidget(backWidget);
    title->setObjectName(QStringLiteral("titlewidget"));
    title->setMinimumHeight(30);
    title->setMaximumHeight(40);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(4, 4, 4, 0);
    QHBoxLayout* left = addTitleColumn(titleRow, title, "widget", 25);
    macMinMaxWidget = addHiddenMacButtons(addTitleColumn(left, left->parentWidget(), "widgetee"));
    lblTip = new QLabel(title);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    lblTip->setWordWrap(true);
    titleRow->addWidget(lblTip, 1);
    QHBoxLayout* right = addTitleColumn(titleRow, title, "wigry", 25);
    btnClose = addTitleGlyph(right, "btnClose", 0xE62C, 3, QString());
    titleRow->setAlignment(right->parentWidget(), Qt::AlignTop);
    column->addWidget(title);

    lblPicture = new QLabel(backWidget);
    lblPicture->setObjectName(QStringLiteral("lblPicture"));
    lblPicture->setFixedSize(170, 170);
    column->addSpacing(8);
    column->addWidget(lblPicture, 0, Qt::AlignHCenter);
    lblDownTip = lineLabel(backWidget, "lblDownTip");
    column->addSpacing(6);
    column->addWidget(lblDownTip, 0, Qt::AlignHCenter);

    // Equal stretches on both sides keep the address and the text after it centred as a pair, and
    // spacing 0 lets them read as one line.
    auto* lastLine = new QHBoxLayout();
    lastLine->setSpacing(0);
    lblDownUrl = lineLabel(backWidget, "lblDownUrl");
    lblDownUrl->setText(QLatin1String(kDownloadHost));
    lblInstall = lineLabel(backWidget, "lblInstall");
    lastLine->addStretch(1);
    lastLine->addWidget(lblDownUrl);
    lastLine->addWidget(lblInstall);
    lastLine->addStretch(1);
    column->addLayout(lastLine);
    column->addStretch(1);
}

void CMobileDownUrl::applyThemeColour(const QString& colour)
{
    lblTip->setStyleSheet(labelStyle("lblTip", kTipFont, colour));
    lblDownUrl->setStyleSheet(labelStyle("lblDownUrl", kLineFont, colour));
}

void CMobileDownUrl::slot_SkinChange(const SysUIData& skin)
{
    applyThemeColour(skin.getThemeColor());
    // applyThemeColour has just replaced both style sheets with unscaled ones, and the
    // constructor's scaleWidget does not run again, so they are scaled here. The grey labels keep
    // the styles they have.
    for (QLabel* label : {lblTip, lblDownUrl})
        label->setStyleSheet(DpiScale::scaleStyleSheet(label->styleSheet()));
    update();
}

void CMobileDownUrl::slot_close()
{
    close();
}

void CMobileDownUrl::keyPressEvent(QKeyEvent* event)
{
    // Other keys stop here, as the base class handler is not called.
    if (event->key() == Qt::Key_Escape)
        close();
}
