#include "notify/SendBlessings.h"

#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/CUrlConfig.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "qcef/PageWindowFrame.h"
#include "qcef/QCommCefView.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMouseEvent>

SendBlessings::SendBlessings(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SendBlessings"));
    ui = PageWindowFrame::build(this, "SendBlessings");
    ui.titleWidget->layout()->setContentsMargins(10, 4, 5, 4);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(tr("sendblessings"));

    ui.webEngineView->installEventFilter(this);

    connect(ui.btnMin, SIGNAL(clicked()), this, SLOT(slot_min()));
    connect(ui.macMinMaxWidget, SIGNAL(minClicked()), this, SLOT(slot_min()));
    connect(ui.btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(ui.macMinMaxWidget, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &SendBlessings::slot_skinChange);

    DpiScale::scaleWidget(this);
}

SendBlessings::~SendBlessings() = default;

void SendBlessings::loadWishPage()
{
    IMLOG_DEBUG << "entry fun SendBlessings::loadWishPage" << "\n";
    ui.webEngineView->loadUrl(true, CUrlConfig::wishIndexUrl());
}

void SendBlessings::showPage(int height, int width, const QString& url)
{
    setFixedSize(DpiScale::scaleValue(width), DpiScale::scaleValue(height));
    ui.webEngineView->loadUrl(true, url);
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
    ui.bgWidget->setSkin(skin);
    update();
}

bool SendBlessings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.webEngineView && PageWindowFrame::holdsComposition(event))
        return true;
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
