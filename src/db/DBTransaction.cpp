#include "db/DBTransaction.h"

#include <QSqlDriver>

DBTransaction::DBTransaction(const QSqlDatabase& db)
    : m_db(db)
{
    if (m_db.isOpen() && m_db.driver()->hasFeature(QSqlDriver::Transactions))
        m_open = m_db.transaction();
}

DBTransaction::~DBTransaction()
{
    if (m_open)
        m_db.rollback();
}

bool DBTransaction::commit()
{
    if (!m_open)
        return m_db.isOpen();
    m_open = false;
    if (m_db.commit())
        return true;
    m_db.rollback();
    return false;
}
