#pragma once

#include <QLabel>
#include <QString>

class HeadPictureSource;

// An avatar: the label's pixmap (or the default head), grey while the program is offline,
// cut to a rounded rectangle. Reports left-button clicks.
class HeadLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HeadLabel(QWidget* parent = nullptr);
    ~HeadLabel() override;

    // Shows the default head at once and masks the label; the picture follows, decoded off the
    // GUI thread at the label's size. The default head stays when the file cannot be read or
    // is refused.
    void setHeadImage(QString path);

signals:
    void signal_clickHeadLabel();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showHead();

    HeadPictureSource* m_head = nullptr;
};
