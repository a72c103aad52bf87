/*
 * Works out where a user's pictures lie, and finds and saves head images. The folder getters pass
 * a fixed folder word to one of two helpers, which give an absolute path or one starting with
 * "../". Both helpers depend on loadedUser(), so the picture folders come back empty until a
 * user's settings are loaded. Head images are looked up in the user's own folder first and then in
 * a process-wide folder kept behind a lock. Lookups answer the default picture when no name is
 * given, while a failed save answers an empty string.
 */
#include "common/CommonFun.h"

#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "constants/Constants.h"
#include "records/ContactData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPixmap>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSize>
#include <QWriteLocker>

namespace {

QString defaultHead()
{
    return QString::fromLatin1(DEFAULT_HEAD_IMAGE);
}

QString systemAvatarFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/SystemAvatar/");
}

QReadWriteLock& headDirLock()
{
    static QReadWriteLock lock;
    return lock;
}

// The value is shared by the whole process, so hold headDirLock() for as long as the returned
// reference is in use.
QString& headDirValue()
{
    static QString dir;
    return dir;
}

// The loaded per-user settings, or null before a user is loaded.
const CUserConfigCache* loadedUser()
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    if (!cache || cache->m_strUserDataDir.isEmpty() || cache->m_strUserDirName.isEmpty())
        return nullptr;
    return cache;
}

// Absolute picture folder under the user's data folder; empty without a loaded user
// or when the sub-folder is not a plain name.
QString pictureFolder(const QString& word, const QString& subDir)
{
    const CUserConfigCache* user = loadedUser();
    if (!user)
        return QString();
    // absolutePath() drops a trailing slash, and the word brings its own: "/data/u1/" with
    // "/picRec/" gives "/data/u1/picRec/".
    const QString base = QDir(user->m_strUserDataDir).absolutePath() + word;
    if (subDir.isEmpty())
        return base;
    const QString folder = CommonFun::safeChildPath(base, subDir);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

QString relativePictureFolder(const QString& word, const QString& subDir)
{
    const CUserConfigCache* user = loadedUser();
    if (!user)
        return QString();
    // For a user folder "u1" and sub-folder "202401" this ends up as "../u1/picRec/202401/", the
    // relative twin of what pictureFolder builds.
    const QString base = QStringLiteral("../") + user->m_strUserDirName + word;
    if (subDir.isEmpty())
        return base;
    const QString plain = CommonFun::plainFileName(subDir);
    return plain.isEmpty() ? QString() : base + plain + QLatin1Char('/');
}

// Any dot counts as a suffix: "tom" becomes "tom.jpg", while "tom.png" and "tom.v2" stay as they
// are.
QString withJpgSuffix(const QString& name)
{
    return name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".jpg");
}

// The user's own head-image folder without the trailing slash; empty without a user.
QString userHeadFolder()
{
    const CUserConfigCache* user = loadedUser();
    if (!user)
        return QString();
    // The data folder is used only while the configured message root is an existing directory;
    // otherwise the path is rebuilt under the general files root.
    const QString root = user->m_strMsgFileRoot;
    if (!root.isEmpty() && QFileInfo(QDir(root).absolutePath()).isDir())
        return user->m_strUserDataDir + QStringLiteral("/designHeadImage");
    return CommonFun::getFilesRootDir() + QLatin1Char('/') + user->m_strUserDirName
        + QStringLiteral("/designHeadImage");
}

} // namespace

// An empty subDir gives the base folder without creating it. With a subDir the folder is made
// first, and an empty answer means there is nowhere to save.
QString CommonFun::getPicRecPath(QString subDir)
{
    const QString folder = pictureFolder(QStringLiteral("/picRec/"), subDir);
    // Only the month level of received pictures is made here; a folder that cannot
    // be made would lose the pictures saved into it.
    if (!folder.isEmpty() && !subDir.isEmpty() && !makePath(folder))
        return QString();
    return folder;
}

QString CommonFun::getPicRecRelativePath(QString subDir)
{
    return relativePictureFolder(QStringLiteral("/picRec/"), subDir);
}

QString CommonFun::getPicFavoritePath(QString subDir)
{
    return pictureFolder(QStringLiteral("/picFavorite/"), subDir);
}

QString CommonFun::getPicFavoriteRelativePath(QString subDir)
{
    return relativePictureFolder(QStringLiteral("/picFavorite/"), subDir);
}

QString CommonFun::getPicDingMsgPath(QString subDir)
{
    return pictureFolder(QStringLiteral("/picDingMsg/"), subDir);
}

QString CommonFun::getPicDingMsgRelativePath(QString subDir)
{
    return relativePictureFolder(QStringLiteral("/picDingMsg/"), subDir);
}

QString CommonFun::getPicDuuMsgPath(QString subDir)
{
    return pictureFolder(QStringLiteral("/picDuuMsg/"), subDir);
}

QString CommonFun::getPicDuuMsgRelativePath(QString subDir)
{
    return relativePictureFolder(QStringLiteral("/picDuuMsg/"), subDir);
}

QString CommonFun::getDynamicPath(QString subDir)
{
    return pictureFolder(QStringLiteral("/dynamic/"), subDir);
}

QString CommonFun::getDynamicRelativePath(QString subDir)
{
    return relativePictureFolder(QStringLiteral("/dynamic/"), subDir);
}

void CommonFun::createPicRecMonthDir()
{
    if (!loadedUser())
        return;
    // loadedUser() hands out a const pointer, so the cache is fetched again to be able to clear
    // its month below.
    CUserConfigCache* cache = getUserConfigCache();
    const QString month = getCurrentMonthDir();
    const QString folder = pictureFolder(QStringLiteral("/picRec/"), month);
    if (folder.isEmpty() || !makePath(folder)) {
        IMLOG_WARN << "cannot make the picture month folder" << "\n";
        // Later picture paths then leave the month level out.
        cache->m_strMonthDir.clear();
    }
}

bool CommonFun::isSystemAvatarName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Splitting first makes this a match on whole entries, case included; a plain substring search
    // would also accept part of a name.
    return SYSTEM_AVATAR_NAMES.split(QLatin1Char(',')).contains(name);
}

// A loaded user's own folder wins over the process-wide one. The result is returned by value, so
// the copy is made while the read lock is still held. It can be empty when neither has been set.
QString CommonFun::getHeadImageDir()
{
    if (const CUserConfigCache* user = loadedUser()) {
        if (!user->m_strDesignHeadImageDir.isEmpty())
            return user->m_strDesignHeadImageDir;
    }
    QReadLocker locker(&headDirLock());
    return headDirValue();
}

void CommonFun::setHeadImageDir(const QString& dir)
{
    // The trailing slash is added before the lock is taken, and an empty value stays empty so that
    // it still means "no folder" rather than the root "/".
    QString value = dir;
    if (!value.isEmpty() && !value.endsWith(QLatin1Char('/')))
        value += QLatin1Char('/');
    QWriteLocker locker(&headDirLock());
    headDirValue() = value;
}

QString CommonFun::getAvatarPath(const QString& name)
{
    if (name.isEmpty() || name == defaultHead())
        return defaultHead();

    const QString fileName = plainFileName(name);
    if (fileName.isEmpty())
        return defaultHead();
    const QString full = withJpgSuffix(fileName);

    // The name is checked with its suffix already added, so "7" is looked up in the avatar list as
    // "7.jpg".
    const QString folder = isSystemAvatarName(full) ? systemAvatarFolder() : getHeadImageDir();
    // Without a head-image folder the name would resolve against the working folder.
    const QString path = safeChildPath(folder, full);
    return path.isEmpty() ? defaultHead() : path;
}

// The text is only tested for being empty. Kind 0 prefers a shipped avatar that exists on disk,
// then the user's folder; kinds 1 and 2 look for the same name prefixed with "hf" or "hs", and any
// other kind gives an empty string. Unlike getAvatarPath, a path refused by safeChildPath is not
// replaced by the default picture.
QString CommonFun::getHeadImagePathByKind(QString name, int kind, QString text)
{
    if (name.isEmpty() || text.isEmpty())
        return defaultHead();
    const QString plain = plainFileName(name);
    if (plain.isEmpty())
        return defaultHead();
    const QString full = withJpgSuffix(plain);

    const QString headFolder = userHeadFolder();
    switch (kind) {
    case 0:
        if (QFileInfo::exists(systemAvatarFolder() + full))
            return QStringLiteral("Resources/SystemAvatar/") + full;
        return safeChildPath(headFolder, full);
    case 1:
        return safeChildPath(headFolder, QStringLiteral("hf") + full);
    case 2:
        return safeChildPath(headFolder, QStringLiteral("hs") + full);
    default:
        return QString();
    }
}

QString CommonFun::saveHeadImage(const QString& jid, const QPixmap& pixmap, const QSize& size,
                                 const QString& suffix)
{
    static const QRegularExpression suffixPattern(QStringLiteral("\\A[A-Za-z0-9]{1,8}\\z"));
    if (!suffixPattern.match(suffix).hasMatch())
        return QString();

    // Only the part before the first '@' names the file: "tom@im" gives "tom", and a jid without
    // '@' is used whole.
    const int at = jid.indexOf(QLatin1Char('@'));
    const QString name = plainFileName(at < 0 ? jid : jid.left(at));
    if (name.isEmpty())
        return QString();

    QString folder;
    if (const CUserConfigCache* user = loadedUser()) {
        folder = user->m_strDesignHeadImageDir;
        if (folder.isEmpty())
            folder = userHeadFolder();
    }
    // Without a loaded user the folder is still empty here, so nothing is saved.
    if (folder.isEmpty() || !makePath(folder))
        return QString();

    // The picture is stretched to exactly this size, without keeping its proportions. A null
    // pixmap or an empty size yields a null image, which the next check turns into a failure.
    const QImage image =
        pixmap.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (image.isNull())
        return QString();

    // The new picture is complete on disk before any older one goes; a failed
    // save leaves the folder as it was. A planted link is never written through.
    const QString fileName = name + QLatin1Char('.') + suffix;
    const QString target = saveFileInFolder(folder, fileName, [&](QIODevice* device) {
        // The writer gets a device and no file name, so the format has to be named; it is the
        // lower-cased suffix.
        QImageWriter writer(device, suffix.toLower().toLatin1());
        writer.setQuality(100);
        return writer.write(image);
    });
    if (target.isEmpty()) {
        IMLOG_WARN << "cannot save head image " << fileName << "\n";
        return QString();
    }

    const QStringList olderSuffixes = {QStringLiteral(".jpg"), QStringLiteral(".png"),
                                       QStringLiteral(".jpeg")};
    for (const QString& older : olderSuffixes) {
        // Saving "tom.png" removes "tom.jpg" and "tom.jpeg", so one picture per name remains among
        // these suffixes. The comparison with target is what spares the new file, so both helpers
        // must spell the same path alike.
        const QString path = writableChildPath(folder, name + older);
        if (!path.isEmpty() && path != target && QFileInfo(path).isFile())
            QFile::remove(path);
    }
    return target;
}
