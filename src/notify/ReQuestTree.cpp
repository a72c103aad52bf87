/*
 * Finds the row under the pointer and turns a click on its delete square into signal_delindex.
 * Moving stores in the model whether the pointer is over the square, and releasing reads that flag
 * back. Both steps go through interactiveRowAt(), which rules out title rows.
 */
#include "notify/ReQuestTree.h"

#include "notify/CityDelegate.h"

#include <QMouseEvent>

ReQuestTree::ReQuestTree(QWidget* parent)
    : QTreeView(parent)
{
    // Without tracking, moves arrive only while a button is held, and the hover flag would not
    // follow the pointer.
    setMouseTracking(true);
}

QModelIndex ReQuestTree::interactiveRowAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.data(CityRoles::TitleRow).toBool())
        return QModelIndex();
    return index;
}

void ReQuestTree::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    const QModelIndex index = interactiveRowAt(event->pos());
    if (index.isValid()) {
        const bool over = index.data(CityRoles::DeleteRect).toRect().contains(event->pos());
        model()->setData(index, over, CityRoles::TreeDeleteHover);
    }
    QTreeView::mouseMoveEvent(event);
}

void ReQuestTree::mousePressEvent(QMouseEvent* event)
{
    // Stopping here keeps the base class from selecting or expanding a title row.
    if (!interactiveRowAt(event->pos()).isValid())
        return;
    QTreeView::mousePressEvent(event);
}

void ReQuestTree::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handling may let the owner change the model under the row.
    const QPersistentModelIndex index = interactiveRowAt(event->pos());
    if (!index.isValid())
        return;
    QTreeView::mouseReleaseEvent(event);
    if (index.isValid() && index.data(CityRoles::TreeDeleteHover).toBool() && event->button() == Qt::LeftButton)
        emit signal_delindex(index);
}
