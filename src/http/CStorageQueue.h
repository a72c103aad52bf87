#pragma once

#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QUrl;

// Hands the storage calls of transfers to the transport's managers only as fast as those
// open connections for them. A manager runs at most CONNECTIONS_PER_HOST calls to one
// host and silently queues the rest, so a transfer's timer would run while nothing was
// sent: here the call waits instead, in order, and the transfer starts its timer when the
// call is handed over. A call waits no longer than its bound: a host that keeps every
// connection busy ends the calls behind them as not sent, never leaves them waiting.
class CStorageQueue
{
public:
    // Qt's HTTP connections per host and manager.
    static constexpr int CONNECTIONS_PER_HOST = 6;

    // Sends the call: nullptr when there is nothing to send any more (its transfer ended).
    using Start = std::function<QNetworkReply*(QNetworkAccessManager* manager)>;

    // Runs start with a manager that has a connection free for url's host: at once, or once
    // a call to that host ends; or, when none is free within waitMs, expired instead (it
    // is then no longer waiting). Nothing runs once owner is gone.
    static void send(QObject* owner, const QUrl& url, const Start& start, int waitMs,
                     const std::function<void()>& expired);
    // A finished reply for a call that was never sent: it ends with a time-out error.
    static QNetworkReply* unsentReply(const QUrl& url);
    // Calls waiting for a connection.
    static int waitingCount();
};
