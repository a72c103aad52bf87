/*
 * Keeps synchronisation marks as key and text pairs in the table last_time, whose sessionId column
 * holds the fixed keys below. Times and versions share the same write and read helpers but differ
 * when nothing usable is stored: a time reads as "-1", a version as 0. Failed writes of a mark are
 * logged and not reported to the caller, which therefore can't tell that the old mark still
 * stands.
 */
#include "db/DBLastTime.h"

#include "common/CLogManger.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"


namespace {

// These texts are stored in the rows; changing one would leave the mark saved under the old key
// unread.
const QString kAllSession = QStringLiteral("all_session");
const QString kGroupTime = QStringLiteral("group_timestamp");
const QString kSessionSet = QStringLiteral("session_set");
const QString kBlackListVersion = QStringLiteral("myBlackList_version");
const QString kFavRoomsVersion = QStringLiteral("myFavRooms_version");
const QString kDuuMsgVersion = QStringLiteral("myDuuMsg_version");

// Replaces the mark under the key or adds it. The error text is optional, for callers that log it.
bool writeMark(const QString& key, const QString& value, QString* error = nullptr)
{
    return DBSql::upsert(currentDatabase(), QStringLiteral("last_time"), QStringLiteral("sessionId"),
                         {QStringLiteral("lastTime")}, key, {value}, error);
}

QVariant readMark(const QString& key)
{
    return DBSql::firstValue(currentDatabase(),
                             QStringLiteral("SELECT lastTime FROM last_time WHERE sessionId = ?"), {key});
}

// A missing row and an empty text both give "-1".
QString readTimeMark(const QString& key)
{
    const QString value = readMark(key).toString();
    return value.isEmpty() ? QStringLiteral("-1") : value;
}

// Parses the whole text as a decimal number: "42" gives 42, while "42x", an empty text or a
// missing row gives 0. A stored 0 therefore looks the same as no mark.
qint64 readVersionMark(const QString& key)
{
    bool ok = false;
    const qint64 version = readMark(key).toString().toLongLong(&ok, 10);
    return ok ? version : 0;
}

// Asks for the row, not its value: a mark stored as an empty text exists, although readTimeMark
// returns "-1" for it.
bool hasMark(const QString& key)
{
    return DBSql::hasRow(currentDatabase(),
                         QStringLiteral("SELECT 1 FROM last_time WHERE sessionId = ?"), {key});
}

} // namespace

// A plain insert that never replaces an earlier mark; updateLastTime is the call for a key that
// may already be there.
void DBLastTime::saveLastTime(const QString& strLastTime)
{
    QString error;
    if (!DBSql::exec(currentDatabase(),
                     QStringLiteral("INSERT INTO last_time (sessionId, lastTime) VALUES (?, ?)"),
                     {kAllSession, strLastTime}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBLastTime::saveLastTime(),ERROR:保存最后一次时间失败.strLastTime=")
                    << strLastTime << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

void DBLastTime::updateLastTime(const QString& strLastTime)
{
    IMLOG_INFO << QStringLiteral("enter DBLastTime::updateLastTime(),strLastTime= ") << strLastTime << "\n";
    QString error;
    if (!writeMark(kAllSession, strLastTime, &error)) {
        IMLOG_ERROR << QStringLiteral("DBLastTime::updateLastTime(),ERROR:更新时间信息失败.strLastTime=")
                    << strLastTime << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

QString DBLastTime::getLastTime()
{
    return readTimeMark(kAllSession);
}

void DBLastTime::updateLatestGroupTime(const QString& strLatestTime)
{
    if (!writeMark(kGroupTime, strLatestTime))
        IMLOG_ERROR << QStringLiteral("DBLastTime::updateLatestGroupTime error") << "\n";
}

QString DBLastTime::getLatestGroupTime()
{
    return readTimeMark(kGroupTime);
}

bool DBLastTime::isExistLatestGroupTime()
{
    return hasMark(kGroupTime);
}

void DBLastTime::updateLatestSessionSettingTime(const QString& strLatestTime)
{
    if (!writeMark(kSessionSet, strLatestTime))
        IMLOG_ERROR << "update sessionSet error" << "\n";
}

QString DBLastTime::getLatestSessionSettingTime()
{
    return readTimeMark(kSessionSet);
}

bool DBLastTime::isExistLatestSessionSettingTime()
{
    return hasMark(kSessionSet);
}

// Versions are written in base 10, the base readVersionMark parses.
void DBLastTime::saveMyBlackListVersion(qint64 version)
{
    if (!writeMark(kBlackListVersion, QString::number(version, 10)))
        IMLOG_ERROR << "DBLastTime::saveMyBlackListVersion error" << "\n";
}

qint64 DBLastTime::getMyBlackListVersion()
{
    return readVersionMark(kBlackListVersion);
}

void DBLastTime::saveMyFavRoomsVersion(qint64 nVersion)
{
    if (!writeMark(kFavRoomsVersion, QString::number(nVersion, 10)))
        IMLOG_ERROR << "DBLastTime::saveMyFavRoomsVersion error" << "\n";
}

qint64 DBLastTime::getMyFavRoomsVersion()
{
    return readVersionMark(kFavRoomsVersion);
}

// Stands for the state of the messages in DBDuuMsg but writes none of them; storing the messages
// is a separate call.
void DBLastTime::saveMyDuuMsgVersion(qint64 version)
{
    if (!writeMark(kDuuMsgVersion, QString::number(version, 10)))
        IMLOG_ERROR << "DBLastTime::saveMyDuuMsgVersion error" << "\n";
}

qint64 DBLastTime::getMyDuuMsgVersion()
{
    return readVersionMark(kDuuMsgVersion);
}
