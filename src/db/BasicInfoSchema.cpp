/*
 * Brings the tables, columns and indexes of the basic-data database up to the current shape on the
 * connection that currentDatabase() hands out. One static list of definitions drives it:
 * ensureTable looks a name up, probes the file, and either creates the table or adds the columns
 * it lacks, so no stored schema number is needed. Its Outcome tells a few callers whether to seed
 * a mark, repair old rows or move data. The order matters in createBasicInfoTables, where later
 * steps read or fill tables made earlier. A statement that fails does not stop the run; what is
 * still missing is found by the probes at a later full open.
 */
#include "db/BasicInfoSchema.h"

#include "common/CommonFun.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBCloudImg.h"
#include "db/DBConcernJidList.h"
#include "db/DBDingLastTime.h"
#include "db/DBLastTime.h"
#include "db/DBSql.h"

#include <QSqlDatabase>
#include <QStringList>

#include <vector>

namespace {

// A column that an older file may lack, with the text that adds it. New entries go at the end of a
// table's list.
struct Addition
{
    // Probed with isColumnExist, so it must be the name that the definition declares. If the two
    // differed, the probe would keep missing the column and the ALTER would run again at each full
    // open.
    const char* column;
    // Placed after ALTER TABLE ... ADD. SQLite accepts no PRIMARY KEY or UNIQUE column there, and
    // a NOT NULL one needs a default that is not NULL, which is why robotNickName carries Default
    // ''.
    const char* definition;
};

// A new column belongs in both columns and additions. With columns alone, existing files would not
// gain it; with additions alone, a newly made table would lack it until the next open, because
// creation does not go through the additions.
struct TableDef
{
    // Also the lookup key of tableDef, which compares it exactly, including case, although SQLite
    // itself ignores case in table names.
    const char* name;
    // Everything between the parentheses of CREATE TABLE, so it may end with a table constraint
    // such as PRIMARY KEY(roleid, appcode). SQLite does not enforce the VARCHAR lengths.
    const char* columns;
    // ALTER puts an added column at the end of the table, so column positions can differ between
    // an upgraded file and a new one, and statements should name their columns. A default fills
    // the rows already there: after the upgrade largeRoomType reads 0 in old rows, while maxUsers
    // reads NULL.
    std::vector<Addition> additions;
};

// Column lists that several tables share.
#define URGENT_MESSAGE_COLUMNS \
    "sessionId VARCHAR(100) primary key, createrJid VARCHAR(100), " \
    "createrNickName VARCHAR(100), type INT, msgContent TEXT, fileList TEXT, " \
    "picList TEXT, audioName VARCHAR(150), readSeq INT, maxSeq INT, time VARCHAR(100), " \
    "ackUserIdList TEXT, unAckUserIdList TEXT, isRecv VARCHAR(10), " \
    "newReplyTime VARCHAR(100), isMyAckFlag VARCHAR(10), pcLink VARCHAR(512), " \
    "operatorIds TEXT, isAtMyFlag VARCHAR(10), category VARCHAR(10), " \
    "replied VARCHAR(10), updateTime VARCHAR(100)"
// Shared by servicenumber and localservicenumber. Existing files gain a column added here only
// through an addition in both definitions, as namePY and isOpenWaterMark have.
#define SERVICE_NUMBER_COLUMNS \
    "servicecode VARCHAR(100) primary key, name VARCHAR(100), description VARCHAR(100), " \
    "serviceicon VARCHAR(100), subtype INT, issub INT, isInteractive CHAR(1), menu TEXT, " \
    "subject VARCHAR(100), contactWay VARCHAR(100), isFold INT, channelId VARCHAR(20), " \
    "version VARCHAR(100), namePY VARCHAR(100), isOpenWaterMark INT"
// Shared by appnumbercommon and appnumberrecomend, neither of which has additions yet. A change to
// this text alone reaches newly created tables only.
#define APP_NUMBER_COLUMNS \
    "appcode VARCHAR(100) primary key, name VARCHAR(100), description VARCHAR(100), " \
    "appmenuname VARCHAR(100), appsubject VARCHAR(100), appcontactway VARCHAR(100), " \
    "pcappurl VARCHAR(100), appicon VARCHAR(100), isimutable INT, isshowname INT, " \
    "isbindservice INT, parentid VARCHAR(100), grouptype INT, level INT, " \
    "sortid VARCHAR(100), remindversion INT, istip INT, isdelete INT"
// Shared by cs_quikrply and cs_channelquikrply, so both keep the same column names.
#define QUICK_REPLY_COLUMNS \
    "quikrplyId VARCHAR(40) primary key, quikrplyIsGrp INT, quikrplyName VARCHAR(20), " \
    "quikrplyCont VARCHAR(20), quikrplyPId VARCHAR(20)"
// One version row per myjid. seedUserRows relies on this key name for cloudimgversion and
// promotionimgversion.
#define USER_VERSION_COLUMNS \
    "myjid VARCHAR(20) PRIMARY KEY, version VARCHAR(20)"
// The file table that createUrgentMessageTables pairs with a message table, once for dingmsginfo
// and once for duumsginfo.
#define FILE_PATH_COLUMNS \
    "fileId VARCHAR(100) primary key, filePath VARCHAR(512)"
// Shared by grouptable and friendGrouptable.
#define GROUP_COLUMNS \
    "groupId VARCHAR(100) PRIMARY KEY, groupName VARCHAR(100)"

// Every table with all its current columns, and the columns older files lack, in the order
// they were added.
const std::vector<TableDef>& tableDefs()
{
    // Built once, at the first call, and constant from then on, so the references that tableDef
    // returns stay valid until the program ends.
    static const std::vector<TableDef> defs = {
    {"loginInfo",
     "trueAccount VARCHAR(100) primary key, password VARCHAR(1000), showType INTEGER, "
     "isSavePassword INTEGER, isAutoLogin INTEGER, photoUrl VARCHAR(100), "
     "loginTime VARCHAR(100), password2 VARCHAR(1000), displayname VARCHAR(100), "
     "signature VARCHAR(100), empphonenum VARCHAR(100), RemCookie VARCHAR(100), "
     "PasswordLength VARCHAR(100), DeviceNo VARCHAR(100)",
     {{"DeviceNo", "DeviceNo VARCHAR(100)"}}},
    {"latestfriendnew",
     "jid VARCHAR(100) primary key, displayname VARCHAR(100), accountNo VARCHAR(100), "
     "icon VARCHAR(100), signature VARCHAR(100), time VARCHAR(100), "
     "lastcontent VARCHAR(1000), onjob VARCHAR(100), issystemnotice INT, "
     "appkey VARCHAR(100), isTop INT, isLocalSession INT",
     {}},
    {"deletedfriendnew",
     "jid VARCHAR(100) primary key",
     {}},
    {"message_session",
     "sessionId VARCHAR(40) primary key, localDelete TEXT, serverDelete TEXT, "
     "localRead TEXT, serverRead TEXT, localReadStatus TEXT, serverReadStatus TEXT, "
     "archSeq VARCHAR(20), startSeq VARCHAR(20), endSeq VARCHAR(20), maxSeq VARCHAR(20), "
     "recall TEXT, noticeid VARCHAR(100), noticestatus INT, atList TEXT",
     {{"atList", "atList TEXT"}}},
    {"message_unread_session",
     "sessionId VARCHAR(40) primary key",
     {}},
    {"last_time",
     "sessionId VARCHAR(40) primary key, lastTime VARCHAR(20)",
     {}},
    {"localfriendNew",
     "jid VARCHAR(100) primary key, mysetname VARCHAR(100), nickname VARCHAR(100), "
     "accountuid VARCHAR(100), accountno VARCHAR(100), issys VARCHAR(100), "
     "signature VARCHAR(100), samllversion INT, birthday VARCHAR(100), sex VARCHAR(100), "
     "photoname VARCHAR(100), groupid VARCHAR(100), department VARCHAR(100), "
     "fulldepartment VARCHAR(100), profession VARCHAR(100), systemmobile VARCHAR(100), "
     "otherphone VARCHAR(100), extensionnum VARCHAR(100), mail VARCHAR(100), "
     "leadername VARCHAR(100), leaderuid VARCHAR(100), worklocation VARCHAR(100), "
     "isemployee VARCHAR(100), isadmin VARCHAR(10), iscooperate INT, "
     "companycode VARCHAR(100), ismyfriend INT, fullversion INT, isoutsidefriend INT, "
     "extension1 VARCHAR(100), extension2 VARCHAR(100), namePY VARCHAR(100), "
     "authType INT, shopName VARCHAR(100), lableObjectID VARCHAR(100), "
     "firstNameLatterPY VARCHAR(100)",
     {{"isoutsidefriend", "isoutsidefriend INT"}, {"namePY", "namePY VARCHAR(100)"}, {"authType", "authType INT"}, {"shopName", "shopName VARCHAR(100)"}, {"lableObjectID", "lableObjectID VARCHAR(100)"}, {"firstNameLatterPY", "firstNameLatterPY VARCHAR(100)"}}},
    {"mucrecord",
     "jid VARCHAR(100), roomJid VARCHAR(100), roomName VARCHAR(100), "
     "ownerJid VARCHAR(100), managerJid VARCHAR(100), memberCount VARCHAR(100), "
     "createTime VARCHAR(100), version VARCHAR(100), topsigntype INT, "
     "topsigndate VARCHAR(100), classify VARCHAR(20), noticesubject VARCHAR(100), "
     "noticecontent VARCHAR(1000), localExist VARCHAR(1), isExist VARCHAR(1), "
     "headImage VARCHAR(256), isOpenBarCode INT, isOpenJoinValidate INT, "
     "isAutoRelease INT, isOpenWaterMark INT, isInnerMuc INT, companyCode VARCHAR(100), "
     "namePY VARCHAR(100), maxUsers INT, isChatDisable INT, subOwners VARCHAR(1000), "
     "isLargeRoom INT, roomnumber VARCHAR(100), isnumsearchable INT, isOwnerAtAll INT, "
     "largeRoomType INT",
     {{"namePY", "namePY VARCHAR(100)"}, {"maxUsers", "maxUsers INT"}, {"isChatDisable", "isChatDisable INT"}, {"subOwners", "subOwners VARCHAR(1000)"}, {"isLargeRoom", "isLargeRoom INT"}, {"roomnumber", "roomnumber VARCHAR(100)"}, {"isnumsearchable", "isnumsearchable INT"}, {"isOwnerAtAll", "isOwnerAtAll INT"}, {"largeRoomType", "largeRoomType INT default 0"}}},
    {"mucmembers",
     "roomJid VARCHAR(100), memberJid VARCHAR(100), mucsignature VARCHAR(100), "
     "mucsignaturePY VARCHAR(100)",
     {{"mucsignaturePY", "mucsignaturePY VARCHAR(100)"}}},
    {"grouptable",
     GROUP_COLUMNS,
     {}},
    {"groupfriendversionNew",
     USER_VERSION_COLUMNS,
     {}},
    {"friendGrouptable",
     GROUP_COLUMNS,
     {}},
    {"outsidegroupfriendversionNew",
     USER_VERSION_COLUMNS,
     {}},
    {"filereceviestatus",
     "fileid VARCHAR(20) PRIMARY KEY, status VARCHAR(100)",
     {}},
    {"cloudfilelocalinfo",
     "cloudfileid VARCHAR(20) PRIMARY KEY, localpath VARCHAR(256)",
     {}},
    {"sharefilelocalinfo",
     "sharefileid VARCHAR(20) PRIMARY KEY, localpath VARCHAR(256)",
     {}},
    {"filestatuslocalinfo",
     "fileid VARCHAR(20) PRIMARY KEY, downloadstatus VARCHAR(256), "
     "savetocloud VARCHAR(256), transmit VARCHAR(256)",
     {}},
    {"videoinfo",
     "msgId VARCHAR(20) PRIMARY KEY, videoUrl VARCHAR(256), picUrl VARCHAR(256), "
     "videoName VARCHAR(256), videoPicName VARCHAR(256), videoDuration VARCHAR(256)",
     {{"videoDuration", "videoDuration VARCHAR(256)"}}},
    {"filedisplayinfo",
     "msgid VARCHAR(20) PRIMARY KEY, displaystatus VARCHAR(256)",
     {}},
    {"servicenumber",
     SERVICE_NUMBER_COLUMNS,
     {{"namePY", "namePY VARCHAR(100)"}, {"isOpenWaterMark", "isOpenWaterMark INT"}}},
    {"localservicenumber",
     SERVICE_NUMBER_COLUMNS,
     {{"namePY", "namePY VARCHAR(100)"}, {"isOpenWaterMark", "isOpenWaterMark INT"}}},
    {"servicenumberversion",
     USER_VERSION_COLUMNS,
     {}},
    {"mucroomidversion",
     "versiontype VARCHAR(20) PRIMARY KEY, version VARCHAR(20)",
     {}},
    {"appnumbercommon",
     APP_NUMBER_COLUMNS,
     {}},
    {"appnumberrecomend",
     APP_NUMBER_COLUMNS,
     {}},
    {"appnumberinfoversion",
     USER_VERSION_COLUMNS,
     {}},
    {"favoriteFileLocalInfo",
     "fileId VARCHAR(100) primary key, filePath VARCHAR(256)",
     {}},
    {"unclosesession",
     "Jid VARCHAR(100) primary key, Displayname VARCHAR(100), Icon VARCHAR(100), "
     "Time VARCHAR(100), Lastcontent VARCHAR(1000), Issystemnotice INT, "
     "Appkey VARCHAR(100), IsTop INT, isFold INT, DisplayTime VARCHAR(100), "
     "AttachGroupID VARCHAR(100), IsGroup INT default 0",
     {}},
    {"roomnotice",
     "roomjid VARCHAR(100) primary key, noticeid VARCHAR(100), noticetitle VARCHAR(100), "
     "noticecontent VARCHAR(1000), readstatus INT, userid VARCHAR(100), "
     "updatetime VARCHAR(100), modifier VARCHAR(100)",
     {{"modifier", "modifier VARCHAR(100)"}}},
    {"cs_agentInfo",
     "agentJid VARCHAR(20) primary key, name VARCHAR(20), userName VARCHAR(20), "
     "workGroupId VARCHAR(20), channelId VARCHAR(20), iconName VARCHAR(50), status INT, "
     "maxChats INT, version INT64",
     {}},
    {"cs_channel",
     "channelId VARCHAR(20) primary key, channelName VARCHAR(20), photoName VARCHAR(100), "
     "welcome TEXT, status INT, allowClose INT, version INT64, allowOpen INT, "
     "isAgentFormExist INT, isEnableRobot INT, namePY VARCHAR(100), "
     "robotNickName VARCHAR(100), robotICon VARCHAR(100)",
     {{"isAgentFormExist", "isAgentFormExist INT"}, {"isEnableRobot", "isEnableRobot INT"}, {"namePY", "namePY VARCHAR(100)"}, {"robotNickName", "robotNickName VARCHAR(100) NOT NULL Default '' "}, {"robotICon", "robotICon VARCHAR(100) NOT NULL Default '' "}}},
    {"cs_workgroup",
     "workgroupId VARCHAR(40) primary key, workgroupName VARCHAR(20), "
     "channelId VARCHAR(20), welcome VARCHAR(1000)",
     {{"welcome", "welcome VARCHAR(1000)"}}},
    {"cs_quikrply",
     QUICK_REPLY_COLUMNS,
     {}},
    {"cs_agent_session",
     "sessionId VARCHAR(40) primary key, agentSessionId VARCHAR(50)",
     {}},
    {"cs_comment",
     "agentSessionId VARCHAR(40) primary key",
     {}},
    {"cs_chatsummary",
     "chatsumId VARCHAR(40) primary key, chatsumIsGrp INT, chatsumName VARCHAR(20), "
     "chatsumCont VARCHAR(20), chatsumPId VARCHAR(20)",
     {}},
    {"cs_channelquikrply",
     QUICK_REPLY_COLUMNS,
     {}},
    {"cs_topchannelIdlist",
     "UserID VARCHAR(100) primary key, TopChannelList VARCHAR(200)",
     {}},
    {"cs_chatsum",
     "agentSessionId VARCHAR(40) primary key",
     {}},
    {"cs_chatandquickversion",
     "jid VARCHAR(40) primary key, ChatSumVersion VARCHAR(20), "
     "QuickRplyVersion VARCHAR(20), ChnelQuickRplyVersion VARCHAR(20)",
     {}},
    {"dingmsginfo",
     URGENT_MESSAGE_COLUMNS,
     {}},
    {"dingsmsgfileoinfo",
     FILE_PATH_COLUMNS,
     {}},
    {"dingmsglasttime",
     "sessionId VARCHAR(40) primary key, lastTime VARCHAR(20)",
     {}},
    {"duumsginfo",
     URGENT_MESSAGE_COLUMNS
     ", methods TEXT, buttons TEXT, requestId VARCHAR(10), memberlist TEXT, "
     "buttonAcked VARCHAR(10), level INT",
     {}},
    {"duumsgfileoinfo",
     FILE_PATH_COLUMNS,
     {}},
    {"localfileinfonew",
     "filepath VARCHAR(100), fromJid VARCHAR(100), filetime VARCHAR(100), "
     "fileId VARCHAR(100), fileSize VARCHAR(100), type INT default 0, "
     "sendType INT default 0",
     {}},
    {"sessionsinsidegroup",
     "sessionJid VARCHAR(100) primary key, sessionGroupId VARCHAR(100)",
     {}},
    {"sessiongroups",
     "sessionGroupId VARCHAR(100) primary key, sessionGroupName VARCHAR(100), "
     "isTop VARCHAR(1), IconType INT default 0",
     {{"sessionGroupName", "sessionGroupName VARCHAR(100)"}, {"isTop", "isTop VARCHAR(1)"}, {"IconType", "IconType INT default 0"}}},
    {"sessionsetting",
     "sessionJid VARCHAR(100) primary key, isTop VARCHAR(1), isNotHint VARCHAR(1)",
     {}},
    {"resumefile",
     "fileID VARCHAR(100) primary key, filePath VARCHAR(300)",
     {}},
    {"applicationtasklistnew",
     "appCode VARCHAR(100) PRIMARY KEY, menuName VARCHAR(100)",
     {}},
    {"applicationinfonew",
     "appcode VARCHAR(100) PRIMARY KEY, name VARCHAR(100), description VARCHAR(100), "
     "pcappurl VARCHAR(100), appicon VARCHAR(100), grouptype INT, innerbrower INT",
     {{"innerbrower", "innerbrower INT default 0"}}},
    {"mydeskrolerelation",
     "roleid VARCHAR(100), appcode VARCHAR(100), inpopular INT, "
     "commonparentid VARCHAR(100), popularparentid VARCHAR(100), commonindex INT, "
     "popularindex INT, version VARCHAR(100), remind INT, istip INT, infolder INT, "
     "foldername VARCHAR(100), folderindex INT, PRIMARY KEY(roleid, appcode)",
     {}},
    {"mydeskroleversion",
     "roleid VARCHAR(100) PRIMARY KEY, popularversion VARCHAR(100), "
     "commonversion VARCHAR(100), recommendversion VARCHAR(100), "
     "centerversion VARCHAR(100)",
     {}},
    {"mydeskrecommend",
     "roleid VARCHAR(100), appcode VARCHAR(100), name VARCHAR(100), appicon VARCHAR(100), "
     "pcappurl VARCHAR(100), orderindex INT, innerbrower INT, PRIMARY KEY(roleid,appcode)",
     {{"innerbrower", "innerbrower INT default 0"}}},
    {"mydeskpopular",
     "appcode VARCHAR(100), popularindex INT, version VARCHAR(100), remind INT, "
     "istip INT, infolder INT, foldername VARCHAR(100), folderindex INT, "
     "PRIMARY KEY(appcode)",
     {}},
    {"mydeskpopularversion",
     "popularversion VARCHAR(100)",
     {}},
    {"mydeskcenter",
     "appcode VARCHAR(100), orderindex INT, parentappcode VARCHAR(100), "
     "PRIMARY KEY(appcode)",
     {}},
    {"mydeskcenterversion",
     "centerversion VARCHAR(100)",
     {}},
    {"workbenchmenutree",
     "id VARCHAR(100), name VARCHAR(100), parentid VARCHAR(100), url VARCHAR(100), "
     "isleaf INT, orderindex INT, functionId VARCHAR(100), PRIMARY KEY(id, functionId)",
     {}},
    {"workbenchfunctionversion",
     "functionid VARCHAR(100) PRIMARY KEY, version VARCHAR(100)",
     {}},
    {"cloudimgversion",
     USER_VERSION_COLUMNS,
     {}},
    {"promotionimgversion",
     USER_VERSION_COLUMNS,
     {}},
    {"mydeskbrowerhistory",
     "browerUrl VARCHAR(100) PRIMARY KEY, browerTitle VARCHAR(100), "
     "browerDate VARCHAR(100)",
     {}},
    {"friendsblacklist",
     "uid VARCHAR(100) PRIMARY KEY, nickname VARCHAR(100), accountno VARCHAR(100), "
     "signature VARCHAR(100), samllversion INT, photoname VARCHAR(100), "
     "companycode VARCHAR(100), lid VARCHAR(100)",
     {}},
    {"myconcernjidlist",
     "uid VARCHAR(100) PRIMARY KEY, version VARCHAR(100), concernjids VARCHAR(1000)",
     {}},
    {"unclosesessionorder",
     "UserID VARCHAR(100) PRIMARY KEY, SessionOrderString TEXT",
     {}},
    };
    return defs;
}

// Finds a definition by its exact name. The names come from literals in this code, so a miss is a
// programming error and not a state of the file.
const TableDef& tableDef(const char* name)
{
    for (const TableDef& def : tableDefs()) {
        if (qstrcmp(def.name, name) == 0)
            return def;
    }
    // qFatal ends the process, so no value is returned after the loop. A misspelt table name
    // therefore shows up the first time its step runs.
    qFatal("unknown basic-data table %s", name);
}

// There is no IF NOT EXISTS, so the statement fails on a table that is already there. Callers
// probe first, and a true result means that the table was made by this call.
bool createTable(const TableDef& def)
{
    // Names and column lists cannot be bound as values, so they are put into the text. Both
    // arguments are filled in one pass, so a percent mark inside the column list would not be
    // taken for a placeholder.
    return DBSql::exec(currentDatabase(), QStringLiteral("CREATE TABLE %1 (%2)")
                           .arg(QLatin1String(def.name), QLatin1String(def.columns)));
}

// What ensureTable found and did, so that follow-up work runs only in the case that needs it. If
// created and existed are both false, the table was missing and creating it failed.
struct Outcome
{
    // True only when this call made the table, which is the moment to write a first row without
    // overwriting a stored one.
    bool created = false;
    // Set before the additions are tried, so it does not tell whether they succeeded.
    bool existed = false;
    // Only columns whose ALTER succeeded in this call. A failed one is left out and is tried again
    // at the next full open, since the probe still misses it.
    QStringList added;
};

// A missing table is created whole; an existing one gains the columns it lacks.
Outcome ensureTable(const char* name)
{
    const TableDef& def = tableDef(name);
    const QString table = QLatin1String(def.name);
    Outcome outcome;
    // The probe decides between the two paths. A new table already has its full column list, so
    // the function returns without looking at the additions.
    if (!isTableExist(table)) {
        outcome.created = createTable(def);
        return outcome;
    }
    outcome.existed = true;
    // Each column is probed on its own, so a half-finished upgrade goes on where it stopped. For
    // example, a mucrecord table that already has namePY and maxUsers skips those two of its nine
    // additions and gains the other seven, from isChatDisable to largeRoomType.
    for (const Addition& addition : def.additions) {
        const QString column = QLatin1String(addition.column);
        if (isColumnExist(table, column))
            continue;
        // A failed ALTER does not end the loop; the later columns are still tried.
        if (DBSql::exec(currentDatabase(), QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, QLatin1String(addition.definition))))
            outcome.added.append(column);
    }
    return outcome;
}

// For tables that need no follow-up work: the outcomes are dropped, and a table that fails does
// not keep the next ones from being made.
void ensureTables(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        ensureTable(name);
}

// The index name is table + suffix, as isIndexExist expects: mucrecord with _index_roomJid gives
// mucrecord_index_roomJid. The table name in front matters because index names are shared by the
// whole database file.
void ensureIndex(const QString& table, const QString& suffix, const QString& columns)
{
    // Only the name is probed, not the indexed columns. A changed column list needs a new suffix,
    // or files that have the old index keep it as it is.
    if (!isIndexExist(table, suffix))
        DBSql::exec(currentDatabase(), QStringLiteral("CREATE INDEX %1%2 on %1(%3)").arg(table, suffix, columns));
}

// Makes or upgrades mucrecord, then its index.
void createMucRecordTable()
{
    const QString table = QStringLiteral("mucrecord");
    // Runs at each full open on an existing table, not only after an upgrade, so rows stored with
    // a NULL isExist since the last open also become 'T'. Rows that hold a value keep it, and a
    // table made just now has no rows to repair.
    if (ensureTable("mucrecord").existed)
        DBSql::exec(currentDatabase(), QStringLiteral("update mucrecord set isExist='T'  where  isExist is null"));
    // mucrecord has no primary key, so SQLite makes no index of its own for it. This one is not
    // unique and does not prevent two rows with the same roomJid.
    ensureIndex(table, QStringLiteral("_index_roomJid"), QStringLiteral("roomJid"));
}

// The index has roomJid first, so it serves a lookup by room alone as well as by room and member.
// Like the table, it allows duplicate pairs.
void createMucMembersTable()
{
    ensureTable("mucmembers");
    ensureIndex(QStringLiteral("mucmembers"), QStringLiteral("_index_roomJid_memberJid"),
                QStringLiteral("roomJid,memberJid"));
}

// Replaces NULL in two columns of rows that were stored earlier.
void createUncloseSessionTable()
{
    // Also leaves after creating the table, since a new table has no rows to repair.
    if (!ensureTable("unclosesession").existed)
        return;
    // IsFold is the column declared as isFold; SQLite ignores case in column names.
    DBSql::exec(currentDatabase(), QStringLiteral("update unclosesession set IsFold = 0  where IsFold is null"));
    // In SQL a comparison with '' is not true for NULL, so without this such rows would be missed
    // by a condition that looks for an empty AttachGroupID.
    DBSql::exec(currentDatabase(), QStringLiteral("update unclosesession set AttachGroupID = ''  where AttachGroupID is null"));
}

// The message table comes with its file table and two indexes; a file table lost from an
// older file is created again.
void createUrgentMessageTables(const char* messageTable, const char* fileTable)
{
    const QString table = QLatin1String(messageTable);
    // This path does not go through ensureTable: additions listed for a message table would not be
    // applied here, and the indexes are made only together with a new message table.
    if (isTableExist(table)) {
        if (!isTableExist(QLatin1String(fileTable)))
            createTable(tableDef(fileTable));
        return;
    }
    // If the message table cannot be made, the file table and indexes are left for the next full
    // open, which finds the message table still missing and comes here again.
    if (!createTable(tableDef(messageTable)))
        return;
    // The result is not needed: if this fails, the check for a lost file table makes it at the
    // next full open.
    createTable(tableDef(fileTable));
    DBSql::exec(currentDatabase(), QStringLiteral("CREATE INDEX %1_index1 on %1(sessionId)").arg(table));
    DBSql::exec(currentDatabase(), QStringLiteral("CREATE INDEX %1_index2 on %1(time)").arg(table));
}

// Rows of the old file-records table move into the new one, in one transaction, so that a
// failed move leaves both tables as they were and is tried again at the next open.
void createLocalFileInfoTable()
{
    // The target comes first, so that the rows have somewhere to go.
    ensureTable("localfileinfonew");
    const QString oldTable = QStringLiteral("localfileinfo");
    const QString newTable = QStringLiteral("localfileinfonew");
    // Once a move has succeeded the old table is gone, so later opens normally end here. Without
    // the new table there is nothing to move into, and the old rows stay.
    if (!isTableExist(oldTable) || !isTableExist(newTable))
        return;
    // A QSqlDatabase copy refers to the same connection, so the transaction begun on it also
    // covers the statements that run through currentDatabase() below.
    QSqlDatabase db = currentDatabase();
    const QStringList oldColumns = DBSql::columnNames(db, oldTable);
    QStringList shared;
    // Keeps the new table's columns that the old one also has, whatever their case. If the old
    // table had FilePath, fileid and note, the list would be filepath and fileId: note is not
    // carried over, and type and sendType take their default 0.
    for (const QString& column : DBSql::columnNames(db, newTable)) {
        if (oldColumns.contains(column, Qt::CaseInsensitive))
            shared.append(DBSql::quoteIdentifier(column));
    }
    // With no common column or no transaction, the old table is left untouched.
    if (shared.isEmpty() || !db.transaction())
        return;
    const QString columns = shared.join(QStringLiteral(", "));
    // The same list names the target and source columns, so values keep their places. The drop
    // runs only after the copy succeeded, and SQLite can roll back a DROP TABLE like any other
    // change.
    const bool moved =
        DBSql::exec(currentDatabase(), QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(newTable, columns, oldTable))
        && DBSql::exec(currentDatabase(), QStringLiteral("Drop table %1").arg(oldTable));
    // Also covers a failed commit, so that the later schema steps do not run inside a transaction
    // left open. The new table has no key, so copied rows that stayed after a failed drop would be
    // copied a second time by the next try.
    if (!moved || !db.commit())
        db.rollback();
}

// Makes or upgrades sessiongroups and resets the latest group time when old rows gain IconType.
void createSessionGroupsTable()
{
    // True only in the run that adds IconType to an existing table. A newly created table reports
    // no added columns, and later opens find the column present, so the time is not reset again.
    if (ensureTable("sessiongroups").added.contains(QStringLiteral("IconType")))
        DBLastTime::updateLatestGroupTime(QStringLiteral("0"));
}

// Seeds store empty texts, not NULL (a null QString binds as NULL).
// Seed rows keyed by the user id wait until the user is known; they hold what the readers
// answer without a row, so writing one later changes no reading.
bool userRowMissing(const QString& table, const QString& keyColumn, const QString& userId)
{
    // Only the user id is a bound value; table and column names cannot be bound and come from
    // literals in seedUserRows.
    return !DBSql::hasRow(currentDatabase(),
                          QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, keyColumn), {userId});
}

// Each seed needs both its table, whose creation may have failed, and the absence of a row for
// this user, so that a stored version is not replaced by the empty one.
void seedUserRows()
{
    const QString userId = CommonFun::getUserId();
    // Without a user id there is no key to write under. The seeds are tried again at the next full
    // open.
    if (userId.isEmpty())
        return;
    const QString myjid = QStringLiteral("myjid");
    if (isTableExist(QStringLiteral("cloudimgversion"))
        && userRowMissing(QStringLiteral("cloudimgversion"), myjid, userId))
        DBCloudImg::saveCloudImgVersion(QStringLiteral(""));
    if (isTableExist(QStringLiteral("promotionimgversion"))
        && userRowMissing(QStringLiteral("promotionimgversion"), myjid, userId))
        DBCloudImg::savePromotionImgVersion(QStringLiteral(""));
    // This table is keyed by uid instead of myjid. The seed row holds time "0" and an empty jid
    // list.
    if (isTableExist(QStringLiteral("myconcernjidlist"))
        && userRowMissing(QStringLiteral("myconcernjidlist"), QStringLiteral("uid"), userId))
        DBConcernJidList::saveTimeAndJids(userId, QStringLiteral("0"), QStringLiteral(""));
}

} // namespace

// Outside the unnamed namespace because the login-only open calls it alone. It also adds DeviceNo
// to an older loginInfo table, so the login data is usable before the rest of the schema has been
// checked.
void createLoginInfoTable()
{
    ensureTable("loginInfo");
}

// The full schema pass. It returns nothing: a caller cannot learn from it that a single table
// failed.
void createBasicInfoTables()
{
    // Without an open connection the probes would report the tables as missing, and the steps
    // below would try to create them all.
    if (!currentDatabase().isOpen())
        return;
    createLoginInfoTable();
    ensureTables({"latestfriendnew", "deletedfriendnew", "message_session", "message_unread_session"});
    // Only a table made in this run gets the empty mark; in an existing file the stored time
    // stays. This must come before dingmsglasttime, which starts from this value.
    if (ensureTable("last_time").created)
        DBLastTime::saveLastTime(QStringLiteral(""));
    ensureTable("localfriendNew");
    createMucRecordTable();
    createMucMembersTable();
    ensureTables({"grouptable", "groupfriendversionNew", "friendGrouptable",
                  "outsidegroupfriendversionNew", "filereceviestatus", "cloudfilelocalinfo",
                  "sharefilelocalinfo", "filestatuslocalinfo", "videoinfo", "filedisplayinfo",
                  "servicenumber", "localservicenumber", "servicenumberversion", "mucroomidversion",
                  "appnumbercommon", "appnumberrecomend", "appnumberinfoversion",
                  "favoriteFileLocalInfo"});
    createUncloseSessionTable();
    ensureTables({"roomnotice", "cs_agentInfo", "cs_channel", "cs_workgroup", "cs_quikrply",
                  "cs_agent_session", "cs_comment", "cs_chatsummary", "cs_channelquikrply",
                  "cs_topchannelIdlist", "cs_chatsum", "cs_chatandquickversion"});
    // The message table is given first and its file table second; the two are told apart only by
    // this order.
    createUrgentMessageTables("dingmsginfo", "dingsmsgfileoinfo");
    // Reads the mark that creating last_time may have written in this same run.
    if (ensureTable("dingmsglasttime").created)
        DBDingLastTime::saveLastTime(DBLastTime::getLastTime());
    createUrgentMessageTables("duumsginfo", "duumsgfileoinfo");
    // Moves the old file records as part of the same pass, so it can take longer than the other
    // steps on a file that still has many of them.
    createLocalFileInfoTable();
    ensureTable("sessionsinsidegroup");
    createSessionGroupsTable();
    // This list includes cloudimgversion, promotionimgversion and myconcernjidlist, the three
    // tables that seedUserRows fills.
    ensureTables({"sessionsetting", "resumefile", "applicationtasklistnew", "applicationinfonew",
                  "mydeskrolerelation", "mydeskroleversion", "mydeskrecommend", "mydeskpopular",
                  "mydeskpopularversion", "mydeskcenter", "mydeskcenterversion", "workbenchmenutree",
                  "workbenchfunctionversion", "cloudimgversion", "promotionimgversion",
                  "mydeskbrowerhistory", "friendsblacklist", "myconcernjidlist",
                  "unclosesessionorder"});
    // Comes last because in a new file its tables have only just been made; any earlier, their
    // existence checks would skip the seeds until the next full open.
    seedUserRows();
}
