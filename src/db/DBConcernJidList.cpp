/*
 * Keeps a user's joined JIDs in myconcernjidlist beside the version they were synced at. Both
 * writers store the two values in one statement, so list and version change together, while each
 * getter reads just its own column. The writers return nothing, so a caller can't tell that a
 * write failed; the error goes to the log.
 */
#include "db/DBConcernJidList.h"

#include "common/CLogManger.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"


QString DBConcernJidList::getConcernJids(const QString& uid)
{
    return DBSql::firstValue(currentDatabase(),
                             QStringLiteral("SELECT concernjids FROM myconcernjidlist WHERE uid = ?"), {uid})
        .toString();
}

QString DBConcernJidList::getLastTime(const QString& uid)
{
    const QString value =
        DBSql::firstValue(currentDatabase(),
                          QStringLiteral("SELECT version FROM myconcernjidlist WHERE uid = ?"), {uid})
            .toString();
    // toString() turns a NULL version into an empty string, so that too comes back as "0", while a
    // stored "25" passes unchanged.
    return value.isEmpty() ? QStringLiteral("0") : value;
}

void DBConcernJidList::saveTimeAndJids(const QString& uid, const QString& lastTime, const QString& jids)
{
    QString error;
    if (!DBSql::exec(currentDatabase(),
                     QStringLiteral("INSERT INTO myconcernjidlist (uid, version, concernjids) VALUES (?, ?, ?)"),
                     {uid, lastTime, jids}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBConcernJidList::saveTimeAndJids(),ERROR:保存最后一次时间失败.strLastTime=")
                    << lastTime << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

void DBConcernJidList::updateTimeAndJids(const QString& uid, const QString& lastTime, const QString& jids)
{
    IMLOG_INFO << QStringLiteral("enter DBConcernJidList::updateTimeAndJids(),strLastTime= ") << lastTime << "\n";
    QString error;
    // Values pair with the column names by position: lastTime goes to version, jids to
    // concernjids. Reorder both lists together.
    if (!DBSql::upsert(currentDatabase(), QStringLiteral("myconcernjidlist"), QStringLiteral("uid"),
                       {QStringLiteral("version"), QStringLiteral("concernjids")}, uid, {lastTime, jids},
                       &error)) {
        IMLOG_ERROR << QStringLiteral("DBConcernJidList::updateTimeAndJids(),ERROR:更新时间信息失败.strVersion=")
                    << lastTime << QStringLiteral("，数据库错误:") << error << "\n";
    }
}
