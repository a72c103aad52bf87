#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// One monitor upload: a form POST on the uploads' own network manager, without cookies or
// login data, its answer read under the transport's limit. It reports once (status 200 is
// success; an error, a refused answer or no end within the time-out is failure) and then
// deletes itself.
class HttpMonitorLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMEOUT_MS = 10000;

    explicit HttpMonitorLog(QObject* parent = nullptr);

    // Milliseconds for the next upload; TIMEOUT_MS unless set, values of 0 or less ignored.
    void setTimeout(int nMilliseconds);

    // The sign names the upload in signal_uploadFinished. With async false the call
    // returns once the upload has reported.
    void upload(const QString& url, const QString& body, const QString& sign, bool async);

signals:
    void signal_uploadFinished(bool bSuccess, const QString& strSign);

public slots:
    void slot_uploadFinished();
    void slot_uploadTimeout();

private:
    void report(bool bSuccess);

    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer* m_timer = nullptr;
    QString m_sign;
    bool m_reported = false;
    int m_nTimeout = TIMEOUT_MS;
};
