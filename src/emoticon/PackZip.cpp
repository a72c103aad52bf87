/*
 * Packs files with quazip, and gzips single files with zlib. Both zip modes set the archive's name
 * and path, remove an older archive there and hand a file list to one shared loop, which writes
 * the entries and reports by signals. Folder mode first fills that list by a recursive walk; list
 * mode expects the caller to have filled it. A failure ends the packing at once, with no further
 * entries tried.
 */
#include "emoticon/PackZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

#include <cstdio>
#include <iostream>

namespace {

// Folder trees deeper than this are not walked (a link loop would never end).
const int kMaxFolderDepth = 64;
const qint64 kCopyBlock = 16384;

// An empty read means either the end of the file or an error, so the source's error state decides
// the result. The last block may be short: 40000 bytes go as 16384, 16384 and 7232, which is why
// the write is compared with the block's own size.
bool copyInto(QFile& source, QuaZipFile& entry)
{
    QByteArray block;
    while (!(block = source.read(kCopyBlock)).isEmpty()) {
        if (entry.write(block) != block.size())
            return false;
    }
    return source.error() == QFileDevice::NoError;
}

} // namespace

PackZip::PackZip()
    : m_strOldCurrentDir(QDir::currentPath())
{
}

// The current directory belongs to the whole process, so a change made by other code during this
// object's life is undone here too.
PackZip::~PackZip()
{
    QDir::setCurrent(m_strOldCurrentDir);
}

void PackZip::fail()
{
    emit ZipError();
    QDir::setCurrent(m_strOldCurrentDir);
}

void PackZip::zipFiles()
{
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole path.
    m_strZipName = m_strTargetPath.mid(m_strTargetPath.lastIndexOf(QLatin1Char('/')) + 1);
    m_strZipPath = m_strTargetPath;
    QFile::remove(m_strZipPath);
    zipList(QString());
}

void PackZip::zipFolder()
{
    const auto slashEnded = [](const QString& path) {
        return path.contains(QLatin1Char('/')) && path.endsWith(QLatin1Char('/'));
    };
    if (!slashEnded(m_strTargetPath) || !slashEnded(m_strSourceDir)) {
        fail();
        return;
    }
    // With source "/a/pics/" and target "/t/" the archive is "/t/pics.zip". The name must be set
    // before the walk, which leaves out files so named and thus keeps the archive out of itself.
    const QString name = QDir(m_strSourceDir).dirName();
    m_strZipName = name + QStringLiteral(".zip");
    m_strZipPath = m_strTargetPath + m_strZipName;
    QFile::remove(m_strZipPath);
    m_fileList.clear();
    collectFiles(m_strSourceDir);
    zipList(m_strSourceDir);
}

void PackZip::zipList(const QString& stripPrefix)
{
    if (m_fileList.isEmpty()) {
        emit ZipError();
        return;
    }
    QuaZip zip(m_strZipPath);
    if (!zip.open(QuaZip::mdCreate)) {
        fail();
        return;
    }
    const int total = m_fileList.size();
    for (int i = 0; i < total; ++i) {
        const QString& path = m_fileList.at(i);
        // Folder mode turns "/a/pics/x/1.png" into "x/1.png"; list mode keeps just "1.png".
        QString entryName = stripPrefix.isEmpty()
            ? path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)
            : QString(path).remove(stripPrefix, Qt::CaseSensitive);
        QFile source(path);
        QuaZipFile entry(&zip);
        bool ok = source.open(QIODevice::ReadOnly)
            && entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, path), nullptr, 0,
                          Z_DEFLATED, Z_DEFAULT_COMPRESSION);
        if (ok) {
            ok = copyInto(source, entry) && zip.getZipError() == ZIP_OK;
            // Closing the entry flushes the last compressed data, so a write error may show only
            // now and both error codes are read again.
            entry.close();
            ok = ok && entry.getZipError() == ZIP_OK && zip.getZipError() == ZIP_OK;
        }
        if (!ok) {
            zip.close();
            fail();
            return;
        }
        // The share counts the files before this one: four files report 0, 25, 50 and 75, and 100
        // comes only once the archive is closed.
        const double percent = i * 100.0 / total;
        emit Status(static_cast<int>(percent));
        std::cout << "Status. " << percent << "% " << entryName.toLatin1().constData() << " "
                  << formatSize(static_cast<int>(source.size())).toLatin1().constData() << "\n";
    }
    // Closing writes the zip's central directory; without it the archive can't be read, so success
    // is judged after this.
    zip.close();
    if (zip.getZipError() != ZIP_OK) {
        fail();
        return;
    }
    std::cout << "End file " << m_strZipPath.toLatin1().constData() << " "
              << formatSize(static_cast<int>(QFileInfo(m_strZipPath).size())).toLatin1().constData()
              << std::endl;
    emit Status(100);
    emit ZipEnd(m_strZipPath);
}

void PackZip::collectFiles(const QString& folder)
{
    collectFiles(folder, 0);
}

// Appends without clearing the list. Links to folders are not followed, and since only files are
// listed, an empty folder leaves no entry.
void PackZip::collectFiles(const QString& folder, int depth)
{
    QDir dir(folder);
    if (!dir.exists() || depth > kMaxFolderDepth)
        return;
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& info : entries) {
        if (info.isDir()) {
            if (!info.isSymLink())
                collectFiles(info.absoluteFilePath(), depth + 1);
        } else if (info.fileName() != m_strZipName) {
            m_fileList.append(info.absoluteFilePath());
        }
    }
}

// Rounds down, except that 1 to 1023 bytes count as 1 Kb. 1024 Kb is still shown as "Kb.1024",
// while 1536 Kb gives "MB.1".
QString PackZip::formatSize(int bytes)
{
    int kb = bytes / 1024;
    if (bytes > 0 && kb == 0)
        kb = 1;
    if (kb <= 1024)
        return QStringLiteral("Kb.%1").arg(kb);
    const int mb = kb / 1024;
    if (mb < 1025)
        return QStringLiteral("MB.%1").arg(mb);
    return QStringLiteral("GB.1+");
}

bool PackZip::gzipFile(const QString& path)
{
    const QByteArray sourceName = path.toUtf8();
    const QByteArray targetName = (path + QStringLiteral(".gz")).toUtf8();
    FILE* source = std::fopen(sourceName.constData(), "rb");
    if (!source)
        return false;
    gzFile target = gzopen(targetName.constData(), "wb6");
    if (!target) {
        std::fclose(source);
        return false;
    }
    char block[kCopyBlock];
    bool readFailed = false;
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, source);
        if (got == 0) {
            // A zero count means end or error; the stream must be asked before it is closed.
            readFailed = std::ferror(source) != 0;
            break;
        }
        if (gzwrite(target, block, static_cast<unsigned>(got)) != static_cast<int>(got))
            break;
    }
    std::fclose(source);
    gzclose(target);
    if (readFailed) {
        std::perror("fread");
        QFile::remove(path + QStringLiteral(".gz"));
        return false;
    }
    return QFileInfo::exists(path + QStringLiteral(".gz"));
}
