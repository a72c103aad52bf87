/*
 * Turns the bodies of chat messages from short-key JSON into records and back. Each parseJson
 * passes BodyJson::read or BodyJson::readMembers the text, a list of keys of which one must be
 * present, and a function that copies members into the record; each toJson fills a Json::Value and
 * hands it to BodyJson::write. A body does not name its own kind, so the caller has to pick the
 * class. The one state that outlasts a call is a per-thread store of the font texts last read,
 * used by the two text kinds.
 */
#include "records/MessageBody.h"

#include "records/MessageBodyJson.h"

#include <cstring>

using BodyJson::fromQString;
using BodyJson::textOf;
using BodyJson::toQString;

namespace {

// The cast picks one constructor: where Json::Int64 is long and qint64 is long long, a bare qint64
// would be ambiguous among the numeric constructors of Json::Value.
Json::Value int64Value(qint64 value)
{
    return Json::Value(static_cast<Json::Int64>(value));
}

// The font members are written only when set.
void putIfNotEmpty(Json::Value &root, const char *key, const QString &value)
{
    if (!value.isEmpty())
        root[key] = fromQString(value);
}

// The font members repeat from body to body, so each thread keeps the last short text read
// for each and hands out that string again while the bytes are the same: no conversion, no
// allocation. Anything else reads as toQString reads it.
class RepeatedText
{
public:
    QString read(const Json::Value &value)
    {
        const char *begin = nullptr;
        const char *end = nullptr;
        // A null, a number or a text over the limit goes round the store and leaves it as it was,
        // so the next short text can still match.
        if (!value.getString(&begin, &end) || end - begin > kLongest)
            return toQString(value);
        const std::size_t size = std::size_t(end - begin);
        // The sizes are compared first, so memcmp runs only over bytes both sides have. After
        // "Arial", a second "Arial" matches and returns m_text; "Ariel" has the same 5 bytes of
        // length but fails memcmp and replaces it.
        if (size != m_size || std::memcmp(begin, m_bytes, size) != 0) {
            // The text is converted before the bytes and size change: were the conversion to
            // throw, the old text would still belong to the old bytes.
            m_text = QString::fromUtf8(begin, int(size));
            std::memcpy(m_bytes, begin, size);
            m_size = size;
        }
        // QString shares its buffer until one side is changed, so a caller that edits its copy
        // does not alter the stored text.
        return m_text;
    }

private:
    // Counted in UTF-8 bytes, not characters: ten characters of three bytes (30) are kept, eleven
    // (33) are not. It is also the size of m_bytes, so the check in read is what keeps memcpy
    // inside the array.
    static constexpr std::ptrdiff_t kLongest = 32;
    char m_bytes[kLongest] = {};
    // No text of up to kLongest bytes has this size, so the first read always converts, even that
    // of an empty string, whose size 0 would otherwise match at once.
    std::size_t m_size = std::size_t(-1);   // nothing read yet
    QString m_text;
};

struct FontTexts
{
    // One store for each member: with a shared one, the family, size and color of a single body
    // would push each other out and nothing would ever match.
    RepeatedText family, size, color, weight, style, decoration;
};

// The stores belong to the calling thread, which is why they need no lock; the reference must not
// be handed to another thread.
FontTexts &lastFontTexts()
{
    thread_local FontTexts last;
    return last;
}

// Shared by TextMsgData and RichTextMsgData, which have the same text members.
template <typename Source, typename Record>
void readTextMembers(const Source &root, Record &record)
{
    // Source is Json::Value for rich text and BodyJson::Members for plain text; it needs
    // operator[] and a textOf overload. The message text itself does not go through the stores,
    // since it differs from body to body.
    FontTexts &fonts = lastFontTexts();
    record.text = textOf(root, "t");
    record.fontFamily = fonts.family.read(root["ff"]);
    record.fontSize = fonts.size.read(root["fs"]);
    record.color = fonts.color.read(root["cl"]);
    record.fontWeight = fonts.weight.read(root["fw"]);
    record.fontStyle = fonts.style.read(root["st"]);
    record.textDecoration = fonts.decoration.read(root["td"]);
}

template <typename Record>
void writeTextMembers(Json::Value &root, const Record &record)
{
    // Written even when empty, unlike the font members: a record with nothing set then gives
    // {"t":""}, which still holds one of the keys parseJson asks for.
    root["t"] = fromQString(record.text);
    putIfNotEmpty(root, "ff", record.fontFamily);
    putIfNotEmpty(root, "fs", record.fontSize);
    putIfNotEmpty(root, "cl", record.color);
    putIfNotEmpty(root, "fw", record.fontWeight);
    putIfNotEmpty(root, "st", record.fontStyle);
    putIfNotEmpty(root, "td", record.textDecoration);
}

// A macro because the keys are spliced into a longer initializer list by RichTextMsgData. Keep it
// in step with readTextMembers: a body whose only key is not listed here is refused.
#define TEXT_KEYS "t", "ff", "fs", "cl", "fw", "st", "td"

// Used for a picture message and for each picture of a rich text, so both have the same shape. All
// seven members are written, empty or zero ones too. jsoncpp keeps members sorted by name, so the
// order of these lines does not show in the output.
Json::Value imageObject(const ImageMsgData &image)
{
    Json::Value object;
    object["id"] = fromQString(image.imageId);
    object["fid"] = fromQString(image.fid);
    object["sz"] = int64Value(image.fileSize);
    object["w"] = int64Value(image.width);
    object["h"] = int64Value(image.height);
    object["tp"] = int64Value(image.tp);
    object["pkid"] = fromQString(image.pkid);
    return object;
}

// The marker pages of the two map services; which services is a deployment choice.
const char *const kFirstMapMarkerPage =
    "https://maps.example.com/marker?location=@X@,@Y@&title=@TITLE@&content=@CONTENT@&output=html";
// Longitude comes first here and latitude first in the other page, and there is no @CONTENT@ mark,
// so marks must be replaced by name, not by position. Latitude 39.9 and longitude 116.4 give
// location=39.9,116.4 there and position=116.4,39.9 here.
const char *const kSecondMapMarkerPage =
    "https://maps.example.org/marker?position=@Y@,@X@&name=@TITLE@&src=mypage&coordinate=gcj02&callnative=0";
const char *const kWebLinkPrefix = "web://urllink//";

} // namespace

// Accepts whatever it gets, the empty text included; nothing is parsed, so true says nothing about
// the content.
bool RawTextMsgData::parseRawMsgText(const QString &body)
{
    text = body;
    return true;
}

// The text goes out as it came in, with no quotes or escapes added.
QString RawTextMsgData::rawMsgTextToJson() const
{
    return text;
}

bool CloudFileMsgData::parseJson(const QString &text)
{
    // One listed key is enough: {"n":"a.txt"} is accepted with an empty id and size 0, because a
    // missing member reads as null. A "sz" that is a string makes asInt64 throw, and the body is
    // refused. The record's flag is not touched.
    return BodyJson::read(*this, text, {"id", "n", "sz"},
                          [](const Json::Value &root, CloudFileMsgData &r) {
        r.fileId = textOf(root, "id");
        r.fileName = textOf(root, "n");
        r.fileSize = root["sz"].asInt64();
    });
}

QString CloudFileMsgData::toJson() const
{
    Json::Value root;
    root["id"] = fromQString(fileId);
    root["n"] = fromQString(fileName);
    root["sz"] = int64Value(fileSize);
    return BodyJson::write(root);
}

bool ImageMsgData::parseJson(const QString &text)
{
    // Texts and pictures are most of what a chat reads: their keys are found in one walk.
    return BodyJson::readMembers(*this, text, {"id", "fid", "sz", "w", "h", "tp", "pkid"},
                                 [](const BodyJson::Members &root, ImageMsgData &r) {
        r.imageId = textOf(root, "id");
        r.fid = textOf(root, "fid");
        // Only a whole number replaces the size. A missing "sz" or one given as a string leaves
        // the size r already had, whereas a string in "w", "h" or "tp" throws and refuses the
        // body.
        if (root["sz"].isInt64())
            r.fileSize = root["sz"].asInt64();
        r.width = root["w"].asInt64();
        r.height = root["h"].asInt64();
        r.tp = root["tp"].asInt64();
        r.pkid = textOf(root, "pkid");
    });
}

QString ImageMsgData::toJson() const
{
    return BodyJson::write(imageObject(*this));
}

bool LocationMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"la", "lo", "ad", "mapType"},
                          [](const Json::Value &root, LocationMsgData &r) {
        r.latitude = root["la"].asDouble();
        r.longitude = root["lo"].asDouble();
        r.address = textOf(root, "ad");
        // A missing "mapType" reads as 0, which mapLinkTemplate takes as the first map service.
        r.mapType = root["mapType"].asInt();
    });
}

QString LocationMsgData::toJson() const
{
    Json::Value root;
    root["la"] = latitude;
    root["lo"] = longitude;
    root["ad"] = fromQString(address);
    root["mapType"] = mapType;
    return BodyJson::write(root);
}

QString LocationMsgData::mapLinkTemplate() const
{
    // The :: is needed: without it the name finds this member function, which takes no argument,
    // and the call does not compile.
    return ::mapLinkTemplate(mapType);
}

// The marks are still in the returned text and are the caller's to fill. Check for an empty result
// before filling: mapType comes from the body and may be any int.
QString mapLinkTemplate(int mapType)
{
    switch (mapType) {
    case 0:
        return QLatin1String(kWebLinkPrefix) + QLatin1String(kFirstMapMarkerPage);
    case 1:
        return QLatin1String(kWebLinkPrefix) + QLatin1String(kSecondMapMarkerPage);
    default:
        return QString();
    }
}

bool OfflineFileMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"id", "n", "sz", "src"},
                          [](const Json::Value &root, OfflineFileMsgData &r) {
        r.fileId = textOf(root, "id");
        r.fileName = textOf(root, "n");
        r.fileSize = root["sz"].asInt64();
        // Only 1 counts as true; 0, 2 or a missing "src" give false. toJson writes 1 or 0, so a 2
        // that was read goes out as 0.
        r.fromSource = root["src"].asInt() == 1;
    });
}

QString OfflineFileMsgData::toJson() const
{
    Json::Value root;
    root["id"] = fromQString(fileId);
    root["n"] = fromQString(fileName);
    root["sz"] = int64Value(fileSize);
    root["src"] = fromSource ? 1 : 0;
    return BodyJson::write(root);
}

bool FileReceivedMsgData::parseJson(const QString &text)
{
    // The id key is "fid" here, not "id" as in the other file kinds. A body with "id" and "n" is
    // still accepted because of "n", and leaves fid empty.
    return BodyJson::read(*this, text, {"fid", "n", "sz"},
                          [](const Json::Value &root, FileReceivedMsgData &r) {
        r.fid = textOf(root, "fid");
        r.fileName = textOf(root, "n");
        r.fileSize = root["sz"].asInt64();
    });
}

QString FileReceivedMsgData::toJson() const
{
    Json::Value root;
    root["fid"] = fromQString(fid);
    root["n"] = fromQString(fileName);
    root["sz"] = int64Value(fileSize);
    return BodyJson::write(root);
}

bool ShareFileMsgData::parseJson(const QString &text)
{
    // Same keys as CloudFileMsgData: the JSON cannot tell the two kinds apart.
    return BodyJson::read(*this, text, {"id", "n", "sz"},
                          [](const Json::Value &root, ShareFileMsgData &r) {
        r.fileId = textOf(root, "id");
        r.fileName = textOf(root, "n");
        r.fileSize = root["sz"].asInt64();
    });
}

QString ShareFileMsgData::toJson() const
{
    Json::Value root;
    root["id"] = fromQString(fileId);
    root["n"] = fromQString(fileName);
    root["sz"] = int64Value(fileSize);
    return BodyJson::write(root);
}

bool CardMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"fid", "sys", "uid", "n", "ec"},
                          [](const Json::Value &root, CardMsgData &r) {
        r.fid = textOf(root, "fid");
        // Read as 64 bits and then narrowed, so a number beyond int does not throw as asInt would,
        // and the other members are still read.
        r.sys = static_cast<int>(root["sys"].asInt64());
        r.uid = textOf(root, "uid");
        r.name = textOf(root, "n");
        r.ec = textOf(root, "ec");
    });
}

QString CardMsgData::toJson() const
{
    Json::Value root;
    root["fid"] = fromQString(fid);
    root["sys"] = sys;
    root["uid"] = fromQString(uid);
    root["n"] = fromQString(name);
    root["ec"] = fromQString(ec);
    return BodyJson::write(root);
}

bool VideoMsgData::parseJson(const QString &text)
{
    // Two files are described: "id", "n" and "sz" for the video, "pid", "pn" and "psz" for its
    // preview. localPath keeps its value through a parse.
    return BodyJson::read(*this, text, {"id", "n", "sz", "du", "ro", "fo", "pid", "pn", "psz"},
                          [](const Json::Value &root, VideoMsgData &r) {
        r.fileId = textOf(root, "id");
        r.fileName = textOf(root, "n");
        r.fileSize = root["sz"].asInt64();
        r.duration = static_cast<int>(root["du"].asInt64());
        r.rotation = static_cast<int>(root["ro"].asInt64());
        r.fo = static_cast<int>(root["fo"].asInt64());
        r.previewId = textOf(root, "pid");
        r.previewName = textOf(root, "pn");
        r.previewSize = root["psz"].asInt64();
    });
}

QString VideoMsgData::toJson() const
{
    Json::Value root;
    root["id"] = fromQString(fileId);
    root["n"] = fromQString(fileName);
    root["sz"] = int64Value(fileSize);
    root["du"] = duration;
    root["ro"] = rotation;
    root["fo"] = fo;
    root["pid"] = fromQString(previewId);
    root["pn"] = fromQString(previewName);
    root["psz"] = int64Value(previewSize);
    return BodyJson::write(root);
}

bool VoiceMsgData::parseJson(const QString &text)
{
    // "sz" is left out of the keys on purpose: a body holding nothing else is refused, and
    // fileSize keeps the value the record had.
    return BodyJson::read(*this, text, {"id", "n", "du"},
                          [](const Json::Value &root, VoiceMsgData &r) {
        r.fileId = textOf(root, "id");
        r.fileName = textOf(root, "n");
        r.duration = static_cast<int>(root["du"].asInt64());
    });
}

QString VoiceMsgData::toJson() const
{
    Json::Value root;
    root["id"] = fromQString(fileId);
    root["n"] = fromQString(fileName);
    root["sz"] = int64Value(fileSize);
    root["du"] = duration;
    return BodyJson::write(root);
}

bool VoteMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"uid", "n", "t", "vid", "sm"},
                          [](const Json::Value &root, VoteMsgData &r) {
        r.uid = textOf(root, "uid");
        r.name = textOf(root, "n");
        r.title = textOf(root, "t");
        r.vid = textOf(root, "vid");
        // asBool takes a missing member as false and a number other than 0 as true; a string such
        // as "true" throws, and the body is refused.
        r.sm = root["sm"].asBool();
    });
}

QString VoteMsgData::toJson() const
{
    Json::Value root;
    root["uid"] = fromQString(uid);
    root["n"] = fromQString(name);
    root["t"] = fromQString(title);
    root["vid"] = fromQString(vid);
    root["sm"] = sm;
    return BodyJson::write(root);
}

bool TextMsgData::parseJson(const QString &text)
{
    return BodyJson::readMembers(*this, text, {TEXT_KEYS},
                                 [](const BodyJson::Members &root, TextMsgData &r) {
        readTextMembers(root, r);
    });
}

QString TextMsgData::toJson() const
{
    Json::Value root;
    writeTextMembers(root, *this);
    return BodyJson::write(root);
}

bool RichTextMsgData::parseJson(const QString &text)
{
    // Needs the Json::Value form rather than the Members one, since arrayMember looks up "img" in
    // a Json::Value.
    return BodyJson::read(*this, text, {TEXT_KEYS, "img"},
                          [](const Json::Value &root, RichTextMsgData &r) {
        readTextMembers(root, r);
        // The marks of the new text refer to the new pictures only.
        QList<ImageMsgData> images;
        // A missing or null "img" gives no turns of the loop and so clears the pictures; any other
        // kind that is not an array throws and refuses the body.
        for (const Json::Value &element : BodyJson::arrayMember(root, "img")) {
            ImageMsgData image;
            image.imageId = textOf(element, "id");
            image.fid = textOf(element, "fid");
            // Without the isInt64 check of ImageMsgData: a size given as a string in one picture
            // refuses the whole body.
            image.fileSize = element["sz"].asInt64();
            image.width = element["w"].asInt64();
            image.height = element["h"].asInt64();
            image.tp = element["tp"].asInt64();
            image.pkid = textOf(element, "pkid");
            // Appended even when the element was null and every field is empty. Marks find
            // pictures by position, so leaving one out would make each later mark show the wrong
            // picture.
            images.append(image);
        }
        // Set only after the loop, so an element that throws half way never leaves r with part of
        // the new list.
        r.images = images;
    });
}

QString RichTextMsgData::toJson() const
{
    Json::Value root;
    writeTextMembers(root, *this);
    Json::Value pictures;   // stays null without pictures
    for (const ImageMsgData &image : images)
        pictures.append(imageObject(image));
    // Without pictures this writes "img":null, which arrayMember accepts on reading as an empty
    // list.
    root["img"] = pictures;
    return BodyJson::write(root);
}

bool ServiceCardMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"fid", "sc", "t"},
                          [](const Json::Value &root, ServiceCardMsgData &r) {
        r.fid = textOf(root, "fid");
        r.serviceCode = textOf(root, "sc");
        r.title = textOf(root, "t");
    });
}

QString ServiceCardMsgData::toJson() const
{
    Json::Value root;
    root["fid"] = fromQString(fid);
    root["sc"] = fromQString(serviceCode);
    root["t"] = fromQString(title);
    return BodyJson::write(root);
}

bool IdNameMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"id", "n"}, [](const Json::Value &root, IdNameMsgData &r) {
        r.id = textOf(root, "id");
        r.name = textOf(root, "n");
    });
}

QString IdNameMsgData::toJson() const
{
    Json::Value root;
    root["id"] = fromQString(id);
    root["n"] = fromQString(name);
    return BodyJson::write(root);
}

bool AgentSessionMsgData::parseJson(const QString &text)
{
    // With a single key in the list, true means the key was there; its value may still be empty or
    // null.
    return BodyJson::read(*this, text, {"agentSessionId"},
                          [](const Json::Value &root, AgentSessionMsgData &r) {
        r.agentSessionId = textOf(root, "agentSessionId");
    });
}

QString AgentSessionMsgData::toJson() const
{
    Json::Value root;
    root["agentSessionId"] = fromQString(agentSessionId);
    return BodyJson::write(root);
}

bool DynamicMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"did", "t"}, [](const Json::Value &root, DynamicMsgData &r) {
        r.did = textOf(root, "did");
        // Held in escaped form: the text a<b, 3 characters, is stored as 6 because the < becomes
        // an entity. Escaping it again for display would show the entity itself. "did" is kept as
        // it came.
        r.text = textOf(root, "t").toHtmlEscaped();
    });
}

QString DynamicMsgData::toJson() const
{
    Json::Value root;
    root["did"] = fromQString(did);
    root["t"] = fromQString(text);
    return BodyJson::write(root);
}

bool IdDescMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"id", "desc"}, [](const Json::Value &root, IdDescMsgData &r) {
        r.id = textOf(root, "id");
        r.desc = textOf(root, "desc");
    });
}

QString IdDescMsgData::toJson() const
{
    Json::Value root;
    root["id"] = fromQString(id);
    root["desc"] = fromQString(desc);
    return BodyJson::write(root);
}

bool LinkFileMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text, {"n", "sz", "lk"},
                          [](const Json::Value &root, LinkFileMsgData &r) {
        // The null checks make this kind merge rather than replace: {"lk":"x"} sets the link and
        // leaves name and sizeText as they were, where other kinds would empty them.
        if (!root["n"].isNull())
            r.name = textOf(root, "n").toHtmlEscaped();
        if (!root["sz"].isNull())
            r.sizeText = textOf(root, "sz");
        if (!root["lk"].isNull())
            r.link = textOf(root, "lk");
    });
}

QString LinkFileMsgData::toJson() const
{
    Json::Value root;
    root["n"] = fromQString(name);
    root["sz"] = fromQString(sizeText);
    root["lk"] = fromQString(link);
    root["info"] = fromQString(info);
    return BodyJson::write(root);
}

bool LinkCardMsgData::parseJson(const QString &text)
{
    // "img" is a single text here, not the array of a rich text. A rich-text body with pictures
    // shares the keys "t" and "img" but is refused, since an array does not convert to text.
    return BodyJson::read(*this, text, {"t", "img", "hlk", "desc"},
                          [](const Json::Value &root, LinkCardMsgData &r) {
        r.title = textOf(root, "t");
        r.image = textOf(root, "img");
        r.hyperlink = textOf(root, "hlk");
        r.desc = textOf(root, "desc");
    });
}

// All four members are written, empty ones too, so a card read from {"t":"a"} goes out with
// "desc", "hlk" and "img" as empty strings.
QString LinkCardMsgData::toJson() const
{
    Json::Value root;
    root["t"] = fromQString(title);
    root["img"] = fromQString(image);
    root["hlk"] = fromQString(hyperlink);
    root["desc"] = fromQString(desc);
    return BodyJson::write(root);
}
