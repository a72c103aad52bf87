/*
 * Keeps local knowledge about files in the database: paths by id, display, transfer and receive
 * states, video details, and a list of sent or other files. Tables that map an id to a path go
 * through DBPathTable, while the rest use the small helpers below, which run on currentDatabase().
 * The two status savers look for a row first and then update or insert, whereas video, receive and
 * file-list records are inserted directly. Readers answer with an empty value, 0, an empty list or
 * false when nothing is found.
 */
#include "db/DBLocalFileInfo.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBPathTable.h"
#include "db/DBSql.h"
#include "db/DBShared.h"

#include <QSqlQuery>

#include <initializer_list>
#include <iterator>

namespace {

// Turns a null QString into empty text, since it could otherwise be bound as SQL NULL, and "column
// = NULL" matches no row. Writers and conditions must both use it for lookups such as
// IsFileRecevieStatusExist to find what was saved.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

bool exec(const QString& sql, const QVariantList& values)
{
    return DBSql::exec(currentDatabase(), sql, values);
}

// The sql needs exactly one placeholder, for the key. An invalid or null value converts to empty
// text.
QString firstText(const QString& sql, const QString& key)
{
    return DBSql::firstValue(currentDatabase(), sql, {key}).toString();
}

bool hasRow(const QString& sql, const QVariantList& values)
{
    return DBSql::hasRow(currentDatabase(), sql, values);
}

// The first row's texts into outs; false, outs untouched, when there is none.
bool readTexts(const QString& sql, const QString& key, std::initializer_list<QString*> outs)
{
    QSqlQuery query(currentDatabase());
    if (!query.prepare(sql))
        return false;
    query.addBindValue(key);
    // A failed query and a missing row both give false, before any of the outs is written.
    if (!query.exec() || !query.next())
        return false;
    int column = 0;
    // Columns are handed out by position, so the pointers must be listed in the order of the
    // select list.
    for (QString* out : outs)
        *out = query.value(column++).toString();
    return true;
}

} // namespace

// Saving, deleting and reading must name the same table and key column, because DBPathTable is
// told them anew on each call.
bool DBLocalFileInfo::saveCloudFileLocalPath(const QString& strCloudFileID, const QString& strLocalPath)
{
    return DBPathTable::savePath("cloudfilelocalinfo", "cloudfileid", "localpath", strCloudFileID, strLocalPath);
}

bool DBLocalFileInfo::DeleteCloudFileLocalPath(const QString& strCloudFileID)
{
    return DBPathTable::deletePath("cloudfilelocalinfo", "cloudfileid", strCloudFileID);
}

QString DBLocalFileInfo::GetCloudFileLocalPath(const QString& strCloudFileID)
{
    return DBPathTable::getPath("cloudfilelocalinfo", "cloudfileid", "localpath", strCloudFileID);
}

// Shared files have a table of their own, so an id that also occurs among the cloud files does not
// collide.
bool DBLocalFileInfo::saveShareFileLocalPath(const QString& strShareFileID, const QString& strLocalPath)
{
    return DBPathTable::savePath("sharefilelocalinfo", "sharefileid", "localpath", strShareFileID, strLocalPath);
}

bool DBLocalFileInfo::DeleteShareFileLocalPath(const QString& strShareFileID)
{
    return DBPathTable::deletePath("sharefilelocalinfo", "sharefileid", strShareFileID);
}

QString DBLocalFileInfo::GetShareFileLocalPath(const QString& strShareFileID)
{
    return DBPathTable::getPath("sharefilelocalinfo", "sharefileid", "localpath", strShareFileID);
}

bool DBLocalFileInfo::SaveFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus)
{
    // Looking first turns a repeated save for the same message into an update in place of a second
    // row.
    if (GetFileDisplayStatusExist(strMsgID))
        return UpdateFileDisplayStatusInfo(strMsgID, strStatus);
    return exec(QStringLiteral("INSERT INTO filedisplayinfo (msgId, displaystatus) VALUES (?, ?)"),
                {strMsgID, text(strStatus)});
}

// Changes an existing row only; SaveFileDisplayStatusInfo is the entry point that also inserts.
bool DBLocalFileInfo::UpdateFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus)
{
    return exec(QStringLiteral("UPDATE filedisplayinfo SET displaystatus = ? WHERE msgid = ?"),
                {text(strStatus), strMsgID});
}

// An empty answer can also be a stored empty status; GetFileDisplayStatusExist tells the two
// apart.
QString DBLocalFileInfo::GetFileDisplayStatus(const QString& strMsgID)
{
    return firstText(QStringLiteral("SELECT displaystatus FROM filedisplayinfo WHERE msgid = ?"), strMsgID);
}

bool DBLocalFileInfo::GetFileDisplayStatusExist(const QString& strMsgID)
{
    return hasRow(QStringLiteral("SELECT 1 FROM filedisplayinfo WHERE msgid = ?"), {strMsgID});
}

bool DBLocalFileInfo::SaveFileStatus(const QString& strFileID, int iStatusIndex, int iStatus)
{
    // A known file has just the one status changed, so its other statuses survive.
    if (GetFileStatusExist(strFileID))
        return UpdateFileStatus(strFileID, iStatusIndex, iStatus);
    QVariantList values{strFileID};
    // Puts the status at its own position and "0" at the others: index 1 with status 2 gives the
    // id, "0", "2", "0". The statement has three status placeholders, so kFileStatusColumns must
    // hold three names in the order of its column list.
    for (int index = 0; index < int(std::size(kFileStatusColumns)); ++index)
        values.append(index == iStatusIndex ? QString::number(iStatus) : QStringLiteral("0"));
    return exec(QStringLiteral("INSERT INTO filestatuslocalinfo (fileid, downloadstatus, savetocloud, transmit) "
                               "VALUES (?, ?, ?, ?)"),
                values);
}

bool DBLocalFileInfo::UpdateFileStatus(const QString& strFileID, int iStatusIndex, int iStatus)
{
    // A column name cannot be bound as a value, so it is placed in the SQL text; an empty name
    // ends the call before a statement is built.
    const QString column = statusColumn(iStatusIndex);
    if (column.isEmpty())
        return false;
    return exec(QStringLiteral("UPDATE filestatuslocalinfo SET %1 = ? WHERE fileid = ?").arg(column),
                {QString::number(iStatus), strFileID});
}

int DBLocalFileInfo::GetFileStatus(const QString& strFileID, int iStatusIndex)
{
    const QString column = statusColumn(iStatusIndex);
    // 0 is returned for an index without a column, just as for a stored 0, so ask
    // GetFileStatusExist whether the file has a row at all.
    if (column.isEmpty())
        return 0;
    return firstText(QStringLiteral("SELECT %1 FROM filestatuslocalinfo WHERE fileid = ?").arg(column), strFileID)
        .toInt();
}

bool DBLocalFileInfo::GetFileStatusExist(const QString& strFileID)
{
    return hasRow(QStringLiteral("SELECT 1 FROM filestatuslocalinfo WHERE fileid = ?"), {strFileID});
}

bool DBLocalFileInfo::SaveVideoMessageInfo(const QString& strMsgID, const QString& strVideoUrl,
                                           const QString& strPicUrl, const QString& strVideoName,
                                           const QString& strPicName, const QString& nDuration)
{
    // Inserts without looking for an earlier record of the message; there is no update path for
    // video details here.
    return exec(QStringLiteral("INSERT INTO videoinfo (msgId, videoUrl, picUrl, videoName, videoPicName, "
                               "videoDuration) VALUES (?, ?, ?, ?, ?, ?)"),
                {strMsgID, text(strVideoUrl), text(strPicUrl), text(strVideoName), text(strPicName),
                 text(nDuration)});
}

bool DBLocalFileInfo::GetVideoDuration(const QString& strMsgID, QString& strDuration)
{
    // When false is returned, strDuration keeps what the caller had in it.
    return readTexts(QStringLiteral("SELECT videoDuration FROM videoinfo WHERE msgId = ?"), strMsgID,
                     {&strDuration});
}

bool DBLocalFileInfo::GetVideoMessageInfo(const QString& strMsgID, QString& strVideoUrl, QString& strPicUrl)
{
    // The select list and the two outputs must stay in the same order, or the video and picture
    // addresses change places.
    return readTexts(QStringLiteral("SELECT videoUrl, picUrl FROM videoinfo WHERE msgId = ?"), strMsgID,
                     {&strVideoUrl, &strPicUrl});
}

bool DBLocalFileInfo::GetVideoNameInfo(const QString& strMsgID, QString& strVideoName, QString& strPicName)
{
    return readTexts(QStringLiteral("SELECT videoName, videoPicName FROM videoinfo WHERE msgId = ?"), strMsgID,
                     {&strVideoName, &strPicName});
}

bool DBLocalFileInfo::saveFileRecevieStatus(const QString& strFileID, const QString& strStatus)
{
    return exec(QStringLiteral("INSERT INTO filereceviestatus (fileid, status) VALUES (?, ?)"),
                {strFileID, text(strStatus)});
}

bool DBLocalFileInfo::IsFileRecevieStatusExist(const QString& strFileID, const QString& strStatus)
{
    // Id and status must both match: after saving "f1" with "1", asking for "f1" with "0" gives
    // false.
    return hasRow(QStringLiteral("SELECT 1 FROM filereceviestatus WHERE fileid = ? AND status = ?"),
                  {strFileID, text(strStatus)});
}

// Any sendType other than 0 is stored as 1, because getLocalFileInfo filters on exactly 1 or 0; a
// record with 2 is found among those with 1.
bool DBLocalFileInfo::saveLocalFileInfo(const LocalFileData& localFileData)
{
    return exec(QStringLiteral("INSERT INTO localfileinfonew (filepath, fromJid, filetime, fileId, fileSize, type, "
                               "sendType) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {text(localFileData.filepath), text(localFileData.fromJid), text(localFileData.filetime),
                 text(localFileData.fileId), text(localFileData.fileSize), localFileData.type,
                 localFileData.sendType != 0 ? 1 : 0});
}

// Path and time together pick the entry, so the same path recorded at another time stays in the
// list.
bool DBLocalFileInfo::deleteLocalFileInfo(const QString& strLocalFilePath, const QString& strFileTime)
{
    return exec(QStringLiteral("DELETE FROM localfileinfonew WHERE filepath = ? AND filetime = ?"),
                {text(strLocalFilePath), text(strFileTime)});
}

QList<LocalFileData> DBLocalFileInfo::getLocalFileInfo(bool sendType)
{
    QList<LocalFileData> files;
    QSqlQuery query(currentDatabase());
    if (!query.prepare(QStringLiteral("SELECT filepath, fromJid, filetime, fileId, fileSize, type FROM "
                                      "localfileinfonew WHERE sendType = ?")))
        return files;
    query.addBindValue(sendType ? 1 : 0);
    // A query that fails gives the same empty list as one without matches.
    if (!query.exec())
        return files;
    while (query.next()) {
        LocalFileData file;
        file.filepath = query.value(0).toString();
        file.fromJid = query.value(1).toString();
        file.filetime = query.value(2).toString();
        file.fileId = query.value(3).toString();
        file.fileSize = query.value(4).toString();
        file.type = query.value(5).toInt();
        file.sendType = sendType ? 1 : 0;
        // Joins path and time, the pair that deleteLocalFileInfo uses to pick an entry, with no
        // separator between them.
        file.spareText1 = file.filepath + file.filetime;
        files.append(file);
    }
    return files;
}

// The outcome of savePath is dropped, so a caller learns of a failure only by reading the path
// back with getResumeFileInfo.
void DBLocalFileInfo::saveResumeFileInfo(const QString& strFileID, const QString& strFilePath)
{
    DBPathTable::savePath("resumefile", "fileID", "filePath", strFileID, strFilePath);
}

void DBLocalFileInfo::deleteResumeFileInfo(const QString& strFileID)
{
    DBPathTable::deletePath("resumefile", "fileID", strFileID);
}

QString DBLocalFileInfo::getResumeFileInfo(const QString& strFileID)
{
    return DBPathTable::getPath("resumefile", "fileID", "filePath", strFileID);
}
