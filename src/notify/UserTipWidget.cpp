#include "notify/UserTipWidget.h"

#include "common/CLogManger.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/PushButtonEx.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

UserTipWidget::UserTipWidget(QWidget* parent)
    : FramedDialog(parent)
{
    setupForm();
    setWindowTitle(tr("pellowTip"));
    lblTitle->setText(tr("pellowTip"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    backWidget->setTitleHeight(105);
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(tr("close"));
    macMinMaxWidget->hide();
    lblTitle->setStyleSheet(
        QStringLiteral("QLabel#lblTitle{font-size: 14px;font-family:'微软雅黑';color:%1;}").arg(QStringLiteral("#333333")));
    connect(btnAffirm, &PushButtonEx::clicked, this, &UserTipWidget::slot_btnAffirmClicked);
    connect(btnClose, &CIconButtonEx::clicked, this, &UserTipWidget::slot_btnCloseClicked);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &UserTipWidget::slot_btnCloseClicked);
    DpiScale::scaleWidget(this);
}

UserTipWidget::~UserTipWidget() = default;

void UserTipWidget::setupForm()
{
    setObjectName(QStringLiteral("UserTipWidget"));
    setFixedSize(290, 160);
    QVBoxLayout* column = buildFrame(QMargins(10, 5, 10, 10));

    auto* titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(40);
    auto* titleRow = new QHBoxLayout(titleWidget);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* macHolder = new QWidget(titleWidget);
    macHolder->setObjectName(QStringLiteral("widget11"));
    macHolder->setFixedWidth(24);
    macMinMaxWidget = new CMacMinMaxButton(macHolder);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedSize(24, 24);
    lblTitle = new QLabel(titleWidget);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFixedHeight(24);
    lblTitle->setMinimumWidth(80);
    auto* closeHolder = new QWidget(titleWidget);
    closeHolder->setObjectName(QStringLiteral("widget"));
    closeHolder->setFixedWidth(24);
    auto* closeRow = new QHBoxLayout(closeHolder);
    closeRow->setContentsMargins(0, 0, 0, 0);
    btnClose = new CIconButtonEx(closeHolder);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    closeRow->addWidget(btnClose);
    titleRow->addWidget(macHolder);
    titleRow->addWidget(lblTitle);
    titleRow->addStretch(1);
    titleRow->addWidget(closeHolder);
    column->addWidget(titleWidget);

    auto* contentWidget = new QWidget(backWidget);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    auto* content = new QVBoxLayout(contentWidget);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    auto* tipWidget = new QWidget(contentWidget);
    tipWidget->setObjectName(QStringLiteral("tipWidget"));
    tipWidget->setFixedHeight(65);
    auto* tipRow = new QHBoxLayout(tipWidget);
    lblTip = new QLabel(tipWidget);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setAlignment(Qt::AlignCenter);
    lblTip->setWordWrap(true);
    tipRow->addWidget(lblTip);
    auto* buttonWidget = new QWidget(contentWidget);
    buttonWidget->setObjectName(QStringLiteral("buttonWidget"));
    buttonWidget->setFixedHeight(50);
    auto* buttonRow = new QHBoxLayout(buttonWidget);
    btnAffirm = new PushButtonEx(buttonWidget);
    btnAffirm->setObjectName(QStringLiteral("btnAffirm"));
    btnAffirm->setFixedSize(70, 30);
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnAffirm);
    buttonRow->addStretch(1);
    content->addWidget(tipWidget);
    content->addWidget(buttonWidget);
    column->addWidget(contentWidget, 1);
}

void UserTipWidget::setTipType(int type)
{
    IMLOG_DEBUG << "entry fun UserTipWidget::setTipType(int type)" << "\n";
    switch (type) {
    case 0:
        lblTip->setText(tr("currentNetCannotUsed"));
        break;
    case 1:
        lblTip->setText(tr("enterpriseNameHasRegistered"));
        break;
    case 2:
        lblTip->setText(tr("enterpriseForShortHasRegistered"));
        break;
    default:
        return;
    }
    btnAffirm->setText(tr("sure"));
    IMLOG_DEBUG << "exit fun UserTipWidget::setTipType(int type)" << "\n";
}

void UserTipWidget::slot_btnAffirmClicked()
{
    close();
}

void UserTipWidget::slot_btnCloseClicked()
{
    close();
}
