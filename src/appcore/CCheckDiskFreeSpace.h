#pragma once

#include <QString>
#include <QThread>

#include <functional>

// Measures the free space where the user's data and received files live, once, and says
// when either is nearly full. Deletes itself after the check.
class CCheckDiskFreeSpace : public QThread
{
    Q_OBJECT

public:
    // Free bytes of the file system holding a folder; negative when unknown.
    using FreeSpaceProvider = std::function<qint64(const QString& folder)>;

    static constexpr qint64 kLowSpaceMiB = 200;
    static constexpr qint64 kUnknownSpaceMiB = 20000;

    explicit CCheckDiskFreeSpace(QObject* parent = nullptr);

    void setFreeSpaceProvider(FreeSpaceProvider provider);
    // Checks the folders of the user-settings cache.
    void checkFreeSpace();
    // Checks a files root and a received-files folder ("0" or empty: the files root).
    void checkFreeSpace(const QString& filesRoot, const QString& receivedFolder);

signals:
    void signal_noFreeSpace();

protected:
    void run() override;

private:
    qint64 freeMiB(const QString& folder) const;

    FreeSpaceProvider m_provider;
};
