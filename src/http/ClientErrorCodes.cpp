/*
 * Scans the table from the start; the first row matching both operation and service code gives the
 * text.
 */
#include "http/ClientErrorCodes.h"

QString clientErrorCode(const ClientErrorCode* table, std::size_t count, int operation, qint64 serviceCode)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].operation == operation && table[i].serviceCode == serviceCode)
            return QString::fromLatin1(table[i].errorCode);
    }
    return QString();
}
