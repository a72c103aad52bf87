#pragma once

#include <QRect>
#include <QStyledItemDelegate>

// Paints one emoji packet row: cover, name, introduction, and the row's button or progress
// bar. Painting reads the row and never writes it; the places it draws come from the
// row's rectangle alone, so the list finds its click targets without asking the painter.
class CloudEmoticonManagerListViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Button states (role 4).
    enum ButtonState { STATE_ADD = 0, STATE_ADDED = 1, STATE_RETRY = 2, STATE_DOWNLOADING = 3 };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QRect coverRect(const QRect& row);
    static QRect buttonRect(const QRect& row);
    static QRect progressRect(const QRect& row);
    // The state draws a button that takes clicks: add, retry, and remove in the remove list.
    static bool isClickTarget(int state, bool removeMode);
};
