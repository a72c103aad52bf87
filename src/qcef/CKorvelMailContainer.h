#pragma once

#include "http/CAnswerReader.h"
#include "qcef/MailWindowFrame.h"

#include <QMap>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QMouseEvent;
class QNetworkAccessManager;
class QNetworkReply;
class CDownloadTarget;
class QTimer;

// The frameless window of the web mail (type 0), the online documents (type 2) and the
// portal (any other type): one in-app browser without its navigation bar, the pages'
// share and schedule requests, attachment saving, and its own closing reported with its type.
class CKorvelMailContainer : public QWidget
{
    Q_OBJECT

public:
    explicit CKorvelMailContainer(int type, QWidget* parent = nullptr);
    ~CKorvelMailContainer() override;

    void openUrl(const QString& url, int type);
    void raiseWindow();
    // Saves what the address answers into the target, which changes only when the whole
    // answer arrived (written beside it, never through a link).
    void startDownload(const QString& url, const QString& targetPath);

    KvMailInnerBrowner* innerBrowser() const { return m_frame.webWidget; }
    // A download that receives nothing for this long fails.
    void setDownloadStallTimeoutMs(int milliseconds) { m_stallTimeoutMs = milliseconds; }
    // A download whose answer passes this many bytes (on the wire or inflated) fails at once.
    void setDownloadLimit(qint64 bytes) { m_downloadLimit = bytes; }

signals:
    void signal_close(int nCurrentType);
    void signal_closeMail();

private slots:
    void slot_close();
    void slot_min();
    void slot_max();
    void slot_OpenUrlByLocal(QString strUrl);
    void slot_AttachmentDownLoad(QString strResourceName, QString strUrl);
    void slot_downlaodFinished();
    void slot_mailShare(int nMaxCount);
    void slot_scheduleSelect(int nMaxCount);
    void slot_onLineDocShare(int nMaxCount);
    void slot_titleChanged(QString strTitle);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Download
    {
        CDownloadTarget* file = nullptr;
        QTimer* stall = nullptr;
    };

    void initWidget();
    void fitToScreen();
    // A piece of a download's answer as it arrives; false ends the download.
    bool takePiece(QNetworkReply* reply, const char* data, qint64 size);

    MailWindowFrame m_frame;
    bool m_closeIntercept = true;
    bool m_closeReported = false;
    int m_currentType = 0;
    QNetworkAccessManager* m_network = nullptr;
    QMap<QNetworkReply*, Download> m_downloads;
    int m_stallTimeoutMs = 60000;
    qint64 m_downloadLimit = CAnswerReader::FILE_LIMIT;
};
