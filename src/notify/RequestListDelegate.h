#pragma once

#include <QStyledItemDelegate>

// Paints one sender row of the unread-message box: avatar, name and count.
class RequestListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // A view as parent repaints when an avatar it waits for is ready.
    explicit RequestListDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
