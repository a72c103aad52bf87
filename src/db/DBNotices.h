#pragma once

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>

// Something about the local database files that the user must learn and that no caller's
// result carries (the open runs inside the sign-in, before any window shows).
struct DBNotice
{
    int kind = 0;
    // The database file it concerns.
    QString path;
    // What else the text names: a kept file, or the reason.
    QString detail;
    // What the notice counts: messages, or held writes; and changes to messages.
    int count = 0;
    int changes = 0;
};
Q_DECLARE_METATYPE(DBNotice)

// The notices of the local databases, kept until the window that shows them takes them.
class DBNotices : public QObject
{
    Q_OBJECT

public:
    enum Kind {
        // A -wal lay without its file: kept under detail, and a new file was made.
        WalKeptAlone = 0,
        // The message file cannot be opened now (detail: why); it is tried again.
        MessageFileNotOpen = 1,
        // The message file opened after all; messages held meanwhile were stored.
        MessageFileOpened = 2,
        // Messages were refused: the file stayed closed and the held ones reached the bound.
        MessagesRefused = 3,
        // Messages were not stored: the file cannot be written and neither can the side file
        // that keeps held messages (count: messages, changes: changes to messages, since the
        // last such notice the window took).
        MessagesNotStored = 4,
        // A half-done set-aside's record proved nothing: the file opened as it stands, and
        // detail names, one per line, the files left beside it untouched (the record first).
        SetAsideUnproven = 10,
        // A link stood in the file's place: kept under detail, its target untouched, and a
        // new file was made.
        FileWasLink = 11,
        // Held writes of the file could not be read back and are not stored (count: how many,
        // 0 when the whole side file was not one of held writes): kept as they were under detail.
        HeldWritesKeptAside = 12,
        // A side file of held writes found beside the file names another account: not
        // stored here, kept as it was under detail.
        HeldFileOfAnotherAccount = 13,
    };

    static DBNotices* instance();

    // From any thread. A notice equal to one still waiting is not added twice.
    void post(int kind, const QString& path, const QString& detail = QString(), int count = 0, int changes = 0);
    // From any thread. Adds the counts to a waiting notice of the same kind and file, or is
    // added itself when none waits (the window took the last one): one notice that grows.
    void postAdding(int kind, const QString& path, int count, int changes);
    // The waiting notices, oldest first; the list is empty afterwards.
    QList<DBNotice> take();

signals:
    // Queued to the receiver's thread after each new notice.
    void signal_noticePosted();

private:
    DBNotices() = default;
    void add(const DBNotice& notice, bool adding);

    QMutex m_mutex;
    QList<DBNotice> m_waiting;
};
