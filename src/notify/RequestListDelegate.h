#pragma once

#include <QStyledItemDelegate>

// Paints one sender row of the unread-message box: avatar, name and count.
class RequestListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
