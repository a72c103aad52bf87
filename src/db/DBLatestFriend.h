#pragma once

#include "records/ContactData.h"
#include "records/MessageData.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Recent contacts (latestfriendnew), open sessions (unclosesession) and each user's own order
// of the open sessions (unclosesessionorder). Times are stored as the caller gives them;
// readers that interpret them expect "yyyy-MM-dd hh:mm:ss" with an optional ".zzz". Flags
// are stored as 0/1 and only 1 reads as true. Bool results are the last statement's success.
//
// DBFriendData has no members named after the display name, the icon and the channel marks;
// they travel in the slots that stand at their places: ownerId (name), spareText1 (icon),
// isSessionGroup (channel session) and sessionGroupId (channel id).
class DBLatestFriend
{
public:
    // ---- recent contacts ----
    // Updates lastcontent, time and issystemnotice of known jids (appkey and isTop stay) and
    // inserts new ones with isTop 0; both mark the row as local. One transaction.
    static void batchSaveLatestFriend(const QList<DBFriendData>& listLatestData, bool bSaveRightNow);
    // Changes an existing row only.
    static void updateLatestMsg(const QString& strContactJid, const QString& strLastContent,
                                const QString& strLastTime);
    static bool delLatestFriend(const QString& myjid, const QString& frdjid);
    static bool delAllLatestFriend(const QString& jid);

    // Jid -> 4294967295 minus the row's local time in seconds since the epoch, for the rows
    // newer than three months before now (midnight); newer sessions get smaller numbers.
    static QMap<QString, QString> getLatestSessionTime(bool bFlag = true);
    static QMap<QString, QString> getLatestSessionTime(bool bFlag, const QDateTime& now);

    // Without text: the newest 1000 recent contacts that are in the roster as neither friend
    // nor outside friend. With text: every recent contact whose nick name, pinyin, account
    // number or pinyin initials hold it. Never system notices, channels or group chats.
    static QMap<QString, FriendData> searchLatestFriend(const QString& strText, bool bFlag = true);

    // ---- open sessions ----
    // False for an empty jid. An existing row keeps its Issystemnotice and Appkey.
    static bool SaveUnCloseSession(const DBFriendData& dataSession);
    // Per record, sets whichever of last content, time and display time it carries; never
    // inserts. One transaction; false when no update ran.
    static bool UpdateUnCloseSessionInfo(const QList<DBFriendData>& listFriendData, bool bSaveRightNow);
    static bool UpdateServiceNumSessionIsFold(const QString& strJID, bool bIsFold);
    static bool updateSessionTopStatus(const QString& strJID, bool bIsTop, bool bIsServer);
    // An empty group id takes the session out of its group.
    static bool updateSessionAttachGroup(const QString& strSessionJID, const QString& strGroupID);
    static bool deleteLocalSession(const QString& strJID);
    // The open sessions, then (only when that worked) the saved orders.
    static bool deleteLocalAllSession();
    static bool SaveUnCloseSessionListOrder(const QString& strUserID, const QString& strSessionListOrder);

    // Channel sessions, and the others that are neither folded nor filed under a group,
    // without the listed jids; top first, then newest; at most 1000.
    static QList<DBFriendData> getUnCloseSessions(const QStringList& listNoMetion);
    // The listed sessions that are not folded.
    static QList<DBFriendData> getUnCloseSessionByJids(const QStringList& listNoMetion);
    // Folded system-notice sessions of service numbers.
    static QList<DBFriendData> getServiceNumFoldSessions();

    // ---- further readers ----
    static QString GetUnCloseSessionListOrder(const QString& strUserID);
    static QStringList getTopSessionJids();
    static QStringList getLatestFriendJids();
    // The recent contacts whose jid holds the letter c, in either case.
    static QMap<QString, DBFriendData> getLatestFriendMap();
    // Up to 50 newest chat partners: no system notices, notification jids or channels, and
    // no group chats when nType is 1.
    static QStringList getRecentChatJids(int nType);
    // Time and content of the jid's recent-contact row; both empty without one.
    static MessageData getLatestMessage(const QString& strJid);
    static QVector<DBFriendData> getLatestFriendPage(int nLimit, int nOffset);
    static DBFriendData getLatestFriend(const QString& strJid);
    // Newest chat partners that may raise a hint (not silenced, no notices or channels).
    static QVector<QString> getHintSessionJids(int nLimit, int nOffset);
    // The open sessions filed under a session group, without the listed jids.
    static QList<DBFriendData> getGroupedUnCloseSessions(const QStringList& listNoMetion);
    // Recent contacts and group chats whose name or pinyin holds the text.
    static QVector<DBFriendData> searchLatestSession(const QString& strText);
};
