#pragma once

#include <QString>

#include <json/forwards.h>

#include "records/MessageEventData.h"
#include "records/ServiceMsgData.h"

// One message of a session's history as the server returns it: the header of
// every message and the body of its kind. The history request drops records
// whose sid is empty.
class GroupNoticeMsgData
{
public:
    // Fills the record from one history object. False, with the record left as
    // it was, when the value is not such an object or holds a value of the
    // wrong kind.
    bool parseGroupNotifyJson(const Json::Value &object);

    QString sid;
    QString ctr;
    QString ctrRsc;
    qint64 ct = 0;
    qint64 seq = 0;
    QString mid;
    bool bar = false;
    QString bd;
    QString ats;
    QString ctrNn;
    int subtp = 0;
    qint64 arc = 0;
    QString tp;             // message kind as decimal text
    GroupEventMsgData groupEvent;
    ServiceMsgData serviceMsg;
    AgentEventMsgData agentEvent;
    bool fw = false;        // forwarded content
    bool spareFlag = false;
    QString tid;
    QString tn;
    QString sc;
    int fm = 0;
    int rtp = 0;
};
