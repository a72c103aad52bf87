/*
 * Keeps a JSON record per target that ties a partial download and its sidecar to their file
 * identities, so that a later run can continue, finish or clear them. open() loads the record and
 * tries takeRecorded(); when that fails it removes the recorded files and calls makeFresh(). Both
 * routes end in recordOpen(), which fills m_record and saves it, so open() has to come before
 * markComplete() and closeSidecar(), which update that same m_record. finish(), placed() and
 * temporaryOf() are static and work from the saved record alone.
 */
#include "http/CResumableFiles.h"

#include "http/CTransferLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString fullPath(const QString& target)
{
    return QFileInfo(target).absoluteFilePath();
}

} // namespace

QString CResumableFiles::recordPath(const QString& target)
{
    return CTransferLock::programFile(target, QStringLiteral("transfer-files"), QStringLiteral(".json"));
}

// Fills record before its last checks, so a caller must not use the contents when this returns
// false.
bool CResumableFiles::load(const QString& target, Record* record)
{
    QFile file(recordPath(target));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // A record longer than 64 KiB is cut, no longer parses and gives an empty object, which then
    // counts as no record.
    const QJsonObject root = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    if (root.value(QStringLiteral("target")).toString() != fullPath(target))
        return false;
    record->temporary = root.value(QStringLiteral("temporary")).toString();
    record->temporaryId = CTransferFile::Identity::fromJson(root.value(QStringLiteral("temporaryId")));
    record->sidecar = root.value(QStringLiteral("sidecar")).toString();
    record->sidecarId = CTransferFile::Identity::fromJson(root.value(QStringLiteral("sidecarId")));
    record->complete = root.value(QStringLiteral("complete")).toBool();
    // Only the names open() gives the files of target: a record naming anything else was
    // not written by it.
    const bool ownNames = CTransferFile::isBesideName(fullPath(record->temporary), fullPath(target), QStringLiteral(".tmp"))
        && (record->sidecar.isEmpty() || record->sidecar == record->temporary + QStringLiteral(".cfg"));
    return ownNames && record->temporaryId.isSet();
}

QString CResumableFiles::save(const QString& target, const Record& record)
{
    const QString path = recordPath(target);
    if (path.isEmpty())
        return QStringLiteral("no folder for download records");
    const QString folder = QFileInfo(path).absolutePath();
    QJsonObject root;
    root.insert(QStringLiteral("target"), fullPath(target));
    root.insert(QStringLiteral("temporary"), record.temporary);
    root.insert(QStringLiteral("temporaryId"), record.temporaryId.toJson());
    root.insert(QStringLiteral("sidecar"), record.sidecar);
    root.insert(QStringLiteral("sidecarId"), record.sidecarId.toJson());
    root.insert(QStringLiteral("complete"), record.complete);
    // writeFresh() writes under a new name and renames it into place, so a failed write leaves the
    // earlier record whole.
    if (!QDir().mkpath(folder) || !CTransferFile::writeFresh(path, QJsonDocument(root).toJson(QJsonDocument::Compact)))
        return QStringLiteral("the download record cannot be written in ") + folder;
    return QString();
}

void CResumableFiles::erase(const QString& target)
{
    const QString path = recordPath(target);
    if (!path.isEmpty())
        QFile::remove(path);
}

QString CResumableFiles::open(const QString& target, bool resume, qint64 offset, qint64 knownSize,
                              CTransferFile* data)
{
    m_target = target;
    m_record = Record();
    Record old;
    const bool recorded = load(target, &old);
    if (resume && recorded && takeRecorded(old, offset, knownSize, data).isEmpty())
        return QString();
    // Starting over: the files this program made for target go, nothing else does.
    if (recorded) {
        // A file that no longer matches its recorded identity stays; makeFresh() then finds the
        // name taken and tries another.
        CTransferFile::removeIdentified(old.temporary, old.temporaryId);
        if (!old.sidecar.isEmpty())
            CTransferFile::removeIdentified(old.sidecar, old.sidecarId);
        erase(target);
    }
    return makeFresh(data);
}

QString CResumableFiles::takeRecorded(const Record& record, qint64 offset, qint64 knownSize, CTransferFile* data)
{
    // With offset 4096, a file of 5000 bytes is cut to 4096 and continued, while one of 3000 bytes
    // is emptied and starts at 0. A file larger than a positive knownSize is refused.
    if (!data->resume(record.temporary, offset, knownSize, record.temporaryId))
        return data->errorString();
    const QString sidecar = record.temporary + QStringLiteral(".cfg");
    // Offset 0 empties the kept sidecar, so its text has to come from writeSidecar() again;
    // knownSize 0 accepts a sidecar of whatever size.
    const bool kept = record.sidecar == sidecar && m_sidecar.resume(sidecar, 0, 0, record.sidecarId);
    // A sidecar name something else took: the download starts over under names of its own.
    if (!kept && !m_sidecar.createNew(sidecar, true) && m_sidecar.nameTaken()) {
        // Closed, not removed: open() still holds the old record and tries to remove the file by
        // it.
        data->close();
        return QStringLiteral("sidecar name taken");
    }
    const QString problem = recordOpen(*data);
    if (!problem.isEmpty()) {
        data->close();
        m_sidecar.close();
    }
    return problem;
}

QString CResumableFiles::recordOpen(const CTransferFile& data)
{
    // Starting from an empty record also clears complete, so finish() leaves the file alone until
    // markComplete().
    m_record = Record();
    m_record.temporary = data.path();
    m_record.temporaryId = data.identity();
    if (m_sidecar.isOpen()) {
        m_record.sidecar = m_sidecar.path();
        m_record.sidecarId = m_sidecar.identity();
    }
    return save(m_target, m_record);
}

QString CResumableFiles::makeFresh(CTransferFile* data)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString temporary = CTransferFile::besideName(m_target, QStringLiteral(".tmp"), attempt);
        if (!data->createNew(temporary, true)) {
            if (data->nameTaken())
                continue;
            return data->errorString();
        }
        const QString sidecar = temporary + QStringLiteral(".cfg");
        // A 250-byte target name gives a 254-byte temporary name, which fits the limit of 255, but
        // a 258-byte sidecar name, which does not. That is not a taken name, so the download goes
        // on without a sidecar.
        if (!m_sidecar.createNew(sidecar, true) && m_sidecar.nameTaken()) {
            // Both names must be free together, so the new data file goes before the next attempt.
            data->remove();
            continue;
        }
        // A sidecar that cannot be made for another reason (a name too long, say) only
        // costs the resume.
        const QString problem = recordOpen(*data);
        if (!problem.isEmpty()) {
            data->remove();
            m_sidecar.remove();
        }
        return problem;
    }
    return QStringLiteral("no free name for the download's temporary file");
}

bool CResumableFiles::writeSidecar(const QByteArray& text)
{
    return m_sidecar.isOpen() && m_sidecar.rewrite(text);
}

QString CResumableFiles::markComplete()
{
    m_record.complete = true;
    return save(m_target, m_record);
}

void CResumableFiles::closeSidecar(const CTransferFile& data)
{
    m_sidecar.close();
    // The identity is final only once data is closed, and data may by now stand for a file other
    // than the recorded one.
    if (m_target.isEmpty() || m_record.temporary.isEmpty() || data.isOpen() || data.path() != m_record.temporary)
        return;
    // Without a birth time, size and change time must match too: a file recorded at 0 bytes and
    // left at 5000 would be refused on resume.
    m_record.temporaryId = data.identity();
    if (!m_record.sidecar.isEmpty())
        m_record.sidecarId = m_sidecar.identity();
    // Without it a later resume only starts over.
    save(m_target, m_record);
}

CResumableFiles::Finish CResumableFiles::finish(const QString& target)
{
    Record record;
    if (!load(target, &record) || !record.complete)
        return NothingRecorded;
    // A refusal returns before the record is erased, so the file stays on record.
    if (!CTransferFile::moveFinished(record.temporary, target, record.temporaryId))
        return Refused;
    if (!record.sidecar.isEmpty())
        CTransferFile::removeIdentified(record.sidecar, record.sidecarId);
    erase(target);
    return Moved;
}

QString CResumableFiles::placed(const QString& target)
{
    if (target.isEmpty())
        return QString();
    switch (finish(target)) {
    case Moved:
        return target;
    // A file may already stand at target from before, so a refused move must not report it as this
    // download.
    case Refused:
        return QString();
    case NothingRecorded:
        break;
    }
    const QFileInfo file(target);
    return file.isFile() && !file.isSymLink() ? target : QString();
}

QString CResumableFiles::temporaryOf(const QString& target)
{
    Record record;
    return load(target, &record) && CTransferFile::names(record.temporary, record.temporaryId) ? record.temporary
                                                                                                : QString();
}
