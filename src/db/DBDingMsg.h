#pragma once

#include "records/UrgentMsgData.h"

#include <QList>
#include <QString>

// The ding urgent messages ("dingmsginfo") and the local paths of their downloaded
// attachments ("dingsmsgfileoinfo"). The ding synchronisation mark is DBDingLastTime's.
class DBDingMsg
{
public:
    // Inserts a new message; a known sessionId fails and is logged.
    static void saveDingMsg(const DingMsgData& data);
    // Rewrites every column but the key.
    static void updateDingMsg(const DingMsgData& data);
    static void updateReadSeq(qlonglong nReadSeq, const QString& sessionId);
    static void updateReplyCountSeq(qlonglong nMaxSeq, const QString& sessionId);
    // Stores both list texts as given; the user counts as acknowledged unless listed in
    // unAckJidList.
    static void updateConfirm(const QString& unAckJidList, const QString& ackJidList,
                              const QString& sessionId);
    static void updateAtReply(bool bReaded, const QString& sessionId);
    static void updateRplyed(bool bReplyed, const QString& sessionId);
    static void updateCategory(bool bCategory, const QString& sessionId);

    // Stores or replaces the path of an attachment.
    static bool saveFileInfo(const QString& fileId, const QString& filePath);
    static bool deleteFileInfo(const QString& fileId);
    static QString getFilePath(const QString& fileId);

    // A default record (empty sessionId) when there is none.
    static DingMsgData getDingMsg(const QString& sessionId);
    static QList<DingMsgData> getAllDingMsg();
    // Appends at most nCount messages of a list kind (0 to 7), older than strTime when it is
    // given (kinds 0 to 6). False for any other kind.
    static bool getDingMsgList(int nKind, const QString& strTime, int nCount, QList<DingMsgData>& list);
    static bool searchDingMsgByCreater(int nPage, int nPageSize, const QString& createrJid,
                                       QList<DingMsgData>& list);
    // Appends the messages whose content holds the keyword, and the creators whose contact
    // fields hold it.
    static bool searchDingMsg(int nPage, int nPageSize, const QString& keyword, QList<DingMsgData>& list,
                              QList<UrgentMsgStatusData>& creators);
    static bool hasDingMsg(int nKind);
    static int getUnAckCount();
    // The two stored list texts, undecoded; false when there is no such message.
    static bool getAckUserList(QString& ackUserIdList, QString& unAckUserIdList, const QString& sessionId);
    static bool isDingMsgExist(const QString& sessionId);
};
