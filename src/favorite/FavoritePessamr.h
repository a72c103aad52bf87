#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

// One running download of a favorited chat file.
struct FavoriteFileDownloadInfo
{
    QString key;
    QString fileId;
    QString localPath;
    qint64 lastBytes = 0;
    qint64 lastSampleMs = 0;
    int percent = 0;
    QString speed;
    QString sender;
};

// Relays favorited-file downloads to the chat-manager plugin, which does the transfer, and
// turns its raw progress reports into a percentage and a speed text for the chat pages.
class FavoritePessamr : public QObject
{
    Q_OBJECT

public:
    static FavoritePessamr* instance();

    void startDownload(const QString& key, const QString& fileName, const QString& fileId,
                       const QString& localPath, const QString& fileSizeText, const QString& sender);
    void cancelDownload(const QString& key);
    bool isDownloading(const QString& key) const;
    // A default record when there is none.
    FavoriteFileDownloadInfo getDownloadInfo(const QString& key) const;

    static bool saveFilePath(const QString& fileId, const QString& filePath);
    static bool deleteFilePath(const QString& fileId);

    // Milliseconds since the epoch; tests put a clock of their own.
    void setClock(std::function<qint64()> clock);

signals:
    void signal_favoriteFileDownloadFinished(QString strId, bool bSuccess, QString strErrorCode);
    void signal_favoriteFileDownloadProgress(QString strId, int nProgress, QString strSpeed);

public slots:
    void slot_favoriteFileDownlaodFinished(QString strId, bool bSuccess, QString strErrorCode);
    void slot_favoriteFileDownloadProgress(QString strId, qint64 done, qint64 total);

private:
    FavoritePessamr();

    QMap<QString, FavoriteFileDownloadInfo> m_downloads;
    std::function<qint64()> m_clock;
};

using FavoriteFileManager = FavoritePessamr;
