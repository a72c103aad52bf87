#include "http/CStorageQueue.h"

#include "http/CHttpSession.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

struct Waiting
{
    QPointer<QObject> owner;
    QString host;
    CStorageQueue::Start start;
    // The call's bound, owned by owner; stopped once the call leaves the queue.
    QPointer<QTimer> bound;
};

// Never on the wire: reads as a call that timed out.
class UnsentReply : public QNetworkReply
{
public:
    explicit UnsentReply(const QUrl& url)
    {
        setUrl(url);
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::TimeoutError, QStringLiteral("no connection to the host was free"));
        setFinished(true);
        // After the caller has connected to it.
        QMetaObject::invokeMethod(this, [this] {
            emit errorOccurred(QNetworkReply::TimeoutError);
            emit finished();
        }, Qt::QueuedConnection);
    }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

using Slot = QPair<QNetworkAccessManager*, QString>;

QHash<Slot, int> s_running;
QList<Waiting> s_waiting;

// The manager keeps one set of connections per scheme, host and port.
QString hostKey(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

// The least busy manager for host, taking turns among equals as the transport does; none
// when every one is at its connections.
QNetworkAccessManager* freeManager(const QString& host)
{
    static int s_next = 0;
    const QList<QNetworkAccessManager*> managers = CHttpSession::poolManagers();
    QNetworkAccessManager* best = nullptr;
    int fewest = CStorageQueue::CONNECTIONS_PER_HOST;
    for (int i = 0; i < managers.size(); ++i) {
        QNetworkAccessManager* manager = managers.at((s_next + i) % managers.size());
        const int running = s_running.value(qMakePair(manager, host));
        if (running < fewest) {
            fewest = running;
            best = manager;
        }
    }
    if (best)
        s_next = (managers.indexOf(best) + 1) % managers.size();
    return best;
}

void resume();

// Starts waiting on a free manager; false when none has room for its host.
bool tryStart(const Waiting& waiting)
{
    QNetworkAccessManager* manager = freeManager(waiting.host);
    if (!manager)
        return false;
    if (!waiting.owner)
        return true;
    QNetworkReply* reply = waiting.start(manager);
    if (!reply)
        return true;
    const Slot slot = qMakePair(manager, waiting.host);
    ++s_running[slot];
    // Its connection is free once the call ends, or the reply goes without ending.
    const auto released = std::make_shared<bool>(false);
    const auto release = [slot, released] {
        if (*released)
            return;
        *released = true;
        if (--s_running[slot] <= 0)
            s_running.remove(slot);
        resume();
    };
    QObject::connect(reply, &QNetworkReply::finished, manager, release, Qt::QueuedConnection);
    QObject::connect(reply, &QObject::destroyed, manager, release, Qt::QueuedConnection);
    return true;
}

void resume()
{
    for (int i = 0; i < s_waiting.size();) {
        const Waiting waiting = s_waiting.at(i);
        if (waiting.owner && !freeManager(waiting.host)) {
            ++i;
            continue;
        }
        s_waiting.removeAt(i);
        delete waiting.bound.data();
        tryStart(waiting);
    }
}

} // namespace

void CStorageQueue::send(QObject* owner, const QUrl& url, const Start& start, int waitMs,
                         const std::function<void()>& expired)
{
    Waiting waiting{owner, hostKey(url), start, nullptr};
    bool behind = false;
    // Behind those already waiting for the same host.
    for (const Waiting& earlier : qAsConst(s_waiting))
        behind = behind || (earlier.owner && earlier.host == waiting.host);
    if (!behind && tryStart(waiting))
        return;
    auto* bound = new QTimer(owner);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, owner, [bound, expired] {
        for (int i = 0; i < s_waiting.size(); ++i)
            if (s_waiting.at(i).bound == bound) {
                s_waiting.removeAt(i);
                break;
            }
        bound->deleteLater();
        expired();
    });
    bound->start(waitMs);
    waiting.bound = bound;
    s_waiting.append(waiting);
}

QNetworkReply* CStorageQueue::unsentReply(const QUrl& url)
{
    return new UnsentReply(url);
}

int CStorageQueue::waitingCount()
{
    int count = 0;
    for (const Waiting& waiting : qAsConst(s_waiting))
        if (waiting.owner)
            ++count;
    return count;
}
