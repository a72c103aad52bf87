#pragma once

#include "records/DBMessageSave.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <deque>
#include <vector>

// A request of the message store that waits while its file cannot be written: its name and
// arguments, so that it can wait on disk and run in a later session as well.
struct HeldMessageWrite
{
    QByteArray request;
    QVariantList args;
    // The messages of a batch save, or the one message a change carries whole.
    QList<DBMessageSave> messages;
    // Who hears the outcome, while this session lasts; not kept on disk.
    QPointer<QObject> asker;

    static constexpr const char* kBatchSave = "batchSaveMessage";
    // The messages it adds: a change adds none.
    int messageCount() const { return request == kBatchSave ? messages.size() : 0; }
    bool isChange() const { return request != kBatchSave; }

    QByteArray encode() const;
    // False for bytes that are not one whole write.
    bool decode(const QByteArray& bytes);
};

// The held writes of one message file, kept beside it ("<file>.held") until they are
// stored. A write is appended whole when it is held and marked when it is stored, so a
// program that ends by any means leaves the next start exactly what is still to store. The
// file is the program's own: made without following links, only the user may read it, and
// one that is not a regular file of this user is never read, written or removed. An append
// that fails leaves the file as it was; the reader skips a damaged record and reads on, and
// keeps what it cannot read in a file of its own beside it, never rewriting it away.
// A file names the account it was written for (the name of its folder) and has one writer,
// which holds a lock on it (flock) while it has it open: a second program signed in to the
// same account leaves the first one's file alone and writes one of its own under the next
// name ("<file>.held.2", ...); a load takes in every one of them whose writer has ended.
class HeldWritesFile
{
public:
    struct Entry
    {
        quint64 number = 0;
        HeldMessageWrite write;
        // Read back by load, not appended in this session.
        bool loaded = false;
    };
    // What a load could not read: records (or the whole file, not one of held writes, or one
    // of another account), and the file that keeps them as they were.
    struct Unreadable
    {
        int records = 0;
        bool wholeFile = false;
        // The whole file is of another account (named in the log).
        bool otherAccount = false;
        QString keptIn;
    };

    static QString pathFor(const QString& databaseFile);
    // The account whose messages databaseFile holds: each has a folder of its own.
    static QString accountOf(const QString& databaseFile);
    // Whether a side file of databaseFile may be there (a look at names only, no read).
    static bool anyFor(const QString& databaseFile);

    HeldWritesFile() = default;
    ~HeldWritesFile();
    HeldWritesFile(const HeldWritesFile&) = delete;
    HeldWritesFile& operator=(const HeldWritesFile&) = delete;

    // Reads what the side files of databaseFile that no running program writes still hold,
    // in their order, and writes it anew in one of them, without what was stored; the others
    // go. True also when there is none. What cannot be read (damaged bytes, a torn last
    // record, another version, another account) is kept aside first, reported in error and
    // in unreadable (one item per file kept).
    bool load(const QString& databaseFile, std::deque<Entry>* pending, QString* error,
              std::vector<Unreadable>* unreadable = nullptr);
    // Appends go to a side file of databaseFile begun at the first of them, under a name no
    // other file has; nothing is read.
    void begin(const QString& databaseFile);
    // Keeps held writes that cannot be run (requests of another version) in a file of their
    // own beside this one, and marks them stored here; that file's name, or empty (with
    // error) when they cannot be kept: they then stay here, and this file stays.
    QString keepAside(const std::vector<Entry>& entries, QString* error);
    // Appends the write under the next number; false when it is not on disk.
    bool append(const HeldMessageWrite& write, quint64* number, QString* error);
    bool markStored(quint64 number);
    // Everything is stored: the file goes.
    void removeAll();
    // Flushes to the disk and lets go of the file (it stays for the next start).
    void close();
    QString path() const { return m_path; }
    // For tests: the bytes the last load summed to check records.
    qint64 bytesSummed() const { return m_summed; }

    // For tests: the most bytes a load takes in for one side file; a file that needs more
    // fails as an allocation that finds no memory does. 0, the start: the memory there is.
    static void setAllocationBound(qint64 bytes);

    // For tests: the length bound of one record.
    static constexpr int kRecordBound = 256 * 1024 * 1024;
    // Side files of one message file at most: one per program signed in to its account, and
    // one left by each that ended before a load took it in.
    static constexpr int kFilesBound = 8;

private:
    // A name for what is kept aside, unused or not.
    QString asideName(const QString& kind = QStringLiteral("unreadable")) const;
    bool openForAppend(QString* error);
    bool writeRecord(const QByteArray& payload, QString* error);
    // Cuts off what a failed append left; the file is closed for appends when it cannot be.
    void cutBack(qint64 length);

    QString m_database;
    QString m_path;
    int m_fd = -1;
    quint64 m_next = 1;
    // The file ends in bytes that are not whole records, or is not a file of held writes:
    // nothing is appended to it.
    bool m_appendBlocked = false;
    // It holds what is kept nowhere else: it is never removed.
    bool m_keep = false;
    qint64 m_summed = 0;
};
