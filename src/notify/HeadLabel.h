#pragma once

#include <QLabel>
#include <QString>

// An avatar: the label's pixmap (or the default head), grey while the program is offline,
// cut to a rounded rectangle. Reports left-button clicks.
class HeadLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HeadLabel(QWidget* parent = nullptr);
    ~HeadLabel() override;

    // Loads, scales to the label's size and masks the picture; the default head when the
    // file cannot be read.
    void setHeadImage(QString path);

signals:
    void signal_clickHeadLabel();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
