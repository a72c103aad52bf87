#pragma once

#include <QRect>
#include <QWidget>

class QLabel;

// The floating activity icon of the main window; dragged inside it, opens the page on a click.
class ActivityWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityWidget(QWidget* parent = nullptr);
    ~ActivityWidget() override;

    // Keeps the icon's distance to the nearer edges after the parent changed size.
    void followParent(QWidget* parent);

signals:
    void signal_clickActivityWidget();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_pressX = 0;
    int m_pressY = 0;
    QRect m_parentRect;
    bool m_dragged = false;
    QLabel* m_label = nullptr;
};
