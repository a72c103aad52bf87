#pragma once

#include <QSqlDatabase>

// One transaction around a batch of writes on a shared connection. It is begun only when
// the driver offers transactions; statements inside may fail one by one without ending it.
// A commit that fails is rolled back, and so is a transaction left without a commit.
class DBTransaction
{
public:
    explicit DBTransaction(const QSqlDatabase& db);
    ~DBTransaction();

    DBTransaction(const DBTransaction&) = delete;
    DBTransaction& operator=(const DBTransaction&) = delete;

    // True when the batch is stored (also when no transaction could be begun).
    bool commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
