#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// Two tables that start-up creates empty for the plugins; the shell never reads them.
struct HashTablePair
{
    QHash<QString, QVariant> table1;
    QHash<QString, QVariant> table2;
};
