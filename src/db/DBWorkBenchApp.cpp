/*
 * Reads and writes the workbench tables of the current basic-data database through static methods
 * that keep no state of their own. Names, links and icons of desk applications live in
 * applicationinfonew, while mydeskrolerelation, mydeskpopular and mydeskcenter hold the placement
 * and are joined to it by appcode. A placement without a catalogue row is therefore left out of
 * the reads, so the catalogue has to be saved too. The recommended list and the app-number tables
 * carry their own copies and need no join. The application reads go through readApps, which
 * matches columns to fields by position.
 */
#include "db/DBWorkBenchApp.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBSql.h"
#include "db/DBShared.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

int flag(bool on)
{
    return on ? 1 : 0;
}

int flag(int value)
{
    return value != 0 ? 1 : 0;
}

// The table name goes in through arg because SQL cannot bind an identifier, so it must be a fixed
// name from this file; the code itself is bound to the placeholder.
bool hasCode(const QString& table, const QString& appCode)
{
    return DBSql::hasRow(currentDatabase(),
                         QStringLiteral("SELECT 1 FROM %1 WHERE appcode = ?").arg(table), {appCode});
}

// The version column of a role's list; empty for a type that has none there.
QString roleVersionColumn(int nGroupType)
{
    // Type 1 has no column here since the popular version has its own table. getWorkBenchVersion
    // pastes the result into SQL text, so it must stay one of these literals; both callers test
    // isEmpty() and stop there.
    switch (nGroupType) {
    case 0: return QStringLiteral("recommendversion");
    case 2: return QStringLiteral("commonversion");
    case 3: return QStringLiteral("centerversion");
    default: return QString();
    }
}

// Runs a read and hands each row to fill, which gets a fresh record.
template <typename Fill>
QVector<DBApplicationDataNew> readApps(const QString& sql, const QVariantList& values, Fill fill)
{
    // A closed database or a failed query gives the same empty list as a table without rows, so
    // the caller cannot tell them apart.
    QVector<DBApplicationDataNew> apps;
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen())
        return apps;
    QSqlQuery query(db);
    if (!DBSql::run(query, sql, values))
        return apps;
    while (query.next()) {
        DBApplicationDataNew app;
        fill(query, app);
        apps.append(app);
    }
    return apps;
}

// The catalogue columns that the joined desk reads start with.
void fillCatalogue(const QSqlQuery& query, DBApplicationDataNew& app)
{
    // Indexes 0 to 6 are taken here, so a joined read has to select these seven columns first, in
    // this order, and starts its own at 7.
    app.appcode = query.value(0).toString();
    app.name = query.value(1).toString();
    app.description = query.value(2).toString();
    app.pcappurl = query.value(3).toString();
    app.appicon = query.value(4).toString();
    app.grouptype = query.value(5).toInt();
    app.innerbrower = query.value(6).toInt() == 1;
}

// One list serves reading and writing: readAppNumbers relies on its order, with appcode at index 0
// and appcontactway at 17, and saveRecommendApplication splits it at the commas and drops the
// first name. A blank after a comma would become part of a column name, and a new column needs its
// entry at the same position in both methods.
const QString kAppNumberColumns = QStringLiteral(
    "appcode,name,description,pcappurl,appicon,isimutable,isshowname,isbindservice,parentid,grouptype,"
    "level,sortid,remindversion,istip,isdelete,appmenuname,appsubject,appcontactway");

// Rows marked as deleted are returned as well, since there is no WHERE; the caller has to look at
// isdelete.
QVector<DBApplicationDataNew> readAppNumbers(const QString& table)
{
    return readApps(QStringLiteral("SELECT %1 FROM %2").arg(kAppNumberColumns, table), {},
                    [](const QSqlQuery& q, DBApplicationDataNew& app) {
                        app.appcode = q.value(0).toString();
                        app.name = q.value(1).toString();
                        app.description = q.value(2).toString();
                        app.pcappurl = q.value(3).toString();
                        app.appicon = q.value(4).toString();
                        // Only a stored 1 counts here, so 2 reads as 0, whereas istip and isdelete
                        // below go through flag and read 2 as 1.
                        app.isimutable = q.value(5).toInt() == 1 ? 1 : 0;
                        app.isshowname = q.value(6).toInt() == 1 ? 1 : 0;
                        app.isbindservice = q.value(7).toInt() == 1;
                        app.parentid = q.value(8).toString();
                        app.grouptype = q.value(9).toInt();
                        app.level = q.value(10).toInt();
                        app.sortid = q.value(11).toString();
                        app.remindversion = q.value(12).toInt();
                        app.istip = flag(q.value(13).toInt());
                        app.isdelete = flag(q.value(14).toInt());
                        app.appmenuname = q.value(15).toString();
                        app.appsubject = q.value(16).toString();
                        app.appcontactway = q.value(17).toString();
                    });
}

// The row stays in the table and is still read, now with isdelete 1. Both columns change in one
// statement, so no reader sees a freshly deleted entry that still has its tip.
bool markAppNumberDeleted(const QString& table, const QString& appCode)
{
    return DBSql::exec(currentDatabase(),
                       QStringLiteral("UPDATE %1 SET isdelete = 1, istip = 0 WHERE appcode = ?").arg(table),
                       {appCode});
}

} // namespace

// Keyed by appcode alone, so one catalogue row is shared by the lists and roles that show the
// application; saving it for one role changes its name, link and icon for the others too.
bool DBWorkBenchApp::saveApplication(const DBApplicationDataNew& app)
{
    return DBSql::upsert(currentDatabase(), QStringLiteral("applicationinfonew"), QStringLiteral("appcode"),
                         {QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("pcappurl"),
                          QStringLiteral("appicon"), QStringLiteral("grouptype"), QStringLiteral("innerbrower")},
                         app.appcode,
                         {app.name, app.description, app.pcappurl, app.appicon, app.grouptype,
                          flag(app.innerbrower)});
}

bool DBWorkBenchApp::saveWorkBenchAllAplication(const QString& roleId, const DBApplicationDataNew& app,
                                                int nGroupType)
{
    // Recommended entries skip the catalogue: mydeskrecommend has its own name, icon and link
    // columns and is read without a join.
    if (nGroupType == 0)
        return saveDeskRecommendApplication(roleId, app);
    // Refused before anything is written; otherwise type 4 would fall through and be stored as a
    // role relation.
    if (nGroupType < 1 || nGroupType > 3)
        return false;
    // The catalogue row comes first because the desk reads join on it; if it fails, no placement
    // is written.
    if (!saveApplication(app))
        return false;
    if (nGroupType == 1)
        return savePopularApplication(app);
    return saveRoleRelationApplication(roleId, app, nGroupType);
}

bool DBWorkBenchApp::savePopularApplication(const DBApplicationDataNew& app)
{
    if (!app.inpopular)
        return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM mydeskpopular WHERE appcode = ?"),
                           {app.appcode});
    return DBSql::upsert(currentDatabase(), QStringLiteral("mydeskpopular"), QStringLiteral("appcode"),
                         {QStringLiteral("popularindex"), QStringLiteral("version"), QStringLiteral("remind"),
                          QStringLiteral("istip"), QStringLiteral("infolder"), QStringLiteral("foldername"),
                          QStringLiteral("folderindex")},
                         app.appcode,
                         {app.popularindex, app.version, flag(app.remind), flag(app.istip),
                          flag(app.infolder), app.foldername, app.folderindex});
}

bool DBWorkBenchApp::saveDeskRecommendApplication(const QString& roleId, const DBApplicationDataNew& app)
{
    // Both parts of the key must be present, or a row would be stored that delApplicationInRole
    // refuses to remove.
    if (roleId.isEmpty() || app.appcode.isEmpty())
        return false;
    return DBSql::upsert(currentDatabase(), QStringLiteral("mydeskrecommend"),
                         QStringList{QStringLiteral("roleid"), QStringLiteral("appcode")},
                         {QStringLiteral("name"), QStringLiteral("appicon"), QStringLiteral("pcappurl"),
                          QStringLiteral("orderindex"), QStringLiteral("innerbrower")},
                         QVariantList{roleId, app.appcode},
                         {app.name, app.appicon, app.pcappurl, app.orderindex, flag(app.innerbrower)});
}

bool DBWorkBenchApp::saveRoleRelationApplication(const QString& roleId, const DBApplicationDataNew& app,
                                                 int nGroupType)
{
    if (roleId.isEmpty())
        return false;
    const QSqlDatabase db = currentDatabase();
    // Two record fields share the commonparentid column: type 2 stores commonparentid, type 3
    // stores parentid. getWorkBenchApplications makes the reverse choice, so an entry has to be
    // read with the type it was saved with to get its parent back in the same field.
    const QString parent = nGroupType == 2 ? app.commonparentid : app.parentid;
    // These eight values follow the column order from commonparentid to folderindex and are shared
    // by both statements. The UPDATE puts inpopular before them and the two keys after, the INSERT
    // puts the keys and a 0 before; either way makes 11 values for 11 placeholders.
    const QVariantList placement{parent,           app.orderindex,    app.version,
                                 flag(app.remind), flag(app.istip),   flag(app.infolder),
                                 app.foldername,   app.folderindex};
    if (DBSql::hasRow(db, QStringLiteral("SELECT 1 FROM mydeskrolerelation WHERE roleid = ? AND appcode = ?"),
                      {roleId, app.appcode})) {
        return DBSql::exec(db,
                           QStringLiteral("UPDATE mydeskrolerelation SET inpopular = ?, commonparentid = ?, "
                                          "commonindex = ?, version = ?, remind = ?, istip = ?, infolder = ?, "
                                          "foldername = ?, folderindex = ? WHERE roleid = ? AND appcode = ?"),
                           QVariantList{flag(app.inpopular)} + placement + QVariantList{roleId, app.appcode});
    }
    // The literal 0 is inpopular: a record that arrives with the mark set is still inserted
    // unmarked, and a second save of the same record takes the UPDATE branch and sets it to 1.
    return DBSql::exec(db,
                       QStringLiteral("INSERT INTO mydeskrolerelation (roleid, appcode, inpopular, commonparentid, "
                                      "commonindex, version, remind, istip, infolder, foldername, folderindex) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList{roleId, app.appcode, 0} + placement);
}

bool DBWorkBenchApp::saveWorkBenchAllCenterApplication(const DBApplicationDataNew& app)
{
    saveApplication(app);
    return DBSql::upsert(currentDatabase(), QStringLiteral("mydeskcenter"), QStringLiteral("appcode"),
                         {QStringLiteral("orderindex"), QStringLiteral("parentappcode")}, app.appcode,
                         {app.orderindex, app.parentid});
}

bool DBWorkBenchApp::delApplicationInRole(const QString& roleId, const QString& appCode, int nType)
{
    if (roleId.isEmpty() || appCode.isEmpty())
        return false;
    const QSqlDatabase db = currentDatabase();
    if (nType == 0)
        return DBSql::exec(db, QStringLiteral("DELETE FROM mydeskrecommend WHERE roleid = ? AND appcode = ?"),
                           {roleId, appCode});
    // Only the mark changes; the row stays, as it still carries the role's common or centre
    // placement.
    if (nType == 1)
        return DBSql::exec(db,
                           QStringLiteral("UPDATE mydeskrolerelation SET inpopular = 0 "
                                          "WHERE roleid = ? AND appcode = ?"),
                           {roleId, appCode});
    // This must run before the checks below, otherwise the role's own row would count as showing
    // the application and the catalogue row would stay.
    bool ok = DBSql::exec(db, QStringLiteral("DELETE FROM mydeskrolerelation WHERE roleid = ? AND appcode = ?"),
                          {roleId, appCode});
    // The catalogue row goes only when no role, nor the popular list or the centre, shows it.
    const bool stillShown = hasCode(QStringLiteral("mydeskrolerelation"), appCode)
        || hasCode(QStringLiteral("mydeskpopular"), appCode) || hasCode(QStringLiteral("mydeskcenter"), appCode);
    // mydeskrecommend is not asked, since its rows do not use the catalogue. For an application
    // placed in two roles, removal from the first leaves the second role's row, so the catalogue
    // row stays; removal from the second then takes it away too, if the application is neither
    // popular nor in the centre.
    if (!stillShown)
        ok = DBSql::exec(db, QStringLiteral("DELETE FROM applicationinfonew WHERE appcode = ?"), {appCode});
    return ok;
}

bool DBWorkBenchApp::delApplicationInCenter(const QString& appCode)
{
    if (appCode.isEmpty())
        return false;
    // Leaves the catalogue row in place even if no list shows the application any more; the check
    // in delApplicationInRole has no counterpart here.
    return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM mydeskcenter WHERE appcode = ?"), {appCode});
}

bool DBWorkBenchApp::clearPopularApplications()
{
    return DBSql::exec(currentDatabase(), QStringLiteral("DELETE FROM mydeskpopular"));
}

QVector<DBApplicationDataNew> DBWorkBenchApp::getWorkBenchApplications(const QString& roleId, int nGroupType)
{
    // Tested before the role because the popular list needs none; an empty roleId is accepted for
    // type 1 only.
    if (nGroupType == 1)
        return getPopularApplications();
    if (roleId.isEmpty())
        return {};
    if (nGroupType == 0) {
        return readApps(QStringLiteral("SELECT appcode, name, appicon, pcappurl, orderindex, innerbrower "
                                       "FROM mydeskrecommend WHERE roleid = ?"),
                        {roleId}, [](const QSqlQuery& q, DBApplicationDataNew& app) {
                            app.appcode = q.value(0).toString();
                            app.name = q.value(1).toString();
                            app.appicon = q.value(2).toString();
                            app.pcappurl = q.value(3).toString();
                            app.orderindex = q.value(4).toInt();
                            app.innerbrower = q.value(5).toInt() == 1;
                        });
    }
    if (nGroupType != 2 && nGroupType != 3)
        return {};
    // Types 2 and 3 get the same rows, as nothing in the query depends on the type; it decides
    // only which field receives column 7, the parent.
    return readApps(
        QStringLiteral("SELECT a.appcode, a.name, a.description, a.pcappurl, a.appicon, a.grouptype, "
                       "a.innerbrower, b.commonparentid, b.popularparentid, b.commonindex, b.popularindex, "
                       "b.inpopular, b.version, b.remind, b.istip, b.infolder, b.foldername, b.folderindex "
                       "FROM applicationinfonew a, mydeskrolerelation b "
                       "WHERE a.appcode = b.appcode AND b.roleid = ?"),
        {roleId}, [nGroupType](const QSqlQuery& q, DBApplicationDataNew& app) {
            fillCatalogue(q, app);
            (nGroupType == 2 ? app.commonparentid : app.parentid) = q.value(7).toString();
            app.popularparentid = q.value(8).toString();
            app.orderindex = q.value(9).toInt();
            app.popularindex = q.value(10).toInt();
            app.inpopular = q.value(11).toInt() == 1;
            app.version = q.value(12).toString();
            app.remind = q.value(13).toInt() == 1;
            app.istip = q.value(14).toInt() == 1 ? 1 : 0;
            app.infolder = q.value(15).toInt() == 1;
            app.foldername = q.value(16).toString();
            app.folderindex = q.value(17).toInt();
        });
}

QVector<DBApplicationDataNew> DBWorkBenchApp::getPopularApplications()
{
    return readApps(
        QStringLiteral("SELECT a.appcode, a.name, a.description, a.pcappurl, a.appicon, a.grouptype, "
                       "a.innerbrower, b.popularindex, b.version, b.remind, b.istip, b.infolder, b.foldername, "
                       "b.folderindex FROM applicationinfonew a, mydeskpopular b WHERE a.appcode = b.appcode"),
        {}, [](const QSqlQuery& q, DBApplicationDataNew& app) {
            fillCatalogue(q, app);
            app.popularindex = q.value(7).toInt();
            app.version = q.value(8).toString();
            app.remind = q.value(9).toInt() == 1;
            app.istip = q.value(10).toInt() == 1 ? 1 : 0;
            app.infolder = q.value(11).toInt() == 1;
            app.foldername = q.value(12).toString();
            app.folderindex = q.value(13).toInt();
            // The query selects no mark, since being in mydeskpopular is what makes an application
            // popular. Setting it here lets the record be passed back to savePopularApplication,
            // which would delete the row if the mark were off.
            app.inpopular = true;
        });
}

QVector<DBApplicationDataNew> DBWorkBenchApp::getCenterApplications()
{
    return readApps(
        QStringLiteral("SELECT a.appcode, a.name, a.description, a.pcappurl, a.appicon, a.grouptype, "
                       "a.innerbrower, b.orderindex, b.parentappcode "
                       "FROM applicationinfonew a, mydeskcenter b WHERE a.appcode = b.appcode"),
        {}, [](const QSqlQuery& q, DBApplicationDataNew& app) {
            fillCatalogue(q, app);
            app.orderindex = q.value(7).toInt();
            app.parentid = q.value(8).toString();
        });
}

bool DBWorkBenchApp::saveWorkBenchVersion(const QString& roleId, int nGroupType, const QString& version)
{
    if (nGroupType == 1)
        return savePopularVersion(version);
    const QString column = roleVersionColumn(nGroupType);
    if (roleId.isEmpty() || column.isEmpty())
        return false;
    // A role's row has a version column for each of types 0, 2 and 3; only the column of the given
    // type is passed, so the three are saved separately.
    return DBSql::upsert(currentDatabase(), QStringLiteral("mydeskroleversion"), QStringLiteral("roleid"),
                         {column}, roleId, {version});
}

bool DBWorkBenchApp::savePopularVersion(const QString& version)
{
    return DBSql::upsert(currentDatabase(), QStringLiteral("mydeskpopularversion"), QStringList(),
                         {QStringLiteral("popularversion")}, QVariantList(), {version});
}

bool DBWorkBenchApp::saveWorkBenchCenterVersion(const QString& version)
{
    // This version belongs to the application centre as a whole and has its own table; the
    // centerversion column of mydeskroleversion is the one for type 3 of a role.
    return DBSql::upsert(currentDatabase(), QStringLiteral("mydeskcenterversion"), QStringList(),
                         {QStringLiteral("centerversion")}, QVariantList(), {version});
}

QString DBWorkBenchApp::getWorkBenchVersion(const QString& roleId, int nGroupType)
{
    if (nGroupType == 1)
        return getPopularVersion();
    const QString column = roleVersionColumn(nGroupType);
    if (roleId.isEmpty() || column.isEmpty())
        return QStringLiteral("-1");
    return versionOrNone(DBSql::firstValue(
        currentDatabase(), QStringLiteral("SELECT %1 FROM mydeskroleversion WHERE roleid = ?").arg(column),
        {roleId}));
}

QString DBWorkBenchApp::getPopularVersion()
{
    return versionOrNone(
        DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT popularversion FROM mydeskpopularversion")));
}

QString DBWorkBenchApp::getWorkBenchCenterVersion()
{
    return versionOrNone(
        DBSql::firstValue(currentDatabase(), QStringLiteral("SELECT centerversion FROM mydeskcenterversion")));
}

bool DBWorkBenchApp::updateApplicationTip(const QString& roleId, const QString& appCode, bool bIsTip)
{
    if (roleId.isEmpty() || appCode.isEmpty())
        return false;
    const QSqlDatabase db = currentDatabase();
    // An UPDATE that matches no row is no error in SQL, so this check is what gives false for an
    // application the role does not have.
    if (!DBSql::hasRow(db, QStringLiteral("SELECT 1 FROM mydeskrolerelation WHERE roleid = ? AND appcode = ?"),
                       {roleId, appCode}))
        return false;
    return DBSql::exec(db, QStringLiteral("UPDATE mydeskrolerelation SET istip = ? WHERE roleid = ? AND appcode = ?"),
                       {flag(bIsTip), roleId, appCode});
}

bool DBWorkBenchApp::saveRecommendApplication(const DBApplicationDataNew& app)
{
    // mid(1) drops appcode, which is the key, and leaves 17 names for the 17 values. The literal 0
    // is the fourteenth, isdelete, so saving an entry again brings it back whatever the record's
    // own isdelete says.
    return DBSql::upsert(
        currentDatabase(), QStringLiteral("appnumberrecomend"), QStringLiteral("appcode"),
        kAppNumberColumns.split(QLatin1Char(',')).mid(1),
        app.appcode,
        {app.name, app.description, app.pcappurl, app.appicon, flag(app.isimutable), flag(app.isshowname),
         flag(app.isbindservice), app.parentid, app.grouptype, app.level, app.sortid, app.remindversion,
         flag(app.istip), 0, app.appmenuname, app.appsubject, app.appcontactway});
}

bool DBWorkBenchApp::delRecommendApplication(const QString& appCode)
{
    return markAppNumberDeleted(QStringLiteral("appnumberrecomend"), appCode);
}

bool DBWorkBenchApp::delCommonApplication(const QString& appCode)
{
    return markAppNumberDeleted(QStringLiteral("appnumbercommon"), appCode);
}

QVector<DBApplicationDataNew> DBWorkBenchApp::getCommonApplications()
{
    return readAppNumbers(QStringLiteral("appnumbercommon"));
}

QVector<DBApplicationDataNew> DBWorkBenchApp::getRecommendApplications()
{
    return readAppNumbers(QStringLiteral("appnumberrecomend"));
}

void DBWorkBenchApp::saveAppNumberInfoVersion(const QString& myJid, const QString& version)
{
    DBSql::upsert(currentDatabase(), QStringLiteral("appnumberinfoversion"), QStringLiteral("myjid"),
                  {QStringLiteral("version")}, myJid, {version});
}

QString DBWorkBenchApp::getAppNumberInfoVersion(const QString& myJid)
{
    // Does not go through versionOrNone, which would turn a stored empty text into "-1" as well.
    const QVariant value = DBSql::firstValue(
        currentDatabase(), QStringLiteral("SELECT version FROM appnumberinfoversion WHERE myjid = ?"), {myJid});
    return value.isValid() ? value.toString() : QStringLiteral("-1");
}

bool DBWorkBenchApp::updateApplication(const QString& appCode, bool bIsTip)
{
    // Touches appnumbercommon only, so the same code in the recommended table keeps its tip.
    // Unlike updateApplicationTip there is no check for the row, and an unknown code changes
    // nothing.
    return DBSql::exec(currentDatabase(), QStringLiteral("UPDATE appnumbercommon SET istip = ? WHERE appcode = ?"),
                       {flag(bIsTip), appCode});
}

void DBWorkBenchApp::saveBrowserHistory(const QList<BrowserHistoryData>& listHistory)
{
    const QSqlDatabase db = currentDatabase();
    // One transaction around the loop spares SQLite a commit for each page. browerUrl is the key,
    // so a page visited again gets a new title and date instead of a second row.
    DBSql::Transaction transaction(db);
    for (const BrowserHistoryData& page : listHistory) {
        DBSql::upsert(db, QStringLiteral("mydeskbrowerhistory"), QStringLiteral("browerUrl"),
                      {QStringLiteral("browerTitle"), QStringLiteral("browerDate")}, page.browerUrl,
                      {page.browerTitle, page.browerDate});
    }
    transaction.commit();
}

QList<BrowserHistoryData> DBWorkBenchApp::getBrowserHistory()
{
    QList<BrowserHistoryData> pages;
    const QSqlDatabase db = currentDatabase();
    if (!db.isOpen())
        return pages;
    QSqlQuery query(db);
    // The ORDER BY compares text, where "9" ranks above "10", so dates need a fixed-width form
    // with the largest unit first to come out newest first. The limit affects reading only: of 12
    // stored pages, two are left out but stay in the table.
    if (!DBSql::run(query, QStringLiteral("SELECT browerUrl, browerTitle, browerDate FROM mydeskbrowerhistory "
                                          "ORDER BY browerDate DESC LIMIT 10")))
        return pages;
    while (query.next())
        pages.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return pages;
}

void DBWorkBenchApp::saveApplicationTaskList(const QMap<QString, QString>& mapAppTaskList)
{
    const QSqlDatabase db = currentDatabase();
    DBSql::Transaction transaction(db);
    for (auto it = mapAppTaskList.cbegin(); it != mapAppTaskList.cend(); ++it) {
        // An empty menu name is skipped, not stored, so it does not clear an existing entry; that
        // takes delApplicationTaskList.
        if (it.key().isEmpty() || it.value().isEmpty())
            continue;
        DBSql::upsert(db, QStringLiteral("applicationtasklistnew"), QStringLiteral("appCode"),
                      {QStringLiteral("menuName")}, it.key(), {it.value()});
    }
    transaction.commit();
}

void DBWorkBenchApp::delApplicationTaskList(const QStringList& appTaskList)
{
    const QSqlDatabase db = currentDatabase();
    DBSql::Transaction transaction(db);
    for (const QString& code : appTaskList) {
        if (!code.isEmpty())
            DBSql::exec(db, QStringLiteral("DELETE FROM applicationtasklistnew WHERE appCode = ?"), {code});
    }
    transaction.commit();
}

QMap<QString, QString> DBWorkBenchApp::getApplicationTaskList()
{
    // QMap sorts by key, so the entries come out by application code and not in the order they
    // were saved.
    return DBSql::textMap(currentDatabase(), QStringLiteral("SELECT appCode, menuName FROM applicationtasklistnew"));
}

bool DBWorkBenchApp::isApplicationTaskExist(const QString& appCode)
{
    if (appCode.isEmpty())
        return false;
    return DBSql::hasRow(currentDatabase(), QStringLiteral("SELECT 1 FROM applicationtasklistnew WHERE appCode = ?"),
                         {appCode});
}
