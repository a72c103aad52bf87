#pragma once

#include <QItemDelegate>

// Item data roles of the request tree and the city lists.
namespace CityRoles {
constexpr int TitleRow = Qt::UserRole + 7;          // bool: the row takes no mouse interaction
constexpr int DeleteRect = Qt::UserRole + 10;       // QRect: the row's delete square, set by the painter
constexpr int TreeDeleteHover = Qt::UserRole + 32;  // bool: the pointer is over the square (tree)
constexpr int CityDeleteHover = 33;                 // bool: the pointer is over the square (city list)
} // namespace CityRoles

// Paints a chosen city: the name and, while more than one city is chosen, a delete square.
class CityDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
