#include "ctrls/PictureLabelBinder.h"

#include "common/PictureCache.h"

#include <QFileInfo>
#include <QLabel>

qint64 PictureLabelBinder::s_scaledPixels = 0;

PictureLabelBinder* PictureLabelBinder::of(QLabel* label)
{
    if (!label)
        return nullptr;
    if (auto* binder = label->findChild<PictureLabelBinder*>(QString(), Qt::FindDirectChildrenOnly))
        return binder;
    return new PictureLabelBinder(label);
}

PictureLabelBinder::PictureLabelBinder(QLabel* label)
    : QObject(label)
    , m_label(label)
{
    if (PictureCache* cache = PictureCache::instance()) {
        connect(cache, &PictureCache::pictureReady, this, [this](const QString& ready) {
            if (ready == m_path || ready == m_fallback)
                refresh();
        });
    }
}

void PictureLabelBinder::show(const QString& path, const QString& fallback, PictureFile::Fit fit)
{
    // Relative names are taken from the working folder of now, not of when the decode runs.
    m_path = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_fallback = fallback.isEmpty() ? QString() : QFileInfo(fallback).absoluteFilePath();
    m_fit = fit;
    refresh();
}

void PictureLabelBinder::refresh()
{
    PictureCache* cache = PictureCache::instance();
    if (!m_label || !cache)
        return;
    const QSize size = m_label->size();
    const qreal ratio = m_label->devicePixelRatioF();
    bool refused = true;
    QPixmap picture = cache->picture(m_path, size, ratio, m_fit, &refused);
    if (picture.isNull() && refused)
        picture = cache->picture(m_fallback, size, ratio, m_fit);
    // A label shows its picture as large as it fits; the cache never enlarges a small one.
    if (!picture.isNull() && m_fit == PictureFile::Inside) {
        const QSize fitted = picture.size().scaled((QSizeF(size) * ratio).toSize(), Qt::KeepAspectRatio);
        if (fitted.isValid() && !fitted.isEmpty() && fitted != picture.size()) {
            picture = picture.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            picture.setDevicePixelRatio(ratio);
            s_scaledPixels += qint64(picture.width()) * picture.height();
        }
    }
    // A crop covers the label: a smaller picture is enlarged to cover it, its middle kept.
    // Only the middle is scaled, so a thin picture costs no more than the label's area.
    if (!picture.isNull() && m_fit == PictureFile::CropCentre) {
        const QSize device = (QSizeF(size) * ratio).toSize();
        if (!device.isEmpty() && (picture.width() < device.width() || picture.height() < device.height())) {
            const QSize shown = device.scaled(picture.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            const QRect middle(QPoint((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
            picture = picture.copy(middle).scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            picture.setDevicePixelRatio(ratio);
            s_scaledPixels += qint64(device.width()) * device.height();
        }
    }
    // Until the picture is ready the label stays empty rather than showing the one before.
    m_label->setPixmap(picture);
}
