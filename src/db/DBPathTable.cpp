/*
 * Builds the SQL for one-path-per-key tables from the callers' table and column names and runs it
 * on the current database.
 */
#include "db/DBPathTable.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

namespace DBPathTable {

bool savePath(const char* table, const char* keyColumn, const char* pathColumn, const QString& key,
              const QString& path)
{
    // Qt binds a null QString as SQL NULL, so a null path becomes an empty text first.
    return DBSql::upsert(currentDatabase(), QLatin1String(table), QLatin1String(keyColumn),
                         {QLatin1String(pathColumn)}, key, {path.isNull() ? QStringLiteral("") : path});
}

bool deletePath(const char* table, const char* keyColumn, const QString& key)
{
    // Names cannot be bound as SQL parameters, so they go into the statement's text; the key is
    // bound.
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(keyColumn)),
                       {key});
}

QString getPath(const char* table, const char* keyColumn, const char* pathColumn, const QString& key)
{
    return DBSql::firstValue(currentDatabase(),
                             QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                 .arg(QLatin1String(pathColumn), QLatin1String(table), QLatin1String(keyColumn)),
                             {key})
        .toString();
}

} // namespace DBPathTable
