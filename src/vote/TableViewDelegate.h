#pragma once

#include <QItemDelegate>
#include <QPointer>

class QAbstractItemView;

// Paints a voter cell: the round head picture, the name and the time of the vote. The head
// picture comes from the picture cache, decoded off the GUI thread at the size drawn; the
// default head shows until it arrives. A paint never reads a file.
class TableViewDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit TableViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The view last painted: repainted when a picture it asked for is ready.
    mutable QPointer<QAbstractItemView> m_view;
};
