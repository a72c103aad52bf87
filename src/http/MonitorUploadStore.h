#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>

// One upload waiting, running or kept after a failure. `sign` is the key it is kept
// under: a digest of its address and whole body, so two batches whose data signatures
// agree (every records batch without run records) never replace each other.
struct MonitorUpload
{
    QString url;
    QString logData;
    bool async = true;
    QString sign;
    // Failed re-sends of this upload; it is dropped at MAX_RETRIES.
    int retryCount = 0;
};
Q_DECLARE_METATYPE(MonitorUpload)

// The kept failed uploads ("failMonitorLog.xml"), owned by a worker thread: the file is read
// once per path, streamed and cut at the caps before anything is kept, and every change after
// that touches one entry of the list in memory, whose entries keep their written form.
// A change is appended to the file in place, before its closing tag: an upload kept or
// retried as its entry (a later entry of a sign replaces an earlier one), an upload taken as
// a "Removed" mark. So a drain writes bytes in proportion to what it takes, not the square of
// it. Once the dead entries outweigh the live ones the file is rewritten whole through
// QSaveFile, so a half-written store never replaces a whole one; a torn append loses at most
// that change, since the reader keeps what precedes it. Results go back by queued signals.
class MonitorUploadStore : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_UPLOADS = 1000;
    static constexpr qint64 MAX_BYTES = 16 * 1024 * 1024;
    // The file also holds dead entries and marks until it is compacted, at most as many
    // bytes as the live ones (and a small slack) beyond them.
    static constexpr qint64 COMPACT_SLACK = 64 * 1024;
    static constexpr qint64 MAX_FILE_BYTES = 2 * MAX_BYTES + 2 * COMPACT_SLACK;
    // No one upload is kept above this, and a tag read back above it is passed over as it
    // streams by, never held whole.
    static constexpr qint64 MAX_ENTRY_BYTES = 4 * 1024 * 1024;

    // What the store did so far; counts, so a test can check the work without a clock.
    struct Counts
    {
        int loads = 0;
        int entriesRead = 0;  // entries parsed from files, the one past a cap included
        qint64 bytesRead = 0; // bytes handed to the parser
        int changes = 0;      // adds, removals and retry updates that changed the list
        int entriesEncoded = 0;  // entries turned into their written form, reading included
        int largestChange = 0;   // most entries one change touched
        int writes = 0;       // appends and whole rewrites
        int rewrites = 0;     // whole rewrites
        qint64 bytesWritten = 0;
        int failedWrites = 0;
        int refused = 0;      // uploads not kept because the store was full
        int entriesSkipped = 0;  // tags read back above MAX_ENTRY_BYTES, passed over
        qint64 largestPiece = 0; // most bytes handed to the parser at once
        int linksRefused = 0;    // reads and writes refused because the name is no plain file
        int onGuiThread = 0;  // store operations that ran on the GUI thread
    };

    explicit MonitorUploadStore(QObject* parent = nullptr);

    Counts counts() const;

public slots:
    // Reads the store at `path` unless it is the one already held; emits `loaded`.
    void load(const QString& path);
    // Keeps the upload unless its sign is held or the store is full; emits `added` once it
    // is kept (written, unless the file cannot be), `refused` when it is not.
    void add(const MonitorUpload& upload);
    void setRetryCount(const QString& sign, int retryCount);
    void remove(const QString& sign);

signals:
    void loaded(const QList<MonitorUpload>& uploads);
    void added(const MonitorUpload& upload);
    void refused(const QString& sign);

private:
    struct Entry
    {
        MonitorUpload upload;
        QByteArray text;  // the element as written, one line
    };

    static Entry entryOf(const MonitorUpload& upload);
    bool fits(const Entry& entry) const;
    void readFile();
    void insert(const Entry& entry);
    void erase(const QString& sign);
    // Records a change of one entry: `text` is what the file gains for it.
    void changed(const QByteArray& text);
    bool append(const QByteArray& text);
    bool rewrite();
    void countWrite(bool written, qint64 bytes, bool whole);
    void countCall();
    // Opens the store's file itself, never what a link at its name points to.
    bool openPlain(QFile& file, QIODevice::OpenMode mode);
    bool refuseOdd();

    QString m_path;
    bool m_loaded = false;
    QMap<QString, Entry> m_entries;
    qint64 m_bytes = 0;  // written size of the entries
    // Size of the file as this store last left it, -1 when unknown: an append is made only
    // to a file that still ends where this store left it.
    qint64 m_fileBytes = -1;
    bool m_oddTold = false;
    mutable QMutex m_countsMutex;
    Counts m_counts;
};
