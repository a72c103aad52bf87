#pragma once

#include <QString>

// The agent database's own bookkeeping of file, picture and video messages: display
// states, file states, video addresses and names. Works on the open agent database.
class DBAgentFileInfo
{
public:
    // Indexes of the file states in "filestatuslocalinfo".
    enum FileStatusIndex { DownloadStatus = 0, SaveToCloud = 1, Transmit = 2 };

    static QString GetFileDisplayStatus(const QString& msgId);
    static bool IsFileDisplayStatusExist(const QString& msgId);
    // Inserts the row or replaces its status.
    static bool SaveFileDisplayStatusInfo(const QString& msgId, const QString& status);
    static bool UpdateFileDisplayStatusInfo(const QString& msgId, const QString& status);

    // 0 when there is no row or the index names no state.
    static int GetFileStatus(const QString& fileId, int statusIndex);
    static bool IsFileStatusExist(const QString& fileId);
    // Sets one state; a new row gets "0" in the other two.
    static bool SaveFileStatus(const QString& fileId, int statusIndex, int state);
    static bool UpdateFileStatus(const QString& fileId, int statusIndex, int state);

    // False when the message already has a row, which is kept.
    static bool SaveVideoMessageInfo(const QString& msgId, const QString& videoUrl,
                                     const QString& picUrl, const QString& videoName,
                                     const QString& videoPicName);
    // False, with the outputs untouched, when there is no row.
    static bool GetVideoUrls(const QString& msgId, QString& videoUrl, QString& picUrl);
    static bool GetVideoNames(const QString& msgId, QString& videoName, QString& videoPicName);

    static bool IsFileRecevieStatusExist(const QString& fileId, const QString& status);
};
