/*
 * Holds one text value in the database, the lastTime of the "all_dingsession" row. Both writers
 * return nothing and report a failure only in the log, so a caller that must know the result has
 * to read the value back.
 */
#include "db/DBDingLastTime.h"

#include "common/CLogManger.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"


namespace {
const QString kAllDingSession = QStringLiteral("all_dingsession");
}

QString DBDingLastTime::getLastTime()
{
    const QString value =
        DBSql::firstValue(currentDatabase(),
                          QStringLiteral("SELECT lastTime FROM dingmsglasttime WHERE sessionId = ?"),
                          {kAllDingSession})
            .toString();
    // toString() turns a missing row, a NULL and an empty text into the same empty string, so one
    // test covers all three; a stored "0" is returned unchanged.
    return value.isEmpty() ? QStringLiteral("-1") : value;
}

void DBDingLastTime::saveLastTime(const QString& strLastTime)
{
    QString error;
    if (!DBSql::exec(currentDatabase(),
                     QStringLiteral("INSERT INTO dingmsglasttime (sessionId, lastTime) VALUES (?, ?)"),
                     {kAllDingSession, strLastTime}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBDingLastTime::saveLastTime(),ERROR:保存时间信息失败.strLastTime=")
                    << strLastTime << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

void DBDingLastTime::updateLastTime(const QString& strLastTime)
{
    QString error;
    if (!DBSql::upsert(currentDatabase(), QStringLiteral("dingmsglasttime"), QStringLiteral("sessionId"),
                       {QStringLiteral("lastTime")}, kAllDingSession, {strLastTime}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBDingLastTime::updateLastTime(),ERROR:更新时间信息失败.strLastTime=")
                    << strLastTime << QStringLiteral("，数据库错误:") << error << "\n";
    }
}
