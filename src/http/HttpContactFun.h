#pragma once

#include "http/CHttpRequest.h"
#include "records/ContactData.h"
#include "records/UserSearchData.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

// The user's contacts on the IM centre: roster groups and friends, and friends from
// outside the company. One object serves one call and reports it once: the roster
// operations with the HTTP status that decided (200 for an answer that was read, 0 after
// the last time-out), the outside-friend operations with the service's code (-1 when no
// answer could be read). A roster operation other than the rename is sent up to four
// times while no answer arrives; the group-list fetch also after a failed status, asking
// for the whole list (version 0).
class HttpContactFun : public CHttpRequest
{
    Q_OBJECT

public:
    enum FunType {
        FUN_NONE = -1,
        FUN_GET_GROUP_LIST = 0,
        FUN_CREATE_GROUP = 2,
        FUN_CHANGE_GROUP_NAME = 3,
        FUN_DELETE_GROUP = 4,
        FUN_ADD_FRIEND = 5,
        FUN_DELETE_FRIEND = 6,
        FUN_MOVE_FRIEND = 7,
        FUN_CHANGE_REMARK = 8,
        FUN_BATCH_ADD_FRIEND = 9,
        FUN_SEARCH_OUTSIDE_FRIEND = 10,
        FUN_ADD_OUTSIDE_FRIEND = 11,
        FUN_DELETE_OUTSIDE_FRIEND = 12,
        FUN_GET_OUTSIDE_FRIEND_LIST = 13,
        FUN_CONFIRM_OUTSIDE_FRIEND = 14,
        FUN_GET_REQUEST_STATUS = 15,
        FUN_GET_USER_LABEL = 16
    };

    // The manager is not used: every call goes through the object's own session.
    explicit HttpContactFun(QObject* parent = nullptr, QNetworkAccessManager* manager = nullptr);

    // Roster groups (bInnerGroup true) or the user's own friend groups.
    void getGroupList(int version);
    void createGroup(QString groupName, bool bInnerGroup);
    void changeGroupName(QString groupId, QString newGroupName, bool bInnerGroup);
    void deleteGroup(QString groupId, bool bInnerGroup);
    void addFriend(QString userId, QString nickName, QString groupId, QString groupName);
    void deleteFriend(QString userId);
    void moveFriend(QString userIds, QString oldGroupId, QString newGroupId, bool bInnerGroup);
    void changeRemark(QString frdJid, QString newNickName, QString userId);
    void batchAddFriend(QStringList userIds, QString groupId, QString groupName);

    // Friends from outside the company.
    void getOutsideFriendList(int version);
    void addOutsideFriend(QString friendUserId, QString reason, QString groupId, QString nickName);
    void confirmOutsideFriend(QString inviteRequestId, int status, QString groupId, QString nickName,
                              QString opResource);
    void deleteOutsideFriend(QString friendUserId, QString opResource);
    void getRequestStatus(QStringList requestIds);
    void searchOutsideFriend(QString searchText);
    void getUserLabel(QString userId);

    int funType() const { return m_funType; }

signals:
    void signal_GroupList(GroupInfoList grouplist, int nVersion);
    void signal_getGroupFail(int nStatusCode);
    void signal_groupCreated(bool bSuccess, QString groupname, QString groupid, bool bInnerGroup, int nStatusCode);
    void signal_groupNameChanged(bool bSuccess, QString strGroupNameId, QString groupname, bool bInnerGroup,
                                 int nStatusCode);
    void signal_groupDeleted(bool bSuccess, QString strGroupId, bool bInnerGroup, int nStatusCode);
    void signal_friendAdded(QString frdjid, QString remarkname, QString groupid, QString strGroupName,
                            bool bInnerFriend);
    void signal_addFriendFail(QString frdjid, QString remarkname, QString groupid, QString strGroupName,
                              int nStatusCode);
    void signal_friendDeleted(QString frdjid);
    void signal_delFriendFail(QString frdjid, int nStatusCode);
    void signal_friendMoved(bool bSuccess, QString frdjid, QString oldgroupId, QString newgroupId,
                            bool bInnerGroup, int nStatusCode);
    void signal_remarkNameChanged(QString frdjid, QString remarkname);
    void signal_changeRemarkNameFail(QString frdjid, QString remarkname, int nStatusCode);
    void signal_friendBatchAdded(QStringList userIdToAdd, QString groupid, QString strGroupName);
    void signal_batchAddFriendFail(QStringList userIdToAdd, QString groupid, QString strGroupName,
                                   int nStatusCode);

    void signal_searchOutsideFriend(QList<SearchOutsideFriendData> searchData, bool bSuccess, int nErrorCode);
    void signal_addOutsideFriend(QString strUid, bool bSuccess, int nCode);
    void signal_deleteOutsideFriend(QString strUid, bool bSuccess);
    void signal_getOutsideFriendList(GroupInfoList grouplist, int nVersion, bool bSuccess);
    void signal_confirmOutsideFriend(QString strInviteRequestId, int nConfirmStatus, bool bSuccess, int nCode);
    void signal_getRequestStatus(bool bSuccess, QMap<QString, int> mapData);
    void signal_getUserLabel(QString strFrdUid, int nCount, bool bExist);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
    bool isRepeatable(int status) const override;
    void repeatCall() override;
    QString businessErrorCode(int status) const override;

private:
    void send(FunType type, const QString& url, const FormFields& body);
    bool isRosterFamily() const;
    Answer readRosterAnswer(const Json::Value& root);
    Answer readOutsideAnswer(const Json::Value& root);
    // The report of a refused or unreadable answer, or of a call that got none.
    void reportRosterFailure(int status);
    void reportOutsideFailure(int code);
    // The group id of an add's answer when the caller named none.
    void takeAnsweredGroupId(const Json::Value& root);
    static bool readGroups(const Json::Value& groups, GroupInfoList* list);

    QString m_strUid;
    QString m_strGroupId;
    QString m_strGroupName;
    QString m_strFrdJid;
    QString m_strRemarkName;
    QString m_strOldGroupId;
    int m_funType = FUN_NONE;
    QString m_strUserId;
    QStringList m_listUserIdToAdd;
    QString m_strInviteRequestId;
    int m_nConfirmStatus = 0;
    // Request ids whose status was asked.
    int m_nAskedStatuses = 0;
    bool m_bInnerGroup = true;
    // The client-made code of the refusal being reported, "" for none.
    QString m_strRefusalError;
    // The service code of that refusal; -1 when no answer could be read.
    int m_nRefusalCode = -1;
};
