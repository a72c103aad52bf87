#include "db/DBSessionSetting.h"

#include "common/CLogManger.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"
#include "db/DBShared.h"

#include <QSqlQuery>

namespace {

const QString kSelect = QStringLiteral("SELECT sessionJid, isTop, isNotHint FROM sessionsetting");

SessionSettingData settingFromRow(const QSqlQuery& query)
{
    SessionSettingData data;
    data.sessionJid = query.value(0).toString();
    data.isTop = query.value(1).toString() == QLatin1String("T");
    data.isNotHint = query.value(2).toString() == QLatin1String("T");
    return data;
}

QList<SessionSettingData> readSettings(const QString& sql, const QVariantList& values = {})
{
    QList<SessionSettingData> settings;
    DBSql::forEachRow(currentDatabase(), sql, values,
                      [&](const QSqlQuery& query) { settings.append(settingFromRow(query)); });
    return settings;
}

bool hasSetting(const QString& jid)
{
    return DBSql::hasRow(currentDatabase(), kSelect + QStringLiteral(" WHERE sessionJid = ?"), {jid});
}

} // namespace

void DBSessionSetting::saveSettingData(const SessionSettingData& settingData)
{
    if (settingData.sessionJid.isEmpty())
        return;
    if (!settingData.isTop && !settingData.isNotHint) {
        deleteSessionSetting(settingData.sessionJid);
        return;
    }
    if (hasSetting(settingData.sessionJid)) {
        updateSettingData(settingData);
        return;
    }
    QString error;
    if (!DBSql::exec(currentDatabase(),
                     QStringLiteral("INSERT INTO sessionsetting (sessionJid, isTop, isNotHint) VALUES(?, ?, ?)"),
                     {settingData.sessionJid, flagText(settingData.isTop), flagText(settingData.isNotHint)},
                     &error)) {
        IMLOG_ERROR << QStringLiteral("DBSessionSetting::saveSettingData(),ERROR:保存会话设置信息.sessionJid=")
                    << settingData.sessionJid << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

void DBSessionSetting::updateSettingData(const SessionSettingData& sessionSettingData)
{
    if (sessionSettingData.sessionJid.isEmpty())
        return;
    if (!sessionSettingData.isTop && !sessionSettingData.isNotHint) {
        deleteSessionSetting(sessionSettingData.sessionJid);
        return;
    }
    if (!hasSetting(sessionSettingData.sessionJid)) {
        saveSettingData(sessionSettingData);
        return;
    }
    DBSql::exec(currentDatabase(),
                QStringLiteral("UPDATE sessionsetting SET isTop = ?, isNotHint = ? WHERE sessionJid = ?"),
                {flagText(sessionSettingData.isTop), flagText(sessionSettingData.isNotHint),
                 sessionSettingData.sessionJid});
}

void DBSessionSetting::deleteSessionSetting(const QString& strSessionJid)
{
    if (strSessionJid.isEmpty() || !hasSetting(strSessionJid))
        return;
    QString error;
    if (!DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM sessionsetting WHERE sessionJid = ?"),
                     {strSessionJid}, &error)) {
        IMLOG_ERROR << QStringLiteral("DBSessionSetting::deleteSessionSetting(),ERROR:删除会话设置信息失败.sessionJid=")
                    << strSessionJid << QStringLiteral("，数据库错误:") << error << "\n";
    }
}

SessionSettingData DBSessionSetting::getSettingData(const QString& strSessionJid)
{
    if (strSessionJid.isEmpty())
        return SessionSettingData();
    const QList<SessionSettingData> found =
        readSettings(kSelect + QStringLiteral(" WHERE sessionJid = ?"), {strSessionJid});
    return found.isEmpty() ? SessionSettingData() : found.first();
}

QMap<QString, SessionSettingData> DBSessionSetting::getAllSettingData()
{
    QMap<QString, SessionSettingData> settings;
    for (const SessionSettingData& data : readSettings(kSelect))
        settings.insert(data.sessionJid, data);
    return settings;
}

bool DBSessionSetting::hasSettingData()
{
    return DBSql::hasRow(currentDatabase(), kSelect);
}
