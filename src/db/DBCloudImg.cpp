/*
 * Reads and writes one version text per user in two tables of the same layout. The public methods
 * choose the table, kCloud or kPromotion, and the message to log, while the local helpers run the
 * SQL. CommonFun::getUserId() is asked again on each call, so reads and writes follow a change of
 * user.
 */
#include "db/DBCloudImg.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"


namespace {

// A missing row and a stored empty version both come out as "-1", unlike
// DBChatAndQuickVersion::getVersion, which hands back a stored empty text.
QString readImgVersion(const QString& table)
{
    const QString value =
        DBSql::firstValue(currentDatabase(),
                          QStringLiteral("SELECT version FROM %1 WHERE myjid = ?").arg(table),
                          {CommonFun::getUserId()})
            .toString();
    return value.isEmpty() ? QStringLiteral("-1") : value;
}

// Does not look for an existing row first; writeImgVersion is the helper for a user who may
// already have one.
bool insertVersion(const QString& table, const QString& version, QString* error)
{
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("INSERT INTO %1 (myjid, version) VALUES (?, ?)").arg(table),
                       {CommonFun::getUserId(), version}, error);
}

bool writeImgVersion(const QString& table, const QString& version, QString* error)
{
    return DBSql::upsert(currentDatabase(), table, QStringLiteral("myjid"), {QStringLiteral("version")},
                         CommonFun::getUserId(), {version}, error);
}

// Called after a helper has returned false, with the error text that helper was given to fill.
void logVersionFailure(const QString& message, const QString& version, const QString& error)
{
    IMLOG_ERROR << message << version << QStringLiteral("，数据库错误:") << error << "\n";
}

// These names are placed directly into the SQL text, so they must match the tables exactly.
const QString kCloud = QStringLiteral("cloudimgversion");
const QString kPromotion = QStringLiteral("promotionimgversion");

} // namespace

QString DBCloudImg::getCloudImgVersion()
{
    return readImgVersion(kCloud);
}

QString DBCloudImg::getPromotionImgVersion()
{
    return readImgVersion(kPromotion);
}

void DBCloudImg::saveCloudImgVersion(const QString& version)
{
    QString error;
    if (!insertVersion(kCloud, version, &error))
        logVersionFailure(QStringLiteral("DBCloudImg::saveCloudImgVersion(),ERROR:保存strVersion失败.strVersion="),
                          version, error);
}

void DBCloudImg::savePromotionImgVersion(const QString& version)
{
    QString error;
    if (!insertVersion(kPromotion, version, &error))
        logVersionFailure(QStringLiteral("DBCloudImg::savePromotionImgVersion(),ERROR:保存strVersion失败.strVersion="),
                          version, error);
}

void DBCloudImg::updateCloudImgVersion(const QString& version)
{
    QString error;
    if (!writeImgVersion(kCloud, version, &error))
        logVersionFailure(QStringLiteral("DBCloudImg::updateCloudImgVersion(),ERROR:更新strVersion失败.strVersion="),
                          version, error);
}

void DBCloudImg::updatePromotionImgVersion(const QString& version)
{
    QString error;
    if (!writeImgVersion(kPromotion, version, &error))
        logVersionFailure(QStringLiteral("DBCloudImg::updatePromotionImgVersion(),ERROR:更新strVersion失败.strVersion="),
                          version, error);
}
