/*
 * Turns one history object into a record in two stages: the header fields shared by all kinds,
 * then a body chosen by the number in tp. Kinds 1 to 3 and 301 to 305 fill the record's own fields
 * and serviceMsg, 101 to 115 its groupEvent, 201 to 204 its agentEvent, and an unlisted kind
 * leaves just the header. The helpers report bad values by exception rather than by return value;
 * parseGroupNotifyJson catches these and commits its working copy only once all reading has
 * succeeded.
 */
#include "records/GroupNoticeMsgData.h"

#include <json/json.h>

#include "records/MessageBodyJson.h"

namespace {

QString noticeText(const Json::Value &object, const char *key)
{
    // The object is const, so looking up an absent key yields a null value and adds nothing to it.
    return BodyJson::toQString(object[key]);
}

QList<GroupMemberItem> readMembers(const Json::Value &object, const char *key)
{
    QList<GroupMemberItem> members;
    const Json::Value &array = BodyJson::arrayMember(object, key);
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        GroupMemberItem item;
        // One bad member rejects the whole notice: the exception passes through readBody to the
        // catch in parseGroupNotifyJson, so a shortened member list is never stored.
        if (!item.parseJson(array[i]))
            Json::throwLogicError(std::string("unreadable member in ") + key);
        members.append(item);
    }
    return members;
}

void readAgentParties(const Json::Value &object, AgentEventMsgData &event)
{
    // An absent "uv" or "av" reads as null, and indexing null gives null again, so only a value of
    // some other non-object kind throws here.
    const Json::Value &user = object["uv"];
    event.userId = noticeText(user, "id");
    event.userName = noticeText(user, "n");
    const Json::Value &agent = object["av"];
    event.agentId = noticeText(agent, "id");
    event.agentName = noticeText(agent, "n");
}

void readNoticeGroupEvent(const Json::Value &o, int kind, GroupNoticeMsgData &m)
{
    GroupEventMsgData &event = m.groupEvent;
    // This return comes before tp is copied, so groupEvent stays untouched while the header is
    // still stored and the parse succeeds.
    if (kind == 112 && m.sid.contains(QLatin1String("system")))
        return;
    event.tp = m.tp;
    switch (kind) {
    case 101:
        event.sys = o["sys"].asBool();
        event.members = readMembers(o, "invitee");
        event.in = o["in"].asBool();
        break;
    case 102:
        event.quitId = noticeText(o, "quitId");
        event.quitNick = noticeText(o, "quitNick");
        break;
    case 104:
        event.subject = noticeText(o, "subject");
        break;
    case 105:
        event.trId = noticeText(o, "trId");
        event.trNick = noticeText(o, "trNick");
        break;
    case 106:
    case 113:
        event.members = readMembers(o, "invitee");
        event.setShareId(noticeText(o, "shareId"));
        event.setShareNick(noticeText(o, "shareNick"));
        break;
    case 107:
        event.qr = o["qr"].asBool();
        break;
    case 108:
        event.vld = o["vld"].asBool();
        break;
    case 109:
        event.wm = o["wm"].asBool();
        break;
    case 110:
        event.chd = o["chd"].asBool();
        break;
    case 111:
        // op keeps the whole value; opShort is the 16-bit field the plugins read.
        event.op = o["op"].asInt();
        // Only the low 16 bits survive: 70000 becomes 4464, so use op where the full value
        // matters.
        event.opShort = static_cast<qint16>(event.op);
        event.members = readMembers(o, "so");
        break;
    case 112:
        event.op = o["op"].asInt();
        event.cht = o["cht"].asInt();
        event.members = readMembers(o, "chs");
        break;
    case 114:
        event.es = o["es"].asBool();
        break;
    case 115:
        event.atAll = o["atAll"].asBool();
        break;
    default:   // 103: the kind alone
        break;
    }
}

void readNoticeAgentEvent(const Json::Value &o, int kind, AgentEventMsgData &event)
{
    // Kinds count from zero here: 201 is stored as 0 and 204 as 3.
    event.kind = kind - 201;
    event.agtId = noticeText(o, "agtId");
    switch (kind) {
    case 201:
        readAgentParties(o, event);
        break;
    case 202:
        event.wgN = noticeText(o, "wgN");
        readAgentParties(o, event);
        break;
    case 203:
        event.clt = o["clt"].asInt();
        break;
    case 204:
        event.cdown = o["cdown"].asInt();
        event.idle = o["idle"].asInt();
        break;
    default:
        break;
    }
}

void readBody(const Json::Value &o, GroupNoticeMsgData &m)
{
    const int kind = m.tp.toInt();
    switch (kind) {
    case 1:
        m.bar = o["bar"].asBool();
        m.subtp = o["subtp"].asInt();
        m.bd = noticeText(o, "bd");
        // Without "sc" the service code keeps its present value rather than becoming empty.
        if (!o["sc"].isNull())
            m.serviceMsg.serviceCode = noticeText(o, "sc");
        break;
    case 2:
        m.subtp = o["subtp"].asInt();
        m.bd = noticeText(o, "bd");
        m.ats = noticeText(o, "ats");
        m.arc = o["arc"].asInt64();
        if (!o["tid"].isNull()) {
            m.tid = noticeText(o, "tid");
            m.tn = noticeText(o, "tn");
        }
        break;
    case 3: {
        m.subtp = o["subtp"].asInt();
        m.bd = noticeText(o, "bd");
        ServiceMsgData &service = m.serviceMsg;
        service.serviceCode = noticeText(o, "sc");
        service.flag1 = o["fd"].asBool();
        service.flag2 = o["se"].asBool();
        service.title = noticeText(o, "tt");
        service.srvType = o["srv"].asInt();
        // A missing "srv" reads as 0, so businessCode and status then keep their present values.
        if (service.srvType != 0) {
            service.businessCode = noticeText(o, "bc");
            service.status = o["st"].asInt();
        }
        break;
    }
    case 301: case 302: case 303: case 304: case 305:
        m.subtp = o["subtp"].asInt();
        m.bd = noticeText(o, "bd");
        break;
    default:
        if (kind >= 101 && kind <= 115)
            readNoticeGroupEvent(o, kind, m);
        else if (kind >= 201 && kind <= 204)
            readNoticeAgentEvent(o, kind, m.agentEvent);
        break;
    }
}

} // namespace

bool GroupNoticeMsgData::parseGroupNotifyJson(const Json::Value &object)
{
    if (!BodyJson::hasAnyKey(object, {"tp", "sid", "ctr", "mid", "seq", "ct"}))
        return false;

    // Work on a copy of the present record, not a blank one: fields the kind does not read keep
    // their values, and a failure halfway leaves *this unchanged.
    GroupNoticeMsgData m = *this;
    try {
        // A missing tp reads as 0, which matches no body; a quoted "101" throws instead of being
        // converted.
        m.tp = QString::number(object["tp"].asInt());
        m.sid = noticeText(object, "sid");
        m.ctr = noticeText(object, "ctr");
        m.ctrRsc = noticeText(object, "ctrRsc");
        m.ct = object["ct"].asInt64();
        m.ctrNn = noticeText(object, "ctrNn");
        m.seq = object["seq"].asInt64();
        m.mid = noticeText(object, "mid");
        m.fw = object["fw"].asBool();
        m.fm = object["fm"].asInt();
        m.sc = noticeText(object, "sc");
        m.rtp = object["rtp"].asInt();

        // Forwarded content bypasses readBody whatever its kind, so no event is read even for tp
        // 101.
        if (m.fw) {
            m.subtp = object["subtp"].asInt();
            m.bd = noticeText(object, "bd");
            m.serviceMsg.serviceCode = noticeText(object, "sc");
            m.serviceMsg.srvType = 0;
        } else {
            readBody(object, m);
        }
    } catch (const Json::Exception &) {
        return false;
    }
    *this = std::move(m);
    return true;
}
