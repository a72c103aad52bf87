#pragma once

#include <QLabel>

// Shows the hot-key text, as a link while the pointer is over it; a left click reports
// the label's text.
class HotLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HotLabel(QWidget* parent = nullptr);

signals:
    void signal_clickNameLabel(QString name);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
