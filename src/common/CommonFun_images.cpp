#include "common/CommonFun.h"

#include "common/CLogManger.h"
#include "common/PictureFile.h"
#include "records/ContactData.h"

#include <QApplication>
#include <QBitmap>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryFile>

namespace {

const char* const kTopicMask = "Resources/images/Dynamic/topic_mask.png";

// Shapes are drawn at twice their side; beyond this side the doubled picture alone
// would need gigabytes (and twice the side no longer fits an int).
constexpr int kMaxShapedSide = 4096;

QString programFileIcon(const QString& name)
{
    return QFileInfo(QCoreApplication::applicationDirPath()
                     + QStringLiteral("/Resources/Html/messageTemplate/images/") + name)
        .absoluteFilePath();
}

// Suffixes become file names in our caches: only plain letters and digits pass.
QString validSuffix(const QString& suffix)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9]{1,16}\\z"));
    return pattern.match(suffix).hasMatch() ? suffix : QString();
}

// Icon caches are written without following a link planted in them.
bool cachePng(const QPixmap& pixmap, const QString& folder, const QString& name)
{
    return !CommonFun::saveFileInFolder(folder, name, [&](QIODevice* device) {
        return pixmap.save(device, "PNG");
    }).isEmpty();
}

QString suffixOfType(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("bmp");
    case 2:
        return QStringLiteral("jpg");
    case 3:
        return QStringLiteral("gif");
    case 4:
        return QStringLiteral("png");
    default:
        return QString();
    }
}

// Pictures come from peers and from files a user picks, and these helpers run on the GUI
// thread too: only the header is read (the format comes from the first bytes, so a picture the
// allow-list reads needs no other name), nothing is decoded, a huge one does not count, and
// nothing but a regular file is opened (a FIFO would block).
bool loadsAsImage(const QString& path)
{
    return PictureFile::readHeader(path).refusal == PictureFile::Accepted;
}

// First bytes of the file; ok is false when it cannot be opened.
QByteArray readHead(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = PictureFile::isRegularFile(path) && file.open(QIODevice::ReadOnly);
    return *ok ? file.peek(8) : QByteArray();
}

// The picture at the path decoded at the box (or fitted into it), never at its own size.
QPixmap decodedForShape(const QString& path, const QSize& box, PictureFile::Fit fit)
{
    return QPixmap::fromImage(PictureFile::decode(path, box, fit));
}

// The same folder and base name with another suffix; a name without a suffix gets one.
QString withSuffix(const QString& path, const QString& suffix, int attempt = 0)
{
    const QString name = QFileInfo(path).fileName();
    const QString folder = path.left(path.size() - name.size());
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 0 ? name : name.left(dot);
    if (attempt > 0)
        base += QStringLiteral("_%1").arg(attempt);
    return folder + base + QLatin1Char('.') + suffix;
}

bool sameContent(const QString& a, const QString& b)
{
    const QString digest = CommonFun::getFileMd5(a);
    return !digest.isEmpty() && digest == CommonFun::getFileMd5(b);
}

// Copies source to a new target and checks the copy byte for byte (by digest).
bool copyVerified(const QString& source, const QString& target)
{
    if (!QFile::copy(source, target))
        return false;
    if (sameContent(source, target))
        return true;
    QFile::remove(target);
    return false;
}

// Puts the content of source under the wanted suffix: at the plain new name, or, when
// that already holds a different file, at the first free "<base>_<n>" name. Answers the
// path the content lies at, or empty when it could not be placed.
QString placeWithSuffix(const QString& source, const QString& suffix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = withSuffix(source, suffix, attempt);
        if (!QFileInfo::exists(target))
            return copyVerified(source, target) ? target : QString();
        if (QFileInfo(target).isFile() && sameContent(source, target))
            return target;
    }
    return QString();
}

QPixmap circleMasked(const QPixmap& source, int diameter)
{
    if (source.isNull() || diameter < 1 || diameter > kMaxShapedSide)
        return QPixmap();
    const int twice = diameter * 2;
    QBitmap mask(twice, twice);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawEllipse(0, 0, twice, twice);
    painter.end();

    QPixmap big = source.scaled(twice, twice, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    big.setMask(mask);
    return big.scaled(diameter, diameter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap roundedMasked(const QPixmap& source, const QSize& size, int radius)
{
    if (source.isNull() || size.isEmpty() || size.width() > kMaxShapedSide
        || size.height() > kMaxShapedSide)
        return QPixmap();
    const QSize twice = size * 2;
    QBitmap mask(twice);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawRoundedRect(QRect(QPoint(0, 0), twice), 2 * radius, 2 * radius, Qt::AbsoluteSize);
    painter.end();

    QPixmap big = source.scaled(twice, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    big.setMask(mask);
    return big.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap iconPixmap(const QIcon& icon, int size)
{
    if (icon.isNull() || size < 1)
        return QPixmap();
    QPixmap pixmap = icon.pixmap(QSize(size, size), QIcon::Normal, QIcon::Off);
    if (!pixmap.isNull() && pixmap.size() != QSize(size, size))
        pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

// The desktop's icon for a file at size x size: its MIME type (by content when the file
// exists, else by name) in the icon theme, then the widget style's generic icon.
QPixmap desktopIconOf(const QString& path, bool exists, int size)
{
    const QFileInfo info(path);
    const bool folder = exists && info.isDir();
    QPixmap pixmap;
    if (folder) {
        pixmap = iconPixmap(QIcon::fromTheme(QStringLiteral("folder")), size);
    } else {
        QMimeDatabase database;
        const QMimeType mime = exists
            ? database.mimeTypeForFile(info)
            : database.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        if (mime.isValid()) {
            pixmap = iconPixmap(QIcon::fromTheme(mime.iconName()), size);
            if (pixmap.isNull())
                pixmap = iconPixmap(QIcon::fromTheme(mime.genericIconName()), size);
        }
    }
    // The style's icons need a widget application.
    if (pixmap.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QFileIconProvider provider;
        QIcon icon;
        if (folder)
            icon = provider.icon(QFileIconProvider::Folder);
        else
            icon = exists ? provider.icon(info) : provider.icon(QFileIconProvider::File);
        pixmap = iconPixmap(icon, size);
    }
    return pixmap;
}

// "<data location>/<word>/", created when missing; empty without a data location.
QString cacheFolder(const QString& word)
{
    const QString base = CommonFun::getDataLocation();
    if (base.isEmpty())
        return QString();
    const QString folder = base + QLatin1Char('/') + word + QLatin1Char('/');
    return CommonFun::makePath(folder) ? folder : QString();
}

} // namespace

QStringList CommonFun::getImageSuffixList()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
            QStringLiteral("gif")};
}

QString CommonFun::getImageFileFilter(const QString& suffix)
{
    const QString word = suffix.toLower();
    if (word.contains(QLatin1String("png")))
        return QStringLiteral("PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)");
    if (word.contains(QLatin1String("jpg")) || word.contains(QLatin1String("jpeg")))
        return QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp)");
    if (word.contains(QLatin1String("bmp")))
        return QStringLiteral("BMP (*.bmp);;PNG (*.png);;JPEG (*.jpg *.jpeg)");
    if (word.contains(QLatin1String("gif")))
        return QStringLiteral("GIF (*.gif);;PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)");
    return QString();
}

int CommonFun::detectImageType(const QByteArray& data)
{
    if (data.size() < 4)
        return 0;
    const auto byte = [&data](int i) { return static_cast<unsigned char>(data.at(i)); };
    if (byte(0) == 0x42 && byte(1) == 0x4D)
        return 1;
    if (byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF && byte(3) == 0xE0)
        return 2;
    if (byte(0) == 0x47 && byte(1) == 0x49 && byte(2) == 0x46 && byte(3) == 0x38)
        return 3;
    if (byte(0) == 0x89 && byte(1) == 0x50 && byte(2) == 0x4E && byte(3) == 0x47)
        return 4;
    return 0;
}

bool CommonFun::checkImageFile(QString& path)
{
    if (loadsAsImage(path))
        return false;
    bool opened = false;
    const QByteArray head = readHead(path, &opened);
    if (!opened || head.isEmpty()) {
        path = QString::fromLatin1(DEFAULT_HEAD_IMAGE);
        return false;
    }

    const QString ownSuffix = QFileInfo(path).suffix().toLower();
    QString realSuffix = suffixOfType(detectImageType(head));
    if (realSuffix.isEmpty())
        realSuffix = ownSuffix;
    if (ownSuffix == QLatin1String("jpeg") && realSuffix == QLatin1String("jpg"))
        return false;
    if (ownSuffix == realSuffix)
        return false;

    // The picture must exist under its new name before the old one goes.
    const QString placed = placeWithSuffix(path, realSuffix);
    if (placed.isEmpty()) {
        IMLOG_WARN << "cannot give a picture its real suffix " << realSuffix << "\n";
        return false;
    }
    QFile::remove(path);
    path = placed;
    return true;
}

QString CommonFun::getImageRealSuffix(const QString& path, const QString& fallback, bool removeOriginal)
{
    if (loadsAsImage(path))
        return path;
    bool opened = false;
    const QByteArray head = readHead(path, &opened);
    if (!opened || head.isEmpty())
        return fallback;

    const QString ownSuffix = QFileInfo(path).suffix();
    QString realSuffix = suffixOfType(detectImageType(head));
    if (realSuffix.isEmpty())
        realSuffix = ownSuffix;
    if (ownSuffix.toLower() == QLatin1String("jpeg") && realSuffix == QLatin1String("jpg"))
        return path;
    if (ownSuffix == realSuffix)
        return path;

    const QString placed = placeWithSuffix(path, realSuffix);
    if (placed.isEmpty())
        return path;
    if (removeOriginal)
        QFile::remove(path);
    return placed;
}

QString CommonFun::getImageSuffixFromContent(const QString& path)
{
    const QString ownSuffix = QFileInfo(path).suffix();
    if (!ownSuffix.isEmpty() && loadsAsImage(path))
        return ownSuffix;
    bool opened = false;
    const QByteArray head = readHead(path, &opened);
    if (!opened)
        return ownSuffix;
    QString realSuffix = suffixOfType(detectImageType(head));
    if (realSuffix.isEmpty())
        realSuffix = ownSuffix;
    if (ownSuffix.toLower() == QLatin1String("jpeg") && realSuffix == QLatin1String("jpg"))
        return ownSuffix;
    return realSuffix;
}

QPixmap CommonFun::getRoundPixmap(const QString& path, int diameter)
{
    if (diameter < 1 || diameter > kMaxShapedSide)
        return QPixmap();
    return circleMasked(decodedForShape(path, QSize(diameter, diameter) * 2, PictureFile::Stretch), diameter);
}

QPixmap CommonFun::roundPixmap(const QPixmap& pixmap, int diameter)
{
    return circleMasked(pixmap, diameter);
}

QPixmap CommonFun::getRoundImagePixmap(const QString& path, int diameter)
{
    return getRoundPixmap(path, diameter);
}

QPixmap CommonFun::getRoundedRectPixmap(const QString& path, const QSize& size, int radius)
{
    if (size.isEmpty() || size.width() > kMaxShapedSide || size.height() > kMaxShapedSide)
        return QPixmap();
    return roundedMasked(decodedForShape(path, size * 2, PictureFile::Stretch), size, radius);
}

QPixmap CommonFun::roundedRectPixmap(const QPixmap& pixmap, const QSize& size, int radius)
{
    return roundedMasked(pixmap, size, radius);
}

QPixmap CommonFun::getTopicMaskPixmap(const QString& path, int size)
{
    if (size < 1 || size > kMaxShapedSide)
        return QPixmap();
    const QPixmap picture = decodedForShape(path, QSize(size, size) * 2, PictureFile::Inside);
    if (picture.isNull())
        return QPixmap();
    const QPixmap maskPicture(QString::fromLatin1(kTopicMask));
    if (maskPicture.isNull())
        return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    const QPixmap mask =
        maskPicture.scaled(size * 2, size * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap shaped = picture.scaled(mask.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (shaped.size() == mask.size())
        shaped.setMask(QBitmap(mask));
    return shaped.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap CommonFun::getScaledPixmap(const QString& path, const QSize& box)
{
    // A box without area has no picture (the crop ratios would divide by zero).
    if (box.width() <= 0 || box.height() <= 0)
        return QPixmap();
    return decodedForShape(path, box, PictureFile::CropCentre);
}

QString CommonFun::getFileIconPath(const QString& fileName, int size)
{
    const QString suffix = validSuffix(QFileInfo(fileName).suffix());
    QString word = suffix;
    if (size != 32)
        word += QStringLiteral("_x") + QString::number(size);

    if (word == QLatin1String("exe")) {
        // The program's own picture, when it ships; never written to.
        const QString program = programFileIcon(QStringLiteral("exe.png"));
        if (QFileInfo(program).isFile())
            return program;
    }
    const QString folder = cacheFolder(QStringLiteral("icon"));
    if (folder.isEmpty())
        return programFileIcon(QStringLiteral("unknown.png"));
    const QString path = folder + word + QStringLiteral(".png");
    if (QFileInfo(path).isFile())
        return path;

    const bool exists = QFileInfo(fileName).isFile();
    const QString lookup = exists ? fileName
                                  : (suffix.isEmpty() ? QStringLiteral("file")
                                                      : QStringLiteral("file.") + suffix);
    const QPixmap pixmap = desktopIconOf(lookup, exists, size);
    if (pixmap.isNull())
        return programFileIcon(QStringLiteral("unknown.png"));
    if (!cachePng(pixmap, folder, word + QStringLiteral(".png")))
        IMLOG_WARN << "cannot cache a file icon" << "\n";
    return path;
}

QPixmap CommonFun::getFileIconPixmap(const QString& fileName)
{
    const QString suffix = validSuffix(QFileInfo(fileName).suffix());
    if (suffix == QLatin1String("exe")) {
        const QPixmap program(programFileIcon(QStringLiteral("exe.png")));
        if (!program.isNull())
            return program;
    }
    const QString folder = cacheFolder(QStringLiteral("icon"));
    const QString path = folder.isEmpty() ? QString() : folder + suffix + QStringLiteral(".png");
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        const QPixmap cached(path);
        if (!cached.isNull())
            return cached;
    }

    const bool exists = QFileInfo(fileName).isFile();
    const QString lookup = exists ? fileName
                                  : (suffix.isEmpty() ? QStringLiteral("file")
                                                      : QStringLiteral("file.") + suffix);
    const QPixmap pixmap = desktopIconOf(lookup, exists, 32);
    if (pixmap.isNull()) {
        const QString unknown = programFileIcon(QStringLiteral("unknown.png"));
        return QFileInfo(unknown).isFile() ? QPixmap(unknown) : QPixmap();
    }
    if (!path.isEmpty())
        cachePng(pixmap, folder, suffix + QStringLiteral(".png"));
    return pixmap;
}

QPixmap CommonFun::getCloudFileIcon(const QString& name, bool large, bool folder)
{
    const QString cache = cacheFolder(QStringLiteral("CloudIcon"));
    if (cache.isEmpty())
        return QPixmap();

    if (folder) {
        const QString path = cache + (large ? QStringLiteral("folderB.png") : QStringLiteral("folder.png"));
        if (QFileInfo(path).isFile())
            return QPixmap(path);
        const QPixmap pixmap = getSystemFileIcon(cache, large);
        if (!pixmap.isNull())
            cachePng(pixmap, cache, QFileInfo(path).fileName());
        return pixmap;
    }

    // Entry names come from the server: only a plain suffix reaches a file name, and the
    // file asked about is our own temporary one.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : validSuffix(name.mid(dot + 1));
    QString cacheName;
    if (suffix.isEmpty())
        cacheName = large ? QStringLiteral("unknownB.png") : QStringLiteral("unknown.png");
    else
        cacheName = suffix + (large ? QStringLiteral("B.png") : QStringLiteral(".png"));
    const QString path = cache + cacheName;
    if (QFileInfo(path).isFile())
        return QPixmap(path);

    QTemporaryFile probe(QDir::tempPath() + QStringLiteral("/cloudicon_XXXXXX")
                         + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    if (!probe.open())
        return QPixmap();
    probe.close();
    const QPixmap pixmap = getSystemFileIcon(probe.fileName(), large);
    if (!pixmap.isNull())
        cachePng(pixmap, cache, cacheName);
    return pixmap;
}

QPixmap CommonFun::getSystemFileIcon(const QString& path, bool large)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QPixmap();
    return desktopIconOf(path, true, large ? 48 : 16);
}
