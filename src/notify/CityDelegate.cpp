/*
 * Paints one list row: a background chosen by state, a small icon at the right, then the elided
 * display text. The icon's rectangle is written back to the model, so code outside the painting
 * can look up where it lies.
 */
#include "notify/CityDelegate.h"

#include <QPainter>
#include <QPixmap>

void CityDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row = option.rect;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, QColor(QStringLiteral("#bee0a0")));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, QColor(QStringLiteral("#c8c8c8")));
    else
        painter->fillRect(row, painter->background());

    // For a row at left 0 and top 30, 200 wide, topRight().x() is 199, so the square starts at
    // 179, 37.
    const QRect square(row.topRight().x() - 20, row.top() + 7, 11, 11);
    QAbstractItemModel* model = const_cast<QAbstractItemModel*>(index.model());
    // A lone row gets no icon, though its rectangle is still stored.
    if (model->rowCount(index.parent()) > 1)
        painter->drawPixmap(square, QPixmap(QStringLiteral("Resources/images/weather/kvim_cancle_normal.png")));
    // Only a change is stored: storing repaints the row.
    if (index.data(CityRoles::DeleteRect).toRect() != square)
        model->setData(index, square, CityRoles::DeleteRect);

    // The painter is shared by the rows, so the font and pen must not carry over to the next.
    painter->save();
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    painter->setFont(font);
    painter->setPen((option.state & QStyle::State_Selected) ? Qt::white : Qt::black);
    const QRect textRect(row.left() + 5, row.top(), row.width() - 80, row.height());
    const QString text = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                           textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
