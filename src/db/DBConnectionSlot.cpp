#include "db/DBConnectionSlot.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

DBConnectionSlot::DBConnectionSlot(const QString& kind, Getter getter, Setter setter)
    : m_kind(kind), m_getter(getter), m_setter(setter)
{
}

QSqlDatabase DBConnectionSlot::current() const
{
    const CGlobalData* context = CGlobalData::instance();
    QSqlDatabase* held = context ? (context->*m_getter)() : nullptr;
    return held ? *held : QSqlDatabase();
}

bool DBConnectionSlot::isOpen() const
{
    return current().isOpen();
}

bool DBConnectionSlot::isOpenOn(const QString& absoluteFilePath) const
{
    const QSqlDatabase db = current();
    return db.isOpen() && db.databaseName() == absoluteFilePath;
}

QString DBConnectionSlot::nextConnectionName()
{
    // Two opens within one millisecond would otherwise share a name, and adding the second
    // would silently replace the first.
    const QDateTime now = QDateTime::currentDateTime();
    qint64 stamp = now.toMSecsSinceEpoch();
    if (stamp <= m_lastNameTime)
        stamp = m_lastNameTime + 1;
    m_lastNameTime = stamp;
    const QString time = QDateTime::fromMSecsSinceEpoch(stamp).toString(QStringLiteral("hh:mm:ss.zzz"));
    return QStringLiteral("VembroIM") + m_kind + time;
}

bool DBConnectionSlot::open(const QString& absoluteFilePath)
{
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return false;
    const QString name = nextConnectionName();
    m_handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    m_handle.setDatabaseName(absoluteFilePath);
    if (!m_handle.open()) {
        m_handle = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        (context->*m_setter)(nullptr);
        return false;
    }
    {
        QSqlQuery pragma(m_handle);
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    (context->*m_setter)(&m_handle);
    return true;
}

void DBConnectionSlot::close()
{
    CGlobalData* context = CGlobalData::instance();
    QSqlDatabase* held = context ? (context->*m_getter)() : nullptr;
    if (!held || !held->isOpen())
        return;
    const QString name = held->connectionName();
    DBFiles::checkpoint(*held);
    held->close();
    (context->*m_setter)(nullptr);
    m_handle.close();
    m_handle = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

namespace DBFiles {

bool ensureFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    return true;
}

QString filePathIn(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty())
        return QString();
    return QFileInfo(folder + QLatin1Char('/') + fileName).absoluteFilePath();
}

QString userFolder(const QString& root, const QString& folderName)
{
    if (folderName.isEmpty() || CommonFun::plainFileName(folderName) != folderName)
        return QString();
    const QString base = root.isEmpty() ? CommonFun::getFilesRootDir() : root;
    return CommonFun::safeChildPath(base, folderName);
}

void checkpoint(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace DBFiles
