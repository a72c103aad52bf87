#pragma once

#include <QString>
#include <QVariant>

#include <iterator>

// Names and small conversions that several database modules of this folder use.

// The message database's common table, beside the chats' own tables.
inline const QString kLegacyTable = QStringLiteral("msgrecord");

// The file tables' status columns, in the order of their FileStatusIndex.
inline const char* const kFileStatusColumns[] = {"downloadstatus", "savetocloud", "transmit"};

// Empty for an index that names no status column.
inline QString statusColumn(int index)
{
    if (index < 0 || index >= int(std::size(kFileStatusColumns)))
        return QString();
    return QLatin1String(kFileStatusColumns[index]);
}

// The "T"/"F" form of the session tables.
inline QString flagText(bool flag)
{
    return flag ? QStringLiteral("T") : QStringLiteral("F");
}

// "-1", the version of nothing stored, for an empty value.
inline QString versionOrNone(const QVariant& value)
{
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("-1") : text;
}
