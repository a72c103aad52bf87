#pragma once

#include <QTreeView>

// A tree whose rows are deleted by a click on their delete square (the square the row
// painter stores in CityRoles::DeleteRect). Title rows take no mouse interaction.
class ReQuestTree : public QTreeView
{
    Q_OBJECT

public:
    explicit ReQuestTree(QWidget* parent = nullptr);

signals:
    void signal_delindex(const QModelIndex& index);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The row under the pointer, or an invalid index on empty space and title rows.
    QModelIndex interactiveRowAt(const QPoint& pos) const;
};
