/*
 * Keeps three version texts per jid in one row, with a column for each kind. columnOf turns the
 * kind into an index into kVersionColumns, and both methods check that index before they run SQL.
 */
#include "db/DBChatAndQuickVersion.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"

#include <QStringList>

namespace {

// The order must match the indexes returned by columnOf.
const QStringList kVersionColumns{QStringLiteral("ChatSumVersion"), QStringLiteral("QuickRplyVersion"),
                           QStringLiteral("ChnelQuickRplyVersion")};

// Index of the kind's column; -1 for another kind.
int columnOf(const QString& kind)
{
    if (kind == QLatin1String("0"))
        return 0;
    if (kind == QLatin1String("1"))
        return 1;
    if (kind == QLatin1String("2"))
        return 2;
    return -1;
}

} // namespace

void DBChatAndQuickVersion::saveVersion(const QString& jid, const QString& kind, const QString& version)
{
    const int column = columnOf(kind);
    if (column < 0)
        return;
    const QSqlDatabase db = currentDatabase();
    // An existing row has just the chosen column changed, so the versions of the other two kinds
    // survive.
    if (DBSql::hasRow(db, QStringLiteral("SELECT 1 FROM cs_chatandquickversion WHERE jid = ?"), {jid})) {
        DBSql::exec(db, QStringLiteral("UPDATE cs_chatandquickversion SET %1 = ? WHERE jid = ?").arg(kVersionColumns.at(column)),
                    {version, jid});
        return;
    }
    QVariantList values{jid, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    // Slot 0 holds the jid, hence the + 1: kind "2" gives column 2 and values[3], so the row
    // becomes jid, "0", "0", version.
    values[column + 1] = version;
    DBSql::exec(db,
                QStringLiteral("INSERT INTO cs_chatandquickversion (jid, %1) VALUES (?, ?, ?, ?)")
                    .arg(kVersionColumns.join(QStringLiteral(", "))),
                values);
}

QString DBChatAndQuickVersion::getVersion(const QString& jid, QString kind)
{
    const int column = columnOf(kind);
    // The -1 has to be caught here, as it is no valid index for kVersionColumns.at().
    if (column < 0)
        return QStringLiteral("-1");
    const QVariant value = DBSql::firstValue(
        currentDatabase(),
        QStringLiteral("SELECT %1 FROM cs_chatandquickversion WHERE jid = ?").arg(kVersionColumns.at(column)), {jid});
    return value.isValid() ? value.toString() : QStringLiteral("-1");
}
