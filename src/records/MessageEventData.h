#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <json/forwards.h>

// One member named by a group event.
class GroupMemberItem
{
public:
    // Reads "id", "n", "p" and "s" (an integer, or a boolean as 1 or 0) of one
    // element of a member array. False, with the entry unchanged, when the element
    // is not an object or holds a value of the wrong kind.
    bool parseJson(const Json::Value &item);

    QString id;
    QString n;
    QString p;
    QString spareText1;
    int s = 0;
    int spareNumber = 0;
    QString spareText2;
};

// One group (muc) event, kinds "101" to "115".
class GroupEventMsgData
{
public:
    void setShareId(const QString &id) { shareId = id; }
    void setShareNick(const QString &nick) { shareNick = nick; }

    QString tp;
    bool sys = false;
    QList<GroupMemberItem> members;
    QString quitId;
    QString quitNick;
    QString subject;
    QString trId;
    QString trNick;
    bool qr = false;
    QString shareId;
    QString shareNick;
    bool vld = false;
    bool wm = false;
    bool spareFlag = false;
    bool in = false;
    bool chd = false;
    qint16 opShort = 0;   // "op" of kind "111"
    QStringList spareList;
    int cht = 0;
    int op = 0;           // "op" of kind "112"
    bool es = false;
    QString spareText;
    qint64 spareNumber = 0;
    bool atAll = false;
};

// One customer-service agent event, kinds "201" to "204".
class AgentEventMsgData
{
public:
    QString agtId;
    QString wgN;
    QString spareText1;
    QString userId;
    QString userName;
    QString agentId;
    QString agentName;
    int clt = 0;
    int kind = 0;   // 0 to 3 for "201" to "204"
    QString spareText2;
    int cdown = 0;
    int idle = 0;
    bool spareFlag = false;
};
