#pragma once

#include <QItemDelegate>

class QAbstractItemView;

// Data roles of the chooser's grid cells.
namespace SkinCellRole {
constexpr int Name = Qt::UserRole + 1;
constexpr int Header = Qt::UserRole + 7;
constexpr int Id = Qt::UserRole + 64;
constexpr int Picture = Qt::UserRole + 72;
constexpr int Title = Qt::UserRole + 170;
} // namespace SkinCellRole

// Paints the chooser's cells: section titles, and pictures with their names below.
class SkinChangeDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit SkinChangeDelegate(QAbstractItemView* view);

    void setHover(bool hover) { m_hover = hover; }
    bool hover() const { return m_hover; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_hover = false;
};
