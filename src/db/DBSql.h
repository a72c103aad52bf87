#pragma once

#include <QList>
#include <QSqlError>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

// SQL helpers shared by every database module. Values always travel as bound parameters;
// only table and column names are put into statement text, and only after quoteIdentifier.
namespace DBSql {

// The one rule for names put into statement text (tables named from chat ids among them):
// non-empty, at most 256 ASCII letters, digits and "_", "@", ".", "-", "'", '"'.
bool isSafeIdentifier(const QString& name);
// The name in double quotes for statement text, inner double quotes doubled; a name that
// arrives already quoted is taken as its unquoted form. Empty when the name is not safe.
QString quoteIdentifier(const QString& name);
// The name inside one pair of double quotes, with doubled quotes undone; other names as given.
QString unquoteIdentifier(const QString& name);

// Errors of the file or connection as a whole (busy, locked, full, read-only, I/O, damaged,
// out of memory). SQLite may have rolled the open transaction back by itself after one of
// these; any other error concerns one statement only.
bool isFileFailure(const QSqlError& error);
// Statements of this thread that failed because another connection held the file (busy or
// locked), counted from the thread's start: a caller compares it before and after its work.
quint64 busyFailures();
// Another connection held the file (busy or locked).
bool isBusyError(const QSqlError& error);
// A refused key or constraint (a duplicate id, say).
bool isConstraintError(const QSqlError& error);

// Prepares, binds in order and executes; false when any step fails, with the driver's text
// in error. A null QString is bound as the empty text.
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {},
          QString* error = nullptr);
// Prepares, binds in order and executes on the caller's query, which then holds the rows.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values = {},
         QString* error = nullptr);
// The same on a fresh forward-only query of db, put into the caller's query.
bool run(QSqlQuery& query, const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// "?, ?, ?" for count values, the list of an IN (...) condition.
QString placeholders(int count);
// The values in runs of at most maxCount, so that an IN list stays within the driver's limit
// of bound values; no run for an empty list.
QList<QVariantList> chunks(const QStringList& values, int maxCount = 500);

// Runs the statement and hands each row, in order, to onRow; false when it fails.
template <typename OnRow>
bool forEachRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values, OnRow&& onRow)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!run(query, sql, values))
        return false;
    while (query.next())
        onRow(query);
    return true;
}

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
inline constexpr char kLikeEscapeText[] = " ESCAPE '\\'";
inline constexpr QLatin1String kLikeEscape{kLikeEscapeText, int(sizeof(kLikeEscapeText)) - 1};

// A transaction on the connection when its driver has them. Rolled back when it goes out
// of scope uncommitted or when its commit fails, so a failed batch never leaves the shared
// connection in one. Statements inside may fail one by one without ending it. commit() is
// true only when the transaction was begun and its commit stored it: work done without one
// (closed file, busy file, a transaction already open) is never reported committed.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool isBegun() const { return m_open; }
    // The driver's text of a failed begin or commit.
    QString errorText() const { return m_error; }
    QSqlError error() const { return m_sqlError; }
    bool commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
    QString m_error;
    QSqlError m_sqlError;
};

QVariantList toValues(const QStringList& texts);

// Runs work inside one transaction; a commit that fails is rolled back. False when no
// transaction could be begun or its commit failed; error receives the driver's text.
bool inTransaction(QSqlDatabase db, const std::function<void()>& work, QString* error = nullptr);

// Table names compared as SQLite compares them (ASCII letters in either case); a quoted
// name is looked up unquoted.
bool tableExists(const QSqlDatabase& db, const QString& table);
// Whole column names, compared as SQLite compares identifiers (ASCII case-insensitive).
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
QStringList columnNames(const QSqlDatabase& db, const QString& table);
bool indexExists(const QSqlDatabase& db, const QString& table, const QString& indexName);

} // namespace DBSql
