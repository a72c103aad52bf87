#pragma once

#include <QString>

// Per user jid, the sync versions of the chat-summary tree (kind "0"), the personal quick
// replies ("1") and the channel quick replies ("2").
class DBChatAndQuickVersion
{
public:
    // A new row holds "0" for the other kinds. Another kind stores nothing.
    static void saveVersion(const QString& jid, const QString& kind, const QString& version);
    // "-1" without a row or for another kind; a stored empty text is returned as it is.
    static QString getVersion(const QString& jid, QString kind);
};
