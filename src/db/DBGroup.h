#pragma once

#include "records/ContactData.h"

#include <QList>
#include <QObject>
#include <QString>

// The user's friend groups: the inner groups ("grouptable") and the outside-friend groups
// ("friendGrouptable"), each with a sync version per user id. Static operations only; the
// class is a QObject for its meta-object and is never instantiated.
class DBGroup : public QObject
{
    Q_OBJECT

public:
    DBGroup() = delete;

    // Inserts the group or renames a known one; a group without a name keeps its stored one.
    static bool saveGroup(const CRosterInfoData& groupData);
    static bool saveOutsideFriendGroup(const CRosterInfoData& groupData);
    // The same for a slice of a group list, in one transaction.
    static void saveGroups(const QList<CRosterInfoData>& groups);
    static void saveOutsideFriendGroups(const QList<CRosterInfoData>& groups);
    static bool updateGroup(const QString& strGroupId, const QString& strGroupName);
    static bool updateOutsideFriendGroup(const QString& strGroupId, const QString& strGroupName);
    // Roster rows that point to the group stay; they read back with an empty group name.
    static bool delGroupById(const QString& strGroupId);
    static bool delOutsideFriendGroupById(const QString& strGroupId);

    // Inserts or replaces the user's version, an empty stored one included.
    static void saveGroupFriendVersion(const QString& strMyJid, const QString& strVersion);
    static void saveOutsideGroupFriendVersion(const QString& strMyJid, const QString& strVersion);
    // "-1" when the user has no version row.
    static QString getGroupFriendVersion(const QString& strMyJid);
    static QString getOutsideGroupFriendVersion(const QString& strMyJid);

    // In the order the groups were first stored; the inner list leaves out group -1.
    static QList<GroupData> getGroupList();
    static QList<GroupData> getOutsideFriendGroupList();
};
