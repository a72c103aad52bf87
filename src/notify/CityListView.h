#pragma once

#include <QListView>
#include <QPersistentModelIndex>

// The chosen cities; a click on a row's delete square asks the owner to remove it.
class CityListView : public QListView
{
    Q_OBJECT

public:
    explicit CityListView(QWidget* parent = nullptr);

signals:
    // bRemove false: the click missed the square, or the row is the last city.
    void signal_remove(const QModelIndex& index, bool bRemove);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect deleteSquare(const QModelIndex& index) const;
    void markHover(const QModelIndex& index, bool over);
    void forgetHover();

    // The row whose delete square is under the pointer.
    QPersistentModelIndex m_hoverIndex;
};
