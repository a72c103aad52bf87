#pragma once

#include <QLabel>
#include <QSize>

// A dark tip bubble with a small arrow at its top edge and white, centred, wrapped text
// (at most three lines).
class TipLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TipLabel(QWidget* parent = nullptr);

    // The design size at 96 DPI; the widget is fixed to its scaled size.
    void setTipSize(const QSize& size);
    // Shows at the next repaint.
    void setTipText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString tipText;
    QSize tipSize;
};
