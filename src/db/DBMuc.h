#pragma once

#include "records/MucData.h"
#include "records/MucMemberSignatureData.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Group chats of the signed-in user: the group rows ("mucrecord") with their roles and
// settings, the room-list version per user ("mucroomidversion") and the members of each
// group with their nickname inside it ("mucmembers"). Member reads join the friend roster.
// A group row is present when its localExist is "T", and joined while its isExist is "T".
class DBMuc
{
public:
    // ---- group rows ----

    // Inserts the group (stored by user jid) or merges a known one; the manager falls back to
    // the owner. A merge keeps owner, version and stored texts the record leaves empty, and
    // marks the group present and joined again.
    static bool updateMuc(const QString& jid, const MucData& mucData);
    // Each of these changes one setting of a stored group; an unknown group stays unknown.
    static bool updateMucClassify(const QString& strRoomJid, MucData::MucClassify classify);
    static bool updateMucHeadImage(const QString& strRoomJid, const QString& strHeadPath);
    static bool updateMucIsChatDisable(const QString& strRoomJid, bool bChatDisable);
    // "T" when the user is a member again, "F" when they left or were removed.
    static void updateMucIsExit(const QString& strRoomJid, const QString& strExist);
    static bool updateMucIsOpenBarCode(const QString& strRoomJid, bool bOpen);
    static bool updateMucIsOpenJoinValidate(const QString& strRoomJid, bool bOpen);
    static bool updateMucIsOpenWaterMark(const QString& strRoomJid, bool bOpen);
    static bool updateMucNotice(const QString& strRoomJid, const QString& strSubject, const QString& strContent);
    static void updateMucVersion(const QString& strRoomJid, const QString& strVersion);
    static bool updateRoomNumberEnableSearch(const QString& strRoomId, bool bSearchEnable);
    static bool updateRoomOwnerAtAll(const QString& strRoomId, bool bOpen);
    static void updateLargRoomType(const QString& strRoomId, int nRoomType, int nMaxUsers);
    // Inserts or replaces the user's room-list version, an empty stored one included.
    static void saveRoomIdVersion(const QString& strMyJid, const QString& strVersion);

    // Present and joined groups with a room jid.
    static QList<MucData> getAllMyLocalMucData();
    // Whatever their marks; keyed by room jid.
    static QMap<QString, MucData> getRoomsMucData(const QStringList& roomJids);
    // Present and joined groups whose name or its pinyin contains the text ("%" and "_" keep
    // their wildcard meaning).
    static QList<MucData> searchLocalMucData(const QString& text);
    // Present and joined groups with an employee member whose names contain the text; each
    // carries the nickname of one such member.
    static QList<MucData> searchLocalMucDataByMember(const QString& strText);
    // A group not marked as left; a default record when there is none.
    static MucData getRoomMucData(const QString& roomJid);
    // Groups the user left: name, head image and pinyin, keyed by room jid.
    static QMap<QString, MucData> getAllExitMucData(const QString& userJid);
    static QStringList getExitRoomJidList(const QString& userJid);
    static bool isExitRoom(const QString& roomJid);
    // "-1" when the group is unknown.
    static QString getMucVersion(const QString& roomJid);
    // "0" when the user has no version row.
    static QString getRoomIdVersion(const QString& userJid);
    // Room jids of the groups present on this computer, each once.
    static QStringList getAllMyLocalRoomJid();

    // ---- members and roles ----

    // Adds new members and merges known ones (nickname inside the group and its pinyin, kept
    // when the record has none), in one transaction; members not listed stay.
    static void saveMucMember(const QString& roomJid, const QList<MucMemberData>& dataList);
    // A long member list kept aside a slice at a time, in a table of this connection's own that
    // a close or a kill takes with it; at is where the slice begins in the list, and the first
    // slice clears what a cut list left there.
    static void stageMucMembers(const QList<MucMemberData>& slice, int at);
    // The kept list joins the room's members as saveMucMember merges them, in one transaction
    // with what marks runs (the room's version); false (and logged) when it was rolled back.
    static bool landMucMembers(const QString& roomJid, const std::function<void()>& marks);
    // Set the nickname inside the group as given, adding the member when needed.
    static void updateMuSignature(const QString& strRoomJid, const QString& strFriendJid,
                                  const QString& strMucSign, const QString& strMucSignPY);
    static void updateMuSignatureList(const QString& roomJid,
                                      const QMap<QString, MucMemberSignatureData>& updateSignatureMap);
    static void deleteMucMember(const QString& roomJid, const QString& memberJid);
    static void batchDeleteMucMember(const QString& roomJid, const QStringList& listMemberJid);
    // Removes every member of the group; the group row stays.
    static void deleteMuc(const QString& roomJid);
    static bool updateMucManager(const QString& strRoomJid, const QString& strManagerJid);
    static bool updateSubOwners(const QString& strRoomJid, const QStringList& subOwnerList);

    // Members keyed by jid, with what the roster knows of each.
    static QMap<QString, MucMemberData> getRoomMemberByJid(const QString& roomJid);
    // Members whose names, account, phone or nickname inside the group contain the text.
    static QMap<QString, MucMemberData> searchRoomMember(const QString& roomJid, const QString& text);
    static QStringList getRoomMemberJids(const QString& roomJid);
    static QStringList getRoomMemberJidList(const QString& roomJid);
    // Members other than memberJid.
    static int getMucMemberCount(const QString& roomJid, const QString& memberJid);
    static QString getRoomMemberSignature(const QString& roomJid, const QString& memberJid);
    static bool isMucMember(const QString& roomJid, const QString& memberJid);
    // True when the group has member rows.
    static bool isExistRoom(const QString& roomJid);
    static QStringList getSubOwners(const QString& roomJid);
};
