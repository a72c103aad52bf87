/*
 * Builds the frame that the vote windows share and handles its title bar buttons, dragging, dark
 * cover and scroll bar look. A subclass calls buildFrame() first, because initFrame(),
 * retranslateFrame() and showMask() use the widgets it makes; initFrame() also needs the finished
 * scroll area. Both sets of window buttons lead to the same two slots, and the three mouse
 * handlers share m_dragPos as the state of a drag.
 */
#include "vote/VoteWindowBase.h"

#include "constants/StyleConstants.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

// Makes no child widgets; the frame pointers stay null until buildFrame() runs.
VoteWindowBase::VoteWindowBase(QWidget* parent)
    : QWidget(parent)
{
}

// Meant to run once per window: it installs a layout on the window, and a QWidget keeps only one.
// The four margins apply inside the background widget, around title bar and body.
QVBoxLayout* VoteWindowBase::buildFrame(int nTitleBarHeight, int left, int top, int right, int bottom)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    backgroundWidget = new CBaseFormEx(this);
    backgroundWidget->setObjectName(QStringLiteral("backgroundWidget"));
    outer->addWidget(backgroundWidget);
    auto* frameLayout = new QVBoxLayout(backgroundWidget);
    frameLayout->setContentsMargins(left, top, right, bottom);
    frameLayout->setSpacing(0);

    titleWidget = new QWidget(backgroundWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(nTitleBarHeight);
    auto* titleLayout = new QHBoxLayout(titleWidget);
    titleLayout->setContentsMargins(5, 0, 5, 0);
    titleLayout->setSpacing(0);
    auto* widget13 = new QWidget(titleWidget);
    widget13->setObjectName(QStringLiteral("widget13"));
    // Both side columns are 48 wide and the two spacers expand alike, which keeps the title
    // centred. The right column is exactly filled by its two buttons of 24.
    widget13->setFixedWidth(48);
    auto* leftColumn = new QHBoxLayout(widget13);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    macMinMaxWidget = new CMacMinMaxButton(widget13);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    leftColumn->addWidget(macMinMaxWidget);
    titleLayout->addWidget(widget13);
    titleLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    titleLabel = new QLabel(titleWidget);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLayout->addWidget(titleLabel);
    titleLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* widget12 = new QWidget(titleWidget);
    widget12->setObjectName(QStringLiteral("widget12"));
    widget12->setFixedWidth(48);
    auto* rightColumn = new QHBoxLayout(widget12);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    btnMin = new CIconButtonEx(widget12);
    btnMin->setObjectName(QStringLiteral("btnMin"));
    btnMin->setFixedSize(24, 24);
    rightColumn->addWidget(btnMin);
    btnClose = new CIconButtonEx(widget12);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    rightColumn->addWidget(btnClose);
    titleLayout->addWidget(widget12);
    frameLayout->addWidget(titleWidget);
    // The title bar is already the first item, so whatever the caller adds lands below it.
    return frameLayout;
}

void VoteWindowBase::initFrame(QScrollArea* scrollArea)
{
    m_pScrollArea = scrollArea;
    // Enter and leave events of the scroll area now pass through eventFilter() of this window.
    scrollArea->installEventFilter(this);
    // Both code points lie in Unicode's private use area, so their shape depends on the icon font.
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    // Hidden but still connected below, so showing it is enough to make it work. Its fixed-width
    // column keeps the space, and the title does not shift.
    macMinMaxWidget->hide();
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &VoteWindowBase::slot_close);
    connect(macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &VoteWindowBase::slot_min);
    connect(btnClose, &CIconButtonEx::clicked, this, &VoteWindowBase::slot_close);
    connect(btnMin, &CIconButtonEx::clicked, this, &VoteWindowBase::slot_min);
}

void VoteWindowBase::retranslateFrame(const QString& title)
{
    setWindowTitle(title);
    titleLabel->setText(title);
    btnClose->setToolTip(QObject::tr("close"));
    btnMin->setToolTip(QObject::tr("min"));
}

void VoteWindowBase::showWindow()
{
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    activateWindow();
}

void VoteWindowBase::showMask()
{
    if (!m_pMaskWidget) {
        m_pMaskWidget = new QWidget(backgroundWidget);
        m_pMaskWidget->setObjectName(QStringLiteral("maskWidget"));
        m_pMaskWidget->setAttribute(Qt::WA_StyledBackground);
        m_pMaskWidget->setStyleSheet(
            QStringLiteral("QWidget{background-color: rgba(%1, %2);}").arg(QStringLiteral("0,0,0")).arg(102));
    }
    // No layout manages the cover, so its size is taken anew at each call; the window may have
    // been resized since the last one. Raising it puts it above children added after it was made.
    m_pMaskWidget->setGeometry(0, 0, backgroundWidget->width(), backgroundWidget->height());
    m_pMaskWidget->raise();
    m_pMaskWidget->show();
}

// Only hides the cover, so the next showMask() reuses it; does nothing if none was made.
void VoteWindowBase::slot_closeMask()
{
    if (m_pMaskWidget)
        m_pMaskWidget->hide();
}

void VoteWindowBase::slot_close()
{
    close();
}

void VoteWindowBase::slot_min()
{
    showMinimized();
}

bool VoteWindowBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pScrollArea) {
        if (event->type() == QEvent::Enter)
            m_pScrollArea->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
        else if (event->type() == QEvent::Leave)
            m_pScrollArea->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
    }
    // The event is only observed: passing it on lets the scroll area handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void VoteWindowBase::mousePressEvent(QMouseEvent* event)
{
    // Keeps the cursor's offset from the window corner. With the window at (400,250), a press at
    // (500,300) stores (100,50); moving to (520,310) then places the window at (420,260).
    if (event->button() == Qt::LeftButton)
        m_dragPos = event->globalPos() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void VoteWindowBase::mouseMoveEvent(QMouseEvent* event)
{
    // A null offset means that no drag is under way.
    if (!m_dragPos.isNull())
        move(event->globalPos() - m_dragPos);
    QWidget::mouseMoveEvent(event);
}

void VoteWindowBase::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button leaves a left-button drag running.
    if (event->button() == Qt::LeftButton)
        m_dragPos = QPoint();
    QWidget::mouseReleaseEvent(event);
}
