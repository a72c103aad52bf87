#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

class QJsonArray;
class QJsonValue;

// The local file a storage download writes into, as the body arrives. It is never an
// existing file opened by name: a fresh file is created without following links, so a
// link planted at its name fails the download instead of carrying the write elsewhere.
// Every write is checked, so a full disk fails the transfer instead of leaving a short
// file behind. A fresh file that is still open when the object goes is removed: a
// download that did not finish leaves nothing. The data goes only through the descriptor
// opened at the start, and the name is trusted again only while it still leads to that
// very file (a name swapped for a link or another file meanwhile is never moved or removed).
class CTransferFile
{
public:
    // What tells one file from another that later takes its name: device and inode, and
    // the birth time where the file system keeps one (an inode number is soon reused);
    // where it keeps none, also the size and change time the file had when this was taken,
    // so only a file left as it was is recognised.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 born = 0;
        qint64 size = -1;
        qint64 changed = 0;
        bool isSet() const { return inode != 0; }
        QJsonArray toJson() const;
        static Identity fromJson(const QJsonValue& value);
    };

    CTransferFile() = default;
    ~CTransferFile();
    CTransferFile(const CTransferFile&) = delete;
    CTransferFile& operator=(const CTransferFile&) = delete;

    // A new file at path only while nothing has that name: nothing is removed for it
    // (nameTaken() tells when something was there).
    bool createNew(const QString& path, bool keepUnfinished);
    bool nameTaken() const { return m_bNameTaken; }
    // A new file of this download's own beside target: "<target><suffix>", or while that
    // name is taken (by another download, or by anything planted there)
    // "<target>.<random><suffix>", created exclusively without following links, and held
    // (an advisory lock) while this object has it, and named with its identity in a record
    // in the program's own folder, so that what a killed download left is found by name,
    // never by listing the folder. First the recorded files of target that no download holds
    // go (see dropLeftovers); nothing else at any of those names is removed or written.
    // Dropped when the download does not finish.
    bool createBeside(const QString& target, const QString& suffix = QStringLiteral(".part"));
    // The name of attempt beside target: "<target><suffix>" first, then
    // "<target>.<random><suffix>"; where the target's name leaves no room for those,
    // ".vembro-<random><suffix>" in its folder (a record names it with the target).
    static QString besideName(const QString& target, const QString& suffix, int attempt);
    // name is one that besideName() gives for target and suffix.
    static bool isBesideName(const QString& name, const QString& target, const QString& suffix);
    // The record of createBeside()'s files for target and suffix; empty without a data folder.
    static QString besideRecordPath(const QString& target, const QString& suffix);
    // Continues the partial file at path after resumeOffset bytes. Only the file own
    // describes, a regular file of one link not longer than knownSize (when above 0), is
    // taken; false, with nothing touched, for anything else at the name. A file shorter than
    // the offset starts from zero (see offset()). This file stays when the download does
    // not finish.
    bool resume(const QString& path, qint64 resumeOffset, qint64 knownSize, const Identity& own);
    bool isOpen() const;
    // Where this download started writing: the kept bytes.
    qint64 offset() const;
    // Bytes in the file now (offset() plus the bytes written).
    qint64 size() const;
    // Drops everything, for a server that sent the whole file instead of the rest.
    bool restartFromZero();
    bool write(const QByteArray& data);
    bool write(const char* data, qint64 size);
    // The whole content becomes data, in place: the file keeps its identity.
    bool rewrite(const QByteArray& data);
    // Drops what this download wrote, keeping the bytes it started after (an answer that
    // turned out not to be the object).
    bool dropWritten();
    // Flushes and closes; false when the data did not all reach the disk.
    bool close();
    // Closes and removes a file that createNew() or createBeside() made to be dropped
    // unfinished; others stay. Also when this object goes.
    void discard();
    // Closes and removes the file this object made or took, kept for a resume or not,
    // while its name still leads to it.
    void remove();
    // Of the file this object opened last: as it is now while open, else as it was closed.
    Identity identity() const;
    // Why the last open, write or close failed, as the system said it.
    QString errorString() const;
    QString path() const;
    // The name still leads to the file this object opened, a regular file of one link.
    bool isStillNamed() const;

    // Moves the complete, closed file onto to in one step. Refused, nothing renamed, when
    // the file's name no longer leads to it; refused (and the file removed) when to is a
    // link or anything but a regular file, or the move fails.
    bool moveTo(const QString& to);
    // Moves a finished file that another object wrote (a resumable download's ".tmp") onto
    // to, by the same rules as moveTo: only the file own describes, and only while from
    // still leads to it; never onto a link or anything but a regular file. Nothing is moved
    // or removed otherwise.
    static bool moveFinished(const QString& from, const QString& to, const Identity& own);
    // Removes path only while it leads to the file own describes.
    static bool removeIdentified(const QString& path, const Identity& own);
    // path leads, without a link, to the file own describes: a regular file of one link.
    static bool names(const QString& path, const Identity& own);
    // A file of the program's own (a record in its data folder) written whole: a new file
    // beside path, created exclusively without following links, then renamed over path (a
    // link there is replaced, never followed).
    static bool writeFresh(const QString& path, const QByteArray& data);
    // fd is a regular file of one link and, when name is given, the file that name leads
    // to now.
    static bool isOwnPlainFile(int fd, const QByteArray* name);
    // A local target that a caller may have built from a peer's name: no ".." steps, the
    // folder resolved, the last component a plain name inside it and no link; empty when
    // it is not.
    static QString checkedTarget(const QString& path);

private:
    struct BesideFile
    {
        QString name;
        Identity identity;
    };
    static QList<BesideFile> loadBeside(const QString& target, const QString& suffix);
    static void saveBeside(const QString& target, const QString& suffix, const QList<BesideFile>& files);
    // Removes the files that the record of target's files with suffix names, each only while
    // its name leads to the very file recorded (device, inode and birth time; never on a
    // file system that keeps no birth time) and no download holds it: what a killed one
    // left. Nothing the record does not name is looked at. Returns the entries kept.
    static QList<BesideFile> dropLeftovers(const QString& target, const QString& suffix);
    // Puts this object's file on the record of target's files with suffix.
    void recordBeside(const QString& target, const QString& suffix, QList<BesideFile> files);
    // Takes this object's file off that record: it was moved or removed.
    void forgetBeside();

    void reset(const QString& path, bool dropUnfinished);
    void releaseHold();
    bool openDescriptor(int fd);
    void noteError(const QString& text);
    void noteSystemError(int number);

    QFile m_file;
    QString m_path;
    Identity m_identity;
    bool m_bNameTaken = false;
    qint64 m_nOffset = 0;
    qint64 m_nWritten = 0;
    bool m_bFailed = false;
    QString m_error;
    bool m_bDropUnfinished = false;
    int m_nHoldFd = -1;
    QString m_besideTarget;
    QString m_besideSuffix;
};
