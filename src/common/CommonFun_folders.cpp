/*
 * Works out where the program keeps its files, and checks, writes, opens, hashes and copies files
 * there. Folder getters build on getDocumentsPath or getDataLocation, with a suffix for the
 * environment. Names from outside pass through plainFileName, safeChildPath and, for writing or
 * removing, writableChildPath, each adding a check to the one before. Files are handed to the
 * desktop only after isProgramFile has let them through. Most failures come back as an empty
 * string or false, so callers must test the result before using it as a path.
 */
#include "common/CommonFun.h"

#include "common/CLogManger.h"
#include "common/CRegistryStore.h"
#include "constants/Constants.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextCodec>
#include <QUrl>

namespace {

// Read by getDocumentsPath only when Qt reports no documents folder.
const char* const kShellFoldersKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// 1 SIT, 2 PRE; anything else is production.
QString environmentSuffix(const QString& sit, const QString& pre)
{
    switch (CommonFun::currentEnvironment()) {
    case 1: return sit;
    case 2: return pre;
    default: return QString();
    }
}

// Creates the folder as a side effect. Without a file name the result is the folder with a
// trailing slash; with one it is the path of a file that need not exist yet.
QString emojiPacketSubDir(const QString& packetId, const QString& subDir, const QString& fileName)
{
    const QString packetDir = CommonFun::getDesignEmotionDir(packetId);
    if (packetDir.isEmpty())
        return QString();
    const QString folder = packetDir + subDir + QLatin1Char('/');
    if (!CommonFun::makePath(folder))
        return QString();
    if (fileName.isEmpty())
        return folder;
    return CommonFun::safeChildPath(folder, fileName);
}

// Gives upper-case hex, or an empty string if the file cannot be opened or read. An empty file is
// no failure: it has the digest of zero bytes.
QString fileDigest(const QString& path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(algorithm);
    char block[4096];
    // Reads in blocks, so memory use does not grow with the file. 10000 bytes arrive as 4096, 4096
    // and 1808, then 0 ends the loop.
    for (;;) {
        const qint64 count = file.read(block, sizeof block);
        // A read error must not pass for the end of the file, or a digest of only part of it would
        // be returned.
        if (count < 0)
            return QString();
        if (count == 0)
            break;
        hash.addData(block, static_cast<int>(count));
    }
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

// Suffixes that run code when a desktop handler "opens" them.
bool hasProgramSuffix(const QString& path)
{
    static const QStringList suffixes = {
        QStringLiteral("exe"),  QStringLiteral("com"),      QStringLiteral("bat"),
        QStringLiteral("cmd"),  QStringLiteral("msi"),      QStringLiteral("scr"),
        QStringLiteral("pif"),  QStringLiteral("lnk"),      QStringLiteral("vbs"),
        QStringLiteral("vbe"),  QStringLiteral("js"),       QStringLiteral("jse"),
        QStringLiteral("wsf"),  QStringLiteral("wsh"),      QStringLiteral("ps1"),
        QStringLiteral("hta"),  QStringLiteral("cpl"),      QStringLiteral("reg"),
        QStringLiteral("jar"),  QStringLiteral("sh"),       QStringLiteral("bash"),
        QStringLiteral("zsh"),  QStringLiteral("csh"),      QStringLiteral("ksh"),
        QStringLiteral("py"),   QStringLiteral("pyw"),      QStringLiteral("pl"),
        QStringLiteral("rb"),   QStringLiteral("php"),      QStringLiteral("run"),
        QStringLiteral("bin"),  QStringLiteral("desktop"),  QStringLiteral("appimage"),
        QStringLiteral("deb"),  QStringLiteral("rpm"),      QStringLiteral("apk"),
        QStringLiteral("elf"),  QStringLiteral("so"),       QStringLiteral("dll"),
        QStringLiteral("command")};
    // suffix() is what follows the last dot, so "report.pdf.exe" counts as "exe". The list is in
    // lower case, and new entries must be too.
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool hasProgramMimeType(const QString& path)
{
    static const QStringList programTypes = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/javascript"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-bat")};
    // Content and name both count: a renamed program is still a program.
    const QMimeDatabase db;
    const QMimeType byContent = db.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QMimeType byDefault = db.mimeTypeForFile(path, QMimeDatabase::MatchDefault);
    for (const QString& type : programTypes) {
        // inherits also accepts types derived from a listed one, so variants need no entry of
        // their own.
        if (byContent.inherits(type) || byDefault.inherits(type))
            return true;
    }
    return false;
}

bool isProgramFile(const QString& path)
{
    // The suffix test comes first because it needs no disk access; the type test reads the file.
    return hasProgramSuffix(path) || hasProgramMimeType(path);
}

} // namespace

// Uses forward slashes throughout, so that the folders built on it can be joined with "/". It
// tries Qt, then the registry, then "Documents" under the home folder.
QString CommonFun::getDocumentsPath()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        path = CRegistryStore::value(QString::fromLatin1(kShellFoldersKey),
                                     QStringLiteral("Personal"))
                   .toString();
    if (path.isEmpty())
        path = QDir::homePath() + QStringLiteral("/Documents");
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// Only builds the path, with no trailing slash, and does not create it. The suffix keeps the data
// of environments 1 and 2 apart from production.
QString CommonFun::getAppDataDir()
{
    return getDocumentsPath() + QStringLiteral("/VembroIM")
        + environmentSuffix(QStringLiteral("Sit"), QStringLiteral("Pre"));
}

// Follows the same environment rule as getAppDataDir, under a separate folder name.
QString CommonFun::getFilesRootDir()
{
    return getDocumentsPath() + QStringLiteral("/VembroIMFiles")
        + environmentSuffix(QStringLiteral("Sit"), QStringLiteral("Pre"));
}

QString CommonFun::getIMInfoIniPath()
{
    return getAppDataDir() + QStringLiteral("/newIMInfo.ini");
}

QString CommonFun::getVersionIniPath()
{
    return getAppDataDir() + QStringLiteral("/Version.ini");
}

QString CommonFun::getDataLocation()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        return QString();
    return QDir(base).absolutePath();
}

// Keeps what follows the last separator: "a\b/c.txt" gives "c.txt", and "dir/" gives an empty
// string. Trimming comes before the dot test, so " .. " is refused as well.
QString CommonFun::plainFileName(const QString& name)
{
    // Both separators count: names may come from Windows clients.
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString plain = name.mid(cut + 1).trimmed();
    if (plain == QLatin1String(".") || plain == QLatin1String(".."))
        return QString();
    return plain;
}

// Compares cleaned text without looking at the disk, so links are not resolved. "/a/b/../c"
// becomes "/a/c" and is not inside "/a/b". The folder itself does not count as inside.
bool CommonFun::isPathInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString cleanFolder = QDir::cleanPath(folder);
    const QString cleanPath = QDir::cleanPath(path);
    if (cleanPath == cleanFolder)
        return false;
    // The closing slash keeps "/data/ab" from passing as a child of "/data/a". The root already
    // ends with one.
    const QString prefix = cleanFolder.endsWith(QLatin1Char('/')) ? cleanFolder
                                                                   : cleanFolder + QLatin1Char('/');
    return cleanPath.startsWith(prefix);
}

// Joins only the last component of name to the folder: "../../x" becomes "x" in that folder.
// Neither folder nor file has to exist.
QString CommonFun::safeChildPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return QString();
    const QString plain = plainFileName(name);
    // System calls end a path at NUL, so a name containing one could mean another file than the
    // one checked.
    if (plain.isEmpty() || plain.contains(QChar(0)))
        return QString();
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder + plain
                                                           : folder + QLatin1Char('/') + plain;
    return isPathInside(path, folder) ? path : QString();
}

// For paths about to be written or removed. The folder must exist, and the result starts with its
// canonical form, so it may differ in text from the folder passed in.
QString CommonFun::writableChildPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return QString();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty() || !QFileInfo(canonicalFolder).isDir())
        return QString();
    const QString path = safeChildPath(canonicalFolder, name);
    // A link as the last component could lead out of the folder, so it is refused, even when its
    // target is missing.
    if (path.isEmpty() || QFileInfo(path).isSymLink())
        return QString();
    return path;
}

// Returns the path of the saved file, or an empty string. The callback gets the open device and
// reports success; it must not be an empty function, because calling one throws.
QString CommonFun::saveFileInFolder(const QString& folder, const QString& name,
                                    const std::function<bool(QIODevice*)>& write)
{
    const QString path = writableChildPath(folder, name);
    if (path.isEmpty())
        return QString();
    // The save file writes a new file beside the target and renames it over the target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    if (!write(&file)) {
        // After this the new content is discarded and a file already at the target keeps its old
        // content.
        file.cancelWriting();
        return QString();
    }
    // commit also fails if an earlier write to the device failed, even when the callback returned
    // true.
    return file.commit() ? path : QString();
}

bool CommonFun::removeFileInFolder(const QString& folder, const QString& name)
{
    const QString path = writableChildPath(folder, name);
    return !path.isEmpty() && QFile::remove(path);
}

// Succeeds for a folder that already exists, so callers can use it before each access.
bool CommonFun::makePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

// Creates the packet's folder if needed and returns it with a trailing slash, ready for appending.
// User and packet each become one path component; if either is empty, so is the result.
QString CommonFun::getDesignEmotionDir(const QString& packetId)
{
    const QString base = getDataLocation();
    if (base.isEmpty())
        return QString();
    const QString userDir = safeChildPath(base + QStringLiteral("/designEmotion"), getUserId());
    if (userDir.isEmpty())
        return QString();
    const QString packetDir = safeChildPath(userDir, packetId);
    if (packetDir.isEmpty() || !makePath(packetDir))
        return QString();
    return packetDir + QLatin1Char('/');
}

QString CommonFun::getEmojiPacketBackgroundDir(const QString& packetId, const QString& fileName)
{
    return emojiPacketSubDir(packetId, QStringLiteral("background"), fileName);
}

QString CommonFun::getEmojiPacketCoverDir(const QString& packetId, const QString& fileName)
{
    return emojiPacketSubDir(packetId, QStringLiteral("cover"), fileName);
}

QString CommonFun::getEmojiPacketDiagramDir(const QString& packetId, const QString& fileName)
{
    return emojiPacketSubDir(packetId, QStringLiteral("diagram"), fileName);
}

QString CommonFun::getFileUrl(const QString& path)
{
    // An absolute Linux path brings its own leading slash.
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("file://") + path;
    return QStringLiteral("file:///") + path;
}

// The file itself need not exist. True means that the folder was there, not that a window opened.
bool CommonFun::showInExplorer(QString path)
{
    const QString fileName = QFileInfo(path).fileName();
    // The folder is everything before the last component, even when that name repeats.
    const QString folder = path.left(path.length() - fileName.length());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // No portable way to select the file: the folder opens either way.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
    return true;
}

bool CommonFun::openFile(QString path)
{
    QFile file(path);
    // Opened only to see whether it can be read; a folder fails here too. It is closed again
    // before another program gets it.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    if (isProgramFile(path)) {
        IMLOG_WARN << "refused to open a program file: " << QFileInfo(path).fileName() << "\n";
        return false;
    }
    const bool opened =
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    IMLOG(5) << "open file result = " << (opened ? 1 : 0) << "\n";
    return opened;
}

// Returns 0 if there is no such file, 1 if it was refused or the desktop could not open it, and 2
// if it was opened.
int CommonFun::openFileByUrl(QString path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    if (isProgramFile(path))
        return 1;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 2 : 1;
}

quint64 CommonFun::getDiskFreeSpace(QString path)
{
    // Asks about the folder that contains path, so a file still to be written works: "/data/x.bin"
    // checks "/data".
    const QString folder = QFileInfo(path).absoluteDir().absolutePath();
    if (folder.isEmpty())
        return 0;
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    // A negative count, which Qt uses for "unknown", would turn into a huge number when cast to
    // unsigned.
    return static_cast<quint64>(qMax<qint64>(0, storage.bytesFree()));
}

// The result has one entry per path in the same order; an unreadable file gives an empty entry, so
// indexes still match.
QStringList CommonFun::readTextFiles(QStringList paths)
{
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    QStringList texts;
    for (const QString& path : qAsConst(paths)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            IMLOG_WARN << "cannot read " << path << "\n";
            texts.append(QString());
            continue;
        }
        const QByteArray bytes = file.readAll();
        // Bytes are decoded as GBK, or with the system's encoding if Qt has no such codec.
        texts.append(codec ? codec->toUnicode(bytes) : QString::fromLocal8Bit(bytes));
    }
    return texts;
}

QString CommonFun::getFileMd5(QString path)
{
    return fileDigest(path, QCryptographicHash::Md5);
}

QString CommonFun::getFileSha1(QString path)
{
    return fileDigest(path, QCryptographicHash::Sha1);
}

// A missing file has no valid time and gives an empty string.
QString CommonFun::getFileLastModified(QString path)
{
    return QFileInfo(path).lastModified().toString(Qt::TextDate);
}

// The size in bytes as plain digits. A missing file gives "0", just as an empty one does.
QString CommonFun::getFileSizeText(QString path)
{
    return QString::number(QFileInfo(path).size());
}

QString CommonFun::getFileName(QString path)
{
    return QFileInfo(path).fileName();
}

// Matches the suffix after the last dot in any case, so "A.TAR.GZ" gets the archive icon. Groups
// are searched in order and the first hit wins; no suffix or an unknown one gets the default icon.
QString CommonFun::getFileTypeIcon(QString path)
{
    struct IconGroup
    {
        QStringList suffixes;
        const char* icon;
    };
    static const QList<IconGroup> groups = {
        {{"flv", "wmv", "rmvb", "mp4", "avi", "wma", "cda", "alac", "wav"}, "images/icon/audio.png"},
        {{"mp3", "ape", "flac"}, "images/icon/music.png"},
        {{"pptx", "ppt"}, "images/icon/ppt.png"},
        {{"docx", "doc"}, "images/icon/word.png"},
        {{"xls", "xlsx"}, "images/icon/excel.png"},
        {{"html", "htm"}, "images/icon/html.png"},
        {{"pdf"}, "images/icon/pdf.png"},
        {{"tif", "jpeg", "jpg", "bmp", "png", "gif"}, "images/icon/pic.png"},
        {{"z", "gz", "arj", "rar", "7z", "zip"}, "images/icon/zip.png"},
        {{"c", "cpp", "h", "txt"}, "images/icon/txt.png"},
        {{"vsdx", "vsd"}, "images/icon/visio.png"},
        {{"exe", "bat"}, "images/icon/bat.png"},
        {{"pst"}, "images/icon/outlook.png"},
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (!suffix.isEmpty()) {
        for (const IconGroup& group : groups) {
            if (group.suffixes.contains(suffix))
                return QString::fromLatin1(group.icon);
        }
    }
    return QStringLiteral("images/icon/unknow.png");
}

bool CommonFun::isValidFileName(QString path, QString& characters)
{
    // Filled in before the check, so the caller has the list to show whatever the outcome.
    characters = FORBIDDEN_FILE_NAME_CHARS;
    const QString baseName = QFileInfo(path).baseName();
    const QStringList forbidden = FORBIDDEN_FILE_NAME_CHARS.split(QLatin1Char(','));
    for (const QString& c : forbidden) {
        // contains("") is true for any string, so an empty piece from a stray comma would
        // otherwise reject all names.
        if (!c.isEmpty() && baseName.contains(c))
            return false;
    }
    return true;
}

// Copies the content of source into target, folder by folder. It stops at the first failure and
// leaves what was copied so far in place.
bool CommonFun::copyDirectory(QDir source, QDir target, bool overwrite)
{
    // Copying a folder into itself or below itself would never end, and with
    // overwrite it would delete the files it is copying.
    const QString sourcePath = source.canonicalPath();
    if (sourcePath.isEmpty())
        return false;
    const QString targetPath = QDir::cleanPath(target.absolutePath());
    // A target that does not exist yet has no canonical path, so its cleaned absolute path is
    // compared instead.
    const QString targetReal = target.exists() ? target.canonicalPath() : targetPath;
    // With source "/a", the targets "/a" and "/a/b" are refused, while "/ab" is allowed.
    if (targetReal == sourcePath || isPathInside(targetReal, sourcePath))
        return false;

    if (!target.exists() && !makePath(target.absolutePath()))
        return false;

    // The list is complete before copying starts, so files created during the loop do not join it.
    // Hidden entries are not part of this filter.
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            // A linked folder may lead back up the tree: leave it out.
            if (entry.isSymLink())
                continue;
            if (!copyDirectory(QDir(entry.filePath()), QDir(target.filePath(name)), true))
                return false;
            continue;
        }
        const QString destination = target.filePath(name);
        // QFile::copy does not replace an existing file, so the old one has to go first; otherwise
        // the copy fails and ends the whole call.
        if (overwrite && QFileInfo(destination).isFile())
            QFile::remove(destination);
        if (!QFile::copy(entry.filePath(), destination))
            return false;
    }
    return true;
}
