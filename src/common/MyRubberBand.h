#pragma once

#include <QRubberBand>

class QPainter;
class QPaintEvent;

// The outline frameless windows show while the user moves or resizes them: a grey
// 5-pixel frame with a see-through inside.
class MyRubberBand : public QRubberBand
{
public:
    explicit MyRubberBand(QWidget* parent = nullptr);
    ~MyRubberBand() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainter* m_painter = nullptr;  // only during a paint event
};
