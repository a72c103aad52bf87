#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP ask for the program's ordinary exit. The handler only writes a
// byte to a pipe the event loop reads, and arms a watchdog for a loop that does not answer
// (stuck in a plugin or a blocking call): if the loop has not taken the quit within
// ANSWER_SECONDS, the program ends by the same signal. Once the loop takes it, the ordered
// exit gets EXIT_SECONDS, within the time a desktop session waits before it kills. Quit signals
// within SAME_REQUEST_SECONDS of the first are the same request (a session's end sends SIGTERM
// and SIGHUP together); a repeat after that ends the program at once. Once the main loop has
// ended, a quit signal gets EXIT_SECONDS: no loop is left to answer. A signal that was ignored
// when the program started (SIGHUP under nohup) stays ignored.
class QuitSignals : public QObject
{
public:
    static constexpr unsigned ANSWER_SECONDS = 15;
    static constexpr unsigned EXIT_SECONDS = 60;
    static constexpr unsigned SAME_REQUEST_SECONDS = 5;

    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    bool isInstalled() const { return m_notifier != nullptr; }
    // The quit signals left as they were because they were ignored at start.
    QList<int> ignoredAtStart() const { return m_ignored; }
    // main, once the event loop has returned.
    void mainLoopEnded();

private:
    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_installed;
    QList<int> m_ignored;
};
