#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Paints the rows of the combo box's list: plain texts, and in the quick-reply list the
// reply with its edit and discard glyphs under the pointer, or the add row.
class ListvDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ListvDelegate(QObject* parent = nullptr);
    ~ListvDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QFont iconFont;
};
