#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// Settings files whose writes are refused for their lock (another program holds it, or what
// stands at its name is no lock), so a change the user made was not stored. The user is told
// once per file in a run, however many writes are refused; the files wait here until the
// window that shows them takes them.
class SettingsNotices : public QObject
{
    Q_OBJECT

public:
    static SettingsNotices* instance();

    // From any thread. A file told before in this run is not told again.
    void post(const QString& path);
    // The files waiting to be told, oldest first; the list is empty afterwards.
    QStringList take();
    // How many files were told in this run.
    int toldCount();

signals:
    // Queued to the receiver's thread after each newly told file.
    void signal_noticePosted();

private:
    SettingsNotices() = default;

    QMutex m_mutex;
    QSet<QString> m_told;
    QStringList m_waiting;
};
