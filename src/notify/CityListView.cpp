/*
 * Lets the user hover over and click a small delete square at the right of each row. Mouse moves
 * set and clear the hover flag in the model, with m_hoverIndex remembering the flagged row between
 * events. A press on the square stops here, and the release reports the click through
 * signal_remove; the list removes no row itself.
 */
#include "notify/CityListView.h"

#include "notify/CityDelegate.h"

#include <QMouseEvent>

CityListView::CityListView(QWidget* parent)
    : QListView(parent)
{
    setMouseTracking(true);
}

QRect CityListView::deleteSquare(const QModelIndex& index) const
{
    // For a row at left 0, top 30 and width 200 the square covers x 180 to 190 and y 37 to 47.
    const QRect row = visualRect(index);
    return QRect(row.left() + row.width() - 20, row.top() + 7, 11, 11);
}

void CityListView::markHover(const QModelIndex& index, bool over)
{
    if (index.isValid() && model())
        model()->setData(index, over, CityRoles::CityDeleteHover);
    viewport()->update();
}

void CityListView::forgetHover()
{
    m_hoverIndex = QPersistentModelIndex();
}

void CityListView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex under = indexAt(event->pos());
    if (m_hoverIndex.isValid()) {
        // Still on the flagged row but off its square: the flag is cleared and nothing else can
        // need flagging.
        if (m_hoverIndex == under) {
            if (deleteSquare(under).contains(event->pos()))
                return;
            markHover(m_hoverIndex, false);
            forgetHover();
            return;
        }
        markHover(m_hoverIndex, false);
        forgetHover();
    }
    if (under.isValid() && deleteSquare(under).contains(event->pos())) {
        m_hoverIndex = under;
        markHover(under, true);
    }
    QListView::mouseMoveEvent(event);
}

void CityListView::leaveEvent(QEvent* event)
{
    markHover(m_hoverIndex, false);
    forgetHover();
    QListView::leaveEvent(event);
}

void CityListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && deleteSquare(index).contains(event->pos()))
        return;
    QListView::mousePressEvent(event);
}

void CityListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        // Tests the rectangle stored under DeleteRect, not deleteSquare().
        const bool inSquare = index.data(CityRoles::DeleteRect).toRect().contains(event->pos());
        const bool removable = inSquare && model()->rowCount(index.parent()) > 1;
        if (!inSquare || removable)
            forgetHover();
        emit signal_remove(index, removable);
    }
    QListView::mouseReleaseEvent(event);
}
