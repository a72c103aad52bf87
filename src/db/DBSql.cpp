#include "db/DBSql.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace DBSql {

namespace {

// A null QString would bind as SQL NULL, which no "= ''" test and no concatenation matches;
// callers never mean NULL by it, so it goes in as the empty text.
void bindAll(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values) {
        if (value.userType() == QMetaType::QString && value.isNull())
            query.addBindValue(QStringLiteral(""));
        else
            query.addBindValue(value);
    }
}

// Prepares, binds and runs the statement; false when any step fails.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return false;
    bindAll(query, values);
    return query.exec();
}

} // namespace

bool isSafeIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 256)
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_' || u == '@' || u == '.' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString quoteIdentifier(const QString& name)
{
    QString bare = name;
    if (bare.size() >= 2 && bare.startsWith(QLatin1Char('"')) && bare.endsWith(QLatin1Char('"')))
        bare = bare.mid(1, bare.size() - 2);
    if (!isSafeIdentifier(bare))
        return QString();
    return QLatin1Char('"') + bare + QLatin1Char('"');
}

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("database not open");
        return false;
    }
    QSqlQuery query(db);
    const bool ok = run(query, sql, values);
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

bool hasRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    return run(query, sql, values) && query.next();
}

QVariant firstValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    if (!db.isOpen())
        return QVariant();
    QSqlQuery query(db);
    if (!run(query, sql, values) || !query.next())
        return QVariant();
    return query.value(0);
}

bool upsert(const QSqlDatabase& db, const QString& table, const QString& keyColumn,
            const QStringList& valueColumns, const QVariant& key, const QVariantList& values,
            QString* error)
{
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("database not open");
        return false;
    }
    QStringList assignments;
    for (const QString& column : valueColumns)
        assignments.append(column + QStringLiteral(" = ?"));
    QSqlQuery update(db);
    if (!run(update,
             QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                 .arg(table, assignments.join(QStringLiteral(", ")), keyColumn),
             values + QVariantList{key})) {
        if (error)
            *error = update.lastError().text();
        return false;
    }
    if (update.numRowsAffected() > 0)
        return true;

    QSqlQuery insert(db);
    const QString placeholders = QStringLiteral("?") + QStringLiteral(", ?").repeated(valueColumns.size());
    const bool ok = run(insert,
                        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                            .arg(table, keyColumn, valueColumns.join(QStringLiteral(", ")), placeholders),
                        QVariantList{key} + values);
    if (!ok && error)
        *error = insert.lastError().text();
    return ok;
}

bool forEachRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                const std::function<void(const QSqlQuery&)>& read)
{
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    if (!run(query, sql, values))
        return false;
    while (query.next())
        read(query);
    return true;
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

QVariantList toValues(const QStringList& texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString& text : texts)
        values.append(text);
    return values;
}

bool inTransaction(QSqlDatabase db, const std::function<void()>& work)
{
    const bool transaction = db.isOpen() && db.driver()->hasFeature(QSqlDriver::Transactions)
        && db.transaction();
    work();
    if (!transaction)
        return true;
    if (db.commit())
        return true;
    db.rollback();
    return false;
}

bool tableExists(const QSqlDatabase& db, const QString& table)
{
    return hasRow(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {table});
}

QStringList columnNames(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    const QString quoted = quoteIdentifier(table);
    if (quoted.isEmpty() || !db.isOpen())
        return names;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted)))
        return names;
    while (query.next())
        names.append(query.value(1).toString());
    return names;
}

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column)
{
    return columnNames(db, table).contains(column, Qt::CaseInsensitive);
}

bool indexExists(const QSqlDatabase& db, const QString& table, const QString& indexName)
{
    return hasRow(db,
                  QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                 "AND name = ?"),
                  {table, indexName});
}

} // namespace DBSql
