#pragma once

#include "http/CTransferFile.h"

#include <QString>

class QNetworkReply;

// A download into a file the user named. The body goes into a file of this download's
// own beside the target (never a name another download writes, never through a link) and
// takes the target's name only when the answer carried the whole file and the name still
// leads to the very file written; otherwise the target stays as it was and the reason is
// given.
class CDownloadTarget
{
public:
    // Empty when the download may start writing; else why not (the target is a link, a
    // folder or outside its folder, or no file can be made beside it).
    QString open(const QString& target);
    bool isOpen() const { return m_file.isOpen(); }
    QString target() const { return m_target; }
    // The file being written now.
    QString temporaryPath() const { return m_file.path(); }
    // A piece of the body; false when it could not be written.
    bool write(const char* data, qint64 size);
    // Forgets what was written (the answer was a redirect).
    bool restart();
    // Judges the finished reply (refusal: the bounded reader's) and puts a whole file in
    // place. Empty on success; else why, with the file of this download removed.
    QString finish(QNetworkReply* reply, const QString& refusal);
    // Drops the file of this download; the target stays.
    void discard();

    // Why a finished body of written bytes (offset of them kept from before) is not the
    // whole object; empty when it is. A size the request knows (above 0) beats any
    // announced length; with neither, an empty body is no object.
    static QString bodyLengthProblem(qint64 written, qint64 offset, qint64 knownSize, const QNetworkReply* reply);

private:
    CTransferFile m_file;
    QString m_target;
    QString m_writeError;
};
