/*
 * Opens the agent database of one user folder, brings its tables up to date and keeps the
 * connection in one slot shared by the functions here. openAgentDatabase works out the file,
 * closes a different one that is open, opens the new one, creates or extends the tables and then
 * installs the message lookup. closeAgentDatabase takes the lookup away before the connection. The
 * probes ask the database itself, while the two chat-table functions go through the context's
 * table cache, which closing empties.
 */
#include "db/AgentDatabase.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "db/DBAgentMessageLookup.h"
#include "db/DBConnectionSlot.h"
#include "db/DBMessage.h"
#include "db/DBSql.h"

#include <QDir>

namespace {

// Built at the first call and then shared for the life of the process, so opening, closing and
// querying see the same connection.
DBConnectionSlot& agentSlot()
{
    static DBConnectionSlot slot(QStringLiteral("Agent"), &CGlobalData::getAgentDatabase,
                                 &CGlobalData::setAgentDatabase);
    return slot;
}

// Leaves an existing table as it is, whatever its columns. Tables that gained columns later have
// their own function with ALTER TABLE steps.
void createWhenMissing(const QString& table, const QString& create)
{
    if (!probeAgentTable(table))
        DBSql::exec(currentAgentDatabase(), create);
}

} // namespace

void openAgentDatabase(const QString& folderName, const QString& root)
{
    const QString folder = DBFiles::userFolder(root, folderName);
    // An empty folder is a refused name: nothing is opened and a database that is already open
    // stays open.
    if (folder.isEmpty())
        return;
    const QString file = DBFiles::filePathIn(folder, QStringLiteral("agentDataNew.db"));
    DBConnectionSlot& slot = agentSlot();
    if (slot.isOpenOn(file))
        return;
    // Folder and file are prepared before the old database is closed, so a failure here leaves the
    // old one in use.
    if (!DBFiles::makePrivateFolder(folder) || !DBFiles::ensureFile(file))
        return;
    // From here on the old database is gone. If the open below fails, no agent database is open
    // and no lookup is installed.
    closeAgentDatabase();
    if (!slot.open(file))
        return;
    // The tables must exist before the lookup is installed, since from then on others may query
    // through it.
    createAgentTables();
    CommonFun::setAgentMessageLookup(DBAgentMessageLookup::instance());
}

void closeAgentDatabase()
{
    if (!agentSlot().isOpen())
        return;
    // The lookup goes first, so that nobody is sent to a connection that is about to close.
    CommonFun::setAgentMessageLookup(nullptr);
    agentSlot().close();
    // The cached table names belong to the closed file; kept, they would vouch for tables the next
    // file may not have.
    if (CGlobalData* context = CGlobalData::instance())
        context->clearAgentTables();
}

// The default for caller is taken at the place of the call, so the slot receives the name of the
// function that asked.
QSqlDatabase currentAgentDatabase(const char* caller)
{
    return agentSlot().current(caller);
}

// Can run at each open, because each function below probes for its table first.
void createAgentTables()
{
    createAgentLatestFriendTable();
    createAgentUncloseSessionTable();
    createAgentMessageTable();
    createAgentFileReceiveStatusTable();
    createAgentFileStatusTable();
    createAgentVideoInfoTable();
    createAgentFileDisplayInfoTable();
}

void createAgentLatestFriendTable()
{
    if (probeAgentTable(QStringLiteral("latestFriend"))) {
        // A table from before this column is extended in place and keeps its rows; a new table
        // gets the column in the CREATE statement below.
        if (!probeAgentColumn(QStringLiteral("latestFriend"), QStringLiteral("employeeNumber")))
            DBSql::exec(currentAgentDatabase(), QStringLiteral("ALTER TABLE latestFriend ADD employeeNumber VARCHAR(20)"));
        return;
    }
    DBSql::exec(currentAgentDatabase(), QStringLiteral("CREATE TABLE latestFriend (uid VARCHAR(20) primary key, name VARCHAR(20), "
                               "icon VARCHAR(100), endTime VARCHAR(20), startTime VARCHAR(20), "
                               "msgTime VARCHAR(20), content TEXT, employeeNumber VARCHAR(20))"));
}

void createAgentUncloseSessionTable()
{
    createWhenMissing(QStringLiteral("uncloseSession"),
                      QStringLiteral("CREATE TABLE uncloseSession (sessionId VARCHAR(40) primary key, "
                                     "uid VARCHAR(20), name VARCHAR(20), icon VARCHAR(100), "
                                     "startTime VARCHAR(20), msgTime VARCHAR(20), content TEXT)"));
}

void createAgentMessageTable()
{
    const QString table = QStringLiteral("agentMessage");
    if (probeAgentTable(table)) {
        // The two columns are probed separately, so a table that has just one of them gets the
        // other. A column added here must also stand in the CREATE statement below, or new
        // databases would lack it.
        if (!probeAgentColumn(table, QStringLiteral("picSubDir")))
            DBSql::exec(currentAgentDatabase(), QStringLiteral("ALTER TABLE agentMessage ADD picSubDir VARCHAR(10)"));
        if (!probeAgentColumn(table, QStringLiteral("bIsSecurity")))
            DBSql::exec(currentAgentDatabase(), QStringLiteral("ALTER TABLE agentMessage ADD bIsSecurity INT"));
        return;
    }
    const bool created = DBSql::exec(currentAgentDatabase(), QStringLiteral(
        "CREATE TABLE agentMessage(id VARCHAR(20) PRIMARY KEY , jid VARCHAR(100), "
        "unique_jid VARCHAR(100), sender VARCHAR(100), time VARCHAR(100), content TEXT, "
        "true_content TEXT, message_flag VARCHAR(20),title_color VARCHAR(20),message_type INT, "
        "receivetime VARCHAR(100),readed INT,senderJid VARCHAR(100),ztime VARCHAR(100),"
        "msgStatus VARCHAR(20), burnFlag VARCHAR(10), messageid VARCHAR(100),"
        "videoRotate VARCHAR(5),extension1 VARCHAR(100),extension2 VARCHAR(100),"
        "extension3 VARCHAR(20), atlist TEXT, sequenceId INT64, picSubDir VARCHAR(10), "
        "bIsSecurity INT)"));
    // Without the table the index statements could not succeed. The indexes are made only together
    // with a new table; the upgrade branch above returns before them.
    if (!created)
        return;
    DBSql::exec(currentAgentDatabase(), QStringLiteral("CREATE INDEX agentMessage_index1 on agentMessage(unique_jid)"));
    DBSql::exec(currentAgentDatabase(), QStringLiteral("CREATE INDEX agentMessage_index3 on agentMessage(messageid)"));
    // Chat id first, then time: one chat's messages can be read in time order from the index. The
    // next index does the same for sequenceId.
    DBSql::exec(currentAgentDatabase(), QStringLiteral(
        "CREATE INDEX agentMessage_index_uniquejid_time on agentMessage(unique_jid,ztime)"));
    DBSql::exec(currentAgentDatabase(), QStringLiteral("CREATE INDEX agentMessage_index_uniquejid_sequenceId on "
                               "agentMessage(unique_jid,sequenceId)"));
}

void createAgentFileReceiveStatusTable()
{
    createWhenMissing(QStringLiteral("filereceviestatus"),
                      QStringLiteral("CREATE TABLE filereceviestatus(fileid VARCHAR(20) PRIMARY KEY, "
                                     "status VARCHAR(100))"));
}

void createAgentFileStatusTable()
{
    createWhenMissing(QStringLiteral("filestatuslocalinfo"),
                      QStringLiteral("CREATE TABLE filestatuslocalinfo(fileid VARCHAR(20) PRIMARY KEY, "
                                     "downloadstatus VARCHAR(256), savetocloud VARCHAR(256), "
                                     "transmit VARCHAR(256))"));
}

void createAgentVideoInfoTable()
{
    createWhenMissing(QStringLiteral("videoinfo"),
                      QStringLiteral("CREATE TABLE videoinfo(msgId VARCHAR(20) PRIMARY KEY, "
                                     "videoUrl VARCHAR(256), picUrl VARCHAR(256), "
                                     "videoName VARCHAR(256), videoPicName VARCHAR(256))"));
}

void createAgentFileDisplayInfoTable()
{
    createWhenMissing(QStringLiteral("filedisplayinfo"),
                      QStringLiteral("CREATE TABLE filedisplayinfo(msgid VARCHAR(20) PRIMARY KEY, "
                                     "displaystatus VARCHAR(256))"));
}

bool probeAgentTable(const QString& table)
{
    return DBSql::tableExists(currentAgentDatabase(), table);
}

bool probeAgentColumn(const QString& table, const QString& column)
{
    return DBSql::columnExists(currentAgentDatabase(), table, column);
}

bool probeAgentIndex(const QString& table, const QString& suffix)
{
    // The index name is the table name with the suffix appended: "agentMessage" and "_index1" give
    // "agentMessage_index1".
    return DBSql::indexExists(currentAgentDatabase(), table, table + suffix);
}

bool isAgentMessageTableExist(const QString& table)
{
    static const ChatTableCache cache{&CGlobalData::isAgentTableExist, &CGlobalData::addAgentTable};
    // Bare and quoted spellings are brought to one form, so they share a cache entry. An empty
    // result marks a name that is no agent chat table, and the database is then not asked.
    const QString name = normalizedChatTableName(kAgentChatTablePrefix, table);
    return !name.isEmpty() && cachedChatTableExists(currentAgentDatabase(), name, cache);
}

// Meant for a table that is known to exist: the name goes into the cache without a look at the
// database. Without a context, or for a refused name, nothing is recorded.
void markAgentMessageTableExist(const QString& table)
{
    const QString name = normalizedChatTableName(kAgentChatTablePrefix, table);
    CGlobalData* context = CGlobalData::instance();
    if (context && !name.isEmpty())
        context->addAgentTable(name);
}
