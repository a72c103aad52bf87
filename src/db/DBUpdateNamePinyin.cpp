/*
 * Passes fill requests to a worker thread through a single slot: startUpdate stores path, relay
 * and type under m_mutex, and run copies them out and works on the copy without the lock. A newer
 * request overwrites one not yet taken, so of several made during a fill just the last is carried
 * out. m_working tells startUpdate whether the loop will still look at the slot or the thread has
 * to be started again.
 */
#include "db/DBUpdateNamePinyin.h"

#include "common/CChCharacterToPP.h"
#include "common/CommonFun.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBSignalSender.h"
#include "db/DBSql.h"

#include <QFileInfo>
#include <QMap>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlQuery>

DBUpdateNamePinyin::DBUpdateNamePinyin(QObject* parent) : QThread(parent)
{
}

DBUpdateNamePinyin::~DBUpdateNamePinyin()
{
    wait();
}

void DBUpdateNamePinyin::startUpdate(const QString& strDBPath, DBSignalSender* receiver, int nType)
{
    QMutexLocker locker(&m_mutex);
    m_strDBPath = strDBPath;
    m_receiver = receiver;
    m_nType = nType;
    m_pending = true;
    if (m_working)
        return; // the running loop takes the request next
    // Waiting with the mutex held cannot deadlock: m_working is false only before the first run or
    // once run has left its last locked section.
    m_working = true;
    // The previous run may have given up its work but not yet returned.
    wait();
    start(QThread::InheritPriority);
}

bool DBUpdateNamePinyin::isFillNeeded()
{
    return DBSql::hasRow(currentDatabase(),
                         QStringLiteral("SELECT jid FROM localfriendNew where nickname !='' and "
                                        "(firstNameLatterPY = '' or firstNameLatterPY is null) limit 0,1"));
}

void DBUpdateNamePinyin::run()
{
    for (;;) {
        QString path;
        DBSignalSender* receiver = nullptr;
        int type = 0;
        {
            QMutexLocker locker(&m_mutex);
            if (!m_pending) {
                // Cleared under the same lock as the m_pending test, so no request can slip in
                // between and be left without a thread.
                m_working = false;
                return;
            }
            m_pending = false;
            path = m_strDBPath;
            receiver = m_receiver;
            type = m_nType;
        }
        DBUpdateNamePinyinObject fill;
        fill.updateNamePinyin(path, receiver, type);
    }
}

void DBUpdateNamePinyinObject::updateNamePinyin(const QString& strDBPath, DBSignalSender* receiver, int nType)
{
    const QString name = QStringLiteral("sqlUpdatePYDataBase") + CommonFun::getSequenceNumber();
    QMap<QString, QString> initials;
    {
        // Created here because Qt allows a connection to be used only in the thread that made it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(strDBPath);
        // Opening a missing file would create it.
        if (QFileInfo::exists(strDBPath) && db.open() && nType == 0) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT jid, nickname FROM localfriendNew where  nickname !='' and "
                                          "(firstNameLatterPY='' or firstNameLatterPY is null)"))) {
                const CChCharacterToPP* converter = CChCharacterToPP::instance();
                while (query.next()) {
                    const QString jid = query.value(0).toString();
                    if (!jid.isEmpty())
                        initials.insert(jid, converter->toPinyinInitials(query.value(1).toString()));
                }
            }
        }
        db.close();
    }
    // Done outside the block, when db and query are gone; Qt warns about a connection still in
    // use.
    QSqlDatabase::removeDatabase(name);
    if (!initials.isEmpty() && receiver)
        receiver->idPyData(nType, initials);
}
