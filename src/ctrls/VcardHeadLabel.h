#pragma once

#include <QLabel>
#include <QPixmap>
#include <QString>

class HeadPictureSource;

// A label that shows a picture file cut to a circle (avatars, photos, company logos),
// stretched over the whole label; the default head picture until the picture is decoded, and
// when the file cannot be read or is refused.
class VcardHeadLabel : public QLabel
{
    Q_OBJECT

public:
    explicit VcardHeadLabel(QWidget* parent = nullptr);
    ~VcardHeadLabel() override;

    // Shows the default head at once; the picture follows, decoded off the GUI thread at the
    // label's width. A picture stored under a wrong suffix is given its real one (off the GUI
    // thread too); the misnamed file is removed only inside the program's own folders.
    void setHeadImage(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HeadPictureSource* m_head = nullptr;
};
