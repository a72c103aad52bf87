#include "ctrls/CircleProgressBar.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/HeadPicture.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

const int kFullArc = 330;
// Qt angles: 0 at three o'clock, counter-clockwise positive. The opening is centred on six.
const int kOpeningStart = -105;
const int kOpeningSpan = 30;

const QColor kTrackColour(QStringLiteral("#f0f1f0"));
const QColor kProgressColour(QStringLiteral("#46b754"));

int S(int value)
{
    return DpiScale::scaleValue(value);
}

int pictureSide()
{
    return S(184);
}

} // namespace

CircleProgressBar::CircleProgressBar(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
}

CircleProgressBar::~CircleProgressBar() = default;

void CircleProgressBar::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CircleClass"));
    resize(200, 200);
    setMinimumSize(200, 200);
    setMaximumSize(200, 200);

    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(4, 4, 4, 4);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);

    setWindowTitle(QCoreApplication::translate("CircleClass", "Circle"));
}

void CircleProgressBar::setPercent(double current, double total)
{
    // Only positive progress of a positive total fills anything; NaN falls out here too.
    if (!(total > 0.0) || !(current > 0.0)) {
        arc = 0;
        return;
    }
    // inf / inf is NaN, and NaN or infinity cast to int is undefined.
    const double ratio = qMin(current, total) / total;
    if (!std::isfinite(ratio)) {
        arc = 0;
        return;
    }
    arc = static_cast<int>(std::trunc(qBound(0.0, ratio, 1.0) * kFullArc));
}

void CircleProgressBar::setPixmap(const QPixmap& pixmap)
{
    delete file;
    file = nullptr;
    if (pixmap.isNull()) {
        picture = QPixmap();
        return;
    }
    const int width = pixmap.width();
    const int height = pixmap.height();
    const QPixmap square = width > height ? pixmap.copy((width - height) / 2, 0, height, height)
                                          : pixmap.copy(0, (height - width) / 2, width, width);
    picture = CommonFun::roundPixmap(square, pictureSide());
}

void CircleProgressBar::setPixmapFile(const QString& path)
{
    picture = QPixmap();
    if (!file) {
        // No fallback: a picture that is not there leaves the centre clear.
        file = new HeadPictureSource(QString(), PictureFile::Circle, this);
        connect(file, &HeadPictureSource::changed, this, [this]() {
            // Asked for now, so the decode starts whether or not the ring is painted soon.
            if (file)
                file->picture(QSize(pictureSide(), pictureSide()), devicePixelRatioF());
            update();
        });
    }
    file->setPath(path, HeadPictureSource::KeepName);
}

void CircleProgressBar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // High-quality antialiasing is plain antialiasing in Qt 5.15.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QRect outer(0, 0, S(200), S(200));
    painter.fillRect(outer, Qt::white);

    painter.setBrush(kTrackColour);
    painter.drawEllipse(outer);

    // Clockwise from the left edge of the opening.
    painter.setBrush(kProgressColour);
    painter.drawPie(outer, kOpeningStart * 16, -arc * 16);

    painter.setBrush(Qt::white);
    painter.drawPie(outer, kOpeningStart * 16, kOpeningSpan * 16);
    painter.drawEllipse(QRect(S(4), S(4), S(192), S(192)));

    const QPixmap shown =
        file ? file->picture(QSize(pictureSide(), pictureSide()), devicePixelRatioF()) : picture;
    if (!shown.isNull())
        painter.drawPixmap(2 * S(4), 2 * S(4), shown);
}
