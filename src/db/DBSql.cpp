#include "db/DBSql.h"

#include "common/CLogManger.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace DBSql {

bool isSafeIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 256)
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '_' || u == '@' || u == '.' || u == '-' || u == '\'' || u == '"';
        if (!ok)
            return false;
    }
    return true;
}

QString unquoteIdentifier(const QString& name)
{
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return name;
    QString inner = name.mid(1, name.size() - 2);
    inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    return inner;
}

QString quoteIdentifier(const QString& name)
{
    QString bare = unquoteIdentifier(name);
    if (!isSafeIdentifier(bare))
        return QString();
    bare.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + bare + QLatin1Char('"');
}

namespace {

// SQLite's primary result code (the low byte of an extended one); -1 when there is none.
int sqlitePrimaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && code > 0 ? (code & 0xff) : -1;
}

thread_local quint64 t_busyFailures = 0;

} // namespace

quint64 busyFailures()
{
    return t_busyFailures;
}

bool isBusyError(const QSqlError& error)
{
    const int code = sqlitePrimaryCode(error);
    return code == 5 || code == 6;
}

bool isFileFailure(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    switch (sqlitePrimaryCode(error)) {
    case 5:  // busy
    case 6:  // locked
    case 7:  // out of memory
    case 8:  // read-only
    case 9:  // interrupted
    case 10: // I/O
    case 11: // damaged
    case 13: // full
    case 14: // cannot open
    case 26: // not a database
        return true;
    default:
        return false;
    }
}

bool isConstraintError(const QSqlError& error)
{
    return sqlitePrimaryCode(error) == 19;
}

QString placeholders(int count)
{
    if (count <= 0)
        return QString();
    return QStringLiteral("?") + QStringLiteral(", ?").repeated(count - 1);
}

QList<QVariantList> chunks(const QStringList& values, int maxCount)
{
    QList<QVariantList> result;
    for (int i = 0; i < values.size(); i += maxCount) {
        QVariantList run;
        for (const QString& value : values.mid(i, maxCount))
            run.append(value);
        result.append(run);
    }
    return result;
}

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery query(db);
    return run(query, sql, values, error);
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

QMap<QString, QString> textMap(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QMap<QString, QString> map;
    if (!db.isOpen())
        return map;
    QSqlQuery query(db);
    if (!run(query, sql, values))
        return map;
    while (query.next()) {
        const QString key = query.value(0).toString();
        if (!map.contains(key))
            map.insert(key, query.value(1).toString());
    }
    return map;
}

bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error)
{
    // A closed connection fails here, with one line that names the statement, instead of
    // warning from the driver.
    // No real driver: no handle was given (nothing open, or a thread refused it, which is
    // logged where it is refused); a line per statement would only repeat that.
    if (!query.driver() || !query.driver()->isOpen()) {
        if (query.driver() && query.driver()->dbmsType() != QSqlDriver::UnknownDbms)
            IMLOG_ERROR << QStringLiteral("DBSql: no open database for ") << sql.left(80) << "\n";
        if (error)
            *error = QStringLiteral("database not open");
        return false;
    }
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : values) {
            // A null QString would bind as NULL: never equal to a key, and never a duplicate one.
            if (value.userType() == QMetaType::QString && value.isNull())
                query.addBindValue(QStringLiteral(""));
            else
                query.addBindValue(value);
        }
        ok = query.exec();
    }
    if (!ok) {
        if (isBusyError(query.lastError()))
            ++t_busyFailures;
        if (error)
            *error = query.lastError().text();
    }
    return ok;
}

bool run(QSqlQuery& query, const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    query = QSqlQuery(db);
    query.setForwardOnly(true);
    return run(query, sql, values);
}

bool upsert(const QSqlDatabase& db, const QString& table, const QString& keyColumn,
            const QStringList& valueColumns, const QVariant& key, const QVariantList& values,
            QString* error)
{
    return upsert(db, table, QStringList{keyColumn}, valueColumns, QVariantList{key}, values, error);
}

bool upsert(const QSqlDatabase& db, const QString& table, const QStringList& keyColumns,
            const QStringList& valueColumns, const QVariantList& keys, const QVariantList& values,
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
    QStringList conditions;
    for (const QString& column : keyColumns)
        conditions.append(column + QStringLiteral(" = ?"));
    QString updateSql = QStringLiteral("UPDATE %1 SET %2").arg(table, assignments.join(QStringLiteral(", ")));
    if (!conditions.isEmpty())
        updateSql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    QSqlQuery update(db);
    if (!run(update, updateSql, values + keys)) {
        if (error)
            *error = update.lastError().text();
        return false;
    }
    if (update.numRowsAffected() > 0)
        return true;

    const QStringList columns = keyColumns + valueColumns;
    QStringList placeholders;
    for (int i = 0; i < columns.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    QSqlQuery insert(db);
    const bool ok = run(insert,
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                        keys + values);
    if (!ok && error)
        *error = insert.lastError().text();
    return ok;
}

QString containsPattern(const QString& keyword)
{
    QString escaped;
    escaped.reserve(keyword.size() + 2);
    for (const QChar c : keyword) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

Transaction::Transaction(const QSqlDatabase& db) : m_db(db)
{
    if (!m_db.isOpen()) {
        m_error = QStringLiteral("database not open");
        return;
    }
    if (m_db.driver()->hasFeature(QSqlDriver::Transactions))
        m_open = m_db.transaction();
    if (!m_open) {
        m_sqlError = m_db.lastError();
        m_error = m_sqlError.text();
    }
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_open)
        return false;
    m_open = false;
    if (m_db.commit())
        return true;
    m_sqlError = m_db.lastError();
    m_error = m_sqlError.text();
    m_db.rollback();
    return false;
}

QVariantList toValues(const QStringList& texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString& text : texts)
        values.append(text);
    return values;
}

bool inTransaction(QSqlDatabase db, const std::function<void()>& work, QString* error)
{
    Transaction transaction(db);
    work();
    if (transaction.commit())
        return true;
    if (error)
        *error = transaction.errorText();
    return false;
}

bool tableExists(const QSqlDatabase& db, const QString& table)
{
    return hasRow(db,
                  QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? "
                                 "COLLATE NOCASE"),
                  {unquoteIdentifier(table)});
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
