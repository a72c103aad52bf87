#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

// A label that shows a picture file cut to a circle (avatars, photos, company logos),
// stretched over the whole label; the default head picture when the file cannot be read.
class VcardHeadLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VcardHeadLabel(QWidget* parent = nullptr);
    ~VcardHeadLabel() override;

    // Loads at the label's current width and repaints at once. A picture stored under a
    // wrong suffix is given its real one; the misnamed file is removed only inside the
    // program's own folders.
    void setHeadImage(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap avatar;
};
