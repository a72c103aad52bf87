/*
 * Shows an icon that can be clicked or dragged within its parent and that keeps its place when the
 * parent is resized. A left press stores an offset, each move places the icon by it and marks a
 * drag, and a release without a drag counts as a click. The stored parent rectangle limits the
 * drag and is also the old size that followParent measures from, so followParent has to run after
 * each resize of the parent.
 */
#include "mainwindow/ActivityWidget.h"

#include "common/DpiScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

ActivityWidget::ActivityWidget(QWidget* parent)
    : QWidget(parent)
{
    if (parent)
        m_parentRect = QRect(QPoint(0, 0), parent->size());
    setObjectName(QStringLiteral("ActivityWidget"));
    setWindowTitle(tr("ActivityWidget"));
    setFixedSize(100, 112);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setFixedSize(100, 112);
    m_label->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_label);
    DpiScale::scaleWidget(this);
    m_label->setPixmap(QPixmap(QStringLiteral("Resources/images/icon/kvim_fudai.png"))
                           .scaled(m_label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

ActivityWidget::~ActivityWidget() = default;

void ActivityWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        // The frame of a child is in parent coordinates, so the offset also holds the parent's
        // place on the screen. With the icon at x 700 and a press at global x 1250 it is 550; a
        // move to 1260 then gives 710, already a position in the parent.
        const QPoint offset = event->globalPos() - frameGeometry().topLeft();
        m_pressX = offset.x();
        m_pressY = offset.y();
    }
}

void ActivityWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Only a left press arms a drag.
    if (m_pressX == 0 && m_pressY == 0)
        return;
    const QPoint target = event->globalPos() - QPoint(m_pressX, m_pressY);
    if (target.isNull())
        return;
    // The outer max wins when the parent is narrower than the icon: the limit is negative then and
    // x becomes 0.
    const int x = std::max(0, std::min(target.x(), m_parentRect.width() - width()));
    const int y = std::max(0, std::min(target.y(), m_parentRect.height() - height()));
    move(x, y);
    m_dragged = true;
}

void ActivityWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragged)
        emit signal_clickActivityWidget();
    if (event->button() == Qt::LeftButton) {
        m_pressX = 0;
        m_pressY = 0;
        m_dragged = false;
    }
}

void ActivityWidget::followParent(QWidget* parent)
{
    if (!parent)
        return;
    const QRect old = m_parentRect;
    const QRect now(QPoint(0, 0), parent->size());
    const int x1 = pos().x();
    const int y1 = pos().y();

    const int right = old.width() - (x1 + width());
    int x = x1;
    int gapX = x1;
    // The nearer edge keeps its gap. With an old width of 890 and the icon, 100 wide, at 700, the
    // right gap is 90; a new width of 1000 gives 1000 - 90 - 100 = 810.
    if (x1 > right) {
        x = now.width() - right - width();
        gapX = right;
    }
    const int bottom = old.height() - (y1 + height());
    int y = y1;
    int gapY = y1;
    if (y1 > bottom) {
        y = now.height() - bottom - height();
        gapY = bottom;
    }
    // A stored size of 0 gives no ratio to scale by.
    if ((gapX > now.width() / 2 || gapY > now.height() / 2) && old.width() > 0 && old.height() > 0) {
        // A gap above half the new size is scaled instead of kept: x 450 in a width of 1000
        // becomes 360 in a width of 800. One such axis makes both scale.
        x = static_cast<int>(x1 * (static_cast<float>(now.width()) / old.width()));
        y = static_cast<int>(y1 * (static_cast<float>(now.height()) / old.height()));
    }
    move(x, y);
    m_parentRect = now;
}
