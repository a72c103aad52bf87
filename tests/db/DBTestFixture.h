#pragma once

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "db/BasicInfoDatabase.h"

#include "TempHome.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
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
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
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

} // namespace DBTest
