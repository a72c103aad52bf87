/*
 * Fills a ServerMessageData from one message object of the server's store. parseServerMessageJson
 * reads the members common to the kinds first, then lets the number in "tp" choose the reader for
 * chats, group events or agent events. Those readers write into the same record and use its type
 * and sessionId, so the common part has to come before them. Values go through ServiceJson, where
 * a missing member reads as empty text, 0 or false, and the lists go through the caller's
 * AnswerCut.
 */
#include "records/ServerMessageData.h"

#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

namespace {

using ServiceJson::member;
using ServiceJson::toBool;
using ServiceJson::toInt;
using ServiceJson::toInt64;

// An array of texts, or one text alone.
QStringList textList(const Json::Value& message, const char* key, AnswerCut& cut)
{
    // A lone text makes a list of one and needs no bound; a value of another kind goes to
    // cut.texts with the bound.
    const Json::Value& value = member(message, key);
    return value.isString() ? QStringList(ServiceJson::valueText(value))
                            : cut.texts(message, key, OutsideBounds::kMessageMembers);
}

QList<GroupMemberItem> memberList(const Json::Value& message, const char* key, AnswerCut& cut)
{
    // The bound applies to the array before parseJson tests the items, so an item that parseJson
    // refuses still takes up a place and the list can end up shorter than the array.
    QList<GroupMemberItem> list;
    for (const Json::Value& item : cut.first(ServiceJson::array(message, key), OutsideBounds::kMessageMembers)) {
        GroupMemberItem entry;
        if (entry.parseJson(item))
            list << entry;
    }
    return list;
}

void readChat(ServerMessageData& record, const Json::Value& message)
{
    // Chats, notices and forwarded messages share these two members.
    record.subType = toInt(message, "subtp");
    record.body = ServiceJson::text(message, "bd");
}

// Every kind of group event names its own members, so each one present is read.
void readGroupEvent(ServerMessageData& record, const Json::Value& message, AnswerCut& cut)
{
    GroupEventMsgData& event = record.groupEvent;
    event.tp = record.type;
    event.sys = toBool(message, "sys");
    event.in = toBool(message, "in");
    // Without this test an event lacking "invitee" would replace the members with an empty list.
    if (ServiceJson::has(message, "invitee"))
        event.members = memberList(message, "invitee", cut);
    event.quitId = ServiceJson::text(message, "quitId");
    event.quitNick = ServiceJson::text(message, "quitNick");
    event.subject = ServiceJson::text(message, "subject");
    event.trId = ServiceJson::text(message, "trId");
    event.trNick = ServiceJson::text(message, "trNick");
    event.shareId = ServiceJson::text(message, "shareId");
    event.shareNick = ServiceJson::text(message, "shareNick");
    event.qr = toBool(message, "qr");
    event.vld = toBool(message, "vld");
    event.wm = toBool(message, "wm");
    event.chd = toBool(message, "chd");
    event.es = toBool(message, "es");
    event.atAll = toBool(message, "atAll");
    // The same key "op" lands in two fields: the 16-bit opShort for 111, the full int op for 112.
    if (record.type == QLatin1String("111")) {
        event.opShort = static_cast<qint16>(toInt(message, "op"));
        event.spareList = textList(message, "so", cut);
    } else if (record.type == QLatin1String("112")) {
        event.op = toInt(message, "op");
        event.cht = toInt(message, "cht");
        // Needs sessionId already read. For a session whose id contains "system", members keeps
        // what "invitee" gave, if anything.
        if (!record.sessionId.contains(QLatin1String("system")))
            event.members = memberList(message, "chs", cut);
    }
}

// number is the event kind counted from 0: 201 gives 0 and 204 gives 3. It is also stored as the
// event's kind.
void readAgentEvent(ServerMessageData& record, const Json::Value& message, int number)
{
    AgentEventMsgData& event = record.agentEvent;
    event.agtId = ServiceJson::text(message, "agtId");
    event.kind = number;
    if (number <= 1) {
        // A missing "uv" or "av" gives a null value here, from which the texts below read as
        // empty.
        const Json::Value& user = ServiceJson::object(message, "uv");
        const Json::Value& agent = ServiceJson::object(message, "av");
        event.userId = ServiceJson::text(user, "id");
        event.userName = ServiceJson::text(user, "n");
        event.agentId = ServiceJson::text(agent, "id");
        event.agentName = ServiceJson::text(agent, "n");
    }
    // Kind 1 has wgN on top of the user and agent read above; kind 0 has nothing further.
    if (number == 1)
        event.wgN = ServiceJson::text(message, "wgN");
    else if (number == 2)
        event.clt = toInt(message, "clt");
    else if (number == 3) {
        event.cdown = toInt(message, "cdown");
        event.idle = toInt(message, "idle");
    }
}

} // namespace

// Members that the message's kind does not use stay as the caller handed them in, so start from a
// fresh record.
void parseServerMessageJson(ServerMessageData& record, const Json::Value& message, AnswerCut& cut)
{
    // A "tp" that is missing or a text such as "2" becomes "0", which matches no kind below: the
    // common members are filled and kind is left alone.
    record.type = QString::number(toInt(message, "tp"));
    record.sessionId = ServiceJson::text(message, "sid");
    record.creator = ServiceJson::text(message, "ctr");
    record.creatorResource = ServiceJson::text(message, "ctrRsc");
    record.createTime = toInt64(message, "ct");
    record.creatorNick = ServiceJson::text(message, "ctrNn");
    record.seq = toInt64(message, "seq");
    record.msgId = ServiceJson::text(message, "mid");
    record.forwarded = toBool(message, "fw");
    record.fm = toInt(message, "fm");
    record.sc = ServiceJson::text(message, "sc");
    record.rtp = toInt(message, "rtp");

    // Tested before the kind: a forwarded group chat (tp 2) gets its subtype and body, but neither
    // kind nor ats.
    if (record.forwarded) {
        readChat(record, message);
        return;
    }
    const int type = record.type.toInt();
    if (type == 1) {
        record.kind = 1;
        record.burnAfterRead = toBool(message, "bar");
        readChat(record, message);
    } else if (type == 2) {
        record.kind = 1;
        readChat(record, message);
        record.ats = textList(message, "ats", cut);
        record.arc = toInt64(message, "arc");
        record.tid = ServiceJson::text(message, "tid");
        record.tn = ServiceJson::text(message, "tn");
    } else if (type == 3) {
        record.kind = 1;
        readChat(record, message);
        record.fd = toBool(message, "fd");
        record.se = toBool(message, "se");
        record.tt = ServiceJson::text(message, "tt");
        record.srv = toInt(message, "srv");
        // bc and st are read just when srv is not 0; otherwise they keep their earlier values.
        if (record.srv != 0) {
            record.bc = ServiceJson::text(message, "bc");
            record.st = ServiceJson::text(message, "st");
        }
    } else if (type >= 101 && type <= 115) {
        record.kind = 2;
        readGroupEvent(record, message, cut);
    } else if (type >= 201 && type <= 204) {
        record.kind = 3;
        readAgentEvent(record, message, type - 201);
    } else if (type >= 301 && type <= 305) {
        record.kind = 4;
        readChat(record, message);
    }
}
