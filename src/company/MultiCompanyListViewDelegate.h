#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// Paints one company row: round picture, name over code, and a mark that tells the company
// signed in now (green, filled) from the others (grey, open).
class MultiCompanyListViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MultiCompanyListViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The company picture, round; loaded once, the shared fallback when it cannot be read.
    QPixmap companyPicture() const;

private:
    mutable QPixmap m_picture;
    mutable bool m_pictureLoaded = false;
};
