#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The local file a storage download writes into, as the body arrives. Every write is
// checked, so a full disk fails the transfer instead of leaving a short file behind.
class CTransferFile
{
public:
    CTransferFile() = default;
    CTransferFile(const CTransferFile&) = delete;
    CTransferFile& operator=(const CTransferFile&) = delete;

    // Opens path for writing. resumeOffset > 0 keeps that many bytes already on disk and
    // writes after them; a file shorter than the offset cannot be continued and starts
    // from zero (see offset()). Any other start truncates the file.
    bool open(const QString& path, qint64 resumeOffset = 0);
    bool isOpen() const;
    // Where this download started writing: the kept bytes.
    qint64 offset() const;
    // Bytes in the file now (offset() plus the bytes written).
    qint64 size() const;
    // Drops everything, for a server that sent the whole file instead of the rest.
    bool restartFromZero();
    bool write(const QByteArray& data);
    // Flushes and closes; false when the data did not all reach the disk.
    bool close();
    QString errorString() const;
    QString path() const;

    // Moves from onto to, replacing an existing to in one step; from stays when it fails.
    static bool replace(const QString& from, const QString& to);
    // A local target that a caller may have built from a peer's name: no ".." steps, and
    // the last component a plain name inside its folder; empty when it is not.
    static QString checkedTarget(const QString& path);

private:
    QFile m_file;
    qint64 m_nOffset = 0;
    qint64 m_nWritten = 0;
    bool m_bFailed = false;
};
