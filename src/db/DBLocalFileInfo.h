#pragma once

#include "records/DBMessageSave.h"

#include <QList>
#include <QObject>
#include <QString>

// What the client knows locally about files of messages, the cloud space and shared files:
// saved paths, display and transfer statuses, video details, received-file statuses, the
// local file list and resumable downloads.
class DBLocalFileInfo : public QObject
{
    Q_OBJECT

public:
    // Transfer status indexes of SaveFileStatus, GetFileStatus and UpdateFileStatus.
    enum FileStatusIndex { DownloadStatus = 0, SaveToCloud = 1, Transmit = 2 };

    // Saved paths: a new path for a known id replaces the old one.
    static bool saveCloudFileLocalPath(const QString& strCloudFileID, const QString& strLocalPath);
    static bool DeleteCloudFileLocalPath(const QString& strCloudFileID);
    static QString GetCloudFileLocalPath(const QString& strCloudFileID);
    static bool saveShareFileLocalPath(const QString& strShareFileID, const QString& strLocalPath);
    static bool DeleteShareFileLocalPath(const QString& strShareFileID);
    static QString GetShareFileLocalPath(const QString& strShareFileID);

    static bool SaveFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus);
    static bool UpdateFileDisplayStatusInfo(const QString& strMsgID, const QString& strStatus);
    static QString GetFileDisplayStatus(const QString& strMsgID);
    static bool GetFileDisplayStatusExist(const QString& strMsgID);

    // A new file gets "0" in the two other statuses; an index outside 0 to 2 names no column.
    static bool SaveFileStatus(const QString& strFileID, int iStatusIndex, int iStatus);
    static bool UpdateFileStatus(const QString& strFileID, int iStatusIndex, int iStatus);
    static int GetFileStatus(const QString& strFileID, int iStatusIndex);
    static bool GetFileStatusExist(const QString& strFileID);

    // Inserted once per message; a second save fails.
    static bool SaveVideoMessageInfo(const QString& strMsgID, const QString& strVideoUrl,
                                     const QString& strPicUrl, const QString& strVideoName,
                                     const QString& strPicName, const QString& nDuration);
    // The readers leave their out texts alone when the message has no row.
    static bool GetVideoDuration(const QString& strMsgID, QString& strDuration);
    static bool GetVideoMessageInfo(const QString& strMsgID, QString& strVideoUrl, QString& strPicUrl);
    static bool GetVideoNameInfo(const QString& strMsgID, QString& strVideoName, QString& strPicName);

    static bool saveFileRecevieStatus(const QString& strFileID, const QString& strStatus);
    static bool IsFileRecevieStatusExist(const QString& strFileID, const QString& strStatus);

    // The list keeps duplicates; the delete removes every row of that path and time.
    static bool saveLocalFileInfo(const LocalFileData& localFileData);
    static bool deleteLocalFileInfo(const QString& strLocalFilePath, const QString& strFileTime);
    static QList<LocalFileData> getLocalFileInfo(bool sendType);

    static void saveResumeFileInfo(const QString& strFileID, const QString& strFilePath);
    static void deleteResumeFileInfo(const QString& strFileID);
    static QString getResumeFileInfo(const QString& strFileID);
};
