#pragma once

#include <QItemDelegate>

// Paints a voter cell: the round head picture, the name and the time of the vote.
class TableViewDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
