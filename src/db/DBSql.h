#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// SQL helpers shared by every database module. Values always travel as bound parameters;
// only table and column names are put into statement text, and only after quoteIdentifier.
namespace DBSql {

// True for a non-empty name of letters, digits and "_", "@", ".", "-" (ids may hold them).
bool isSafeIdentifier(const QString& name);
// The name in double quotes for statement text; a name that arrives already wrapped in one
// pair of double quotes is taken without them. Empty when the name is not safe.
QString quoteIdentifier(const QString& name);

// Prepares, binds in order and executes; false when any step fails, with the driver's text
// in error. A null QString is bound as the empty text.
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {},
          QString* error = nullptr);
// The same on a query the caller made on its connection, so it can walk the rows.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
// True when the statement runs and yields a first row.
bool hasRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// First value of the first row; an invalid QVariant when the statement fails or yields none.
QVariant firstValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The first two columns of each row as key and text; the first row of a key wins. Empty
// when the statement fails.
QMap<QString, QString> textMap(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Updates the row whose keyColumn holds key, or inserts it when there is none. Names are
// the caller's constants. error receives the driver's text of a failure.
bool upsert(const QSqlDatabase& db, const QString& table, const QString& keyColumn,
            const QStringList& valueColumns, const QVariant& key, const QVariantList& values,
            QString* error = nullptr);

// The same with a key of several columns. No key columns: the table holds one row, which
// is updated whole or inserted.
bool upsert(const QSqlDatabase& db, const QString& table, const QStringList& keyColumns,
            const QStringList& valueColumns, const QVariantList& keys, const QVariantList& values,
            QString* error = nullptr);

// "%keyword%" for a LIKE that takes the keyword's own "%", "_" and backslash literally;
// the statement appends kLikeEscape after the bound pattern.
QString containsPattern(const QString& keyword);
inline constexpr QLatin1String kLikeEscape{" ESCAPE '\\'"};

// A transaction on the connection when its driver has them. Rolled back when it goes out
// of scope uncommitted, so a failed batch never leaves the shared connection in one.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

bool tableExists(const QSqlDatabase& db, const QString& table);
// Whole column names, compared as SQLite compares identifiers (ASCII case-insensitive).
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
QStringList columnNames(const QSqlDatabase& db, const QString& table);
bool indexExists(const QSqlDatabase& db, const QString& table, const QString& indexName);

} // namespace DBSql
