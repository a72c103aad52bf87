#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP ask for the program's ordinary exit. The handler only writes a
// byte to a pipe the event loop reads, and arms a watchdog for a loop that does not answer
// (stuck in a plugin or a blocking call): if the loop has not taken the quit within
// ANSWER_SECONDS, the program ends by the same signal. Once the loop takes it, the ordered
// exit gets EXIT_SECONDS, within the time a desktop session waits before it kills. A second
// quit signal ends the program at once. A signal that was ignored when the program started
// (SIGHUP under nohup) stays ignored.
class QuitSignals : public QObject
{
public:
    static constexpr unsigned ANSWER_SECONDS = 15;
    static constexpr unsigned EXIT_SECONDS = 60;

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
