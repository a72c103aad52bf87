#include "http/MonitorUploadStore.h"

#include "common/CLogManger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QXmlStreamReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String UPLOAD_STORE_ROOT("MonitorLogs");
const QLatin1String UPLOAD_STORE_ENTRY("MonitorLog");
const QLatin1String UPLOAD_STORE_REMOVED("Removed");
const QByteArray UPLOAD_STORE_HEAD = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MonitorLogs>\n");
const QByteArray UPLOAD_STORE_TAIL = QByteArrayLiteral("</MonitorLogs>\n");
// Read beyond the byte cap only as far as one chunk, to finish the entry that crosses it.
constexpr qint64 UPLOAD_STORE_CHUNK = 64 * 1024;

// Line breaks and tabs escaped too, so a value reads back as it was written.
QByteArray escapedAttribute(const QString& value)
{
    QString text = value.toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QLatin1String("&#xa;"))
        .replace(QLatin1Char('\r'), QLatin1String("&#xd;"))
        .replace(QLatin1Char('\t'), QLatin1String("&#x9;"));
    return text.toUtf8();
}

// Cuts the file's bytes after each tag, so the parser is handed whole tags only (a tag cut
// in two would be parsed again from its start at every chunk), and passes over a tag longer
// than MonitorUploadStore::MAX_ENTRY_BYTES as it streams by, holding none of it.
class TagCutter
{
public:
    int skipped = 0;

    // Appends to `whole` what `chunk` completes.
    void feed(const QByteArray& chunk, QByteArray& whole)
    {
        const char* bytes = chunk.constData();
        const int size = chunk.size();
        int start = 0;
        for (int i = 0; i < size; ++i) {
            const char c = bytes[i];
            if (!m_inTag) {
                m_inTag = c == '<';
            } else if (m_quote) {
                m_quote = c == m_quote ? 0 : m_quote;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
            } else if (c == '>') {
                m_inTag = false;
                if (m_skipping) {
                    m_skipping = false;
                    ++skipped;
                } else {
                    whole += m_piece;
                    whole.append(bytes + start, i + 1 - start);
                    m_piece.clear();
                }
                start = i + 1;
            }
        }
        if (m_skipping)
            return;
        m_piece.append(bytes + start, size - start);
        if (m_piece.size() > MonitorUploadStore::MAX_ENTRY_BYTES) {
            m_skipping = true;
            m_piece.clear();
            m_piece.squeeze();
        }
    }

private:
    QByteArray m_piece;  // the tag not yet closed, and the text before it
    bool m_inTag = false;
    char m_quote = 0;
    bool m_skipping = false;
};

} // namespace

MonitorUploadStore::MonitorUploadStore(QObject* parent) : QObject(parent) {}

MonitorUploadStore::Counts MonitorUploadStore::counts() const
{
    QMutexLocker lock(&m_countsMutex);
    return m_counts;
}

void MonitorUploadStore::countCall()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QMutexLocker lock(&m_countsMutex);
        ++m_counts.onGuiThread;
    }
}

MonitorUploadStore::Entry MonitorUploadStore::entryOf(const MonitorUpload& upload)
{
    Entry entry;
    entry.upload = upload;
    entry.text = "    <" + QByteArray(UPLOAD_STORE_ENTRY.data()) + " sign=\"" + escapedAttribute(upload.sign)
                 + "\" logData=\"" + escapedAttribute(upload.logData) + "\" url=\"" + escapedAttribute(upload.url)
                 + "\" Async=\"" + (upload.async ? "1" : "0") + '"';
    if (upload.retryCount > 0)
        entry.text += " Retry=\"" + QByteArray::number(upload.retryCount) + '"';
    entry.text += "/>\n";
    return entry;
}

bool MonitorUploadStore::fits(const Entry& entry) const
{
    return m_entries.size() < MAX_UPLOADS && entry.text.size() <= MAX_ENTRY_BYTES
           && m_bytes + entry.text.size() <= MAX_BYTES;
}

void MonitorUploadStore::insert(const Entry& entry)
{
    m_entries.insert(entry.upload.sign, entry);
    m_bytes += entry.text.size();
    QMutexLocker lock(&m_countsMutex);
    ++m_counts.entriesEncoded;
}

void MonitorUploadStore::erase(const QString& sign)
{
    const auto found = m_entries.find(sign);
    if (found == m_entries.end())
        return;
    m_bytes -= found->text.size();
    m_entries.erase(found);
}

void MonitorUploadStore::load(const QString& path)
{
    countCall();
    if (!m_loaded || path != m_path) {
        m_path = path;
        m_loaded = true;
        m_entries.clear();
        m_bytes = 0;
        m_fileBytes = -1;
        readFile();
    }
    QList<MonitorUpload> uploads;
    uploads.reserve(m_entries.size());
    for (const Entry& entry : qAsConst(m_entries))
        uploads << entry.upload;
    emit loaded(uploads);
}

// Streams the file in chunks and stops at the caps: a grown or foreign file costs at most
// the caps' worth of reading, and the entries before the cut are kept in file order.
void MonitorUploadStore::readFile()
{
    QFile file;
    if (!openPlain(file, QIODevice::ReadOnly))
        return;
    {
        QMutexLocker lock(&m_countsMutex);
        ++m_counts.loads;
    }
    QXmlStreamReader reader;
    TagCutter cutter;
    qint64 fed = 0;
    bool cut = false;
    while (!cut) {
        reader.readNext();
        if (reader.hasError()) {
            if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError || file.atEnd()
                || fed > MAX_FILE_BYTES)
                break;
            const QByteArray chunk = file.read(UPLOAD_STORE_CHUNK);
            if (chunk.isEmpty())
                break;
            fed += chunk.size();
            QByteArray whole;
            cutter.feed(chunk, whole);
            {
                QMutexLocker lock(&m_countsMutex);
                m_counts.bytesRead += chunk.size();
                m_counts.largestPiece = qMax<qint64>(m_counts.largestPiece, whole.size());
            }
            reader.addData(whole);
            continue;
        }
        if (reader.isEndDocument())
            break;
        if (!reader.isStartElement())
            continue;
        const bool removal = reader.name() == UPLOAD_STORE_REMOVED;
        if (!removal && reader.name() != UPLOAD_STORE_ENTRY)
            continue;
        {
            QMutexLocker lock(&m_countsMutex);
            ++m_counts.entriesRead;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        MonitorUpload upload;
        upload.sign = attributes.value(QLatin1String("sign")).toString();
        if (upload.sign.isEmpty())
            continue;
        if (removal) {
            erase(upload.sign);
            continue;
        }
        upload.logData = attributes.value(QLatin1String("logData")).toString();
        upload.url = attributes.value(QLatin1String("url")).toString();
        upload.async = attributes.value(QLatin1String("Async")).toInt() != 0;
        upload.retryCount = attributes.value(QLatin1String("Retry")).toInt();
        const Entry entry = entryOf(upload);
        // A later entry of a kept sign is its retry count changed: it takes the old one's
        // place whatever the caps, as the change that wrote it did.
        if (m_entries.contains(upload.sign)) {
            erase(upload.sign);
            insert(entry);
            continue;
        }
        if (entry.text.size() > MAX_ENTRY_BYTES) {
            ++cutter.skipped;
            continue;
        }
        cut = !fits(entry);
        if (!cut)
            insert(entry);
    }
    // Only a file read to its end, as this store writes it, is appended to; any other is
    // rewritten whole at the first change.
    if (!cut && reader.isEndDocument() && !reader.hasError() && file.atEnd())
        m_fileBytes = file.size();
    if (cut || (reader.hasError() && fed > MAX_FILE_BYTES))
        IMLOG_WARN << "MonitorUploadStore: kept the first " << m_entries.size() << " uploads of " << m_path << "\n";
    if (cutter.skipped > 0) {
        IMLOG_WARN << "MonitorUploadStore: passed over " << cutter.skipped << " entries above "
                   << MAX_ENTRY_BYTES << " bytes in " << m_path << "\n";
        QMutexLocker lock(&m_countsMutex);
        m_counts.entriesSkipped += cutter.skipped;
    }
}

bool MonitorUploadStore::refuseOdd()
{
    {
        QMutexLocker lock(&m_countsMutex);
        ++m_counts.linksRefused;
    }
    if (!m_oddTold)
        IMLOG_WARN << "MonitorUploadStore: " << m_path << " is a link or no plain file; it is neither read nor written\n";
    m_oddTold = true;
    return false;
}

bool MonitorUploadStore::openPlain(QFile& file, QIODevice::OpenMode mode)
{
    const QByteArray name = QFile::encodeName(m_path);
    const int flags = (mode & QIODevice::WriteOnly) ? O_RDWR : O_RDONLY;
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? refuseOdd() : false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuseOdd();
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void MonitorUploadStore::add(const MonitorUpload& upload)
{
    countCall();
    if (upload.sign.isEmpty() || m_entries.contains(upload.sign))
        return;
    const Entry entry = entryOf(upload);
    if (!fits(entry)) {
        {
            QMutexLocker lock(&m_countsMutex);
            ++m_counts.refused;
        }
        IMLOG_WARN << "MonitorUploadStore: full, upload " << upload.sign << " not kept\n";
        emit refused(upload.sign);
        return;
    }
    insert(entry);
    changed(entry.text);
    emit added(upload);
}

void MonitorUploadStore::setRetryCount(const QString& sign, int retryCount)
{
    countCall();
    const auto found = m_entries.find(sign);
    if (found == m_entries.end() || found->upload.retryCount == retryCount)
        return;
    MonitorUpload upload = found->upload;
    upload.retryCount = retryCount;
    erase(sign);
    const Entry entry = entryOf(upload);
    insert(entry);
    changed(entry.text);
}

void MonitorUploadStore::remove(const QString& sign)
{
    countCall();
    if (!m_entries.contains(sign))
        return;
    erase(sign);
    changed("    <" + QByteArray(UPLOAD_STORE_REMOVED.data()) + " sign=\"" + escapedAttribute(sign) + "\"/>\n");
}

void MonitorUploadStore::changed(const QByteArray& text)
{
    {
        QMutexLocker lock(&m_countsMutex);
        ++m_counts.changes;
        m_counts.largestChange = qMax(m_counts.largestChange, 1);
    }
    // Dead bytes the file would hold after this append: compaction keeps them at most the
    // live ones' size, so the file stays within MAX_FILE_BYTES and a drain is linear.
    const qint64 dead = m_fileBytes + text.size() - UPLOAD_STORE_HEAD.size() - UPLOAD_STORE_TAIL.size() - m_bytes;
    if (m_fileBytes >= 0 && dead <= m_bytes + COMPACT_SLACK && append(text))
        return;
    rewrite();
}

bool MonitorUploadStore::append(const QByteArray& text)
{
    QFile file;
    const qint64 end = m_fileBytes - UPLOAD_STORE_TAIL.size();
    if (end < UPLOAD_STORE_HEAD.size() || !openPlain(file, QIODevice::ReadWrite) || file.size() != m_fileBytes
        || !file.seek(end) || file.read(UPLOAD_STORE_TAIL.size()) != UPLOAD_STORE_TAIL || !file.seek(end))
        return false;
    const QByteArray bytes = text + UPLOAD_STORE_TAIL;
    if (file.write(bytes) == bytes.size() && file.flush()) {
        m_fileBytes += text.size();
        countWrite(true, bytes.size(), false);
        return true;
    }
    // Put the closing tag back; when even that fails the file is rewritten at the next change.
    if (!file.resize(end) || !file.seek(end) || file.write(UPLOAD_STORE_TAIL) != UPLOAD_STORE_TAIL.size() || !file.flush())
        m_fileBytes = -1;
    countWrite(false, 0, false);
    return false;
}

bool MonitorUploadStore::rewrite()
{
    m_fileBytes = -1;
    const QString folder = QFileInfo(m_path).absolutePath();
    bool written = QDir().mkpath(folder);
    qint64 bytes = 0;
    // The file is replaced by a rename, which would go to where a link at the name points.
    struct stat info;
    if (written && ::lstat(QFile::encodeName(m_path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        written = refuseOdd();
    if (written) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSaveFile file(m_path);
        written = file.open(QIODevice::WriteOnly);
        if (written) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            written = file.write(UPLOAD_STORE_HEAD) == UPLOAD_STORE_HEAD.size();
            bytes = UPLOAD_STORE_HEAD.size() + UPLOAD_STORE_TAIL.size();
            for (auto it = m_entries.cbegin(); written && it != m_entries.cend(); ++it) {
                written = file.write(it->text) == it->text.size();
                bytes += it->text.size();
            }
            written = written && file.write(UPLOAD_STORE_TAIL) == UPLOAD_STORE_TAIL.size() && file.commit();
        }
    }
    if (written)
        m_fileBytes = bytes;
    countWrite(written, written ? bytes : 0, true);
    return written;
}

void MonitorUploadStore::countWrite(bool written, qint64 bytes, bool whole)
{
    QMutexLocker lock(&m_countsMutex);
    if (!written) {
        ++m_counts.failedWrites;
        return;
    }
    ++m_counts.writes;
    m_counts.rewrites += whole ? 1 : 0;
    m_counts.bytesWritten += bytes;
}
