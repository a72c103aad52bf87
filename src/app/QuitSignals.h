#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP quit the Qt event loop, so the ordered shut-down still runs.
class QuitSignals : public QObject
{
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    bool isInstalled() const { return m_notifier != nullptr; }

private:
    QSocketNotifier* m_notifier = nullptr;
};
