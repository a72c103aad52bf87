#include "db/BasicInfoDatabase.h"

#include "common/CGlobalData.h"
#include "db/AgentDatabase.h"
#include "db/DBInstall.h"
#include "db/BasicInfoSchema.h"
#include "db/DBConnectionSlot.h"
#include "db/SlicedListWrites.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"
#include "db/UserInfoDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

DBConnectionSlot& basicInfoSlot()
{
    static DBConnectionSlot slot(QStringLiteral("BasicInfo"), &CGlobalData::getBasicInfoDatabase,
                                 &CGlobalData::setBasicInfoDatabase);
    return slot;
}

// Why the last full open of a file failed, for the check on its worker thread.
struct NotOpen
{
    QMutex mutex;
    QString file;
    QString reason;
};

NotOpen& notOpen()
{
    static NotOpen state;
    return state;
}

bool failedFullOpen(const QString& file, const QString& reason)
{
    NotOpen& state = notOpen();
    QMutexLocker locker(&state.mutex);
    state.file = file;
    state.reason = reason;
    return false;
}

void opened(const QString& file)
{
    NotOpen& state = notOpen();
    QMutexLocker locker(&state.mutex);
    if (state.file == file)
        state.file.clear();
}

} // namespace

QString basicInfoDatabaseNotOpenReason(const QString& file)
{
    NotOpen& state = notOpen();
    QMutexLocker locker(&state.mutex);
    return state.file == file ? state.reason : QString();
}

bool openBasicInfoDatabase(const QString& userFolderName, const QString& filesRoot, bool fullOpen)
{
    const QString folder = DBFiles::userFolder(filesRoot, userFolderName);
    if (folder.isEmpty())
        return false;
    const QString file = DBFiles::filePathIn(folder, QStringLiteral("basicInfo.db"));

    if (fullOpen) {
        if (!DBFiles::makePrivateFolder(folder) || !DBFiles::ensureFile(file))
            return failedFullOpen(file, QLatin1String(DBFiles::kReasonNotMadeOrMoved));
    } else if (!QFileInfo(folder).isDir() || !DBFiles::finishInterruptedMove(file) || !QFileInfo::exists(file)
               || QFileInfo(file).isSymLink()) {
        // A set-aside that a killed process left half done is put right here too: the
        // login-only open may be the only one of a session. It makes nothing, so a link
        // stays for the full open to keep aside.
        return false;
    }

    DBConnectionSlot& slot = basicInfoSlot();
    if (!slot.isOpenOn(file)) {
        closeBasicInfoDatabase();
        // A file that cannot be read (another program holds it, this user may not open
        // it) fails here, at its first error, and no schema statement runs on it.
        if (!slot.open(file))
            return fullOpen ? failedFullOpen(file, slot.lastError()) : false;
        if (CGlobalData* context = CGlobalData::instance())
            context->setBasicInfoDBOperateThread(DBWriters::newBasicInfoWriter());
    }
    // Each schema statement would wait out another program's write lock on its own: with
    // the lock held, none runs. The connection stays for reading.
    if (!slot.canWrite())
        return false;
    opened(file);

    if (fullOpen) {
        const bool messages = openMessageDatabase(folder);
        createBasicInfoTables();
        return messages;
    }
    createLoginInfoTable();
    return true;
}

void closeBasicInfoDatabase()
{
    // Lists still being written in slices are not written whole now: the file keeps their
    // old versions, and the next sync writes them again.
    SlicedListWrites::instance().dropForClose();
    basicInfoSlot().close();
    if (CGlobalData* context = CGlobalData::instance())
        context->setBasicInfoDBOperateThread(nullptr);
}

void closeAllDatabases()
{
    closeAgentDatabase();
    closeUserInfoDatabase();
    closeBasicInfoDatabase();
    closeMessageDatabase();
}

QSqlDatabase currentDatabase(const char* caller)
{
    return basicInfoSlot().current(caller);
}

QString sqlQuote(const QString& value)
{
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

bool isTableExist(const QString& table)
{
    return DBSql::tableExists(currentDatabase(), table);
}

bool isColumnExist(const QString& table, const QString& column)
{
    return DBSql::columnExists(currentDatabase(), table, column);
}

bool isIndexExist(const QString& table, const QString& suffix)
{
    return DBSql::indexExists(currentDatabase(), table, table + suffix);
}
