#pragma once

#include "ctrls/FramelessDrag.h"

#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>

class QLabel;
class QMovie;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QStackedWidget;
class QTimer;
class QCaptchaPlatformCefView;

// A small frameless window that makes the user pass the service's captcha: it fetches a
// ticket, shows the captcha page with it and reports the page's token with the request's
// UUID. It does not close itself; whoever opened it reacts to its signals.
class CaptchaPlatformWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CaptchaPlatformWidget(QWidget* parent = nullptr);
    ~CaptchaPlatformWidget() override;

    void getVerifyCodeTicket(int index);

    // How long a ticket request may take (10000 ms); tests shorten it.
    void setTicketTimeout(int milliseconds);
    QString uuid() const { return m_uuid; }

signals:
    void signal_captchaPlatformToken(const QString& strUUID, const QString& strToken, int nIndex);
    void signal_cancelToken(int nIndex);

private slots:
    void slot_getVerifyCodeTicketFinish(QNetworkReply* pReply);
    void slot_getVerifyCodeTicketTimeOut();
    void slot_retryGetTicket();
    void slot_loadFinished(bool bResult);

public slots:
    void slot_setToken(const QString& strToken);
    void slot_cancelToken();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setupForm();
    void showError();
    // The ticket of the newest request's answer (empty when it carries none) taken in.
    void takeTicket(const QString& ticket);

    QWidget* backWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* loadingPage = nullptr;
    QWidget* errorPage = nullptr;
    QWidget* picPage = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblError = nullptr;
    QPushButton* btnRetry = nullptr;
    QCaptchaPlatformCefView* webEngineView = nullptr;

    FramelessDrag m_drag;
    QString m_uuid;
    QString m_ticket;
    int m_index = 0;
    QMovie* m_movie = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    // The request whose answer counts; any other answer is stale.
    QPointer<QNetworkReply> m_reply;
    // Requests asked so far: an answer still at the answer gate belongs to the last.
    quint64 m_ticketCalls = 0;
    QTimer* m_timer = nullptr;
    int m_timeoutMs = 10000;
    QTime m_ticketTime;
    QTime m_pageLoadTime;
    bool m_ticketSet = false;
};
