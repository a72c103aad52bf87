#pragma once

#include <QMenu>

class ScrollingMenuStyle;

// The program's pop-up and context menu: at most 300 pixels wide, one fixed white look,
// scrolling when long. A right-button release never triggers an item.
class CMenuEx : public QMenu
{
    Q_OBJECT

public:
    explicit CMenuEx(QWidget* parent = nullptr);
    CMenuEx(const QString& title, QWidget* parent = nullptr);
    ~CMenuEx() override;

    // 0 items with icons, 1 items with check marks, any other value plain items (2).
    void setMenuStyle(int style);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ScrollingMenuStyle* menuStyle = nullptr;
};
