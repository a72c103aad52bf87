#pragma once

#include "records/SessionData.h"

#include <QMap>
#include <QString>
#include <QStringList>

// User-made session groups: sessiongroups (id, name, pinned "T"/"F", icon type) and
// sessionsinsidegroup (session JID, group id). A session belongs to at most one group.
// Boolean results are false for an empty required text, else the last statement's success.
class DBSessionGroup
{
public:
    // Insert only: an existing group keeps its name, flag and icon type (and gives true).
    static bool saveSessionGroup(const QString& strGroupId, const QString& strGroupName, bool bIsTop,
                                 qint64 iIconType);
    // False when the group does not exist.
    static bool resetSessionGroupName(const QString& strGroupId, const QString& strGroupNewName);
    static bool updateSessionGroupTop(const QString& strGroupId, bool bIsTop);
    static bool updateSessionGroupIconType(const QString& strGroupId, qint64 iIconType);
    // The group and all its memberships.
    static bool deleteSessionGroupById(const QString& strGroupId);

    // Files the session under the group, moving it out of any other group.
    static bool addSessionToGroup(const QString& strSessionJid, const QString& strGroupId);
    // The same for each non-empty JID of the list.
    static void addSessionsToGroup(const QString& strGroupId, const QStringList& sessionJidList);
    // An empty target takes the session out of its group; a session without a group stays so.
    static bool moveSessionById(const QString& strSessionJid, const QString& strTargetGroupId);
    // Takes the sessions out of whatever group holds them; the group id only guards the call.
    static void deleteSessionsFromGroup(const QString& strGroupId, const QStringList& sessionJidList);

    // Every group with its members; memberships of unknown groups are left out.
    static QMap<QString, CSessionGroupData> getAllSessionGroups();
    // The non-empty JIDs filed under the id, whether or not the group exists.
    static QStringList getSessionJidsByGroupId(const QString& strGroupId);
    static bool hasSessionGroup();
};
