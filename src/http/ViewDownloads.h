#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The downloads and requests one view starts for a list that came from outside: a few run at
// once, the rest wait in the order the view asked for them, and only what the view still
// shows is kept. A job is known by a key (a picture id, a file name) and carried by the object
// its start returns; the job ends when that object is destroyed, as every request class
// releases itself once it has reported. Dropping a running job deletes its object: a transfer
// then ends without a report and lets go of its target's lock, so locks and sockets are held
// only by what runs. Made a child of its view, it goes with it: nothing starts or reports after
// (the objects its starts return are no children of the view).
class ViewDownloads : public QObject
{
    Q_OBJECT

public:
    // Starts one job and returns the object that carries it; nullptr when nothing started
    // (a refused name, a file already in place): the next job starts in its place.
    using Start = std::function<QObject*()>;

    // view owns the set; atOnce is how many jobs run at the same time (at least one).
    explicit ViewDownloads(int atOnce, QObject* view);
    ~ViewDownloads() override;

    // The view shows key: its job waits behind the others and starts when a place is free.
    // A key the set already holds is not added twice; false then.
    bool add(const QString& key, Start start);
    // The view shows key again (it scrolled into view): a waiting job goes to the front.
    void raise(const QString& key);
    // The view no longer shows key: a waiting job is forgotten, a running one is ended.
    void drop(const QString& key);
    // The view shows just these keys now: every other job is dropped.
    void keepOnly(const QSet<QString>& shown);
    // Everything is dropped (the view closes or shows another item).
    void clear();
    // What waits is dropped; what runs ends on its own (its result still has a use, as a list
    // row that shows the same picture as the item the view leaves).
    void dropWaiting();
    // A job whose object outlives its end (it does not release itself): its place is free.
    void finished(const QString& key);

    bool contains(const QString& key) const;
    bool isRunning(const QString& key) const { return m_running.contains(key); }
    int atOnce() const { return m_atOnce; }
    int runningCount() const { return m_running.size(); }
    int waitingCount() const { return m_waitingOrder.size(); }
    // Jobs started since the set was made (counted when their start ran).
    int startedCount() const { return m_started; }
    // The most jobs that ever ran at the same time.
    int mostRunning() const { return m_mostRunning; }

signals:
    // A job began (its start ran and returned an object).
    void signal_started(const QString& key);

private:
    struct Running
    {
        QObject* object = nullptr;
        QMetaObject::Connection ended;
    };

    void startWaiting();
    void forgetRunning(const QString& key, bool endIt);

    int m_atOnce = 1;
    QStringList m_waitingOrder;
    QHash<QString, Start> m_waiting;
    QHash<QString, Running> m_running;
    int m_started = 0;
    int m_mostRunning = 0;
    bool m_starting = false;
};
