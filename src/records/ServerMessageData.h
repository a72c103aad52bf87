#pragma once

#include <QString>
#include <QStringList>

#include <json/json.h>

#include "records/MessageEventData.h"

class AnswerCut;

// One message as the server's message store keeps it. The kind ("tp") decides which of
// the kind-dependent members are filled.
class ServerMessageData
{
public:
    QString type;             // "tp" in decimal
    QString sessionId;        // "sid"
    QString creator;          // "ctr"
    QString creatorResource;  // "ctrRsc"
    qint64 createTime = 0;    // "ct"
    QString creatorNick;      // "ctrNn"
    qint64 seq = 0;
    QString msgId;            // "mid"
    bool forwarded = false;   // "fw"
    int fm = 0;
    QString sc;
    int rtp = 0;

    // Chat kinds ("1" one-to-one, "2" group, "3" service) and forwarded messages.
    int subType = 0;          // "subtp"
    QString body;             // "bd"
    bool burnAfterRead = false; // "bar"
    QStringList ats;          // "ats": the people mentioned
    qint64 arc = 0;
    QString tid;
    QString tn;
    bool fd = false;
    bool se = false;
    QString tt;
    int srv = 0;
    QString bc;
    QString st;

    // Group events ("101" to "115") and agent events ("201" to "204").
    int kind = 0;             // 1 chat, 2 group event, 3 agent event, 4 notice ("301" to "305")
    GroupEventMsgData groupEvent;
    AgentEventMsgData agentEvent;
};

// Fills record from one message object of the store's answer. Members of another JSON
// kind than expected read as missing. Lists of members and mentions keep at most
// OutsideBounds::kMessageMembers; cut notes the rest.
void parseServerMessageJson(ServerMessageData& record, const Json::Value& message, AnswerCut& cut);
