#pragma once

#include "http/CTransferFile.h"

#include <QByteArray>
#include <QString>

// The files a resumable download puts beside its target: the data in "<target>.tmp" and
// the sidecar beside it ("<target>.tmp.cfg"). A record in the program's own folder, named
// from a hash of the target's full path, holds what tells each file from any other; only a
// file it describes is ever written, resumed, moved or removed. Whatever else has those
// names is the user's and stays as it is: the download then takes fresh names of its own,
// "<target>.<random>.tmp" and its ".cfg", which the record names in turn.
class CResumableFiles
{
public:
    // Opens data on the download's temporary file and makes or takes the sidecar: a resume
    // continues the recorded files after offset (a file the record does not prove starts
    // over); a fresh start first removes the recorded files. Empty on success, else why not.
    QString open(const QString& target, bool resume, qint64 offset, qint64 knownSize, CTransferFile* data);
    // The sidecar's whole text, written in place.
    bool writeSidecar(const QByteArray& text);
    QString sidecarPath() const { return m_sidecar.path(); }
    // The download arrived whole: only now may finish() move it. Empty on success.
    QString markComplete();
    // Closes the sidecar and, data being closed, puts both files on record as they are left:
    // where the file system keeps no birth time, only files left so are taken later.
    void closeSidecar(const CTransferFile& data);

    enum Finish { NothingRecorded, Moved, Refused };
    // Puts a complete recorded temporary file of target onto target and removes its sidecar
    // and record. NothingRecorded when no complete download of target is on record.
    static Finish finish(const QString& target);
    // The path a finished download reported, once it is in place: a complete recorded
    // download of target is moved onto it first (finish()). Empty when nothing is in place
    // (a refused move, no regular file there). The reported name is taken as it is: a
    // download reports its own name only when it is whole, so nothing is cut off it.
    static QString placed(const QString& target);
    // The recorded temporary file of target while its name still leads to it; else empty.
    static QString temporaryOf(const QString& target);

private:
    struct Record
    {
        QString temporary;
        CTransferFile::Identity temporaryId;
        QString sidecar;
        CTransferFile::Identity sidecarId;
        bool complete = false;
    };
    static QString recordPath(const QString& target);
    static bool load(const QString& target, Record* record);
    static QString save(const QString& target, const Record& record);
    static void erase(const QString& target);
    QString takeRecorded(const Record& record, qint64 offset, qint64 knownSize, CTransferFile* data);
    QString makeFresh(CTransferFile* data);
    // Puts data and the sidecar, as now open, on record; empty on success.
    QString recordOpen(const CTransferFile& data);

    QString m_target;
    Record m_record;
    CTransferFile m_sidecar;
};
