/*
 * Reads and writes the JSON contents that a circle post can carry: topic, service, video, vote or
 * link. The parse functions share readContent, which fills a copy and hands it over only if every
 * value converts. parsePostContent chooses the parser by the post's type and clears the matching
 * member first. The write functions build one object each from the same keys their parsers read.
 */
#include "records/CircleData.h"

#include <json/json.h>

#include "records/MessageBodyJson.h"
#include "records/ServiceMsgData.h"
#include "records/StyledJson.h"

namespace {

using StyledJson::text;

// Fills a copy and keeps it only when the text is an object whose values all
// convert; jsoncpp reports a wrong kind by throwing.
template <typename Content, typename Fill>
bool readContent(Content &content, const QString &json, Fill fill)
{
    // Text that is not JSON, or is JSON but no object, is turned down before the copy is made.
    Json::Value root;
    if (!BodyJson::parse(json, root) || !root.isObject())
        return false;
    try {
        // Starting from the current content lets a filler leave a field alone, as the vote filler
        // does with "sm".
        Content read = content;
        fill(static_cast<const Json::Value &>(root), read);
        // Reached only when fill did not throw, so the caller never sees a partly read content.
        content = std::move(read);
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}

Json::Value circleJsonString(const QString &value)
{
    return BodyJson::fromQString(value);
}

} // namespace

// Returns false and leaves topic as it was when the text cannot be used; the other content parsers
// keep the same rule.
bool parseTopicContent(DynamicTopicContent &topic, const QString &json)
{
    return readContent(topic, json, [](const Json::Value &root, DynamicTopicContent &t) {
        t.topicId = text(root, "topicId");
        t.name = text(root, "name");
        t.desc = text(root, "desc");
        t.photoId = text(root, "photoId");
        t.partakeNum = text(root, "partakeNum");
    });
}

bool parseServiceContent(DynamicServiceContent &service, const QString &json)
{
    return readContent(service, json, [](const Json::Value &root, DynamicServiceContent &s) {
        s.iServiceCode = text(root, "iServiceCode");
        s.title = text(root, "title");
        s.content = text(root, "content");
        s.img = text(root, "img");
        s.hlink = text(root, "hlink");
        s.plink = text(root, "plink");
        s.mlink = text(root, "mlink");
    });
}

bool parseVideoContent(DynamicVideoContent &video, const QString &json)
{
    return readContent(video, json, [](const Json::Value &root, DynamicVideoContent &v) {
        v.id = text(root, "id");
        v.n = text(root, "n");
        v.pid = text(root, "pid");
        v.pn = text(root, "pn");
        // An absent number gives 0, but a text such as "12" throws, so the whole video is rejected
        // and not just this field.
        v.sz = root["sz"].asInt();
        v.du = root["du"].asInt();
        v.ro = root["ro"].asInt();
        v.psz = root["psz"].asInt();
    });
}

bool parseVoteContent(DynamicVoteContent &vote, const QString &json)
{
    return readContent(vote, json, [](const Json::Value &root, DynamicVoteContent &v) {
        v.vid = text(root, "vid");
        v.t = text(root, "t");
        v.n = text(root, "n");
        v.uid = text(root, "uid");
        // Tested first because asBool would throw on a text and lose the vote; any kind but a
        // boolean leaves sm unchanged.
        if (root["sm"].isBool())
            v.sm = root["sm"].asBool();
    });
}

bool parseLinkContent(DynamicLinkContent &link, const QString &json)
{
    return readContent(link, json, [](const Json::Value &root, DynamicLinkContent &l) {
        l.t = text(root, "t");
        l.img = text(root, "img");
        l.hlk = text(root, "hlk");
    });
}

QString topicContentToJson(const DynamicTopicContent &topic)
{
    Json::Value root(Json::objectValue);
    root["topicId"] = circleJsonString(topic.topicId);
    root["name"] = circleJsonString(topic.name);
    root["desc"] = circleJsonString(topic.desc);
    root["photoId"] = circleJsonString(topic.photoId);
    // An empty number is sent as "0", so a topic read without one and written again gains that
    // value.
    root["partakeNum"] = circleJsonString(topic.partakeNum.isEmpty() ? QStringLiteral("0") : topic.partakeNum);
    return StyledJson::write(root);
}

QString serviceContentToJson(const DynamicServiceContent &service)
{
    Json::Value root(Json::objectValue);
    root["iServiceCode"] = circleJsonString(service.iServiceCode);
    root["title"] = circleJsonString(service.title);
    root["content"] = circleJsonString(service.content);
    root["img"] = circleJsonString(service.img);
    root["hlink"] = circleJsonString(service.hlink);
    root["plink"] = circleJsonString(service.plink);
    root["mlink"] = circleJsonString(service.mlink);
    return StyledJson::write(root);
}

QString videoContentToJson(const DynamicVideoContent &video)
{
    Json::Value root(Json::objectValue);
    root["id"] = circleJsonString(video.id);
    root["n"] = circleJsonString(video.n);
    root["pid"] = circleJsonString(video.pid);
    root["pn"] = circleJsonString(video.pn);
    // The four measures are written as JSON integers, since the parser's asInt does not take text.
    root["sz"] = video.sz;
    root["du"] = video.du;
    root["ro"] = video.ro;
    root["psz"] = video.psz;
    return StyledJson::write(root);
}

QString voteContentToJson(const DynamicVoteContent &vote)
{
    // jsoncpp keeps the members of an object sorted by key, so the order of these assignments has
    // no effect on the result.
    Json::Value root(Json::objectValue);
    root["uid"] = circleJsonString(vote.uid);
    root["n"] = circleJsonString(vote.n);
    root["t"] = circleJsonString(vote.t);
    root["vid"] = circleJsonString(vote.vid);
    root["sm"] = vote.sm;
    return StyledJson::write(root);
}

QString linkContentToJson(const DynamicLinkContent &link)
{
    Json::Value root(Json::objectValue);
    root["t"] = circleJsonString(link.t);
    root["img"] = circleJsonString(link.img);
    root["hlk"] = circleJsonString(link.hlk);
    return StyledJson::write(root);
}

// Field by field copy of a service message into a shareable post content; only the code changes
// its name, from serviceCode to iServiceCode.
DynamicServiceContent serviceShareFromServiceMsg(const ServiceMsgData &message)
{
    DynamicServiceContent share;
    share.iServiceCode = message.serviceCode;
    share.title = message.title;
    share.content = message.content;
    share.img = message.img;
    share.hlink = message.hlink;
    share.plink = message.plink;
    share.mlink = message.mlink;
    return share;
}

// Equal ids match when the classes agree or when the left side has class "-1", which stands for
// any class. Only the left side has this wildcard: "-1" == "7" holds, "7" == "-1" does not, so the
// order of the operands matters.
bool TopicData::operator==(const TopicData &other) const
{
    return id == other.id
           && (classifyId == other.classifyId || classifyId == QLatin1String("-1"));
}

// Fills the one member of post that belongs to type and leaves the others as they are; an unknown
// type changes nothing.
void parsePostContent(DynamicResponseData &post, const QString &type, const QString &json)
{
    if (type == QLatin1String("1")) {
        // Cleared before parsing because a failed parse keeps its target: without this, unusable
        // text would leave the previous topic in place. The other branches do the same.
        post.topic = DynamicTopicContent();
        parseTopicContent(post.topic, json);
    } else if (type == QLatin1String("2")) {
        post.service = DynamicServiceContent();
        parseServiceContent(post.service, json);
    } else if (type == QLatin1String("3")) {
        post.video = DynamicVideoContent();
        parseVideoContent(post.video, json);
    } else if (type == QLatin1String("4")) {
        post.vote = DynamicVoteContent();
        parseVoteContent(post.vote, json);
    } else if (type == QLatin1String("5")) {
        post.link = DynamicLinkContent();
        parseLinkContent(post.link, json);
    }
}

// Qt can carry these types in queued signals and slots only once they are registered, so this must
// run before the first such signal is sent. The names are given as text because Qt looks argument
// types up by the spelling used in the signature.
void registerCircleMetaTypes()
{
    qRegisterMetaType<DynamicResponseData>("DynamicResponseData");
    qRegisterMetaType<QList<DynamicResponseData>>("QList<DynamicResponseData>");
    qRegisterMetaType<DynamicRequestData::DynamicReqType>("DynamicRequestData::DynamicReqType");
    qRegisterMetaType<TopicData>("TopicData");
    qRegisterMetaType<QList<TopicData>>("QList<TopicData>");
    qRegisterMetaType<QList<TopicClassData>>("QList<TopicClassData>");
}
