/*
 * Turns the JSON text of notice and request bodies into records. Each parseJson hands
 * BodyJson::read a list of keys, of which one is enough, and a function that fills a copy of the
 * record. The copy replaces the record only if nothing throws, so a value of an unconvertible kind
 * rejects the whole body. Fields that the filling function does not assign keep their earlier
 * values.
 */
#include "records/NoticeMsgData.h"

#include <QDateTime>

#include "records/MessageBodyJson.h"

using BodyJson::textOf;
using BodyJson::toQString;

namespace {

// Escaping happens after read has cut the body to its bounds, so that cut cannot split an entity
// such as &amp; made here.
QString escapedTextOf(const Json::Value &root, const char *key)
{
    return toQString(root[key]).toHtmlEscaped();
}

// The separator depends on the text so far, not on a count: "a" then "b" gives "a,b", but an empty
// part followed by "b" gives just "b".
void appendJoined(QString &joined, const QString &separator, const QString &part)
{
    if (!joined.isEmpty())
        joined += separator;
    joined += part;
}

} // namespace

bool MailMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"s", "a", "n", "sd", "eid", "plk", "prlk", "pralk", "ptlk"},
                          [](const Json::Value &root, MailMsgData &r) {
        r.subject = escapedTextOf(root, "s");
        r.abstract = escapedTextOf(root, "a");
        r.senderName = textOf(root, "n");
        const Json::Value &sent = root["sd"];
        // A number is taken as milliseconds since the epoch and shown in local time; a string is
        // stored as it came. With "sd" missing or of another kind, sendTime keeps its old value.
        if (sent.isInt64()) {
            r.sendTime = QDateTime::fromMSecsSinceEpoch(sent.asInt64())
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        } else if (sent.isString()) {
            r.sendTime = toQString(sent);
        }
        r.eid = textOf(root, "eid");
        r.openLink = textOf(root, "plk");
        r.replyLink = textOf(root, "prlk");
        r.replyAllLink = textOf(root, "pralk");
        r.forwardLink = textOf(root, "ptlk");
    });
}

bool MucApplyMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text,
                          {"s", "sid", "rs", "hsy", "rn", "rid", "info", "st", "sc", "reqid",
                           "auName", "auid", "us"},
                          [](const Json::Value &root, MucApplyMsgData &r) {
        r.senderName = escapedTextOf(root, "s");
        r.senderId = textOf(root, "sid");
        r.reason = textOf(root, "rs");
        r.hsy = root["hsy"].asBool();
        r.roomName = escapedTextOf(root, "rn");
        r.roomId = textOf(root, "rid");
        r.info = escapedTextOf(root, "info");
        // A missing number reads as 0, but a string such as "1" throws and rejects the body.
        r.state = root["st"].asInt();
        r.sc = root["sc"].asInt();
        r.reqid = textOf(root, "reqid");
        r.auName = textOf(root, "auName");
        r.auid = textOf(root, "auid");
        // A missing "us" gives no rounds; a value that is neither null nor an array throws. If a
        // later element throws, the users already appended go away with the copy.
        for (const Json::Value &element : BodyJson::arrayMember(root, "us")) {
            MucApplyUser user;
            user.id = textOf(element, "id");
            user.name = escapedTextOf(element, "n");
            r.users.append(user);
            appendJoined(r.userNames, QStringLiteral("、"), user.name);
            appendJoined(r.userIds, QStringLiteral(","), user.id);
        }
    });
}

bool ApplyRequestMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"reqid", "uid", "n", "p", "cpn", "rs", "au"},
                          [](const Json::Value &root, ApplyRequestMsgData &r) {
        r.reqid = textOf(root, "reqid");
        r.uid = textOf(root, "uid");
        r.name = textOf(root, "n");
        r.photo = textOf(root, "p");
        r.companyName = textOf(root, "cpn");
        r.reason = textOf(root, "rs");
        // Set explicitly because the copy starts from the old record: reading a body again clears
        // an earlier handled mark.
        r.handled = 0;
        // Going through text accepts both 3 and "3"; a missing or non-numeric value gives 0.
        r.auditState = textOf(root, "au").toInt();
    });
}

bool RequestNoticeMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"tp", "t", "c", "uid", "n", "p", "reqId", "type"},
                          [](const Json::Value &root, RequestNoticeMsgData &r) {
        const Json::Value &form = root["tp"];
        // Accepts the form as 2 or "2". A missing value or a non-numeric string gives 0, which
        // matches neither form below.
        r.tp = form.isString() ? toQString(form).toInt() : static_cast<int>(form.asInt64());
        // Any other form still reads successfully with only tp changed, and the fields of the form
        // not read keep their old values. Key "c" fills content in form 1 but requestText in form
        // 2.
        if (r.tp == 1) {
            r.title = escapedTextOf(root, "t");
            r.content = escapedTextOf(root, "c");
        } else if (r.tp == 2) {
            r.uid = textOf(root, "uid");
            r.name = textOf(root, "n");
            r.photo = textOf(root, "p");
            r.requestText = escapedTextOf(root, "c");
            r.reqId = textOf(root, "reqId");
            r.type = textOf(root, "type");
            r.requestState = 2;
        }
    });
}

bool ErrorMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"errCode", "message"},
                          [](const Json::Value &root, ErrorMsgData &r) {
        // Number or numeric string both work; 0 can also mean that the code was missing or not a
        // number.
        r.errCode = textOf(root, "errCode").toInt();
        r.message = textOf(root, "message");
    });
}
