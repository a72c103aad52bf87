/*
 * Finds stored messages by keyword in msgrecord and in the per-chat tables, and returns them in
 * ascending order of send time. KeywordSearch turns the keyword, the time selection and an
 * optional flag into one WHERE text with its bound values, and puts a select head for a given
 * table in front. Matches runs such selects and merges their rows in a map keyed by time. The
 * public methods differ in scope (all tables or the listed chats) and in how they treat
 * extension1. Placeholders are positional, so values must be added in the order their question
 * marks appear in the SQL.
 */
#include "db/DBMessage.h"

#include "db/DBSql.h"
#include "db/DBShared.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"

#include <QSqlQuery>

namespace {

// The conditions and values shared by every table of one search.
class KeywordSearch
{
public:
    // requireExtension2: extension1 counts only where extension2 is set (chat searches and
    // the flag search).
    KeywordSearch(const QString& keyword, int selection, bool requireExtension2,
                  const QString& flag = QString(), bool byFlag = false)
        // SQLite's LIKE ends a pattern at a NUL, so "%\0%" would match every row.
        : m_matchesNothing(keyword.isEmpty() || keyword.contains(QChar(0)))
    {
        // Optional clauses end in AND, so each can be left out without breaking the text: the
        // keyword clause below is added in every case.
        if (byFlag) {
            m_condition += QStringLiteral("message_flag = ? AND ");
            m_values << flag;
        }
        // An empty start means no time limit. Otherwise the window ends one day after now: on the
        // 10th at noon, selection 1 runs from the 3rd at 00:00:00 to the 11th at noon.
        const QString start = DBMessage::getStartTimeBySelection(selection);
        if (!start.isEmpty()) {
            // time has no milliseconds: cut to seconds so that midnight itself is inside.
            m_condition += QStringLiteral("(time BETWEEN ? AND ?) AND ");
            m_values << start.left(19)
                     << DBMessage::now().addDays(1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        }
        // The sender must equal the whole keyword, while the text columns only need to contain it.
        // The outer brackets keep the ORs together; without them a text match would bypass the
        // flag, time and chat limits. Rows with readed 3, the mark set on deletion and burning,
        // stay out.
        const QString pattern = DBSql::containsPattern(keyword);
        const QString like = QStringLiteral(" LIKE ?") + DBSql::kLikeEscape;
        m_condition += QStringLiteral("(sender = ? or true_content") + like
            + (requireExtension2 ? QStringLiteral(" or (extension1") + like
                       + QStringLiteral(" and extension2 != ''))")
                                 : QStringLiteral(" or extension1") + like + QLatin1Char(')'))
            + QStringLiteral(" AND readed != 3");
        m_values << keyword << pattern << pattern;
    }

    // A select of msgrecord, limited to one chat when chatKey is given.
    QPair<QString, QVariantList> legacy(const QString& chatKey = QString()) const
    {
        // An empty key drops the chat limit and selects from the whole table, so a search of one
        // chat must pass a key that is not empty.
        if (chatKey.isEmpty())
            return {legacyMessageSelectHead + kLegacyTable + QStringLiteral(" WHERE ") + m_condition,
                    m_values};
        // The chat key is put first in the values because its placeholder precedes those of the
        // shared condition.
        return {legacyMessageSelectHead + kLegacyTable + QStringLiteral(" WHERE unique_jid = ? AND ")
                    + m_condition,
                QVariantList{chatKey} + m_values};
    }

    QPair<QString, QVariantList> chatTable(const QString& table) const
    {
        return {messageSelectHead + table + QStringLiteral(" WHERE ") + m_condition, m_values};
    }

    // An empty keyword asks for nothing, and gets nothing.
    bool matchesNothing() const { return m_matchesNothing; }

private:
    const bool m_matchesNothing;
    QString m_condition;
    QVariantList m_values;
};

// Matches keyed by send time; among equal times the later gathered comes first.
class Matches
{
public:
    void gather(const QString& sql, const QVariantList& values)
    {
        // One object is refilled for each row; the map stores a copy, so reading the next row
        // leaves earlier results alone.
        DBMessageSave message;
        DBSql::forEachRow(currentMessageDatabase(), sql, values, [&](QSqlQuery& query) {
            readMessageRecord(message, query);
            m_rows.insert(message.time, message);
        });
    }

    void gather(const QList<QPair<QString, QVariantList>>& selects)
    {
        // Joins the selects into one statement and their values in the same order. Two chat tables
        // without flag or time limit bind six values, three each. An empty list runs nothing,
        // which the last call in searchAllTables relies on when the table count is an exact
        // multiple of the batch size.
        QStringList parts;
        QVariantList values;
        for (const auto& select : selects) {
            parts.append(select.first);
            values += select.second;
        }
        if (!parts.isEmpty())
            gather(parts.join(QStringLiteral(" union all ")), values);
    }

    QVector<DBMessageSave> result() const
    {
        QVector<DBMessageSave> rows;
        rows.reserve(m_rows.size());
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            rows.append(it.value());
        return rows;
    }

private:
    QMultiMap<QString, DBMessageSave> m_rows;
};

// msgrecord, then every chat table in statements of at most kTablesPerStatement tables, so
// that no compound select outgrows the driver's limit.
QVector<DBMessageSave> searchAllTables(const KeywordSearch& search)
{
    Matches matches;
    if (search.matchesNothing())
        return matches.result();
    const auto legacy = search.legacy();
    matches.gather(legacy.first, legacy.second);
    QList<QPair<QString, QVariantList>> selects;
    for (const QString& table : DBMessage::getAllMessageTables()) {
        selects.append(search.chatTable(table));
        if (selects.size() == DBMessage::kTablesPerStatement) {
            matches.gather(selects);
            selects.clear();
        }
    }
    // Runs the last, partly filled batch.
    matches.gather(selects);
    return matches.result();
}

void searchChat(Matches& matches, const KeywordSearch& search, const QString& myId,
                const QString& chatId)
{
    if (!isValidChatId(chatId))
        return;
    QList<QPair<QString, QVariantList>> selects{search.legacy(DBMessage::chatKey(myId, chatId))};
    // The table is checked first because a single missing table would make the whole compound
    // statement fail and lose the msgrecord matches too.
    const QString table = chatMessageTableName(chatId);
    if (isMessageTableExist(table))
        selects.append(search.chatTable(table));
    matches.gather(selects);
}

} // namespace

// strRange is compared with message_flag; it is not a time range. The time limit comes from
// nSelection.
QVector<DBMessageSave> DBMessage::getMessageByFlagAndKeyWord(const QString& myjid,
                                                             const QString& strRange,
                                                             const QString& strKeyWord,
                                                             int nSelection)
{
    Q_UNUSED(myjid)
    return searchAllTables(KeywordSearch(strKeyWord, nSelection, true, strRange, true));
}

// Here a match in extension1 counts even when extension2 is empty, unlike in the other searches.
QVector<DBMessageSave> DBMessage::getMessageByKeyWord(const QString& myjid,
                                                      const QString& strKeyWord, int nSelection)
{
    Q_UNUSED(myjid)
    return searchAllTables(KeywordSearch(strKeyWord, nSelection, false));
}

QVector<DBMessageSave> DBMessage::getMessageByKeyWordAndJid(const QString& myjid,
                                                            const QString& friendjid,
                                                            const QString& strKeyWord,
                                                            int nSelection)
{
    return getMessagesByKeyWordAndJids(myjid, {friendjid}, strKeyWord, nSelection);
}

QVector<DBMessageSave> DBMessage::getMessagesByKeyWordAndJids(const QString& myjid,
                                                              const QStringList& friendjids,
                                                              const QString& strKeyWord,
                                                              int nSelection)
{
    // One KeywordSearch serves all the chats, and one Matches collects them, so the result is
    // ordered by time across chats, not grouped by chat. An invalid chat id adds nothing and does
    // not stop the others.
    const KeywordSearch search(strKeyWord, nSelection, true);
    Matches matches;
    if (search.matchesNothing())
        return matches.result();
    // A chat listed twice is searched once, so each row comes back once.
    QStringList seen;
    for (const QString& chatId : friendjids) {
        if (seen.contains(chatId))
            continue;
        seen.append(chatId);
        searchChat(matches, search, myjid, chatId);
    }
    return matches.result();
}
