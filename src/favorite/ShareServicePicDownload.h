#pragma once

#include <QObject>
#include <QString>

class HttpResponseData;

// Fetches a service-message picture of a moments post into the favorites picture folder;
// reports only a success, then releases itself.
class ShareServicePicDownload : public QObject
{
    Q_OBJECT

public:
    explicit ShareServicePicDownload(QObject* parent = nullptr);

    void downloadServicePicture(const QString& text, const QString& pictureId);

signals:
    void signal_downloadServicePhotoSucess(QString path);

private slots:
    void slot_downloadFinished(const HttpResponseData& responseData);

private:
    QString m_text;
    QString m_objectId;
};
