#pragma once

#include <QObject>
#include <QString>

class HttpResponseData;

// Fetches the picture of a service message into the favorites picture folder; reports
// once through signal_downloadFinished and releases itself. Deleted before it reports, it
// ends its transfer without a report.
class FavoriteServicePicDownload : public QObject
{
    Q_OBJECT

public:
    explicit FavoriteServicePicDownload(QObject* parent = nullptr);

    void downloadServicePicture(qint64 favoriteCode, const QString& objectId);

signals:
    // path: the downloaded file on success, empty on failure.
    void signal_downloadFinished(bool bSuccess, qint64 favoriteCode, QString& strObjectId, QString& path);

private slots:
    void slot_downloadFinished(const HttpResponseData& responseData);

private:
    void report(bool ok, QString path);

    qint64 m_favoriteCode = 0;
    QString m_objectId;
};
