#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// One file or picture attached to an urgent message, or its voice part.
class UrgentMsgFileData
{
public:
    QString fileId;
    QString fileName;
    qint64 fileSize = 0;
    // Kept only for the voice part.
    int extraNumber = 0;
};

// Count of urgent messages of one creator.
class UrgentMsgStatusData
{
public:
    int total = 0;
    QString createrJid;
};

// One button of a duu message.
class DuuMsgListItem
{
public:
    QString id;
    QString text;
    int value = 0;
};

// A "ding" urgent message (a dingmsginfo row).
class DingMsgData
{
public:
    QString spareText1;
    QString sessionId;
    QString createrJid;
    int type = 0;   // 1: voice, the only kind whose audio part is stored
    qint64 maxSeq = 0;
    qint64 readSeq = 0;   // replies are unread while maxSeq is greater
    QString msgContent;
    QString createrNickName;
    QString spareText2;
    QString time;
    QString updateTime;
    qint64 spareNumber1 = 0;
    bool isRecv = false;
    bool isMyAckFlag = false;
    QStringList ackUserIds;
    QStringList unAckUserIdList;
    QString newReplyTime;
    qint64 spareNumber2 = 0;
    UrgentMsgFileData audio;
    QList<UrgentMsgFileData> fileList;
    QList<UrgentMsgFileData> picList;
    QList<QPair<QString, QString>> ackUserPairs;
    QStringList operatorIds;
    QString pcLink;
    QList<qint64> spareList;
    bool isAtMyFlag = false;
    bool category = false;
    bool replied = false;
};

// A "duu" urgent message (a duumsginfo row): the ding fields, then its own.
class DuuMsgData
{
public:
    QString spareText1;
    QString sessionId;
    QString createrJid;
    int type = 0;
    qint64 maxSeq = 0;
    qint64 readSeq = 0;
    QString msgContent;
    QString createrNickName;
    QString spareText2;
    QString time;
    QString updateTime;
    qint64 spareNumber1 = 0;
    bool isRecv = false;
    bool isMyAckFlag = false;
    QStringList ackUserIds;
    QStringList unAckUserIdList;
    QString newReplyTime;
    qint64 spareNumber2 = 0;
    UrgentMsgFileData audio;
    QList<UrgentMsgFileData> fileList;
    QList<UrgentMsgFileData> picList;
    QList<QPair<QString, QString>> ackUserPairs;
    QStringList operatorIds;
    QString pcLink;
    QList<qint64> spareList;
    bool isAtMyFlag = false;
    bool category = false;
    bool replied = false;

    int level = 0;
    int spareNumber3 = 0;
    QString requestId;
    QList<DuuMsgListItem> buttonItems;
    QMap<QString, int> methodMap;
    QStringList methods;
    QStringList buttons;
    QStringList memberlist;
    bool buttonAcked = false;
};

// A reply to an urgent message that mentions the user.
class UrgentReplyData
{
public:
    QString reservedText1;
    QString sessionId;   // the urgent message replied to
    QString replierJid;
    int type = 0;   // 1: voice
    int viewFlag = 0;
    QString replyContent;   // may hold mention markup
    QString replierNickName;
    QString reservedText2;
    UrgentMsgFileData audio;
    QList<UrgentMsgFileData> picList;
    QStringList reservedList;
};
