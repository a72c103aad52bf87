#pragma once

#include "records/UrgentMsgData.h"

#include <QList>
#include <QString>
#include <QStringList>

// The duu urgent messages ("duumsginfo": the ding columns plus methods, buttons, request id,
// members, button acknowledgement and level) and the local paths of their attachments
// ("duumsgfileoinfo"). Their synchronisation mark is DBLastTime's "myDuuMsg_version".
class DBDuuMsg
{
public:
    // Inserts a new message; a known sessionId fails and is logged.
    static void saveDuuMsg(const DuuMsgData& data);
    // Rewrites every column but the key and buttonAcked (saveButtonAck's).
    static void updateDuuMsg(const DuuMsgData& data);
    static void updateReadSeq(qlonglong nReadSeq, const QString& sessionId);
    static void updateReplyCountSeq(qlonglong nMaxSeq, const QString& sessionId);
    static void updateConfirm(const QString& unAckJidList, const QString& ackJidList,
                              const QString& sessionId);
    static void updateAtReply(bool bReaded, const QString& sessionId);
    static void updateRplyed(bool bReplyed, const QString& sessionId);
    static void updateCategory(bool bCategory, const QString& sessionId);
    static void updateMethod(const QString& sessionId, const QString& methodlist);
    static void saveButtonAck(const QString& sessionId, const QString& requestId, bool buttonAcked);

    static bool saveFileInfo(const QString& fileId, const QString& filePath);
    static bool deleteFileInfo(const QString& fileId);
    static QString getFilePath(const QString& fileId);

    static DuuMsgData getDuuMsg(const QString& sessionId);
    static QList<DuuMsgData> getAllDuuMsg();
    static bool getDuuMsgList(int nKind, const QString& strTime, int nCount, QList<DuuMsgData>& list);
    static bool searchDuuMsgByCreater(int nPage, int nPageSize, const QString& createrJid,
                                      QList<DuuMsgData>& list);
    // Messages whose content or creator (id, name, contact fields) holds the keyword.
    static bool searchDuuMsg(int nPage, int nPageSize, const QString& keyword, QList<DuuMsgData>& list,
                             QList<UrgentMsgStatusData>& creators);
    static bool hasDuuMsg(int nKind);
    static int getUnAckCount();
    static bool getAckUserList(QString& ackUserIdList, QString& unAckUserIdList, const QString& sessionId);
    static bool isDuuMsgExist(const QString& sessionId);

    // Unread replies over the messages that are not filed away.
    static qint64 getTotalUnreadCount();
    static QStringList getUnAckSessionIds();
    static QStringList getUnreadSessionIds();

    // Decoders of the buttons ("id:text:value" items) and methods ("name:value" items) columns.
    static void setButtonList(DuuMsgData& data, const QString& buttons, const QString& requestId);
    static void setMethodMap(DuuMsgData& data, const QString& methods);
};
