/*
 * Reads and writes service-number rows in three tables of the database that currentDatabase()
 * gives. Reads of the service columns go through readRows, which selects one fixed column list;
 * toServiceData turns a row into the flat record, and toServiceNum builds the richer record from
 * that. Both save methods share saveTo and differ in the table and in how the subscription mark is
 * treated. The column list, the Column enum and the value lists in saveTo rely on one order, so a
 * new column has to be added to all of them.
 */
#include "db/DBServiceNumber.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"
#include "db/DBShared.h"

#include <QSqlQuery>

namespace {

// Names the columns for the SELECT in readRows and for the INSERT in saveTo, whose fifteen
// placeholders have to match the fifteen names.
const QString kServiceColumns = QStringLiteral(
    "servicecode,name,description,serviceicon,subtype,issub,isInteractive,menu,subject,contactWay,isFold,"
    "channelId,version,namePY,isOpenWaterMark");

// Bound per statement, and SQLite caps the number of bound values.
const int kCodesPerQuery = 500;

// Positions within kServiceColumns, from Code at 0 to WaterMark at 14. Moving a name here without
// moving its column makes toServiceData read the wrong field.
enum Column { Code, Name, Description, Icon, SubType, IsSub, Interactive, Menu, Subject, ContactWay, Fold,
              Channel, Version, NamePY, WaterMark };

// Needs a query that stands on a row of kServiceColumns. A flag is true only for its exact stored
// form, so NULL reads as false; isInteractive is kept as the text T or F, the other flags as 1 or
// 0.
DBServiceData toServiceData(const QSqlQuery& q)
{
    DBServiceData data;
    data.servicecode = q.value(Code).toString();
    data.name = q.value(Name).toString();
    data.description = q.value(Description).toString();
    data.serviceicon = q.value(Icon).toString();
    data.subtype = q.value(SubType).toInt();
    data.issub = q.value(IsSub).toInt() == 1;
    data.isInteractive = q.value(Interactive).toString() == QLatin1String("T");
    data.menu = q.value(Menu).toString();
    data.subject = q.value(Subject).toString();
    data.contactWay = q.value(ContactWay).toString();
    data.isFold = q.value(Fold).toInt() == 1;
    data.channelId = q.value(Channel).toString();
    data.version = versionOrNone(q.value(Version));
    data.namePY = q.value(NamePY).toString();
    data.isOpenWaterMark = q.value(WaterMark).toInt() == 1;
    return data;
}

// Goes through toServiceData, so column positions and flag rules are kept in one place.
CServiceNumData toServiceNum(const QSqlQuery& q)
{
    const DBServiceData row = toServiceData(q);
    CServiceNumData service;
    service.iServiceCode = row.servicecode;
    service.name = row.name;
    service.description = row.description;
    service.setIcon(row.serviceicon);
    service.subType = row.subtype;
    service.isSub = row.issub;
    service.isInteractive = row.isInteractive;
    // An empty menu is not handed to the setter, which leaves the new record's menu as
    // constructed; the channel id below is treated alike.
    if (!row.menu.isEmpty())
        service.setMenuJson(row.menu);
    service.subject = row.subject;
    service.contactWay = row.contactWay;
    service.fold = row.isFold;
    if (!row.channelId.isEmpty())
        service.channel.channelId = row.channelId;
    service.version = row.version;
    service.namePY = row.namePY;
    service.openWatermark = row.isOpenWaterMark;
    return service;
}

// Runs a read of the service-number columns and hands each row to take.
template <typename Take>
void readRows(const QString& tail, const QVariantList& values, Take take)
{
    // With a closed database or a refused statement take is not called, so callers can't tell a
    // failed read from one without rows.
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    // Both texts are filled in one pass, so a percent mark inside the tail is not taken for
    // another place. The tail becomes SQL as it stands; outside values belong in values, bound to
    // its question marks.
    if (!DBSql::run(query, QStringLiteral("SELECT %1 FROM %2").arg(kServiceColumns, tail), values))
        return;
    while (query.next())
        take(query);
}

// Subscribed rows are always inserted as subscribed and keep that mark on update.
bool saveTo(const QString& table, const DBServiceData& data, bool keepsSubscription)
{
    const QSqlDatabase db = currentDatabase();
    // The order follows the UPDATE assignments below and, apart from the missing servicecode and
    // issub, kServiceColumns.
    const QVariantList details{data.name,
                               data.description,
                               data.serviceicon,
                               data.subtype,
                               data.isInteractive ? QStringLiteral("T") : QStringLiteral("F"),
                               data.menu,
                               data.subject,
                               data.contactWay,
                               data.isFold ? 1 : 0,
                               data.channelId,
                               data.version,
                               data.namePY,
                               data.isOpenWaterMark ? 1 : 0};
    const int issub = keepsSubscription ? 1 : (data.issub ? 1 : 0);
    if (DBSql::hasRow(db, QStringLiteral("SELECT 1 FROM %1 WHERE servicecode = ?").arg(table), {data.servicecode})) {
        QString assignments = QStringLiteral(
            "name = ?, description = ?, serviceicon = ?, subtype = ?, isInteractive = ?, menu = ?, subject = ?, "
            "contactWay = ?, isFold = ?, channelId = ?, version = ?, namePY = ?, isOpenWaterMark = ?");
        QVariantList values = details;
        // A subscribed row's mark is left out of the assignments; for the local table it becomes
        // the last assignment, so its value has to come right before the servicecode of the WHERE
        // clause.
        if (!keepsSubscription) {
            assignments += QStringLiteral(", issub = ?");
            values.append(issub);
        }
        values.append(data.servicecode);
        return DBSql::exec(db, QStringLiteral("UPDATE %1 SET %2 WHERE servicecode = ?").arg(table, assignments),
                           values);
    }
    // Puts issub back at its column position: the code, then the first 4 details (name to
    // subtype), then issub, then the other 9 from isInteractive on, 1 + 4 + 1 + 9 = 15 values.
    QVariantList values{data.servicecode};
    values += details.mid(0, 4);
    values.append(issub);
    values += details.mid(4);
    return DBSql::exec(db,
                       QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(table, kServiceColumns),
                       values);
}

} // namespace

bool DBServiceNumber::saveSericeNum(const DBServiceData& data)
{
    return saveTo(QStringLiteral("servicenumber"), data, true);
}

bool DBServiceNumber::saveLocalServiceNumberData(const DBServiceData& data)
{
    return saveTo(QStringLiteral("localservicenumber"), data, false);
}

void DBServiceNumber::delSericeNum(QStringList codes)
{
    const QSqlDatabase db = currentDatabase();
    DBSql::Transaction transaction(db);
    // The deletes share one transaction and their results are not checked; a code without a row
    // simply deletes nothing.
    for (const QString& code : codes)
        DBSql::exec(db, QStringLiteral("DELETE FROM servicenumber WHERE servicecode = ?"), {code});
    transaction.commit();
}

void DBServiceNumber::saveServiceVersion(const QString& myJid, const QString& version)
{
    DBSql::upsert(currentDatabase(), QStringLiteral("servicenumberversion"), QStringLiteral("myjid"),
                  {QStringLiteral("version")}, myJid, {version});
}

QString DBServiceNumber::getServiceVersion(const QString& myJid)
{
    const QVariant value = DBSql::firstValue(
        currentDatabase(), QStringLiteral("SELECT version FROM servicenumberversion WHERE myjid = ?"), {myJid});
    return value.isValid() ? value.toString() : QStringLiteral("-1");
}

QList<CServiceNumData> DBServiceNumber::getAllServiceNumbers()
{
    QList<CServiceNumData> services;
    readRows(QStringLiteral("servicenumber"), {}, [&services](const QSqlQuery& q) {
        // A row without a code is left out, as it is in getServiceNumbersByCodes.
        if (!q.value(Code).toString().isEmpty())
            services.append(toServiceNum(q));
    });
    return services;
}

QMap<QString, CServiceNumData> DBServiceNumber::getServiceNumbersByCodes(QStringList codes)
{
    QMap<QString, CServiceNumData> services;
    // Splits the codes so that no statement binds more than kCodesPerQuery values: 1200 codes give
    // reads of 500, 500 and 200. An empty list runs no query and gives an empty map.
    for (int start = 0; start < codes.size(); start += kCodesPerQuery) {
        const QStringList chunk = codes.mid(start, kCodesPerQuery);
        QVariantList values;
        QStringList marks;
        for (const QString& code : chunk) {
            values.append(code);
            marks.append(QStringLiteral("?"));
        }
        readRows(QStringLiteral("servicenumber WHERE servicecode IN (%1)").arg(marks.join(QLatin1Char(','))),
                 values, [&services](const QSqlQuery& q) {
                     // Keyed by the code read from the row, so codes without a row have no entry
                     // and a code listed twice still gives one.
                     const QString code = q.value(Code).toString();
                     if (!code.isEmpty())
                         services.insert(code, toServiceNum(q));
                 });
    }
    return services;
}

bool DBServiceNumber::getLocalServiceNumberData(const QString& code, DBServiceData& out)
{
    bool found = false;
    readRows(QStringLiteral("localservicenumber WHERE servicecode = ?"), {code},
             [&out, &found](const QSqlQuery& q) {
                 // The read runs through all matching rows; the flag makes the first one count and
                 // leaves out untouched when none comes.
                 if (!found)
                     out = toServiceData(q);
                 found = true;
             });
    return found;
}

QVector<DBServiceData> DBServiceNumber::searchServiceNumbers(QString keyword)
{
    QVector<DBServiceData> rows;
    const QString pattern = DBSql::containsPattern(keyword);
    // The single arg call puts the escape clause after both LIKE terms, and the pattern is bound
    // twice because each question mark takes its own value.
    readRows(QStringLiteral("servicenumber WHERE name LIKE ?%1 OR namePY LIKE ?%1").arg(DBSql::kLikeEscape),
             {pattern, pattern}, [&rows](const QSqlQuery& q) { rows.append(toServiceData(q)); });
    return rows;
}
