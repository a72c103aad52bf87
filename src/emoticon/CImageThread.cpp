/*
 * Edits the XML lists of emoticon groups and the picture files beside them, one job at a time on a
 * worker thread. A caller sets the group with setEmoGroupInfo(), then calls a starter method,
 * which stores its arguments under m_mutex and starts the thread. run() locks the list files on
 * disk, picks the job's run method, and the outcome leaves as signals. Changes to an existing list
 * go through rewriteList(), which parses it, edits the tree and saves it once. Add and import
 * share AddTally, which writes entries in batches and keeps the counts for the closing message.
 */
#include "emoticon/CImageThread.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/LockHolder.h"
#include "common/PictureFile.h"
#include "constants/OutsideBounds.h"
#include "emoticon/ImageExportDialog.h"
#include "emoticon/PackZip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

#include <memory>
#include <vector>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <sys/stat.h>

namespace {

// What run() makes of each: Taken goes on, NotTaken goes on without the lock and logs it, NotAFile
// ends the job through endRefused().
enum class ListLock { Taken, NotTaken, NotAFile };

// Something other than a file in the lock's place (a folder, a link, a FIFO) is never taken
// or removed, and would be waited on for ever.
bool lockPathIsForeign(const QString& path)
{
    // lstat() looks at a link itself, not at what it points to, so a link to an ordinary file is
    // foreign too. A path with nothing there is not foreign: the lock can be made.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Jobs may run long, so no lock goes by its age alone: one whose process is gone is stale, and
// so is one of another machine or an earlier boot, whose pid names nothing of now (Qt would
// call a lock of another host live for ever, and one of an earlier boot live whenever its pid
// is taken again). A process killed between making its lock file and writing its name leaves
// a file Qt cannot read and, with no age limit, never calls stale: one that stays unreadable
// past a short grace is abandoned.
ListLock lockListFile(QLockFile& lock, const QString& path)
{
    constexpr qint64 kUnreadableGraceMs = 5000;
    lock.setStaleLockTime(0);
    const QByteArray encoded = QFile::encodeName(path);
    // A readable lock of this machine and boot is waited for without limit, in tries of 200 ms.
    // The foreign check is repeated in each round because the path can change while waiting.
    for (;;) {
        if (lockPathIsForeign(path))
            return ListLock::NotAFile;
        if (lock.tryLock(200))
            return ListLock::Taken;
        // LockFailedError means that someone else holds the lock, which waiting can cure. Other
        // errors, such as a folder without write permission, would come back in each round, so the
        // loop gives up.
        if (lock.error() != QLockFile::LockFailedError)
            return ListLock::NotTaken;
        qint64 pid = 0;
        QString host;
        QString app;
        // A lock whose owner can be read never reaches the age test below: it is either removed as
        // one of another boot or machine, or tried again.
        if (lock.getLockInfo(&pid, &host, &app)) {
            QList<QByteArray> lines;
            struct stat looked = {};
            if (LockHolder::read(encoded, lines, looked) == LockHolder::Read::Read
                && LockHolder::ofAnotherBootOrMachine(lines)) {
                IMLOG_WARN << "CImageThread: list lock " << path << " of pid " << pid << " on " << host
                           << " is of another machine or boot; removed" << "\n";
                LockHolder::removeIfUnchanged(encoded, looked);
            }
            continue;
        }
        // Dated ahead of the clock (set back since, or planted) counts as old as well.
        const QFileInfo file(path);
        // The file may have gone since the failed try; then the next round simply takes the lock.
        // One last written 3 seconds ago gets more rounds, one written 6 seconds ago is removed.
        if (file.exists() && qAbs(file.lastModified().msecsTo(QDateTime::currentDateTime())) > kUnreadableGraceMs) {
            IMLOG_WARN << "CImageThread: list lock " << path << " stays unreadable; removed" << "\n";
            lock.removeStaleLockFile();
        }
    }
}

using Node = QMap<QString, QString>;

// Lower case throughout, so a suffix has to be lowered before it is looked up: "GIF" is found as
// "gif".
const QStringList& importSuffixes()
{
    static const QStringList suffixes{QStringLiteral("gif"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                      QStringLiteral("png"), QStringLiteral("ico")};
    return suffixes;
}

// False both for a file that cannot be opened and for one that is not well-formed XML; callers
// treat the two alike and leave the list untouched.
bool readDocument(const QString& path, QDomDocument& doc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    return doc.setContent(&file);
}

bool writeDocument(const QString& path, QDomDocument& doc)
{
    // A parsed declaration comes back in another quoting; ours is always written.
    if (doc.firstChild().isProcessingInstruction())
        doc.removeChild(doc.firstChild());
    // An XML declaration is valid only at the very start, so it goes before whatever is first once
    // the old one has been removed.
    doc.insertBefore(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                     QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                     doc.firstChild());
    // Replaced whole or not at all: a killed job or a full disk leaves the old list.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    // The codec has to agree with the encoding named in the declaration above, or names outside
    // ASCII would be read back wrongly.
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    doc.save(stream, 4);
    // The stream buffers its text. Without the flush a full disk could show itself only after the
    // status test, when the save has been judged good.
    stream.flush();
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A Node is a sorted map, so the fields come out in the order of their keys: explain, image,
// shortcut, showimage. Values go in as text nodes, which lets the DOM escape characters such as &
// and <.
QDomElement makeEntry(QDomDocument& doc, const QString& tag, const Node& node)
{
    QDomElement entry = doc.createElement(tag);
    for (auto it = node.constBegin(); it != node.constEnd(); ++it) {
        QDomElement field = doc.createElement(it.key());
        field.appendChild(doc.createTextNode(it.value()));
        entry.appendChild(field);
    }
    return entry;
}

// The root is "emotions" here and "emoticons" in the lists made for the user's groups. The readers
// in this code take the document element whatever it is called, so both kinds pass through the
// same functions.
QDomDocument newCloudList(const QString& tag, const QList<Node>& nodes)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("emotions"));
    doc.appendChild(root);
    for (const Node& node : nodes)
        root.appendChild(makeEntry(doc, tag, node));
    return doc;
}

// Looks at all fields of that tag, not just the first, and compares the whole text with case:
// "A.gif" does not match "a.gif".
bool hasField(const QDomElement& entry, const QString& tag, const QStringList& values)
{
    for (QDomElement field = entry.firstChildElement(tag); !field.isNull();
         field = field.nextSiblingElement(tag)) {
        if (values.contains(field.text(), Qt::CaseSensitive))
            return true;
    }
    return false;
}

// Drops the entries with a matching field (only the first when firstOnly).
void dropEntries(QDomElement root, const QString& tag, const QStringList& values, bool firstOnly)
{
    QDomElement entry = root.firstChildElement();
    while (!entry.isNull()) {
        // Fetched before the removal, because an element taken out of the tree has no next sibling
        // and the walk would end early. The root is passed by value, but a QDomElement is a
        // handle, so the caller's document changes.
        const QDomElement next = entry.nextSiblingElement();
        if (hasField(entry, tag, values)) {
            root.removeChild(entry);
            if (firstOnly)
                return;
        }
        entry = next;
    }
}

// Reads the list, lets change edit it and replaces the file in one save, so a job killed
// at any moment leaves the list as it was or as it is meant to be.
template <typename Change>
bool rewriteList(const QString& path, Change change)
{
    QDomDocument doc;
    if (!readDocument(path, doc))
        return false;
    QDomElement root = doc.documentElement();
    // The change returns nothing, so true from here means that the list was read and saved, not
    // that an entry matched.
    change(doc, root);
    return writeDocument(path, doc);
}

// A missing list has nothing to remove and counts as done, whereas rewriteList() alone would
// report a failure for it.
bool removeEntries(const QString& path, const QString& tag, const QStringList& values, bool firstOnly)
{
    if (!QFileInfo::exists(path))
        return true;
    return rewriteList(path, [&](QDomDocument&, QDomElement& root) { dropEntries(root, tag, values, firstOnly); });
}

// The pictures a list names, read under the job's lock; false for a list that exists but
// cannot be read (an absent one is made by the job).
bool listedImages(const QString& path, QStringList* names)
{
    if (!QFileInfo::exists(path))
        return true;
    QDomDocument doc;
    if (!readDocument(path, doc))
        return false;
    for (QDomElement entry = doc.documentElement().firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement())
        names->append(entry.firstChildElement(QStringLiteral("image")).text());
    return true;
}

// Field names of a user group's entry. The add and import jobs leave showimage empty; moving a
// picture to a group or to the front writes the file name in both fields.
Node userEntry(const QString& image, const QString& showImage)
{
    return Node{{QStringLiteral("explain"), QString()},
                {QStringLiteral("image"), image},
                {QStringLiteral("shortcut"), QString()},
                {QStringLiteral("showimage"), showImage}};
}

// The folder is left out, so just the file name is stored. The requestId is the key by which the
// delete and move jobs find the entry again.
Node cloudEntry(const GIFEMOTICON& record)
{
    return Node{{QStringLiteral("imagename"), QFileInfo(record.strImagePath).fileName()},
                {QStringLiteral("imagetime"), record.strTime},
                {QStringLiteral("requestId"), record.strRequestId}};
}

// Upper-case hex, 32 characters. Equal content gives an equal name, which is how the import
// notices a picture it already has.
QString md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

// Counters and results of the add and import jobs. Entries are written to the list a batch
// at a time and only then reported; a batch whose write fails takes its copies away.
class AddTally
{
public:
    // The known names start with those the caller handed over; readList() then adds what the file
    // on disk holds. A name may therefore stand in the list twice.
    AddTally(CImageThread* job, QString group, QString xmlPath, QStringList knownNames)
        : m_job(job), m_group(std::move(group)), m_xmlPath(std::move(xmlPath)), m_knownNames(std::move(knownNames)) {}

    // Includes entries still waiting in the batch. A failed flush() moves them over to fail, so
    // the count is final only after the last flush.
    int added = 0;
    int fail = 0;
    int exist = 0;
    // Kept apart from fail; the summary names oversized pictures with a number of their own.
    int tooLarge = 0;
    // Files that are no picture that can be shown (counted among the failures as well).
    int refused = 0;

    // Takes the names the list holds now, so a picture another process listed meanwhile
    // counts as existing; false when the list cannot be read.
    bool readList() { return listedImages(m_xmlPath, &m_knownNames); }

    void refuse()
    {
        ++refused;
        ++fail;
    }

    // The summary, and why files were refused when some were.
    QString tips(int total, int groupCount) const
    {
        QString text = CImageThread::getAddResultTips(fail, exist, added, total, tooLarge, groupCount);
        if (refused > 0)
            text += QObject::tr("emoRefusedPictures").arg(refused);
        return text;
    }

    // Covers pictures entered earlier in the same job as well, so choosing one picture twice adds
    // it once and counts the second as existing.
    bool known(const QString& name) const { return m_knownNames.contains(name); }

    // copied: the file was made by this job, so a failed write removes it.
    void enter(const QString& picturePath, bool copied)
    {
        // The entry, the record and the known name are made together and have to stay in step,
        // since flush() writes the entries, reports the records and on a failure takes the names
        // back.
        const QString name = QFileInfo(picturePath).fileName();
        m_entries.append(userEntry(name, QString()));
        m_knownNames.append(name);
        GIFEMOTICON record;
        record.strImagePath = picturePath;
        m_batch.append(record);
        if (copied)
            m_copies.append(picturePath);
        ++added;
        if (m_batch.size() >= CImageThread::kBatchSize)
            flush();
    }

    // Has to be called once more after the last picture, or a batch that is not full would be
    // neither written nor reported. With an empty batch it does nothing.
    void flush()
    {
        if (m_batch.isEmpty())
            return;
        // The list of a new group is made at its first write, so a job that adds nothing leaves no
        // empty list behind.
        if ((QFileInfo::exists(m_xmlPath) || CImageThread::createXmlFile(m_xmlPath, QStringLiteral("emoticons")))
            && CImageThread::appendNodeList(m_xmlPath, QStringLiteral("emoticon"), m_entries)) {
            emit m_job->signal_addEmoticon(m_group, m_batch);
        } else {
            // The whole batch is undone. With 5 entries waiting, added 5 and fail 0 become added 0
            // and fail 5. removeOne() takes a single occurrence of a name, so one that was known
            // before the batch stays known.
            IMLOG_INFO << "CImageThread: list not written, path=" << m_xmlPath << "\n";
            for (const QString& copy : qAsConst(m_copies))
                QFile::remove(copy);
            for (const GIFEMOTICON& record : qAsConst(m_batch))
                m_knownNames.removeOne(QFileInfo(record.strImagePath).fileName());
            fail += m_batch.size();
            added -= m_batch.size();
        }
        m_batch.clear();
        m_entries.clear();
        m_copies.clear();
    }

private:
    CImageThread* m_job;
    QString m_group;
    QString m_xmlPath;
    QStringList m_knownNames;
    // The batch in three forms: records for the signal, nodes for the file, and the paths this job
    // created, which may be fewer because a picture already in the folder is not copied. They are
    // filled by enter() and cleared together by flush().
    QList<GIFEMOTICON> m_batch;
    QList<Node> m_entries;
    QStringList m_copies;
};

// Keeps folders, links and devices in an archive from being read as pictures.
bool isRegularEntry(const QuaZipFileInfo64& info)
{
    if (info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\')))
        return false;
    // Entries made on Unix keep their file type in the upper half of the attributes.
    const quint32 unixType = (info.externalAttr >> 16) & 0170000;
    // Zero means that the entry carries no Unix type, as with archives made on other systems, and
    // is accepted. Mode 0100644 masks to 0100000, a regular file; a symbolic link masks to 0120000
    // and is refused.
    return unixType == 0 || unixType == 0100000;
}

// Reads on from what data holds up to one past the cap; the caller tells an oversized entry
// by the size.
void readCapped(QuaZipFile& entry, qint64 cap, QByteArray& data)
{
    // With a cap of 10 and a longer entry, data ends at 11 bytes, which tells "too large" from
    // "exactly 10". An empty block means the end or a read error; the caller tells these apart by
    // the zip error. A second call with a higher cap goes on where the first stopped.
    while (data.size() <= cap) {
        const QByteArray block = entry.read(qMin<qint64>(65536, cap + 1 - data.size()));
        if (block.isEmpty())
            break;
        data.append(block);
    }
}

} // namespace

// A queued signal can carry these types between threads only when they are registered under the
// names used in the signatures. The static makes it happen once, however many objects are built.
void registerEmoticonMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<GIFEMOTICON>("GIFEMOTICON");
        qRegisterMetaType<QList<GIFEMOTICON>>("QList<GIFEMOTICON>");
        qRegisterMetaType<CloudEmotionData>("CloudEmotionData");
        qRegisterMetaType<QList<CloudEmotionData>>("QList<CloudEmotionData>");
        return true;
    }();
    Q_UNUSED(registered);
}

CImageThread::CImageThread(QObject* parent)
    : QThread(parent)
{
    registerEmoticonMetaTypes();
}

CImageThread::~CImageThread()
{
    // Destroying a QThread that still runs aborts the program. Nothing here interrupts the job, so
    // this blocks until it ends, including its wait for a list lock.
    wait();
}

// Belongs before the starter call, and not while a job runs: several run methods read these
// members without taking the mutex.
void CImageThread::setEmoGroupInfo(QString group, QString xmlPath, QString groupFolder,
                                   int groupCount, QStringList groupFileNames)
{
    QMutexLocker locker(&m_mutex);
    m_strGroup = group;
    m_strXmlPath = xmlPath;
    m_strGroupFolder = groupFolder;
    m_nGroupCount = groupCount;
    m_groupFileNames = groupFileNames;
}

// The callers hold m_mutex, and run() begins by taking it, so the job sees its arguments complete.
// start() does nothing on a running thread, so the previous job has to end before the next is
// started.
void CImageThread::startJob(int job)
{
    m_nJob = job;
    start(QThread::InheritPriority);
}

// Shared by the four cloud and promotion jobs, which differ in the job number alone. The version
// is not used for the write; it is handed back in the signal that reports success.
void CImageThread::startRecordsJob(int job, const QList<GIFEMOTICON>& records, const QString& version)
{
    QMutexLocker locker(&m_mutex);
    m_records = records;
    m_strVersion = version;
    startJob(job);
}

void CImageThread::addEmoticons(QStringList pictures)
{
    QMutexLocker locker(&m_mutex);
    m_addPictures = pictures;
    startJob(JobAdd);
}

// The prefix is put directly before the file name with no separator added, so a folder has to end
// in a slash: "/store/mine/" gives "/store/mine/<digest>.gif".
void CImageThread::importEmoticons(QString archive, QString destinationPrefix)
{
    QMutexLocker locker(&m_mutex);
    m_strImportArchive = archive;
    m_strDestinationPrefix = destinationPrefix;
    startJob(JobImport);
}

void CImageThread::exportEmoticons(QString archive)
{
    // Widgets may be created in the GUI thread only, so this method has to be called there.
    auto* dialog = new ImageExportDialog(nullptr);
    dialog->show();
    // Connected before the thread starts, so even an export that ends at once cannot finish
    // unnoticed and leave the dialog waiting.
    connect(this, &CImageThread::signal_imageExportFinished, dialog,
            &ImageExportDialog::slot_imageExportFinished);
    QMutexLocker locker(&m_mutex);
    m_strExportArchive = archive;
    startJob(JobExport);
}

void CImageThread::deleteEmoticon(QString picturePath)
{
    QMutexLocker locker(&m_mutex);
    m_strPicturePath = picturePath;
    startJob(JobDelete);
}

void CImageThread::moveEmoticonToFirst(QString picturePath)
{
    QMutexLocker locker(&m_mutex);
    m_strPicturePath = picturePath;
    startJob(JobMoveToFirst);
}

// The job copies the picture and writes the target's list. The source's entry and file stay in
// place, and the success signal names the source so that its owner can remove them.
void CImageThread::moveEmoticonToGroup(QString targetGroup, QString targetFolder,
                                       QString picturePath, QString targetXmlPath)
{
    QMutexLocker locker(&m_mutex);
    m_strTargetGroup = targetGroup;
    m_strTargetFolder = targetFolder;
    m_strPicturePath = picturePath;
    m_strTargetXmlPath = targetXmlPath;
    startJob(JobMoveToGroup);
}

void CImageThread::deleteCloudEmoticons(QStringList requestIds, QString version)
{
    QMutexLocker locker(&m_mutex);
    m_requestIds = requestIds;
    m_strVersion = version;
    startJob(JobDeleteCloud);
}

void CImageThread::moveCloudEmoticons(QList<GIFEMOTICON> records, QString version)
{
    startRecordsJob(JobMoveCloud, records, version);
}

void CImageThread::appendCloudEmoticons(QList<GIFEMOTICON> records, QString version)
{
    startRecordsJob(JobAppendCloud, records, version);
}

void CImageThread::resetCloudEmoticons(QList<GIFEMOTICON> records, QString version)
{
    startRecordsJob(JobResetCloud, records, version);
}

void CImageThread::resetPromptionEmoticons(QList<GIFEMOTICON> records, QString version)
{
    startRecordsJob(JobResetPromotion, records, version);
}

void CImageThread::run()
{
    // Waits here until the starter method lets go of the mutex. The target's list is added for a
    // move because that job writes to it.
    m_mutex.lock();
    const int job = m_nJob;
    QStringList lists{m_strXmlPath};
    if (job == JobMoveToGroup)
        lists << m_strTargetXmlPath;
    m_mutex.unlock();
    // Two instances of one user share the store: a job holds the lock of every list file it
    // rewrites, taken in one order so that two jobs never wait on each other.
    for (QString& list : lists)
        list = list.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(list).absoluteFilePath());
    // The paths were made absolute and cleaned first, so two spellings of one file, such as
    // "a/../x.xml" and "x.xml", sort and compare as equal.
    lists.sort();
    // Two locks on one file would hang the job: the second would find the first held by a live
    // process, this one, and wait for it without end.
    lists.removeDuplicates();
    // Owns the locks until run() returns. QLockFile releases in its destructor, so the early
    // return below frees those already taken as well. The pointers are needed because a QLockFile
    // can be neither copied nor moved.
    std::vector<std::unique_ptr<QLockFile>> locks;
    for (const QString& list : qAsConst(lists)) {
        // The lock lies beside the list, so its folder has to exist first. Where there is no path
        // or the folder cannot be made, the job goes on without that lock.
        if (list.isEmpty() || !QDir().mkpath(QFileInfo(list).absolutePath()))
            continue;
        const QString lockPath = list + QStringLiteral(".lock");
        locks.push_back(std::make_unique<QLockFile>(lockPath));
        const ListLock taken = lockListFile(*locks.back(), lockPath);
        if (taken == ListLock::NotAFile) {
            IMLOG_WARN << "CImageThread::run: list lock is not a file, path=" << lockPath << "\n";
            endRefused(job);
            return;
        }
        if (taken == ListLock::NotTaken)
            IMLOG_INFO << "CImageThread::run: list not locked, path=" << list << "\n";
    }
    switch (job) {
    case JobAdd: runAdd(); break;
    case JobImport: runImport(); break;
    case JobExport: runExport(); break;
    case JobDelete: runDelete(); break;
    case JobMoveToFirst: runMoveToFirst(); break;
    case JobMoveToGroup: runMoveToGroup(); break;
    case JobDeleteCloud: runDeleteCloud(); break;
    case JobMoveCloud: runMoveCloud(); break;
    case JobAppendCloud: runWriteCloud(false, false); break;
    case JobResetCloud: runWriteCloud(true, false); break;
    case JobResetPromotion: runWriteCloud(true, true); break;
    default: break;
    }
}

// A job refused before it starts ends as it ends when its list cannot be written, so what
// waits for its end (the busy store and picker, the grid's picture, the export dialog) is
// let go.
void CImageThread::endRefused(int job)
{
    // The members are copied and the mutex released before the signals go out, so a slot called
    // directly can use the methods that lock it.
    m_mutex.lock();
    const QString group = m_strGroup;
    const QString image = m_strPicturePath;
    const QString archive = m_strExportArchive;
    m_mutex.unlock();
    switch (job) {
    case JobAdd:
    case JobImport:
        // Named as the add names its group.
        emit signal_addEmoFinished(QObject::tr("emoListNotSaved"),
                                   job == JobAdd && group.isEmpty() ? QObject::tr("default") : group);
        break;
    case JobExport:
        // Both are sent, failure first, as runExport() does; the dialog is connected to the second
        // one.
        emit signal_imageExportFailed(archive);
        emit signal_imageExportFinished();
        break;
    case JobMoveToGroup:
        emit signal_moveToGroupFinished(false);
        emit signal_addEmoFinished(QObject::tr("emoListNotSaved"), group);
        break;
    default:
        // The picture is named for the two jobs that work on one. The cloud jobs get an empty
        // path, as they do from reportCloudWrite().
        emit signal_listNotSaved(group, job == JobDelete || job == JobMoveToFirst ? image : QString());
        break;
    }
}

void CImageThread::runAdd()
{
    // Everything the job needs is copied in one go, so the mutex is not held during the hashing
    // and copying.
    m_mutex.lock();
    const QString group = m_strGroup.isEmpty() ? QObject::tr("default") : m_strGroup;
    const QString xmlPath = m_strXmlPath;
    const QString folder = QDir(m_strGroupFolder).absolutePath();
    const int groupCount = m_nGroupCount;
    const QStringList pictures = m_addPictures;
    AddTally tally(this, group, xmlPath, m_groupFileNames);
    m_mutex.unlock();

    // Tested before the loop, so a list that cannot be parsed ends the job with no picture copied.
    if (!tally.readList()) {
        emit signal_addEmoFinished(QObject::tr("failToAddExpression"), group);
        return;
    }
    for (QString path : pictures) {
        // Pictures waiting in the batch count too. In a group two short of the limit the loop
        // stops after two have been added; those left over are not looked at and appear in none of
        // the counts.
        if (tally.added + groupCount >= kMaxGroupCount)
            break;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Nothing is hashed or copied before it is known to be a regular file (a link to a
        // device would be read forever).
        if (!QFileInfo::exists(path)) {
            ++tally.fail;
            continue;
        }
        if (!PictureFile::isRegularFile(path)) {
            tally.refuse();
            continue;
        }
        // The size is tested before the content, so a huge file costs neither the check nor the
        // hash.
        if (QFileInfo(path).size() > kMaxPictureBytes) {
            ++tally.tooLarge;
            continue;
        }
        if (PictureFile::check(path) != PictureFile::Accepted) {
            tally.refuse();
            continue;
        }
        // The file is named by its content, so the same picture under two names leads to one
        // target. An empty digest counts as a failure.
        const QString md5 = CommonFun::getFileMd5(path);
        if (md5.isEmpty() || !QDir().mkpath(folder)) {
            ++tally.fail;
            continue;
        }
        QString target = folder + QLatin1Char('/') + md5 + QLatin1Char('.') + QFileInfo(path).suffix();
        // Has to be asked before the copy, as the target exists afterwards in either case. It also
        // decides who may delete the file when something fails: a file that was there before
        // stays.
        const bool copied = !QFileInfo::exists(target);
        // A file in the folder that no known name covers is not a duplicate: it falls through, is
        // not copied again and gets its entry.
        if (!copied && tally.known(QFileInfo(target).fileName())) {
            ++tally.exist;
            continue;
        }
        if (copied && !QFile::copy(path, target)) {
            ++tally.fail;
            continue;
        }
        // The path that comes back can differ from the target, and an empty one means failure, so
        // from here on the returned name counts.
        const QString placed = CommonFun::getImageRealSuffix(target, QString(), true);
        if (placed.isEmpty()) {
            if (copied)
                QFile::remove(target);
            ++tally.fail;
            continue;
        }
        // The first test knew only the name under the old suffix. If ABC.jpg comes back as ABC.gif
        // and the list already has ABC.gif, the picture exists after all.
        if (placed != target && tally.known(QFileInfo(placed).fileName())) {
            ++tally.exist;
            continue;
        }
        tally.enter(folder + QLatin1Char('/') + QFileInfo(placed).fileName(), copied);
    }
    // Before the summary, because a failed write of the last batch still changes added and fail.
    tally.flush();
    emit signal_addEmoFinished(tally.tips(pictures.size(), groupCount), group);
}

void CImageThread::runImport()
{
    m_mutex.lock();
    const QString group = m_strGroup;
    const QString xmlPath = m_strXmlPath;
    const int groupCount = m_nGroupCount;
    const QString archive = m_strImportArchive;
    const QString prefix = m_strDestinationPrefix;
    AddTally tally(this, group, xmlPath, m_groupFileNames);
    m_mutex.unlock();

    // Counts all entries visited, folders and other files included, because the limit is on the
    // work the archive causes and not on its pictures.
    int looked = 0;
    bool cut = false;
    // What the entries inflated to, and the refused entries in a row that cost a read.
    qint64 inflated = 0;
    int refusedRun = 0;
    enum Stop { Whole, TooMuchInflated, RefusedRun } stop = Whole;
    QuaZip zip(archive);
    // When the list or the archive cannot be read the loop is skipped and the counts stay zero,
    // which the summary turns into its general failure text.
    if (tally.readList() && zip.open(QuaZip::mdUnzip)) {
        for (bool more = zip.goToFirstFile(); more && tally.added + groupCount < kMaxGroupCount && stop == Whole;
             more = zip.goToNextFile()) {
            // Refused entries cost a read each, as pictures do: they are counted alike.
            if (looked == OutsideBounds::kZipImportEntries) {
                cut = true;
                break;
            }
            ++looked;
            QuaZipFileInfo64 info;
            if (!zip.getCurrentFileInfo(&info) || !isRegularEntry(info))
                continue;
            // The entry's name gives only its suffix; the picture is named by its content.
            const QString suffix = QFileInfo(CommonFun::plainFileName(info.name)).suffix();
            if (!importSuffixes().contains(suffix.toLower()))
                continue;
            // The declared size saves opening an entry that admits to being too large. It is the
            // archive's own claim, so the reads below are capped by what is really inflated.
            if (info.uncompressedSize > static_cast<quint64>(kMaxPictureBytes)) {
                ++tally.tooLarge;
                continue;
            }
            QuaZipFile entry(&zip);
            if (!entry.open(QIODevice::ReadOnly))
                continue;
            // The head first: bytes that are no picture are refused before the rest is inflated.
            const qint64 cap = qMin<qint64>(kMaxPictureBytes, OutsideBounds::kZipImportInflatedBytes - inflated);
            QByteArray data;
            // readCapped() goes one past its cap, so a cap of the head size less one yields
            // exactly the head.
            readCapped(entry, qMin<qint64>(cap, OutsideBounds::kZipImportHeadBytes - 1), data);
            const bool headRead = data.size() >= OutsideBounds::kZipImportHeadBytes;
            PictureFile::Refusal refusal = PictureFile::readHeader(data).refusal;
            // Any other answer on the head, a refusal included, may come from having too little
            // data, so the rest is read and judged again. An entry over the cap is not judged, as
            // it is dropped for its size.
            if (refusal != PictureFile::NotAPicture) {
                readCapped(entry, cap, data);
                if (data.size() <= cap)
                    refusal = PictureFile::readHeader(data).refusal;
            }
            inflated += data.size();
            // An entry is cheap when it was refused without filling the head or reaching the cap.
            // Such a one sets the run back to zero instead of adding to it.
            const bool costly = headRead || data.size() > cap;
            entry.close();
            const auto refused = [&] {
                refusedRun = costly ? refusedRun + 1 : 0;
                if (inflated >= OutsideBounds::kZipImportInflatedBytes)
                    stop = TooMuchInflated;
                else if (refusedRun >= OutsideBounds::kZipImportRefusedRun)
                    stop = RefusedRun;
            };
            // Size comes first, because an entry cut off at the cap was not read to its end and
            // neither its checksum nor its header says anything about the whole.
            if (data.size() > cap) {
                ++tally.tooLarge;
                refused();
                continue;
            }
            // Asked after close(), which is where the checksum of an entry read to its end is
            // compared, so damaged data shows up here.
            if (entry.getZipError() != UNZ_OK) {
                ++tally.fail;
                refused();
                continue;
            }
            if (refusal != PictureFile::Accepted) {
                tally.refuse();
                refused();
                continue;
            }
            refusedRun = 0;
            QString target = prefix + md5Hex(data) + QLatin1Char('.') + suffix;
            if (QFileInfo::exists(target) && tally.known(QFileInfo(target).fileName())) {
                ++tally.exist;
                continue;
            }
            // The folder comes from the prefix alone, so later entries would fail in the same way
            // and the loop ends.
            if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
                tally.fail = looked;
                break;
            }
            // Noted before the file is opened for writing, since opening creates it. A file
            // already there is written anew but is not removed if the list write fails.
            const bool copied = !QFileInfo::exists(target);
            QFile out(target);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                out.write(data);
                out.close();
            }
            if (PictureFile::check(target) != PictureFile::Accepted) {
                QFile::remove(target);
                tally.refuse();
                continue;
            }
            target = CommonFun::getImageRealSuffix(target, QString(), true);
            // A missing path and an empty file both give 0 and count as failed. The size is
            // measured again because the file may no longer be the bytes that were read from the
            // archive.
            const qint64 size = target.isEmpty() ? 0 : QFileInfo(target).size();
            if (size > kMaxPictureBytes) {
                QFile::remove(target);
                ++tally.tooLarge;
            } else if (size > 0) {
                tally.enter(target, copied);
            } else {
                if (!target.isEmpty())
                    QFile::remove(target);
                ++tally.fail;
            }
        }
        zip.close();
    }
    tally.flush();
    m_mutex.lock();
    // Stored before the final signal, so a receiver of that signal already reads the count of this
    // import.
    m_importEntriesRead = looked;
    m_mutex.unlock();
    QString tips = tally.tips(looked, groupCount);
    // At most one of these reasons is added: the entry limit leaves the loop at once, and it is
    // tested only while stop is still Whole.
    if (cut) {
        IMLOG_WARN << "CImageThread::runImport: more than " << OutsideBounds::kZipImportEntries
                   << " entries; the rest not read, archive=" << archive << "\n";
        tips += QObject::tr("emoZipTooManyEntries").arg(OutsideBounds::kZipImportEntries);
    } else if (stop == TooMuchInflated) {
        IMLOG_WARN << "CImageThread::runImport: the entries inflate past "
                   << OutsideBounds::kZipImportInflatedBytes << " bytes; the rest not read, archive=" << archive << "\n";
        tips += QObject::tr("emoZipTooMuchInflated").arg(OutsideBounds::kZipImportInflatedBytes / (1024 * 1024));
    } else if (stop == RefusedRun) {
        IMLOG_WARN << "CImageThread::runImport: " << refusedRun << " entries in a row are no pictures; the rest not read, archive="
                   << archive << "\n";
        tips += QObject::tr("emoZipRefusedRun").arg(refusedRun);
    }
    emit signal_addEmoFinished(tips, group);
}

// Tells how many entries the latest import visited. It takes the mutex because the worker thread
// writes the number.
int CImageThread::importEntriesRead() const
{
    QMutexLocker locker(&m_mutex);
    return m_importEntriesRead;
}

void CImageThread::runExport()
{
    m_mutex.lock();
    const QString xmlPath = m_strXmlPath;
    const QString folder = QDir(m_strGroupFolder).absolutePath();
    const QString archive = m_strExportArchive;
    m_mutex.unlock();

    // Stays true when the list cannot be read, so that case takes the same way out as a failed
    // pack.
    bool failed = true;
    QDomDocument doc;
    if (readDocument(xmlPath, doc)) {
        QStringList paths;
        const QDomElement root = doc.documentElement();
        for (QDomElement entry = root.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement()) {
            QString image;
            for (QDomElement field = entry.firstChildElement(QStringLiteral("image")); !field.isNull();
                 field = field.nextSiblingElement(QStringLiteral("image")))
                image = field.text();
            // The name comes from the list's text and may be empty or hold a path, so it is
            // resolved against the group's folder; names that give no path are left out.
            const QString path = CommonFun::safeChildPath(folder, image);
            if (!path.isEmpty())
                paths.append(path);
        }
        // The list travels in the archive with its pictures.
        paths.append(QFileInfo(xmlPath).absoluteFilePath());

        PackZip packer;
        for (const QString& path : qAsConst(paths)) {
            // A picture that is listed but no longer on the disk is passed over, so it does not
            // spoil the whole export.
            if (QFileInfo(path).isFile())
                packer.m_fileList.append(path);
        }
        packer.m_strTargetPath = archive;
        bool packFailed = false;
        // A direct connection runs the lambda inside zipFiles(), so the flag is set by the time it
        // is read. A queued one would need an event loop, which this thread does not run.
        connect(&packer, &PackZip::ZipError, &packer, [&packFailed] { packFailed = true; },
                Qt::DirectConnection);
        packer.zipFiles();
        failed = packFailed;
    }
    if (failed) {
        IMLOG_INFO << "CImageThread::runExport: export failed, archive=" << archive << "\n";
        // Removes what a failed pack may have left, so no half archive stays under the chosen
        // name.
        QFile::remove(archive);
        emit signal_imageExportFailed(archive);
    }
    // Sent after success and failure alike, because the export dialog waits for this signal.
    emit signal_imageExportFinished();
}

void CImageThread::runDelete()
{
    const QString fileName = QFileInfo(m_strPicturePath).fileName();
    // Drops the first matching entry only. A list naming A.gif twice loses one entry and keeps the
    // file; a second delete drops the other entry and then the file.
    if (!removeNode(m_strXmlPath, QStringLiteral("image"), fileName)) {
        emit signal_listNotSaved(m_strGroup, m_strPicturePath);
        return;
    }
    const QString absolute = QFileInfo(m_strPicturePath).absoluteFilePath();
    // Only pictures of the group's own folder are ever deleted, and only once no entry names
    // them (a hand-edited list may name one picture twice); a list that cannot be read keeps it.
    QStringList remaining;
    if (!m_strGroupFolder.isEmpty() && CommonFun::isPathInside(absolute, m_strGroupFolder)
        && listedImages(m_strXmlPath, &remaining) && !remaining.contains(fileName))
        QFile::remove(absolute);
    // Sent once the entry is gone from the list, even where the picture itself was kept.
    emit signal_deleteEmoFinished(m_strGroup, m_strPicturePath);
}

// Unlike the delete, this fails when the list does not exist, since there is nothing to put the
// entry into.
void CImageThread::runMoveToFirst()
{
    if (!moveNodeToFirst(m_strXmlPath, QStringLiteral("image"), QFileInfo(m_strPicturePath).fileName())) {
        emit signal_listNotSaved(m_strGroup, m_strPicturePath);
        return;
    }
    emit signal_moveEmoToFirstFinished(m_strGroup, m_strPicturePath);
}

void CImageThread::runMoveToGroup()
{
    QString source = QFileInfo(m_strPicturePath).absoluteFilePath();
    if (!QFileInfo::exists(source)) {
        emit signal_moveToGroupFinished(false);
        return;
    }
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Named by content, as in runAdd(), so a picture the target group already has shows up under
    // the same name.
    const QString name = CommonFun::getFileMd5(source) + QLatin1Char('.') + QFileInfo(source).suffix();
    const QString target = QDir(m_strTargetFolder).absolutePath() + QLatin1Char('/') + name;
    // The false result goes out first, then the message, which is addressed to the source group.
    const auto refuse = [this](const char* key) {
        emit signal_moveToGroupFinished(false);
        emit signal_addEmoFinished(QObject::tr(key), m_strGroup);
    };
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        refuse("failToAddExpression");
        return;
    }
    if (QFileInfo::exists(target) && m_groupFileNames.contains(name)) {
        refuse("expressionExist");
        return;
    }
    // The caller deletes the source after a success, so a failed copy or list write must
    // not report one.
    QStringList listed;
    if (!listedImages(m_strTargetXmlPath, &listed)) {
        refuse("failToAddExpression");
        return;
    }
    // The first test used the names handed in by the caller and needs the file to be present. This
    // one asks the list on disk, so it also finds an entry another process wrote or one whose file
    // is gone.
    if (listed.contains(name)) {
        refuse("expressionExist");
        return;
    }
    const bool copied = !QFileInfo::exists(target);
    if (copied && !QFile::copy(source, target)) {
        refuse("failToAddExpression");
        return;
    }
    if (!(QFileInfo::exists(m_strTargetXmlPath)
          || createXmlFile(m_strTargetXmlPath, QStringLiteral("emoticons")))
        || !appendNode(m_strTargetXmlPath, QStringLiteral("emoticon"), userEntry(name, name))) {
        // Only a file made by this job is taken back; one that lay in the folder before may belong
        // to something else.
        if (copied)
            QFile::remove(target);
        refuse("failToAddExpression");
        return;
    }

    // Sent only after the copy and the list write have both succeeded, because the source may be
    // deleted on receiving it.
    emit signal_moveToGroupFinished(true, m_strGroup, source);
    GIFEMOTICON record;
    record.strImagePath = target;
    emit signal_addEmoticon(m_strTargetGroup, QList<GIFEMOTICON>{record});
    emit signal_addEmoFinished(QString(), m_strGroup);
}

// The new version is announced only once the list is on the disk. A failed write leaves the
// version unannounced, so it does not run ahead of the stored list.
void CImageThread::reportCloudWrite(bool written, bool promotion)
{
    if (!written)
        emit signal_listNotSaved(m_strGroup, QString());
    else if (promotion)
        emit signal_updatePromVersion(m_strVersion);
    else
        emit signal_updateVersion(m_strVersion);
}

// With no ids the list is not touched, yet the write counts as done and the version is reported.
void CImageThread::runDeleteCloud()
{
    reportCloudWrite(m_requestIds.isEmpty() || removeNodeList(m_strXmlPath, QStringLiteral("requestId"), m_requestIds),
                     false);
}

void CImageThread::runMoveCloud()
{
    // Moves each record to the end, all in one save. A list of a, b, c with the records a, b
    // becomes c, a, b. A record whose requestId is not in the list is simply appended.
    const bool written = m_records.isEmpty() || rewriteList(m_strXmlPath, [this](QDomDocument& doc, QDomElement& root) {
        for (const GIFEMOTICON& record : qAsConst(m_records)) {
            dropEntries(root, QStringLiteral("requestId"), QStringList{record.strRequestId}, true);
            root.appendChild(makeEntry(doc, QStringLiteral("emoticon"), cloudEntry(record)));
        }
    });
    reportCloudWrite(written, false);
}

void CImageThread::runWriteCloud(bool reset, bool promotion)
{
    // Ends without any signal, so no new version is reported and a reset to nothing leaves the old
    // list in place.
    if (m_records.isEmpty())
        return;
    QList<Node> nodes;
    for (const GIFEMOTICON& record : qAsConst(m_records))
        nodes.append(cloudEntry(record));
    bool written = false;
    // A reset replaces the list in one step, so the old one stays until the new one is whole.
    if (reset) {
        QDomDocument doc = newCloudList(QStringLiteral("emoticon"), nodes);
        written = QDir().mkpath(QFileInfo(m_strXmlPath).absolutePath()) && writeDocument(m_strXmlPath, doc);
    } else {
        // Appends to a list that exists and makes one that does not, so the first append needs no
        // reset before it.
        written = writeNodeList(m_strXmlPath, QStringLiteral("emoticon"), nodes);
    }
    reportCloudWrite(written, promotion);
}

// Writes a list with nothing but its root and replaces one that is already there, so callers first
// test that the file does not exist.
bool CImageThread::createXmlFile(const QString& path, const QString& root)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QDomDocument doc;
    doc.appendChild(doc.createElement(root));
    return writeDocument(path, doc);
}

// The list has to exist already. All nodes go in with a single save, so either the whole batch is
// in the list or none of it.
bool CImageThread::appendNodeList(const QString& path, const QString& tag, const QList<Node>& nodes)
{
    return rewriteList(path, [&](QDomDocument& doc, QDomElement& root) {
        for (const Node& node : nodes)
            root.appendChild(makeEntry(doc, tag, node));
    });
}

bool CImageThread::appendNode(const QString& path, const QString& tag, const Node& node)
{
    return appendNodeList(path, tag, QList<Node>{node});
}

// The variant for lists that may not exist yet: it makes the folder and the file, with the root
// that newCloudList() gives.
bool CImageThread::writeNodeList(const QString& path, const QString& tag, const QList<Node>& nodes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        return appendNodeList(path, tag, nodes);
    QDomDocument doc = newCloudList(tag, nodes);
    return writeDocument(path, doc);
}

bool CImageThread::insertFirstNode(const QString& path, const QString& tag, const Node& node)
{
    return rewriteList(path, [&](QDomDocument& doc, QDomElement& root) {
        // In an empty root firstChild() is null, and Qt then puts the new entry in as the first
        // child.
        root.insertBefore(makeEntry(doc, tag, node), root.firstChild());
    });
}

// Removes at most one entry. True is also the answer when the list is missing or nothing matched;
// false means that it could not be read or saved.
bool CImageThread::removeNode(const QString& path, const QString& tag, const QString& value)
{
    return removeEntries(path, tag, QStringList{value}, true);
}

// Removes all entries that match any of the values, in one save.
bool CImageThread::removeNodeList(const QString& path, const QString& tag, const QStringList& values)
{
    return removeEntries(path, tag, values, false);
}

bool CImageThread::moveNodeToFirst(const QString& path, const QString& tag, const QString& name)
{
    // The entry is built anew from the name and not carried over: explain and shortcut come out
    // empty and showimage holds the name. A name the list did not have is put in at the front as
    // well. Both steps share one save, so the picture cannot drop out of the list between them.
    return rewriteList(path, [&](QDomDocument& doc, QDomElement& root) {
        dropEntries(root, tag, QStringList{name}, true);
        root.insertBefore(makeEntry(doc, QStringLiteral("emoticon"), userEntry(name, name)), root.firstChild());
    });
}

// Picks one text by which counts are above zero. The calls to arg() fill the placeholders from the
// lowest number up, so their order has to match the translations.
QString CImageThread::getAddResultTips(int fail, int exist, int added, int total, int tooLarge,
                                       int groupCount)
{
    Q_UNUSED(total);
    if (added > 0) {
        QString text;
        // Example: added 3, fail 1, exist 0 and tooLarge 0 gives the success-and-failure text with
        // 3 and 1. With tooLarge 2 it is the matching 6M text with 3, 1 and 2.
        if (tooLarge > 0) {
            if (exist == 0 && fail == 0)
                text = QObject::tr("addExpressSucc6M").arg(added).arg(tooLarge);
            else if (exist == 0)
                text = QObject::tr("addExpressSuccExist6MHasFailure").arg(added).arg(fail).arg(tooLarge);
            else if (fail == 0)
                text = QObject::tr("addExpressSuccExist6M").arg(added).arg(exist).arg(tooLarge);
            else
                text = QObject::tr("addExpressSuccExistFail6M").arg(added).arg(exist).arg(fail).arg(tooLarge);
        } else if (exist == 0 && fail == 0) {
            text = QObject::tr("emoAlreadyAdd").arg(added);
        } else if (exist == 0) {
            text = QObject::tr("successAndFailToAddExpression").arg(added).arg(fail);
        } else if (fail == 0) {
            text = QObject::tr("successaddAndExistofExpression").arg(added).arg(exist);
        } else {
            text = QObject::tr("expressAddSomeSuccessExsit").arg(added).arg(exist).arg(fail);
        }
        // The pictures just added count towards the limit, so the hint also appears when this job
        // has filled the group.
        if (added + groupCount >= kMaxGroupCount)
            text += QObject::tr("emoSizeMaxTip");
        return text;
    }
    // From here on nothing was added. A full group comes first, because the jobs then look at no
    // picture and the other counts explain nothing.
    if (groupCount >= kMaxGroupCount)
        return QObject::tr("emoGrpMaxSize");
    // Once pictures were too large or already there, that is named as the reason and plain
    // failures are not mentioned; they get the general text when they stand alone.
    if (tooLarge > 0 && exist > 0)
        return QObject::tr("addExpressFailExist6M").arg(exist).arg(tooLarge);
    if (tooLarge > 0)
        return QObject::tr("addExpressFail6M").arg(tooLarge);
    if (exist > 0)
        return QObject::tr("expressFailSomeExist").arg(exist);
    return QObject::tr("failToAddExpression");
}
