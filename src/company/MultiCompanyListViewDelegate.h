#pragma once

#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints one company row: round picture, name over code, and a mark that tells the company
// signed in now (green, filled) from the others (grey, open).
class MultiCompanyListViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MultiCompanyListViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The company picture, round, at the avatar's size: decoded off the GUI thread by the
    // picture cache; the shared fallback until then, and when it cannot be read.
    QPixmap companyPicture(qreal ratio = 1.0) const;

private:
    // The view last painted: repainted when the picture is ready.
    mutable QPointer<QAbstractItemView> m_view;
};
