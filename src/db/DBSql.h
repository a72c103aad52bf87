#pragma once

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

// True for a non-empty name of letters, digits and "_", "@", ".", "-" (ids may hold them).
bool isSafeIdentifier(const QString& name);
// The name in double quotes for statement text; a name that arrives already wrapped in one
// pair of double quotes is taken without them. Empty when the name is not safe.
QString quoteIdentifier(const QString& name);

// Prepares, binds in order and executes; false when any step fails, with the driver's text
// in error.
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {},
          QString* error = nullptr);
// True when the statement runs and yields a first row.
bool hasRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// First value of the first row; an invalid QVariant when the statement fails or yields none.
QVariant firstValue(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Updates the row whose keyColumn holds key, or inserts it when there is none. Names are
// the caller's constants. error receives the driver's text of a failure.
bool upsert(const QSqlDatabase& db, const QString& table, const QString& keyColumn,
            const QStringList& valueColumns, const QVariant& key, const QVariantList& values,
            QString* error = nullptr);

// Runs a select and hands every row to read, in the order the database yields them. False
// when the statement fails.
bool forEachRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                const std::function<void(const QSqlQuery&)>& read);

// "?, ?, ?" for an IN list of count bound values; empty for none.
QString placeholders(int count);
QVariantList toValues(const QStringList& texts);

// Runs work inside one transaction when the driver offers them; a commit that fails is
// rolled back. False only when a commit failed.
bool inTransaction(QSqlDatabase db, const std::function<void()>& work);

bool tableExists(const QSqlDatabase& db, const QString& table);
// Whole column names, compared as SQLite compares identifiers (ASCII case-insensitive).
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
QStringList columnNames(const QSqlDatabase& db, const QString& table);
bool indexExists(const QSqlDatabase& db, const QString& table, const QString& indexName);

} // namespace DBSql
