/*
 * Pops up a notice in a screen corner that the user's account logged in or went offline on another
 * terminal, with the user's own name and head picture, and closes itself after a while.
 * showAtScreenCorner places and shows it, loads the profile and starts the close timer;
 * setLoginInfo separately sets the login or offline words. The picture comes through m_head, whose
 * changed signal leads to showHead. Closing deletes the widget and clears the shared instance. The
 * window is frameless, so the mouse handlers do the moving.
 */
#include "notify/AndroidMsg.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/HeadPicture.h"
#include "notify/ScreenCorner.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const int kCloseMs = 15000;
const int kNameUnits = 12;
const int kTipUnitsPerLine = 40;
const char* const kBold12 = "font: 75 12px \"微软雅黑\";";

// The style is decoded as UTF-8 because it carries a Chinese font name, which Latin-1 would
// garble.
QLabel* styledLabel(QWidget* parent, const char* name, const char* style)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QString::fromUtf8(style));
    return label;
}

// Gives owner a margin-free outer layout and returns the inner one to fill. The inner layout needs
// no parent, as addLayout hands it to the outer one.
QHBoxLayout* row(QWidget* owner, const char* outerName, const char* innerName)
{
    auto* outer = new QHBoxLayout(owner);
    outer->setObjectName(QLatin1String(outerName));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QHBoxLayout();
    inner->setObjectName(QLatin1String(innerName));
    outer->addLayout(inner);
    return inner;
}

} // namespace

AndroidMsg* AndroidMsg::s_instance = nullptr;

// Builds the notice on first use and again after a close has deleted it, so a pointer from an
// earlier call must not be kept.
AndroidMsg* AndroidMsg::instance()
{
    if (!s_instance)
        s_instance = new AndroidMsg();
    return s_instance;
}

AndroidMsg::AndroidMsg(QWidget* parent)
    : QWidget(parent)
    , m_closeTimer(new QTimer(this))
    , m_head(new HeadPictureSource(HeadPicture::defaultHead(), PictureFile::Circle, this))
{
    setupForm();
    connect(m_head, &HeadPictureSource::changed, this, &AndroidMsg::showHead);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_closeTimer, &QTimer::timeout, this, &AndroidMsg::slot_close);
    connect(m_btnClose, &CIconButtonEx::clicked, this, &AndroidMsg::slot_close);
    connect(m_macMinMax, &CMacMinMaxButton::closeClicked, this, &AndroidMsg::slot_close);
    m_changePwdLabel->installEventFilter(this);
    m_frame->setTranslucent(true);
    // With the fixed height of 178 from setupForm this gives 128. It is computed before
    // scaleWidget, while the height is still unscaled.
    m_frame->setTitleHeight(height() - 50);
    m_btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    m_btnClose->setToolTip(tr("close"));
    m_macMinMax->hide();
    DpiScale::scaleWidget(this);
}

AndroidMsg::~AndroidMsg()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void AndroidMsg::setupForm()
{
    setObjectName(QStringLiteral("AndroidMsg"));
    setFixedSize(280, 178);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(11, 11, 11, 11);
    m_frame = new CBaseFormEx(this);
    m_frame->setObjectName(QStringLiteral("widget"));
    outer->addWidget(m_frame);
    auto* column = new QVBoxLayout(m_frame);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);

    auto* title = new QWidget(m_frame);
    title->setObjectName(QStringLiteral("titlewidget"));
    title->setFixedHeight(40);
    QHBoxLayout* titleRow = row(title, "horizontalLayout_2", "horizontalLayout");
    auto* macHolder = new QWidget(title);
    macHolder->setObjectName(QStringLiteral("widget11"));
    // The constructor hides the button, but its holder keeps this fixed width, so the title text
    // still starts after a gap of 24 pixels.
    macHolder->setFixedWidth(24);
    m_macMinMax = new CMacMinMaxButton(macHolder);
    m_macMinMax->setObjectName(QStringLiteral("macMinMaxWidget"));
    m_macMinMax->setFixedSize(24, 24);
    const char* const bold14 = "font: 75 14px \"微软雅黑\";";
    m_titleLabel = styledLabel(title, "label3", bold14);
    m_titleInfoLabel = styledLabel(title, "titleInfoLabel", bold14);
    auto* closeHolder = new QWidget(title);
    closeHolder->setObjectName(QStringLiteral("widget1"));
    auto* closeRow = new QHBoxLayout(closeHolder);
    closeRow->setContentsMargins(0, 0, 0, 0);
    m_btnClose = new CIconButtonEx(closeHolder);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setFixedSize(24, 24);
    m_btnClose->setFocusPolicy(Qt::NoFocus);
    closeRow->addWidget(m_btnClose);
    titleRow->addWidget(macHolder);
    titleRow->addWidget(m_titleLabel);
    titleRow->addWidget(m_titleInfoLabel);
    titleRow->addStretch(1);
    titleRow->addWidget(closeHolder);
    column->addWidget(title);

    auto* mid = new QWidget(m_frame);
    mid->setObjectName(QStringLiteral("midwidget"));
    QHBoxLayout* midRow = row(mid, "horizontalLayout_7", "horizontalLayout_6");
    m_headLabel = new QLabel(mid);
    m_headLabel->setObjectName(QStringLiteral("headLabel"));
    m_headLabel->setFixedSize(50, 50);
    auto* texts = new QVBoxLayout();
    texts->setObjectName(QStringLiteral("verticalLayout_4"));
    m_nameLabel = styledLabel(mid, "nameLabel", kBold12);
    m_nameLabel->setTextFormat(Qt::PlainText);
    auto* loginRow = new QHBoxLayout();
    loginRow->setObjectName(QStringLiteral("horizontalLayout_8"));
    m_mobileLabel = styledLabel(mid, "label_4", "font: 12px \"微软雅黑\";");
    m_loginInfoLabel = styledLabel(mid, "logininfoLabel", kBold12);
    loginRow->addWidget(m_mobileLabel);
    loginRow->addWidget(m_loginInfoLabel);
    loginRow->addStretch(1);
    texts->addWidget(m_nameLabel);
    texts->addLayout(loginRow);
    midRow->addWidget(m_headLabel);
    midRow->addLayout(texts, 1);
    column->addWidget(mid, 1);

    auto* bottom = new QWidget(m_frame);
    bottom->setObjectName(QStringLiteral("bottomwidget"));
    bottom->setFixedHeight(40);
    QHBoxLayout* bottomRow = row(bottom, "horizontalLayout_5", "horizontalLayout_4");
    m_hintLabel = styledLabel(bottom, "label", kBold12);
    m_hintLabel->setFixedWidth(96);
    m_changePwdLabel = styledLabel(bottom, "changePwdlabel", kBold12);
    bottomRow->addWidget(m_hintLabel);
    bottomRow->addWidget(m_changePwdLabel);
    bottomRow->addStretch(1);
    column->addWidget(bottom);
    retranslateForm();
}

void AndroidMsg::retranslateForm()
{
    m_titleLabel->setText(tr("其它终端"));
    m_mobileLabel->setText(tr("通过手机客户端"));
    m_hintLabel->setText(tr("若非本人操作，请"));
    m_changePwdLabel->setText(tr("修改密码"));
}

void AndroidMsg::retranslateTexts()
{
    m_titleLabel->setText(tr("otherterminal"));
    m_mobileLabel->setText(tr("mobileclient"));
    const QString hint = tr("nomyoperation");
    m_hintLabel->setText(InertText::elided(hint, QFontMetrics(m_hintLabel->font()), m_hintLabel->width()));
    // The label may show just the start of the sentence; the tooltip has all of it.
    m_hintLabel->setToolTip(hint);
    m_changePwdLabel->setText(tr("changpassword"));
    // Runs last, since the widths are measured from the texts just set. A text 60 pixels wide gets
    // a 70 pixel label at scale 1.
    for (QLabel* label : {m_titleLabel, m_mobileLabel, m_hintLabel, m_changePwdLabel})
        label->setFixedWidth(QFontMetrics(label->font()).horizontalAdvance(label->text()) + DpiScale::scaleValue(10));
}

// Moves before showing so that the notice does not appear elsewhere and jump. The profile is read
// again on each call, and start() on a running timer begins a fresh 15 seconds.
void AndroidMsg::showAtScreenCorner()
{
    moveToScreenCorner(this);
    showNormal();
    setMyprofile();
    m_closeTimer->start(kCloseMs);
}

// The client type is ignored: the wording depends on islogin alone and goes into both the title
// and the line under the name.
void AndroidMsg::setLoginInfo(int, bool islogin)
{
    IMLOG_INFO << "entry fun AndroidMsg::setLoginInfo(int clientType, bool islogin)" << "\n";
    const QString text = islogin ? tr("login") : tr("offline");
    m_titleInfoLabel->setText(text);
    m_loginInfoLabel->setText(text);
    IMLOG_INFO << "exit fun AndroidMsg::setLoginInfo(int clientType, bool islogin)" << "\n";
}

void AndroidMsg::setMyprofile()
{
    IMLOG_INFO << "entry fun AndroidMsg::setMyprofile()" << "\n";
    const UserInfoData user = MainEventProcess::getUserInfoData();
    // The photo comes from the service: decoded off the GUI thread at the label's size, the
    // default head until then and when it is missing or refused.
    m_head->setPath(user.card.photoPath, HeadPictureSource::KeepName);
    // The first non-empty value wins, in the order listed. With mySetName empty and nickName
    // "Anna" the name is Anna; with all four empty it stays empty.
    QString name;
    for (const QString& candidate : {user.mySetName, user.card.nickName, user.card.employeeCode, user.jid}) {
        if (!candidate.isEmpty()) {
            name = candidate;
            break;
        }
    }
    // Shortened before both uses below, while the employee code is shortened for the label only
    // and stands whole in the tooltip.
    name = getElidedText(name);
    const QString second = user.card.employeeCode;
    if (!second.isEmpty()) {
        m_nameLabel->setText(name + QLatin1Char('(') + getElidedText(second) + QLatin1Char(')'));
        m_nameLabel->setToolTip(InertText::toolTip(
            CommonFun::wrapTextByCharCount(name + QLatin1Char('(') + second + QLatin1Char(')'), kTipUnitsPerLine)));
    } else {
        m_nameLabel->setText(name);
        m_nameLabel->setToolTip(InertText::toolTip(CommonFun::wrapTextByCharCount(name, kTipUnitsPerLine)));
    }
    IMLOG_INFO << "exit fun AndroidMsg::setMyprofile()" << "\n";
}

// Runs when m_head reports a change. The smaller side keeps the requested picture square, and the
// device pixel ratio lets it match high-density screens.
void AndroidMsg::showHead()
{
    const int side = qMin(m_headLabel->width(), m_headLabel->height());
    m_headLabel->setPixmap(m_head->picture(QSize(side, side), m_headLabel->devicePixelRatioF()));
}

// Keeps the longest start of at most 12 units, where U+4E00 to U+9FA5 count two and the rest one.
// Ten letters followed by two Chinese characters come to 14: the first character makes exactly 12
// and stays, the second is dropped, and an ellipsis follows the 11 kept. The ellipsis itself is
// not counted. A text that fits, an empty one included, comes back unchanged.
QString AndroidMsg::getElidedText(const QString& strtext)
{
    IMLOG_INFO << "entry fun AndroidMsg::getElidedText(const QString &strtext)" << "\n";
    int units = 0;
    int kept = 0;
    for (const QChar ch : strtext) {
        const int width = (ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FA5) ? 2 : 1;
        if (units + width > kNameUnits)
            break;
        units += width;
        ++kept;
    }
    if (kept == strtext.size())
        return strtext;
    return strtext.left(kept) + QChar(0x2026);
}

void AndroidMsg::slot_close()
{
    // QTimer repeats by default; stopping it keeps a further timeout from arriving before the
    // closed widget is deleted.
    m_closeTimer->stop();
    close();
}

bool AndroidMsg::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}

// Starts a drag by storing where inside the window the pointer went down. Pressed at (1010, 620)
// with the window at (1000, 600), the offset is (10, 20); moving the pointer to (1030, 650) then
// puts the window at (1020, 630).
void AndroidMsg::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        const QPoint offset = event->globalPos() - frameGeometry().topLeft();
        m_pressX = offset.x();
        m_pressY = offset.y();
    }
}

void AndroidMsg::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // An offset of (0, 0) means that no drag is under way.
    if (m_pressX == 0 && m_pressY == 0)
        return;
    // Global coordinates are used because positions relative to the window shift as it moves.
    const QPoint target = event->globalPos() - QPoint(m_pressX, m_pressY);
    if (!target.isNull())
        move(target);
}

void AndroidMsg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressX = 0;
        m_pressY = 0;
    }
    QWidget::mouseReleaseEvent(event);
}

void AndroidMsg::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

void AndroidMsg::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The order matters: retranslateTexts replaces the texts set by retranslateForm and then
        // fits the label widths to them.
        retranslateForm();
        retranslateTexts();
    }
}
