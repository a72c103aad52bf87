#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

class HttpResponseData;

// Kinds of media a moments post or favorite carries.
enum MediaFileType
{
    MEDIA_FILE_VIDEO = 1,
    MEDIA_FILE_CHAT = 2,
    MEDIA_FILE_PICTURE = 3,
};
Q_DECLARE_METATYPE(MediaFileType)

// Downloads one medium of a moments post to a given path; reports once through
// singal_downloadFinished and releases itself.
class ShareMediaDownload : public QObject
{
    Q_OBJECT

public:
    explicit ShareMediaDownload(QObject* parent = nullptr);

    void downloadFile(const QString& strSessionId, const QString& strSequenceId, MediaFileType eType,
                      const QString& strFilePath, const QString& strFileId);

signals:
    void singal_downloadFinished(bool bSuccess, QString strSessionId, QString strSequenceId, MediaFileType eType,
                                 QString strFilePath, QString strFileId);

private slots:
    void slot_downloadFinished(const HttpResponseData& responseData);

private:
    QString m_sessionId;
    QString m_sequenceId;
    MediaFileType m_type = MEDIA_FILE_PICTURE;
    QString m_filePath;
    QString m_fileId;
};
