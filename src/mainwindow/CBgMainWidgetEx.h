#pragma once

#include <QWidget>

// Background of a list panel, painted from three picture slices, with rounded corners.
class CBgMainWidgetEx : public QWidget
{
    Q_OBJECT

public:
    explicit CBgMainWidgetEx(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
