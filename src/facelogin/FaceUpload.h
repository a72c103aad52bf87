#pragma once

#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"

#include <QObject>
#include <QString>

// Uploads one local picture to the object storage and reports once whether it is stored and
// under which identifier; then releases itself.
class FaceUpload : public QObject
{
    Q_OBJECT

public:
    // Starts the upload at once; the first answer can only come from the event loop.
    FaceUpload(const QString& filePath, QString extra, QObject* parent);
    ~FaceUpload() override;

    // The transfer record of the file: a permanent upload, the path made absolute.
    static HttpRequestData describe(const QString& filePath, const QString& extra);

signals:
    // false comes with an empty requestId.
    void signal_uploadFinished(bool bSuccess, const QString& requestId);

private slots:
    void slot_uploadPictureDone(const HttpResponseData& data);
};
