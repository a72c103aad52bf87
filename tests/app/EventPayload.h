#pragma once

#include <QByteArray>
#include <QDataStream>

// An event payload as a plugin writes it: the fields in order, stream defaults.
template <typename... Fields>
QByteArray payloadOf(const Fields&... fields)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    (out << ... << fields);
    return payload;
}
