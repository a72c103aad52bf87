#pragma once

#include "ctrls/FramelessDrag.h"
#include "http/CAnswerReader.h"
#include "http/CDownloadTarget.h"
#include "qcef/PageWindowFrame.h"
#include "records/SysUIData.h"

#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QCommCefView;
class QNetworkAccessManager;
class QNetworkCookieJar;

// A frameless, fixed-size window around one web page, with its own minimise and close
// buttons under the page. Deletes itself when closed and reports every close.
class InnerBrowserWithNoBtn : public QWidget
{
    Q_OBJECT

public:
    explicit InnerBrowserWithNoBtn(bool noTitleBar = false, QWidget* parent = nullptr);
    ~InnerBrowserWithNoBtn() override;

    // Size before DPI scaling; the first argument is the height.
    void loadPage(int height, int width, const QString& url);
    void loadWishPage();
    void setSkin(const SysUIData& skin);

    QCommCefView* pageView() const { return ui.webEngineView; }
    // The file a direct download puts in place; nothing in the program sets one. Without
    // one the answer is read and dropped.
    void setDownloadFile(const QString& path) { downloadFile = path; }
    // Starts a direct download of url (an empty one is ignored), ending any running one.
    void startDownload(const QUrl& url);
    // A direct download stops once its answer passes this many bytes (on the wire or
    // inflated); no more of it is written.
    void setDownloadLimit(qint64 bytes) { m_downloadLimit = bytes; }

signals:
    void signal_close();
    void signal_loadFinished(bool bOk);
    // A direct download into the download file ended: errorText is empty when the file now
    // holds the whole answer, else why not (and the file is as it was).
    void signal_downloadEnded(const QString& errorText);

public slots:
    void slot_close();
    void slot_min();
    void slot_readyRead();
    void slot_downlaodFinished();
    void slot_downloadError(QNetworkReply::NetworkError code);
    void replyFinished(QNetworkReply* _reply);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kMaxRedirects = 5;
    void beginDownload(const QUrl& url);
    void endDownload(const QString& errorText);

    PageWindowFrame ui;

    FramelessDrag m_drag;
    QNetworkCookieJar* cookieJar = nullptr;
    bool noTitleBar = false;
    QUrl downloadUrl;
    QString downloadFile;
    CDownloadTarget m_downloadTarget;
    QPointer<QNetworkReply> downloadReply;
    QNetworkAccessManager* networkManager = nullptr;
    int m_redirects = 0;
    qint64 m_downloadLimit = CAnswerReader::FILE_LIMIT;
    bool m_closeSent = false;
};
