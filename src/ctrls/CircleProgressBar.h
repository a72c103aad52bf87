#pragma once

#include <QPixmap>
#include <QWidget>

class HeadPictureSource;
class QHBoxLayout;
class QLabel;

// A round picture inside a thin ring that fills clockwise with progress, leaving a
// 30-degree opening at the bottom. The owner sets picture and progress, then calls update().
class CircleProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit CircleProgressBar(QWidget* parent = nullptr);
    ~CircleProgressBar() override;

    // A total of 0 or less, or a negative current, shows an empty ring.
    void setPercent(double current, double total);
    // Crops to the centred square and cuts it round; a null picture clears the centre.
    void setPixmap(const QPixmap& pixmap);
    // Cuts the file's picture round as it is (a picture that is not square is stretched). The
    // file is decoded off the GUI thread at the size shown; the centre stays clear until then,
    // and when the file is refused.
    void setPixmapFile(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupForm();

    // form
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;

    QPixmap picture;
    int arc = 0;
    // The file of setPixmapFile, while it is the picture shown.
    HeadPictureSource* file = nullptr;
};
