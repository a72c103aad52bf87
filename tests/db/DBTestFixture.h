#pragma once

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "db/BasicInfoDatabase.h"

#include "TempHome.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <memory>

// A temporary home with a published context and a signed-in user, for the database tests.
// Every database is closed again before the context goes.
class DBTestFixture
{
public:
    explicit DBTestFixture(const QString& userId = QStringLiteral("u1001"), int environment = 0)
    {
        context->setEnvironment(environment);
        login->userId = userId;
        context->setLoginUserInfo(login.get());
        CommonFun::setGlobalData(context.get());
    }

    ~DBTestFixture()
    {
        closeAllDatabases();
        CommonFun::setGlobalData(nullptr);
    }

    DBTestFixture(const DBTestFixture&) = delete;
    DBTestFixture& operator=(const DBTestFixture&) = delete;

    QString root() const { return home.filePath(QStringLiteral("files")); }
    QString userFolder(const QString& name = QStringLiteral("u1001")) const
    {
        return root() + QLatin1Char('/') + name;
    }

    TempHome home;
    std::unique_ptr<CGlobalData> context = std::make_unique<CGlobalData>();
    std::unique_ptr<LoginUserInfo> login = std::make_unique<LoginUserInfo>();
};

namespace DBTest {

// Output of Debian's sqlite3 program, or "<failed>" with its error output.
inline QString sqlite3(const QString& file, const QString& command)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, command});
    if (!process.waitForFinished(TestWait::scaled(60000)) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QStringLiteral("<failed> ") + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The bytes of the file and of its -wal, as anyone who reads the disk sees them now.
inline QByteArray bytesOnDisk(const QString& file)
{
    QByteArray bytes;
    for (const QString& path : {file, file + QStringLiteral("-wal")}) {
        QFile raw(path);
        if (raw.open(QIODevice::ReadOnly))
            bytes += raw.readAll();
    }
    return bytes;
}

inline QString integrityCheck(const QString& file)
{
    return sqlite3(file, QStringLiteral("PRAGMA integrity_check;"));
}

// Schema and rows of the whole file, as text.
inline QString dump(const QString& file)
{
    return sqlite3(file, QStringLiteral(".dump"));
}

inline QStringList column(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QStringList result;
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return {QStringLiteral("<failed> ") + sql};
    while (query.next())
        result.append(query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString());
    return result;
}

inline QStringList objects(const QSqlDatabase& db, const QString& type)
{
    QStringList names = column(db,
                               QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT "
                                              "LIKE 'sqlite_%'"),
                               {type});
    names.sort();
    return names;
}

inline QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    return column(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
}

// Connection names of our own modules still registered.
inline QStringList ownConnections()
{
    QStringList names;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QLatin1String("VembroIM")) || name == QLatin1String("my_sql_db"))
            names.append(name);
    }
    return names;
}

// Runs statements on a private connection to build a fixture file, then lets it go.
inline bool buildFile(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("fixture-builder");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            if (ok && !query.exec(sql)) {
                qWarning("fixture statement failed: %s", qPrintable(sql));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A real sqlite3 program that holds a file: it takes the lock, writes, and waits until
// released (its input closed; the write is then rolled back). exclusive: in locking mode
// EXCLUSIVE, so that no other connection can read the file either; otherwise a write lock,
// beside which readers of a file in WAL mode go on. The file must not be held open by this
// process when exclusive is asked for.
class Sqlite3Holder
{
public:
    Sqlite3Holder(const QString& file, bool exclusive)
    {
        m_process.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-batch"), file});
        if (!m_process.waitForStarted(TestWait::scaled(30000)))
            return;
        QByteArray script;
        if (exclusive)
            script += "PRAGMA locking_mode=EXCLUSIVE;\n";
        script += "BEGIN EXCLUSIVE;\nCREATE TABLE holder_rows (a);\nINSERT INTO holder_rows VALUES (1);\n"
                  "SELECT 'holding';\n";
        m_process.write(script);
        QByteArray out;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && !out.contains("holding") && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        m_error = QString::fromUtf8(m_process.readAllStandardError());
        m_holding = out.contains("holding") && m_error.isEmpty();
    }
    ~Sqlite3Holder() { release(); }
    Sqlite3Holder(const Sqlite3Holder&) = delete;
    Sqlite3Holder& operator=(const Sqlite3Holder&) = delete;

    bool isHolding() const { return m_holding; }
    QString error() const { return m_error; }
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(TestWait::scaled(30000))) {
            m_process.kill();
            m_process.waitForFinished(TestWait::scaled(30000));
        }
        m_holding = false;
    }

private:
    QProcess m_process;
    QString m_error;
    bool m_holding = false;
};

// A sound file in WAL mode whose last rows live only in its -wal (and -shm), as a program
// killed while it held the file leaves it: table friends with rows 1..total, of which the
// rows after inFile were never written back into the file itself.
inline bool buildFileWithWal(const QString& file, int inFile, int total)
{
    const QString source = file + QStringLiteral(".source");
    const QString name = QStringLiteral("wal-fixture-builder");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(source);
        ok = db.open();
        const auto run = [&](const QString& sql) {
            QSqlQuery query(db);
            if (ok && !query.exec(sql)) {
                qWarning("fixture statement failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
                ok = false;
            }
        };
        run(QStringLiteral("PRAGMA journal_mode = WAL"));
        run(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        run(QStringLiteral("CREATE TABLE friends (id INTEGER PRIMARY KEY, name TEXT)"));
        const auto insert = [&](int from, int to) {
            run(QStringLiteral("BEGIN"));
            for (int i = from; i <= to; ++i)
                run(QStringLiteral("INSERT INTO friends (id, name) VALUES (%1, 'friend number %1 with a longer name')").arg(i));
            run(QStringLiteral("COMMIT"));
        };
        insert(1, inFile);
        run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        insert(inFile + 1, total);
        // Copied while the connection holds them: the file without the -wal's pages.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(file + QLatin1String(suffix));
            ok = ok && QFile::copy(source + QLatin1String(suffix), file + QLatin1String(suffix));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(source + QLatin1String(suffix));
    return ok;
}

} // namespace DBTest
