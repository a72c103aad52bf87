#include "notify/SendBlessings.h"

#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/CUrlConfig.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "qcef/QCommCefView.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

SendBlessings::SendBlessings(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(tr("sendblessings"));

    webEngineView->installEventFilter(this);
    bgWidget->setTitleHeight(bgWidget->height());
    bgWidget->setSkin(CommonFun::getSysUIData());

    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(tr("close"));
    btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    btnMin->setToolTip(tr("min"));
    macMinMaxWidget->hide();

    connect(btnMin, SIGNAL(clicked()), this, SLOT(slot_min()));
    connect(macMinMaxWidget, SIGNAL(minClicked()), this, SLOT(slot_min()));
    connect(btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(macMinMaxWidget, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &SendBlessings::slot_skinChange);

    DpiScale::scaleWidget(this);
}

SendBlessings::~SendBlessings() = default;

void SendBlessings::setupForm()
{
    setObjectName(QStringLiteral("SendBlessings"));
    setFixedSize(400, 600);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    bgWidget = new CBaseFormEx(this);
    bgWidget->setObjectName(QStringLiteral("bgWidget"));
    outer->addWidget(bgWidget);
    auto* body = new QVBoxLayout(bgWidget);
    body->setObjectName(QStringLiteral("verticalLayout"));
    body->setSpacing(0);
    body->setContentsMargins(3, 3, 3, 3);

    webEngineView = new QCommCefView(bgWidget);
    webEngineView->setObjectName(QStringLiteral("webEngineView"));
    body->addWidget(webEngineView);

    titleWidget = new QWidget(bgWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(30);
    titleWidget->setMouseTracking(true);
    auto* title = new QHBoxLayout(titleWidget);
    title->setSpacing(1);
    title->setContentsMargins(10, 4, 5, 4);
    macMinMaxWidget = new CMacMinMaxButton(titleWidget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedWidth(48);
    title->addWidget(macMinMaxWidget);
    title->addItem(new QSpacerItem(302, 19, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (CIconButtonEx** button : {&btnMin, &btnClose}) {
        *button = new CIconButtonEx(titleWidget);
        (*button)->setFixedSize(24, 24);
        (*button)->setFlat(true);
        (*button)->setIconSize(QSize(18, 18));
        title->addWidget(*button);
    }
    btnMin->setObjectName(QStringLiteral("btnMin"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    body->addWidget(titleWidget);
}

void SendBlessings::loadWishPage()
{
    IMLOG_DEBUG << "entry fun SendBlessings::loadWishPage" << "\n";
    webEngineView->loadUrl(true, CUrlConfig::wishIndexUrl());
}

void SendBlessings::showPage(int height, int width, const QString& url)
{
    setFixedSize(DpiScale::scaleValue(width), DpiScale::scaleValue(height));
    webEngineView->loadUrl(true, url);
}

void SendBlessings::slot_close()
{
    close();
}

void SendBlessings::slot_min()
{
    showMinimized();
}

void SendBlessings::slot_skinChange(SysUIData skin)
{
    bgWidget->setSkin(skin);
    update();
}

bool SendBlessings::eventFilter(QObject* watched, QEvent* event)
{
    // A composition still in progress stays with the input method.
    if (watched == webEngineView && event->type() == QEvent::InputMethod) {
        const auto* im = static_cast<QInputMethodEvent*>(event);
        if (!im->preeditString().isEmpty() && im->commitString().isEmpty())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SendBlessings::closeEvent(QCloseEvent* event)
{
    // A second close request while the deletion is pending must not report again.
    if (!m_closeSent) {
        m_closeSent = true;
        emit signal_close();
    }
    QWidget::closeEvent(event);
}

void SendBlessings::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void SendBlessings::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void SendBlessings::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
