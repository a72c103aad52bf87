#pragma once

#include <QString>

#include <cstddef>

// One row of a request class's table of client-made error codes: the code that a refusal
// of one operation with one service code is recorded under.
struct ClientErrorCode
{
    int operation;
    qint64 serviceCode;
    const char* errorCode;
};

// The code listed for operation and serviceCode, "" when the table lists none.
QString clientErrorCode(const ClientErrorCode* table, std::size_t count, int operation, qint64 serviceCode);

template <std::size_t N>
QString clientErrorCode(const ClientErrorCode (&table)[N], int operation, qint64 serviceCode)
{
    return clientErrorCode(table, N, operation, serviceCode);
}
