/*
 * Stores and reads the local state of agent messages and files: display status by message id,
 * three status columns by file id, video addresses and names by message id, and a lookup of
 * received states. Each call runs on the current agent connection and keeps nothing in memory. The
 * status methods take an index that statusColumn turns into a column name, and SaveFileStatus
 * passes to UpdateFileStatus once a row exists.
 */
#include "db/DBAgentFileInfo.h"

#include "db/AgentDatabase.h"
#include "db/DBSql.h"
#include "db/DBShared.h"

#include <QSqlQuery>

namespace {

// The statement must select two columns and have one ? for the message id. Both outputs are
// written only after a row was found, so on false the caller's strings are unchanged. If several
// rows match, the first one counts.
bool readPair(const QString& sql, const QString& msgId, QString& first, QString& second)
{
    QSqlQuery query(currentAgentDatabase());
    if (!DBSql::run(query, sql, {msgId}) || !query.next())
        return false;
    first = query.value(0).toString();
    second = query.value(1).toString();
    return true;
}

} // namespace

QString DBAgentFileInfo::GetFileDisplayStatus(const QString& msgId)
{
    // An empty answer does not prove that the row is missing, since a stored NULL or empty text
    // reads the same; IsFileDisplayStatusExist tells the cases apart.
    return DBSql::firstValue(currentAgentDatabase(),
                             QStringLiteral("SELECT displaystatus FROM filedisplayinfo WHERE msgid = ?"),
                             {msgId})
        .toString();
}

bool DBAgentFileInfo::IsFileDisplayStatusExist(const QString& msgId)
{
    return DBSql::hasRow(currentAgentDatabase(),
                         QStringLiteral("SELECT 1 FROM filedisplayinfo WHERE msgid = ?"), {msgId});
}

bool DBAgentFileInfo::SaveFileDisplayStatusInfo(const QString& msgId, const QString& status)
{
    // Needs no check for an existing row beforehand, unlike UpdateFileDisplayStatusInfo, whose
    // plain UPDATE never creates one.
    return DBSql::upsert(currentAgentDatabase(), QStringLiteral("filedisplayinfo"),
                         QStringLiteral("msgid"), {QStringLiteral("displaystatus")}, msgId, {status});
}

bool DBAgentFileInfo::UpdateFileDisplayStatusInfo(const QString& msgId, const QString& status)
{
    return DBSql::exec(currentAgentDatabase(),
                       QStringLiteral("UPDATE filedisplayinfo SET displaystatus = ? WHERE msgid = ?"),
                       {status, msgId});
}

int DBAgentFileInfo::GetFileStatus(const QString& fileId, int statusIndex)
{
    // A column name cannot be bound to a ?, so it is joined into the text. An index without a
    // column gives an empty name and ends here with 0, the same answer as a stored "0".
    const QString column = statusColumn(statusIndex);
    if (column.isEmpty())
        return 0;
    return DBSql::firstValue(currentAgentDatabase(),
                             QStringLiteral("SELECT ") + column
                                 + QStringLiteral(" FROM filestatuslocalinfo WHERE fileid = ?"),
                             {fileId})
        .toInt();
}

bool DBAgentFileInfo::IsFileStatusExist(const QString& fileId)
{
    return DBSql::hasRow(currentAgentDatabase(),
                         QStringLiteral("SELECT 1 FROM filestatuslocalinfo WHERE fileid = ?"), {fileId});
}

bool DBAgentFileInfo::SaveFileStatus(const QString& fileId, int statusIndex, int state)
{
    // An existing row is only updated, so its other two states survive; the INSERT below would set
    // them to "0".
    if (IsFileStatusExist(fileId))
        return UpdateFileStatus(fileId, statusIndex, state);
    // The order follows the column list of the INSERT, with the file id in slot 0. Index 1 with
    // state 7 gives {fileId, "0", "7", "0"}, which puts 7 into savetocloud.
    QVariantList values{fileId, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    // For an index without a column the new row is still inserted, with all three states "0".
    if (!statusColumn(statusIndex).isEmpty())
        values[1 + statusIndex] = QString::number(state);
    return DBSql::exec(currentAgentDatabase(),
                       QStringLiteral("INSERT INTO filestatuslocalinfo (fileid, downloadstatus, "
                                      "savetocloud, transmit) VALUES (?, ?, ?, ?)"),
                       values);
}

bool DBAgentFileInfo::UpdateFileStatus(const QString& fileId, int statusIndex, int state)
{
    const QString column = statusColumn(statusIndex);
    // Here an unknown index gives false and leaves the row untouched.
    if (column.isEmpty())
        return false;
    return DBSql::exec(currentAgentDatabase(),
                       QStringLiteral("UPDATE filestatuslocalinfo SET ") + column
                           + QStringLiteral(" = ? WHERE fileid = ?"),
                       {QString::number(state), fileId});
}

bool DBAgentFileInfo::SaveVideoMessageInfo(const QString& msgId, const QString& videoUrl,
                                           const QString& picUrl, const QString& videoName,
                                           const QString& videoPicName)
{
    // A plain INSERT with no look for an earlier row of the same message.
    return DBSql::exec(currentAgentDatabase(),
                       QStringLiteral("INSERT INTO videoinfo (msgId, videoUrl, picUrl, videoName, "
                                      "videoPicName) VALUES (?, ?, ?, ?, ?)"),
                       {msgId, videoUrl, picUrl, videoName, videoPicName});
}

bool DBAgentFileInfo::GetVideoUrls(const QString& msgId, QString& videoUrl, QString& picUrl)
{
    // The column order decides which output gets which value: the first column goes to videoUrl,
    // the second to picUrl.
    return readPair(QStringLiteral("SELECT videoUrl, picUrl FROM videoinfo WHERE msgId = ?"), msgId,
                    videoUrl, picUrl);
}

bool DBAgentFileInfo::GetVideoNames(const QString& msgId, QString& videoName, QString& videoPicName)
{
    return readPair(QStringLiteral("SELECT videoName, videoPicName FROM videoinfo WHERE msgId = ?"),
                    msgId, videoName, videoPicName);
}

bool DBAgentFileInfo::IsFileRecevieStatusExist(const QString& fileId, const QString& status)
{
    // Both values must match in one row, so a file recorded with another status counts as not
    // existing here.
    return DBSql::hasRow(currentAgentDatabase(),
                         QStringLiteral("SELECT 1 FROM filereceviestatus WHERE fileid = ? AND status = ?"),
                         {fileId, status});
}
