#pragma once

#include <QListView>

// Cities found by a search: the row under the pointer is the current one and a click
// offers that city for adding.
class SearchCityListView : public QListView
{
    Q_OBJECT

public:
    explicit SearchCityListView(QWidget* parent = nullptr);

signals:
    void signal_AddCity(const QModelIndex& index, bool bClickItem);
    void signal_AddCity(const QModelIndex& index);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
