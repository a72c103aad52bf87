#pragma once

#include "common/PictureFile.h"

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

// Head pictures (avatars, photos, company logos) as views show them. The file comes from
// outside: the picture cache decodes it on a worker at the size shown, and until it arrives, or
// when it is refused, the view shows the program's own fallback picture. A fallback is a file
// shipped with the program, read once and kept in memory, so a paint never reads a file.
namespace HeadPicture {

// "Resources/images/FriendDetail/defaultHead.png", as the program names it (beside the program,
// which runs in its own folder).
QString defaultHead();

// Reads the shipped picture now (outside a paint), when it is not yet in memory.
void preload(const QString& fallback);

// The shipped picture shaped by fit at size (logical pixels, drawn at ratio); null when the
// file is missing.
QPixmap fallback(const QString& path, const QSize& size, qreal ratio, PictureFile::Fit fit);

// The picture of path from the picture cache once it is decoded, the fallback until then and
// when the file is refused. *arrived tells the picture from the fallback. The caller repaints on
// PictureCache::pictureReady.
QPixmap shown(const QString& path, const QSize& size, qreal ratio, PictureFile::Fit fit, const QString& fallbackPath,
              bool* arrived = nullptr);

} // namespace HeadPicture

// One widget's head picture from outside. setPath shows the fallback at once; a misnamed file is
// given its real suffix on a worker (CommonFun::getImageRealSuffix), and the picture is then
// decoded by the cache. changed() tells the widget to fetch picture() again.
class HeadPictureSource : public QObject
{
    Q_OBJECT

public:
    enum Suffix { KeepName, FixSuffix, FixSuffixRemoveOriginal };

    HeadPictureSource(const QString& fallback, PictureFile::Fit fit, QObject* parent = nullptr);

    // An empty path shows the fallback.
    void setPath(const QString& path, Suffix suffix);
    // The path asked for (absolute), and the one decoded once its suffix is settled (empty until
    // then).
    const QString& path() const { return m_path; }
    const QString& shownPath() const { return m_shown; }
    bool isSet() const { return m_set; }
    // True once the picture itself is ready at this size (not the fallback).
    QPixmap picture(const QSize& size, qreal ratio, bool* arrived = nullptr) const;

signals:
    void changed();

private:
    void settled(quint64 generation, const QString& shown);

    QString m_fallback;
    PictureFile::Fit m_fit;
    QString m_path;
    QString m_shown;
    quint64 m_generation = 0;
    bool m_set = false;
};
