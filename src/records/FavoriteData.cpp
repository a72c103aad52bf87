/*
 * Converts favorites between their JSON form and a record that holds one typed part per kind of
 * content. The text in favoriteType decides which part counts: parsing, copying and writing all
 * branch on it. Reading goes from a JSON element through the read functions into local parts,
 * which are moved into the record only once everything has been read. Writing goes the other way,
 * from the part through the matching content function into a root of favoriteType and content.
 * Dynamic posts have two parts, one filled by parsing and one used for writing. The from functions
 * build a record out of a chat, service message or web link and set type and part together.
 */
#include "records/FavoriteData.h"

#include <json/json.h>

#include "common/MarkupTokens.h"
#include "constants/OutsideBounds.h"
#include "records/MessageBodyJson.h"
#include "records/ServiceMsgData.h"
#include "records/StyledJson.h"

namespace {

using StyledJson::text;

// These texts are both the values found in the JSON and the selectors used in the code. A new kind
// needs a branch in the copy constructor, parseJson and favoriteToJson, and its part needs a line
// in swap.
const QLatin1String kServiceMessage("serviceMessage");
const QLatin1String kServiceMixMessage("serviceMixMessage");
const QLatin1String kChatMessage("chatMessage");
const QLatin1String kDynamicMessage("dynamicMessage");
const QLatin1String kWebMessage("webMessage");

// Makes a separate part for the copy, so that two records never own the same one; a part that is
// not set stays unset.
template <typename Part>
std::unique_ptr<Part> copyOf(const std::unique_ptr<Part> &part)
{
    return part ? std::make_unique<Part>(*part) : nullptr;
}

Json::Value favoriteJsonString(const QString &value)
{
    return BodyJson::fromQString(value);
}

// Integers are taken as they are, so identifiers beyond 2^53 stay exact; a
// real is truncated toward zero. Anything else, or a number outside the
// int64 range, keeps the previous value.
void readWideNumber(const Json::Value &value, qint64 &number)
{
    // Comes first because JsonCpp also answers isDouble for integers, and going through a double
    // would round large identifiers.
    if (value.isInt64()) {
        number = value.asInt64();
        return;
    }
    // The isUInt64 test turns away whole numbers above the int64 range, which would otherwise pass
    // as doubles.
    if (!value.isDouble() || value.isUInt64())
        return;
    const double real = value.asDouble();
    // The upper end is exclusive because 2^63 itself does not fit, and casting a double out of
    // range is undefined. NaN fails both comparisons. 2.7 becomes 2 and -2.7 becomes -2.
    if (real >= -0x1p63 && real < 0x1p63)
        number = static_cast<qint64>(real);
}

// A body comes as a JSON text or as the object itself.
QString bodyText(const Json::Value &body)
{
    if (body.isString())
        return QString::fromStdString(body.asString());
    if (body.isObject())
        return StyledJson::write(body);
    // A missing body, a number or an array ends here as an empty text, not as an error.
    return QString();
}

// The inverse of serviceContent. JsonCpp throws when a value cannot be converted, such as a text
// in "se", so callers must catch Json::Exception; a missing "se" reads as false.
FavoriteServiceData readService(const Json::Value &c)
{
    FavoriteServiceData part;
    part.iServiceCode = text(c, "iServiceCode");
    part.serviceName = text(c, "serviceName");
    part.serviceIcon = text(c, "serviceIcon");
    part.title = text(c, "title");
    part.content = text(c, "content");
    part.img = text(c, "img");
    part.hlink = text(c, "hlink");
    part.plink = text(c, "plink");
    part.mlink = text(c, "mlink");
    part.se = c["se"].asBool();
    return part;
}

FavoriteServiceMixData readServiceMix(const Json::Value &c)
{
    FavoriteServiceMixData part;
    part.serviceName = text(c, "serviceName");
    part.serviceIcon = text(c, "serviceIcon");
    part.title = text(c, "title");
    part.content = text(c, "content");
    part.at = text(c, "at");
    part.iServiceCode = text(c, "iServiceCode");
    part.se = c["se"].asBool();
    // A text that is not a decimal number gives 0. The type is kept as a number and
    // serviceMixContent writes it as one.
    part.type = text(c, "type").toInt(nullptr, 10);
    const Json::Value &imgs = BodyJson::arrayMember(c, "imgs");
    // Only the first pictures, up to the limit, are turned into ImageMsgData. With a limit of 9
    // and a list of 12, indexes 0 to 8 are read and 9 to 11 are kept as raw JSON.
    const Json::ArrayIndex read = qMin<Json::ArrayIndex>(imgs.size(), OutsideBounds::kOpenedItemPictures);
    if (read < imgs.size()) {
        auto unread = std::make_shared<Json::Value>(Json::arrayValue);
        for (Json::ArrayIndex i = read; i < imgs.size(); ++i)
            unread->append(imgs[i]);
        // Kept so that serviceMixContent can write the list back at its full length. The array is
        // held by a shared pointer, so copies of the part share it and it must not be changed in
        // place.
        part.unreadImgs = std::move(unread);
    }
    for (Json::ArrayIndex i = 0; i < read; ++i) {
        const Json::Value &img = imgs[i];
        ImageMsgData picture;
        picture.imageId = text(img, "id");
        picture.fid = text(img, "fid");
        // A missing size or dimension reads as 0, while a value that is no number throws and ends
        // the whole parse.
        picture.fileSize = img["sz"].asInt64();
        picture.width = img["w"].asInt64();
        picture.height = img["h"].asInt64();
        picture.tp = img["type"].asInt64();   // written back as "tp"
        part.imgs.append(picture);
    }
    return part;
}

FavoriteChatData readFavoriteChat(const Json::Value &c)
{
    FavoriteChatData part;
    part.creater = text(c, "creater");
    part.employeeCode = text(c, "employeeCode");
    part.nickName = text(c, "nickName");
    part.photoName = text(c, "photoName");
    const Json::Value &subType = c["subType"];
    // A subtype that is missing or not an int falls back to 0 without failing the parse, unlike
    // the conversions that throw.
    part.subType = subType.isInt() ? subType.asInt() : 0;
    part.body = bodyText(c["body"]);
    return part;
}

// Takes seven fields, of which webContent writes back creater, t, img and hlk.
FavoriteWebData readWeb(const Json::Value &c)
{
    FavoriteWebData part;
    part.t = text(c, "t");
    part.img = text(c, "img");
    part.hlk = text(c, "hlk");
    part.creater = text(c, "creater");
    part.employeeCode = text(c, "employeeCode");
    part.nickName = text(c, "nickName");
    part.photoName = text(c, "photoName");
    return part;
}

// "address" holds a JSON text of the three place names.
QString readAddress(const QString &json)
{
    Json::Value address;
    if (!BodyJson::parse(json, address) || !address.isObject())
        return QString();
    // Caught here so that a malformed address costs only the address. An exception that leaves
    // readPost would make parseJson refuse the whole favorite.
    try {
        // The names are joined in this order without a separator, and the result is for reading
        // only: postContent expects names separated by semicolons.
        return text(address, "province") + text(address, "city") + text(address, "district");
    } catch (const Json::Exception &) {
        return QString();
    }
}

DynamicResponseData readPost(const Json::Value &c)
{
    DynamicResponseData post;
    post.uid = text(c, "creater");
    post.nick = text(c, "nickName");
    post.employeeCode = text(c, "employeeCode");
    post.posterPhotoName = text(c, "photoName");
    post.content = MarkupTokens::cut(text(c, "content"), OutsideBounds::kMomentsPostChars);
    // The creation time is kept as decimal text; a missing one becomes "0".
    post.create = QString::number(c["create"].asInt64());

    // The type may come as a number or a text and is stored as text, so 3 and "3" end up the same.
    // Any other value leaves the field at its default.
    const Json::Value &type = c["type"];
    if (type.isInt())
        post.type = QString::number(type.asInt());
    else if (type.isString())
        post.type = QString::fromStdString(type.asString());

    const QString body = bodyText(c["body"]);
    // Needs the type settled above, since it is handed post.type along with the body.
    parsePostContent(post, post.type, body);

    post.lat = c["lat"].asDouble();
    post.lng = c["lng"].asDouble();
    post.address = readAddress(text(c, "address"));

    const Json::Value &pictures = BodyJson::arrayMember(c, "pictures");   // sizes are not read here
    // Pictures past the shown count are not taken into the part; the record's content text still
    // holds the full list.
    const Json::ArrayIndex shown = qMin<Json::ArrayIndex>(pictures.size(), DynamicResponseData::kShownPictures);
    for (Json::ArrayIndex i = 0; i < shown; ++i)
        post.pictureIds << text(pictures[i], "photoid");
    return post;
}

// Writes the same keys that readService reads, so a service part survives writing and reading
// again.
Json::Value serviceContent(const FavoriteServiceData &part)
{
    Json::Value c(Json::objectValue);
    c["iServiceCode"] = favoriteJsonString(part.iServiceCode);
    c["serviceName"] = favoriteJsonString(part.serviceName);
    c["serviceIcon"] = favoriteJsonString(part.serviceIcon);
    c["title"] = favoriteJsonString(part.title);
    c["content"] = favoriteJsonString(part.content);
    c["img"] = favoriteJsonString(part.img);
    c["hlink"] = favoriteJsonString(part.hlink);
    c["plink"] = favoriteJsonString(part.plink);
    c["mlink"] = favoriteJsonString(part.mlink);
    c["se"] = part.se;
    return c;
}

// Counterpart of readServiceMix. The pictures' type goes out under "tp", although it is read from
// "type".
Json::Value serviceMixContent(const FavoriteServiceMixData &part)
{
    Json::Value c(Json::objectValue);
    c["iServiceCode"] = favoriteJsonString(part.iServiceCode);
    c["serviceName"] = favoriteJsonString(part.serviceName);
    c["serviceIcon"] = favoriteJsonString(part.serviceIcon);
    c["title"] = favoriteJsonString(part.title);
    c["type"] = part.type;
    c["at"] = favoriteJsonString(part.at);
    c["content"] = favoriteJsonString(part.content);
    c["se"] = part.se;
    // The first append turns the null into an array, so an empty list is written as null and not
    // as [].
    Json::Value imgs;   // null when there are none
    for (const ImageMsgData &picture : part.imgs) {
        Json::Value img(Json::objectValue);
        img["id"] = favoriteJsonString(picture.imageId);
        img["fid"] = favoriteJsonString(picture.fid);
        img["sz"] = Json::Int64(picture.fileSize);
        img["w"] = Json::Int64(picture.width);
        img["h"] = Json::Int64(picture.height);
        img["tp"] = Json::Int64(picture.tp);
        imgs.append(img);
    }
    // Must follow the read pictures: the raw ones were behind them in the source list, and this
    // keeps that order.
    if (part.unreadImgs) {
        for (const Json::Value &img : *part.unreadImgs)
            imgs.append(img);
    }
    c["imgs"] = imgs;
    return c;
}

// Writes fewer fields than readFavoriteChat takes: employeeCode, nickName and photoName are left
// out. The body always goes out as a JSON string, even if it arrived as an object.
Json::Value chatContent(const FavoriteChatData &part)
{
    Json::Value c(Json::objectValue);
    c["creater"] = favoriteJsonString(part.creater);
    c["subType"] = part.subType;
    c["body"] = favoriteJsonString(part.body);
    // The key is left out altogether when there is no id, not written as an empty text.
    if (!part.requestId.isEmpty())
        c["requestId"] = favoriteJsonString(part.requestId);
    return c;
}

Json::Value webContent(const FavoriteWebData &part)
{
    Json::Value c(Json::objectValue);
    c["creater"] = favoriteJsonString(part.creater);
    c["t"] = favoriteJsonString(part.t);
    c["img"] = favoriteJsonString(part.img);
    c["hlk"] = favoriteJsonString(part.hlk);
    return c;
}

// Builds the content of a post from the request part, not from the response part that readPost
// fills. The two differ in form: here the address is one text with semicolons and the pictures are
// two parallel lists.
Json::Value postContent(const DynamicRequestData &request)
{
    Json::Value c(Json::objectValue);
    c["creater"] = favoriteJsonString(request.statusUid);
    c["content"] = favoriteJsonString(request.content);
    c["lat"] = request.lat;
    c["lng"] = request.lng;

    if (request.address.isEmpty()) {
        c["address"] = "";
    } else {
        // A short address leaves the missing names empty.
        const QStringList parts = request.address.split(QLatin1Char(';'));
        Json::Value address(Json::objectValue);
        // For the address "A;B" this gives province A, city B and an empty district; names after
        // the third are ignored.
        address["province"] = favoriteJsonString(parts.value(0));
        address["city"] = favoriteJsonString(parts.value(1));
        address["district"] = favoriteJsonString(parts.value(2));
        // The object is written to text first and stored as a string, which is the form
        // readAddress parses.
        c["address"] = favoriteJsonString(StyledJson::write(address));
    }

    // Without pictures the key is absent, which readPost takes as no pictures.
    if (!request.picUrls.isEmpty()) {
        Json::Value pictures(Json::arrayValue);
        for (int i = 0; i < request.picUrls.size(); ++i) {
            Json::Value picture(Json::objectValue);
            picture["photoid"] = favoriteJsonString(request.picUrls.at(i));
            // A missing size is written as 0.
            picture["size"] = request.picSizes.value(i).toInt(nullptr, 10);
            pictures.append(picture);
        }
        c["pictures"] = pictures;
    }

    // A type outside 0 to 5 writes neither type nor body. Type 0 writes the type alone, because
    // the switch below has no body for it.
    if (request.contentType < 0 || request.contentType > 5)
        return c;
    c["type"] = request.contentType;
    switch (request.contentType) {
    // Each body is a JSON text inside a string, one of the two forms that bodyText accepts. The
    // case must agree with the request member it writes, since the other members are not looked
    // at.
    case 1: c["body"] = favoriteJsonString(topicContentToJson(request.topic)); break;
    case 2: c["body"] = favoriteJsonString(serviceContentToJson(request.service)); break;
    case 3: c["body"] = favoriteJsonString(videoContentToJson(request.video)); break;
    case 4: c["body"] = favoriteJsonString(voteContentToJson(request.vote)); break;
    case 5: c["body"] = favoriteJsonString(linkContentToJson(request.link)); break;
    default: break;
    }
    return c;
}

// The part the caller set, or an empty one so that the kind's keys are written.
template <typename Part>
Part partOrDefault(const Part *part)
{
    // Returned by value because the empty part exists only inside this call.
    return part ? *part : Part();
}

} // namespace

FavoriteData::FavoriteData() = default;

FavoriteData::FavoriteData(const FavoriteData &other)
    : favoriteCode(other.favoriteCode)
    , createTime(other.createTime)
    , favoriteType(other.favoriteType)
    , content(other.content)
{
    // Only the part named by favoriteType is copied, and parts of other kinds are dropped. The
    // type must therefore be set before a record is copied, or its part is lost in the copy; an
    // unknown type copies the four plain fields alone.
    if (favoriteType == kServiceMessage) {
        m_serviceMessage = copyOf(other.m_serviceMessage);
    } else if (favoriteType == kServiceMixMessage) {
        m_serviceMixMessage = copyOf(other.m_serviceMixMessage);
    } else if (favoriteType == kChatMessage) {
        m_chatMessage = copyOf(other.m_chatMessage);
    } else if (favoriteType == kWebMessage) {
        m_webMessage = copyOf(other.m_webMessage);
    } else if (favoriteType == kDynamicMessage) {
        // Both sides of a post are copied, because either may be set without the other.
        m_dynamicRequest = copyOf(other.m_dynamicRequest);
        m_dynamicMessage = copyOf(other.m_dynamicMessage);
    }
}

FavoriteData &FavoriteData::operator=(const FavoriteData &other)
{
    if (this != &other) {
        // The copy is made before anything here changes, so an allocation failure leaves this
        // record as it was. The old parts are released when the local copy goes out of scope.
        FavoriteData copy(other);
        swap(copy);
    }
    return *this;
}

FavoriteData::~FavoriteData() = default;

// Exchanges the parts whatever the type says, without copying them. Assignment relies on it, so a
// member added to the record must be added here too, or assignment will skip it.
void FavoriteData::swap(FavoriteData &other) noexcept
{
    std::swap(favoriteCode, other.favoriteCode);
    std::swap(createTime, other.createTime);
    favoriteType.swap(other.favoriteType);
    content.swap(other.content);
    m_serviceMessage.swap(other.m_serviceMessage);
    m_serviceMixMessage.swap(other.m_serviceMixMessage);
    m_chatMessage.swap(other.m_chatMessage);
    m_dynamicRequest.swap(other.m_dynamicRequest);
    m_dynamicMessage.swap(other.m_dynamicMessage);
    m_webMessage.swap(other.m_webMessage);
}

// Stores its own copy and frees the part held before, so pointers to the old part become invalid.
// The setters do not touch favoriteType; the caller must set it to match, or favoriteToJson and
// copying will pass over the part.
void FavoriteData::setServiceMessage(const FavoriteServiceData &part)
{
    m_serviceMessage = std::make_unique<FavoriteServiceData>(part);
}

void FavoriteData::setServiceMixMessage(const FavoriteServiceMixData &part)
{
    m_serviceMixMessage = std::make_unique<FavoriteServiceMixData>(part);
}

void FavoriteData::setChatMessage(const FavoriteChatData &part)
{
    m_chatMessage = std::make_unique<FavoriteChatData>(part);
}

// The side of a post that favoriteToJson writes; parseJson does not fill it.
void FavoriteData::setDynamicRequest(const DynamicRequestData &part)
{
    m_dynamicRequest = std::make_unique<DynamicRequestData>(part);
}

// The side of a post that parseJson fills. Setting it does not change what favoriteToJson writes.
void FavoriteData::setDynamicMessage(const DynamicResponseData &part)
{
    m_dynamicMessage = std::make_unique<DynamicResponseData>(part);
}

void FavoriteData::setWebMessage(const FavoriteWebData &part)
{
    m_webMessage = std::make_unique<FavoriteWebData>(part);
}

// Looks at the part and not at favoriteType; without a web part the three texts keep their
// defaults.
FavoriteWebTexts FavoriteData::webMessageTexts() const
{
    FavoriteWebTexts texts;
    if (m_webMessage) {
        texts.title = m_webMessage->t;
        texts.picture = m_webMessage->img;
        texts.link = m_webMessage->hlk;
    }
    return texts;
}

// Sets the type and the part together, which favoriteToJson needs. The content text stays unset,
// since only parseJson fills it.
FavoriteData FavoriteData::fromChatMessage(const FavoriteChatData &chat)
{
    FavoriteData favorite;
    favorite.favoriteType = kChatMessage;
    favorite.setChatMessage(chat);
    return favorite;
}

// The message's flag2 becomes "se". The service's name and icon are not taken from the message and
// stay at their defaults, so a caller that needs them must supply them.
FavoriteData FavoriteData::fromServiceMessage(const ServiceMsgData &message)
{
    FavoriteServiceData part;
    part.iServiceCode = message.serviceCode;
    part.title = message.title;
    part.content = message.content;
    part.img = message.img;
    part.hlink = message.hlink;
    part.plink = message.plink;
    part.mlink = message.mlink;
    part.se = message.flag2;

    FavoriteData favorite;
    favorite.favoriteType = kServiceMessage;
    favorite.setServiceMessage(part);
    return favorite;
}

FavoriteData FavoriteData::fromServiceMixMessage(const ServiceMsgData &message)
{
    FavoriteServiceMixData part;
    part.iServiceCode = message.serviceCode;
    part.title = message.title;
    part.content = message.content;
    part.at = message.at;
    part.se = message.flag2;
    part.type = message.srvType;
    // All of the message's pictures are taken over; the limit in readServiceMix applies only to
    // parsed lists, so unreadImgs stays unset here.
    part.imgs = message.imgs;

    FavoriteData favorite;
    favorite.favoriteType = kServiceMixMessage;
    favorite.setServiceMixMessage(part);
    return favorite;
}

// Fills only title, picture and link, so "creater" is written with its default value.
FavoriteData FavoriteData::fromWebLink(const FavoriteWebLink &link)
{
    FavoriteWebData part;
    part.t = link.title;
    part.img = link.picture;
    part.hlk = link.link;

    FavoriteData favorite;
    favorite.favoriteType = kWebMessage;
    favorite.setWebMessage(part);
    return favorite;
}

bool FavoriteData::parseJson(const Json::Value &element)
{
    if (!element.isObject())
        return false;
    try {
        // Starts from the present value, so a missing or unusable number leaves the record's code
        // unchanged; the time below works the same way.
        qint64 code = favoriteCode;
        readWideNumber(element["favoriteCode"], code);
        qint64 time = createTime;
        readWideNumber(element["createTime"], time);
        const QString type = text(element, "favoriteType");
        const Json::Value &c = element["content"];

        // At most one of these is filled. They hold the result until all reading is done, so a
        // failure halfway cannot leave a new type beside an old part. A type that matches none
        // still gives true and keeps its content as text.
        std::unique_ptr<FavoriteServiceData> service;
        std::unique_ptr<FavoriteServiceMixData> serviceMix;
        std::unique_ptr<FavoriteChatData> chat;
        std::unique_ptr<DynamicResponseData> post;
        std::unique_ptr<FavoriteWebData> web;
        if (type == kServiceMessage)
            service = std::make_unique<FavoriteServiceData>(readService(c));
        else if (type == kServiceMixMessage)
            serviceMix = std::make_unique<FavoriteServiceMixData>(readServiceMix(c));
        else if (type == kChatMessage)
            chat = std::make_unique<FavoriteChatData>(readFavoriteChat(c));
        else if (type == kDynamicMessage)
            post = std::make_unique<DynamicResponseData>(readPost(c));
        else if (type == kWebMessage)
            web = std::make_unique<FavoriteWebData>(readWeb(c));
        // Still part of the reading phase, so it must stay above the assignments. It keeps the
        // whole content, including fields and pictures that the typed part leaves out.
        const QString contentText = StyledJson::write(c);

        // Everything is read: nothing below throws.
        favoriteCode = code;
        createTime = time;
        favoriteType = type;
        content = contentText;
        // Only the part just read is replaced. One of another kind from an earlier parse stays in
        // place, and favoriteType tells which one counts.
        if (service)
            m_serviceMessage = std::move(service);
        if (serviceMix)
            m_serviceMixMessage = std::move(serviceMix);
        if (chat)
            m_chatMessage = std::move(chat);
        if (post)
            m_dynamicMessage = std::move(post);
        if (web)
            m_webMessage = std::move(web);
        return true;
    } catch (const Json::Exception &) {
        // Reached only from the reading phase, so the record still has all its earlier values.
        return false;
    }
}

bool FavoriteData::parseServiceMessageText(const QString &json)
{
    Json::Value root;
    if (!BodyJson::parse(json, root) || !root.isObject())
        return false;
    try {
        // The new part is complete before the old one is replaced, so a failed conversion keeps
        // the old one. Only this part changes: favoriteType and content stay as they are, and the
        // caller must see to the type.
        m_serviceMessage = std::make_unique<FavoriteServiceData>(readService(root));
        return true;
    } catch (const Json::Exception &) {
        return false;
    }
}

// Writes only the type and the content; favoriteCode and createTime are not included. The content
// is built from the typed part and not from the stored content text, so a kind without a branch
// here goes out with a null content.
QString favoriteToJson(const FavoriteData &favorite)
{
    const QString &kind = favorite.favoriteType;
    Json::Value c;   // null for a kind without a part
    if (kind == kServiceMessage)
        c = serviceContent(partOrDefault(favorite.serviceMessage()));
    else if (kind == kServiceMixMessage)
        c = serviceMixContent(partOrDefault(favorite.serviceMixMessage()));
    else if (kind == kChatMessage)
        c = chatContent(partOrDefault(favorite.chatMessage()));
    else if (kind == kDynamicMessage)
        c = postContent(partOrDefault(favorite.dynamicRequest()));
    else if (kind == kWebMessage)
        c = webContent(partOrDefault(favorite.webMessage()));

    Json::Value root(Json::objectValue);
    root["favoriteType"] = favoriteJsonString(kind);
    root["content"] = c;
    return StyledJson::write(root);
}

// Goes back from a favorite to a service message, the reverse of FavoriteData::fromServiceMessage
// for the code, title, content, picture and three links. It checks for the part and not for
// favoriteType; without one the caller gets a default message, whose type is not set to "2".
ServiceMsgData ServiceMsgData::fromFavorite(const FavoriteData &favorite)
{
    ServiceMsgData message;
    const FavoriteServiceData *part = favorite.serviceMessage();
    if (!part)
        return message;
    message.serviceCode = part->iServiceCode;
    message.title = part->title;
    message.content = part->content;
    message.img = part->img;
    message.hlink = part->hlink;
    message.plink = part->plink;
    message.mlink = part->mlink;
    message.type = QStringLiteral("2");
    return message;
}
