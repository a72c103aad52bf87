#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP quit the Qt event loop, so the ordered shut-down still runs.
// The handler only writes a byte to a pipe the event loop reads, and arms a watchdog: when
// the program has not ended after the grace period (the event loop stuck in a plugin or a
// blocking call), the watchdog ends it by the same signal. A second quit signal ends the
// program at once. A signal that was ignored when the program started (SIGHUP under
// nohup) stays ignored.
class QuitSignals : public QObject
{
public:
    static constexpr unsigned GRACE_SECONDS = 5;

    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    bool isInstalled() const { return m_notifier != nullptr; }
    // The quit signals left as they were because they were ignored at start.
    QList<int> ignoredAtStart() const { return m_ignored; }

private:
    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_installed;
    QList<int> m_ignored;
};
