/*
 * Posts the forum's calls as forms and turns the JSON answers into post, topic, comment and notice
 * records that leave through signals. A request method first stores what its signal must echo,
 * such as ids, the request type and the asked count, then calls send(), which records the
 * operation and posts. readAnswer() picks the reader by that operation; the reader either emits
 * the signal with true or returns a failure, and reportFailure() emits the matching signal with
 * false. Operation, echoes and the half-built record live in single members, so an object can
 * carry only one call at a time.
 */
#include "http/HttpDynamicFun.h"

#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "http/HttpShared.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

#include <QTimer>

#include <limits>

namespace {

using ServiceJson::member;
using ServiceJson::text;
using ServiceJson::toInt;

// Acts as the black-list answer only for readers that ask open() to test for it; for the others
// 1024 is an ordinary refusal and reaches the caller as the service's code.
const int CODE_BLACK_LIST = 1024;
// Counts as success when a post is deleted, see resolveJsonDeleteDynamic().
const int CODE_ALREADY_DELETED = 10002;
// Made on the client: praise, comment and publish signals carry it when the service gave no usable
// code of its own.
const int RESULT_UNREADABLE = 10001;
const int RESULT_TOO_LARGE = 10003;
// The HTTP status for a request body that is too large; comment and publish translate it to
// RESULT_TOO_LARGE.
const int STATUS_TOO_LARGE = 413;
// Diverted by reportFailure() to signal_UserAuthorityError, except for the notice count.
const int STATUS_NO_AUTHORITY = 490;

// Optional fields are left out when empty.
void addOptional(FormFields& body, const QString& name, const QString& value)
{
    if (!value.isEmpty())
        body.addQueryItem(name, value);
}

// A "," goes before an element only once something was written, so empty leading
// elements vanish.
QString joined(const QStringList& values)
{
    QString result;
    for (const QString& value : values) {
        // The test looks at the text built so far, not at the position: {"", "a", "", "b"} gives
        // "a,,b". The first blank leaves no trace, while the one after "a" keeps its place as an
        // empty element.
        if (!result.isEmpty())
            result += QLatin1Char(',');
        result += value;
    }
    return result;
}

// Ids are read as integers and kept as decimal text in the records, so "no comment answered" is
// tested against the text "0" and not against an empty string.
QString idText(const Json::Value& object, const char* key)
{
    return QString::number(toInt(object, key));
}

// Seconds or milliseconds as a number, cut to a whole non-negative value.
QString timeText(const Json::Value& object, const char* key)
{
    const double value = ServiceJson::toDouble(object, key);
    // Written as a negated comparison so that NaN, for which every ordering test is false, ends as
    // "0" together with zero and negative values and never reaches the integer cast.
    if (!(value > 0))
        return QStringLiteral("0");
    // As a double this constant is 2^64, one more than a quint64 can hold, so the test must
    // include equality. Casting such a value would be undefined; it is held at the largest quint64
    // instead.
    if (value >= 18446744073709551615.0)
        return QString::number(std::numeric_limits<quint64>::max());
    // The cast drops the fraction: 1700000000.75 becomes "1700000000".
    return QString::number(static_cast<quint64>(value));
}

// A list the answer may leave out: missing or null is empty; any other kind is malformed.
// Its first elements up to bound are kept, and each of them must be an object; the rest is
// never read.
bool optionalArray(AnswerCut& cut, const Json::Value& object, const char* key, qint64 bound,
                   AnswerCut::Elements* kept)
{
    const Json::Value& value = member(object, key);
    if (!value.isNull() && !value.isArray())
        return false;
    *kept = cut.first(value, bound);
    // Checking the kinds here lets the readers take fields from each element without testing it
    // again. With a bound of 20, a number at index 3 rejects the whole list, while one at index 22
    // goes unnoticed because it is not kept.
    for (const Json::Value& element : *kept)
        if (!element.isObject())
            return false;
    return true;
}

// How many elements a list call asked for: its count when that is a positive number, else
// the forum's own bound.
int askedCount(const QString& count)
{
    bool isNumber = false;
    const int asked = count.toInt(&isNumber);
    // "30" gives 30. An empty text, "0", "-3", "abc" and a number too large for an int all give
    // the forum's bound, so the result is positive as long as that bound is.
    return isNumber && asked > 0 ? asked : OutsideBounds::kForumListElements;
}

// The columns of the post readers: which keys a list reads.
struct PostColumn
{
    // Each flag switches one part of readPost(). A part that is switched off leaves the record's
    // default in place, so a receiver cannot tell it from a field the service left out.
    bool full;        // author, text, time, location, pictures
    bool title;
    bool essense;
    bool topics;      // "topicName" and "topics"
    bool isForum;
    bool audited;
    bool praiseAsBool;
    bool commentRecords;
    bool sticky;
    bool addressEndsWithSeparator;
    bool setsStickyFlag;
};

// The enumerators are indexes into COLUMNS, so their order must follow its rows. Readers hand them
// on as plain ints that are cast back, and the compiler will not notice a mismatch: add a new row
// at the end together with its enumerator.
enum Column { ColumnA, ColumnB, ColumnC, ColumnD, ColumnE, ColumnF, ColumnG };

// The rows are filled by position, so a field added in the middle of PostColumn shifts the flags
// after it in every row. The fourth row, for example, is ColumnD: it reads the full post without
// title, topics or essense mark and flags it as sticky.
const PostColumn COLUMNS[] = {
    //  full  title  ess.   topics forum  audit  bool   recs   sticky sep.   sets
    {true, true, true, true, true, true, false, false, false, false, true},       // main, one user or topic
    {true, true, true, true, false, false, false, false, true, false, true},     // sticky lists
    {true, true, true, true, true, false, false, false, false, false, true},     // main, timelines
    {true, false, false, false, false, false, false, false, true, false, true},  // sticky, hot posts
    {true, false, true, true, true, false, false, false, false, true, true},     // main, hot posts
    {false, false, true, true, true, false, true, false, false, false, false},   // refresh of known posts
    {true, true, true, true, false, true, false, true, false, false, false},     // one post by id
};

// Comments read as records: the commenting user is kept only for an answer to a comment.
DynamicResponseData readCommentRecord(const Json::Value& element)
{
    // Builds the same shape as commentDynamic(): uid and nick come from the "reply" keys,
    // noticeUid and noticeNick from "uid" and "nick", and text1 is the id of the comment being
    // answered. Fetched and freshly sent comments can therefore be handled alike; change both
    // places together.
    DynamicResponseData comment;
    comment.cmtId = idText(element, "_id");
    comment.comment = text(element, "comment");
    comment.create = timeText(element, "create");
    comment.text1 = idText(element, "replyCMTId");
    comment.uid = text(element, "replyUid");
    comment.nick = text(element, "replyNick");
    comment.setPhotoName(text(element, "photoName"));
    // With a replyCMTId of 57 both users are kept. With 0 the comment answers no other comment,
    // and noticeUid and noticeNick stay at their defaults.
    if (comment.text1 != QLatin1String("0")) {
        comment.noticeUid = text(element, "uid");
        comment.noticeNick = text(element, "nick");
    }
    return comment;
}

// Works on a local record and copies it to the output only at the end, so a false return leaves
// the output untouched. False means that a list inside the post had the wrong kind; an address
// text that cannot be parsed does not fail the post.
bool readPost(const Json::Value& element, const PostColumn& column, AnswerCut& cut, DynamicResponseData* out)
{
    DynamicResponseData post;
    post.topFlag = column.sticky;
    // The refresh and the single-post rows skip this, since their answers do not come from a
    // pinned or an ordinary list. There sticky keeps the record's default, while topFlag is set
    // from the row in each case.
    if (column.setsStickyFlag)
        post.sticky = column.sticky;

    post.statusId = idText(element, "_id");
    post.countComment = toInt(element, "countComment");
    post.readCount = toInt(element, "readCount");
    post.countPraise = toInt(element, "countPraise");
    // Read before the content, because parsePostContent() is given the type along with the text.
    post.type = idText(element, "type");
    // The JSON texts inside a post are cut before their own parse, so that the GUI thread
    // never parses more than a few lines of one.
    parsePostContent(post, post.type, cut.text(element, "info", OutsideBounds::kForumPostInfoChars));

    if (column.full) {
        post.uid = text(element, "uid");
        post.nick = text(element, "nick");
        post.setPhotoName(text(element, "photoName"));
        post.content = text(element, "content");
        post.create = timeText(element, "create");
        post.lat = ServiceJson::toDouble(element, "lat");
        post.lng = ServiceJson::toDouble(element, "lng");
        // The address is a JSON text inside the JSON answer and needs a parse of its own. If that
        // fails, for instance because the text was cut in the middle, the post is kept without an
        // address.
        const QString addressText = cut.text(element, "address", OutsideBounds::kForumAddressChars);
        Json::Value address;
        if (!addressText.isEmpty() && ServiceJson::parseObject(addressText, &address)) {
            const QString province = text(address, "province");
            const QString city = text(address, "city");
            const QString district = text(address, "district");
            // With province "P", city "C" and district "D", address becomes "PCD" and addressParts
            // "P;C;D". An empty part keeps its place in addressParts: without a city it is "P;;D".
            post.address = province + city + district;
            post.addressParts = province + QLatin1Char(';') + city + QLatin1Char(';') + district;
            // The hot-post row closes the parts with one more separator, giving "P;C;D;". Code
            // that splits the text gets a fourth, empty part from these posts.
            if (column.addressEndsWithSeparator)
                post.addressParts += QLatin1Char(';');
        }
        if (ServiceJson::has(element, "pictures")) {
            AnswerCut::Elements pictures(nullptr, 0);
            if (!optionalArray(cut, element, "pictures", DynamicResponseData::kShownPictures, &pictures))
                return false;
            // pictureIds and pictureSizes grow together, one entry per kept picture.
            // pictureDimensions grows only for pictures with a usable size, so three pictures of
            // which one has no width give 3, 3 and 2 entries; do not look up a dimension by
            // picture index.
            for (const Json::Value& picture : pictures) {
                post.pictureIds << text(picture, "photoid");
                post.pictureSizes << text(picture, "size");
                // The default of -1 makes a missing width or height fail the test below, just like
                // a zero or negative one.
                const int width = toInt(picture, "width", -1);
                const int height = toInt(picture, "height", -1);
                if (width > 0 && height > 0)
                    post.pictureDimensions << QSize(width, height);
            }
        }
    }
    if (column.title)
        post.title = text(element, "title");
    if (column.essense)
        post.essense = ServiceJson::toBool(element, "essense");
    if (column.topics) {
        post.topicName = text(element, "topicName");
        // Only the first topic counts: [12, 40] gives "12". An empty array gives "-1", whereas a
        // missing or null one leaves topicId at its default, and any other kind rejects the post.
        const Json::Value& topics = member(element, "topics");
        // The single-post row takes the first element through valueText(); the other rows accept
        // only an integer there and write "0" for anything else.
        if (topics.isArray())
            post.topicId = topics.empty() ? QStringLiteral("-1")
                                          : (column.commentRecords ? ServiceJson::valueText(topics[0])
                                                                   : QString::number(topics[0].isInt() ? topics[0].asInt() : 0));
        else if (!topics.isNull())
            return false;
    }
    if (column.isForum)
        post.isForum = ServiceJson::toBool(element, "isForum");
    if (column.audited)
        post.audited = toInt(element, "audited");
    // The refresh row reads the flag as a boolean; the other rows read a number and take only 1 as
    // praised.
    post.praiseFlag = column.praiseAsBool ? ServiceJson::toBool(element, "praiseFlag")
                                          : toInt(element, "praiseFlag") == 1;

    if (ServiceJson::has(element, "praises")) {
        AnswerCut::Elements praises(nullptr, 0);
        // Only the names are bounded here. countPraise was read on its own above, so it can be
        // higher than the number of entries in praises.
        if (!optionalArray(cut, element, "praises", OutsideBounds::kForumPostPraises, &praises))
            return false;
        for (const Json::Value& praise : praises) {
            DynamicPraiseData entry;
            entry.uid = text(praise, "uid");
            entry.nick = text(praise, "nick");
            post.praises << entry;
        }
    }
    if (ServiceJson::has(element, "comments")) {
        AnswerCut::Elements comments(nullptr, 0);
        if (!optionalArray(cut, element, "comments", OutsideBounds::kForumPostComments, &comments))
            return false;
        for (const Json::Value& comment : comments) {
            if (column.commentRecords) {
                // For the single-post row the comments go to statuses as full records and
                // post.comments stays empty. Receivers of signal_getDynamicByIdDone must look
                // there.
                post.statuses << readCommentRecord(comment);
                continue;
            }
            DynamicCommentData entry;
            entry.id = idText(comment, "_id");
            entry.uid = text(comment, "uid");
            entry.nick = text(comment, "nick");
            entry.replyCMTId = idText(comment, "replyCMTId");
            entry.replyUid = text(comment, "replyUid");
            entry.replyNick = text(comment, "replyNick");
            entry.photoName = text(comment, "photoName");
            entry.comment = text(comment, "comment");
            entry.create = timeText(comment, "create");
            post.comments << entry;
        }
    }
    *out = post;
    return true;
}

// Appends to the list instead of replacing it, so one list can collect the pinned posts first and
// the ordinary ones after them. A single malformed post ends the read with false; the posts added
// before it stay in the list, and the caller is expected to drop it.
bool readPosts(const Json::Value& data, const char* key, Column column, int asked, AnswerCut& cut,
               QList<DynamicResponseData>* posts)
{
    AnswerCut::Elements array(nullptr, 0);
    if (!optionalArray(cut, data, key, asked, &array))
        return false;
    for (const Json::Value& element : array) {
        DynamicResponseData post;
        if (!readPost(element, COLUMNS[column], cut, &post))
            return false;
        posts->append(post);
    }
    return true;
}

// Reads what all topic lists share. The class of a topic is not taken from the element: the
// callers set classifyId from the request or from the surrounding class.
TopicData readTopic(const Json::Value& element)
{
    TopicData topic;
    topic.id = idText(element, "_id");
    topic.name = text(element, "name");
    topic.desc = text(element, "desc");
    topic.photoid = text(element, "photoid");
    topic.avatarPhotoId = topic.photoid;
    // A negative count is shown as 0.
    topic.partakeNum = qMax(0, toInt(element, "partakeNum"));
    return topic;
}

} // namespace

// What every reader takes from the answer first.
struct HttpDynamicFun::Envelope
{
    // Read says only that the code was 0. The data may still be missing or malformed, and the
    // callers decide whether that matters, because several operations need no data at all.
    enum Outcome { Read, NoCode, BlackList, Refused } outcome = Read;
    // Points into the answer's JSON tree and owns nothing, so it must not be kept after the reader
    // returns.
    const Json::Value* data = nullptr;  // null when missing or null
    bool malformedData = false;         // present but not an object
};

HttpDynamicFun::HttpDynamicFun(QObject* parent, QNetworkAccessManager* manager)
    : CHttpRequest(QStringLiteral("forum"), QStringLiteral("Forum/colleaguecircle"), parent)
{
    // Requests go out through the base class's postForm(), so the manager passed in is ignored.
    Q_UNUSED(manager)
    registerCircleMetaTypes();
}

HttpDynamicFun::~HttpDynamicFun() = default;

// ---- requests ----

void HttpDynamicFun::send(Operation operation, const QString& url, const FormFields& body)
{
    // Set before the address is looked at, because readAnswer() and reportFailure() both choose by
    // it, also when no request is made.
    m_operation = operation;
    // No address (a list kind without an endpoint, or a notice clearing the service does
    // not offer): nothing to call, the caller still gets its answer.
    if (url.isEmpty()) {
        failWithoutCall();
        return;
    }
    postForm(QUrl(url), body);
}

void HttpDynamicFun::failWithoutCall()
{
    // The report waits for the event loop, so the caller's request method has returned and its
    // signals can be connected before the answer comes. Having this object as context cancels the
    // report if the object is destroyed first. As no reply will arrive to end the object's life,
    // deleteLater() does it here, after the signal.
    QTimer::singleShot(0, this, [this] {
        reportFailure(0);
        deleteLater();
    });
}

void HttpDynamicFun::addForumBlackList(QString statusId, int timeLimit)
{
    // Nothing is stored for the answer: the finishing signal carries only success or failure.
    FormFields body;
    body.addQueryItem(QStringLiteral("statusId"), statusId);
    body.addQueryItem(QStringLiteral("timeLimit"), QString::number(timeLimit));
    send(Operation::AddForumBlackList, CUrlConfig::addBlackListUrl(), body);
}

void HttpDynamicFun::cancelPraise(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // echoId is not sent to the service. It comes back unchanged in the signal so that the caller
    // can match the answer to its own item, while statusId names the post itself.
    m_strId = req.echoId;
    m_strStatusId = req.statusId;
    FormFields body;
    body.addQueryItem(QStringLiteral("statusId"), req.statusId);
    body.addQueryItem(QStringLiteral("statusUid"), req.statusUid);
    send(Operation::CancelPraise, CUrlConfig::cancelPraiseUrl(), body);
}

void HttpDynamicFun::clearNotice(DynamicRequestData req, int nSendReqType)
{
    Q_UNUSED(req)
    m_nSendReqType = nSendReqType;
    send(Operation::ClearNotice, CUrlConfig::clearNoticeUrl(), FormFields());
}

void HttpDynamicFun::commentDynamic(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = req.echoId;
    m_strStatusId = req.statusId;
    // The comment as the comment list shows it.
    m_dynamicData.statusUid = req.statusUid;
    // text1 and nick are the acting user's, as in publishDynamic(), and nick is sent as
    // "replyNick". The user being answered is in uid and commentNick and goes to the notice
    // fields.
    m_dynamicData.uid = req.text1;
    m_dynamicData.nick = req.nick;
    m_dynamicData.comment = req.content;
    // req.cmtId is the comment being answered, so it is stored as text1. The new comment's own
    // cmtId is known only from the answer and is filled in by resolveJsonCommentDynamic().
    m_dynamicData.text1 = req.cmtId;
    m_dynamicData.noticeUid = req.uid;
    m_dynamicData.noticeNick = req.commentNick;

    FormFields body;
    body.addQueryItem(QStringLiteral("statusId"), req.statusId);
    body.addQueryItem(QStringLiteral("statusUid"), req.statusUid);
    body.addQueryItem(QStringLiteral("uid"), req.uid);
    body.addQueryItem(QStringLiteral("nick"), req.commentNick);
    body.addQueryItem(QStringLiteral("replyCMTId"), req.cmtId);
    body.addQueryItem(QStringLiteral("replyNick"), req.nick);
    body.addQueryItem(QStringLiteral("comment"), req.content);
    // Must come before send(), which makes the request.
    addRawHeader("clientType", "WINDOWS");
    send(Operation::CommentDynamic, CUrlConfig::addCommentUrl(), body);
}

void HttpDynamicFun::deleteComment(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strStatusId = req.statusId;
    m_strId = req.echoId;
    FormFields body;
    body.addQueryItem(QStringLiteral("statusUid"), req.statusUid);
    body.addQueryItem(QStringLiteral("statusId"), req.statusId);
    body.addQueryItem(QStringLiteral("cmtId"), req.cmtId);
    send(Operation::DeleteComment, CUrlConfig::removeCommentUrl(), body);
}

void HttpDynamicFun::deleteDynamic(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // Here the echo is the post's own id and not echoId, because signal_deleteDynamicDone
    // identifies the deleted post by it.
    m_strId = req.statusId;
    // "0" is a post that never reached the service.
    if (req.statusId == QLatin1String("0")) {
        // send() is bypassed on this path, so the operation has to be set by hand; otherwise
        // reportFailure() could not pick signal_deleteDynamicDone.
        m_operation = Operation::DeleteDynamic;
        failWithoutCall();
        return;
    }
    FormFields body;
    body.addQueryItem(QStringLiteral("statusUid"), req.statusUid);
    body.addQueryItem(QStringLiteral("statusId"), req.statusId);
    send(Operation::DeleteDynamic, CUrlConfig::destroyUrl(), body);
}

void HttpDynamicFun::getCommentContent(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = req.echoId;
    m_strStatusId = req.statusId;
    // Kept only to be returned in signal_getCommentContentDone, for success and failure alike.
    m_strOwnerUid = req.statusUid;
    FormFields body;
    body.addQueryItem(QStringLiteral("statusUid"), req.statusUid);
    body.addQueryItem(QStringLiteral("statusId"), req.statusId);
    addOptional(body, QStringLiteral("count"), req.count);
    // The reader later keeps at most this many elements. "30" is sent and keeps up to 30; an empty
    // count is not sent and keeps up to the forum's bound. A request that skips this line is cut
    // by the value m_nAsked starts with.
    m_nAsked = askedCount(req.count);
    addOptional(body, QStringLiteral("lastId"), req.lastId);
    send(Operation::GetCommentContent, CUrlConfig::getCommentsUrl(), body);
}

void HttpDynamicFun::getDynamic(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_reqType = req.reqType;
    // Any other request type leaves the address empty, so the caller gets a failed
    // signal_getDynamicDone and nothing is posted.
    QString url;
    if (req.reqType == DynamicRequestData::UserTimeline)
        url = CUrlConfig::userTimelineUrl();
    else if (req.reqType == DynamicRequestData::TopicStatuses)
        url = CUrlConfig::getStatusByTopicUrl();
    // The last non-empty value wins: with topicId "12" and statusUid "u7" the echo is "u7", with
    // only the topic it is "12", and with neither it stays text1. For a topic's posts
    // postListAnswer() also uses this value as the header's id.
    m_strId = req.text1;
    if (!req.topicId.isEmpty())
        m_strId = req.topicId;
    if (!req.statusUid.isEmpty())
        m_strId = req.statusUid;

    FormFields body;
    body.addQueryItem(QStringLiteral("nickNum"), QStringLiteral("20"));
    addOptional(body, QStringLiteral("topicId"), req.topicId);
    addOptional(body, QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    addOptional(body, QStringLiteral("lastId"), req.lastId);
    addOptional(body, QStringLiteral("uidReq"), req.statusUid);
    body.addQueryItem(QStringLiteral("withComments"), flagText(true));
    // The list requests derive the forum flag from the request type: 0 switches it off and any
    // other value switches it on. The type itself is not sent; it is only echoed in the signal.
    body.addQueryItem(QStringLiteral("isForum"), flagText(nSendReqType != 0));
    send(Operation::GetDynamic, url, body);
}

void HttpDynamicFun::getDynamicById(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // Kept so that a failed fetch can still name its post: reportFailure() returns a record
    // holding nothing but this id.
    m_strId = req.statusId;
    FormFields body;
    body.addQueryItem(QStringLiteral("statusId"), req.statusId);
    body.addQueryItem(QStringLiteral("statusUid"), req.statusUid);
    addOptional(body, QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    body.addQueryItem(QStringLiteral("isForum"), flagText(nSendReqType != 0));
    send(Operation::GetDynamicById, CUrlConfig::showByIdUrl(), body);
}

void HttpDynamicFun::getForumEssenseStatus(DynamicRequestData req)
{
    FormFields body;
    // This list is paged by offset, not by the last id seen as the timelines are, and both values
    // are sent even when empty.
    body.addQueryItem(QStringLiteral("offset"), req.offset);
    body.addQueryItem(QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    send(Operation::GetForumEssenseStatus, CUrlConfig::getEssenseStatusUrl(), body);
}

void HttpDynamicFun::getHomeTimeline(DynamicRequestData req, bool autoFresh, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    FormFields body;
    addOptional(body, QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    addOptional(body, QStringLiteral("lastId"), req.lastId);
    body.addQueryItem(QStringLiteral("withComments"), flagText(true));
    // The key is sent only when the flag is set, never with a false value.
    if (autoFresh)
        body.addQueryItem(QStringLiteral("autoFresh"), flagText(true));
    body.addQueryItem(QStringLiteral("isForum"), flagText(nSendReqType != 0));
    send(Operation::GetHomeTimeline, CUrlConfig::homeTimelineUrl(), body);
}

void HttpDynamicFun::getHotStatus(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    FormFields body;
    body.addQueryItem(QStringLiteral("offset"), req.offset);
    body.addQueryItem(QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    body.addQueryItem(QStringLiteral("withComments"), flagText(true));
    body.addQueryItem(QStringLiteral("isForum"), flagText(nSendReqType != 0));
    send(Operation::GetHotStatus, CUrlConfig::getHotStatusUrl(), body);
}

void HttpDynamicFun::getHotTopics(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    FormFields body;
    addOptional(body, QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    send(Operation::GetHotTopics, CUrlConfig::getHotTopicsUrl(), body);
}

void HttpDynamicFun::getLatestStatusId(bool isForum, int nSendReqType)
{
    // The forum flag comes from the caller's own argument here and the request type is only
    // echoed, so the two may differ. getLatestTopic() works the same way.
    m_nSendReqType = nSendReqType;
    FormFields body;
    body.addQueryItem(QStringLiteral("isForum"), flagText(isForum));
    send(Operation::GetLatestStatusId, CUrlConfig::getSquareLatestStatusIdUrl(), body);
}

void HttpDynamicFun::getLatestTopic(bool isForum, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    FormFields body;
    body.addQueryItem(QStringLiteral("isForum"), flagText(isForum));
    // No count is sent and m_nAsked is not set, so the topics are cut by its initial value.
    send(Operation::GetLatestTopic, CUrlConfig::partakeTopicListUrl(), body);
}

void HttpDynamicFun::getNoticeContent(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    FormFields body;
    addOptional(body, QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    addOptional(body, QStringLiteral("lastId"), req.lastId);
    body.addQueryItem(QStringLiteral("isForum"), flagText(nSendReqType != 0));
    send(Operation::GetNoticeContent, CUrlConfig::getListUrl(), body);
}

void HttpDynamicFun::getNoticeCount(int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    send(Operation::GetNoticeCount, CUrlConfig::getCountUrl(), FormFields());
}

void HttpDynamicFun::getSquareList(DynamicRequestData req, bool autoFresh, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    FormFields body;
    addOptional(body, QStringLiteral("lastId"), req.lastId);
    body.addQueryItem(QStringLiteral("withComments"), flagText(true));
    if (autoFresh)
        body.addQueryItem(QStringLiteral("autoFresh"), flagText(true));
    // Sent also when empty: the service reads its absence as "all".
    body.addQueryItem(QStringLiteral("count"), req.count);
    // Even when the service answers an empty count with everything, the readers keep no more than
    // the forum's bound from each list.
    m_nAsked = askedCount(req.count);
    body.addQueryItem(QStringLiteral("isForum"), flagText(nSendReqType != 0));
    send(Operation::GetSquareList, CUrlConfig::getSquareStatusUrl(), body);
}

void HttpDynamicFun::getTopicClassifyList(bool needTopic, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    FormFields body;
    body.addQueryItem(QStringLiteral("needTopic"), flagText(needTopic));
    send(Operation::GetTopicClassifyList, CUrlConfig::classifyListUrl(), body);
}

void HttpDynamicFun::getTopicListById(DynamicRequestData req, QString classId, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // Besides being echoed in the signal, the class id is stamped on each topic read, because
    // topicListAnswer() does not look for a class in the answer.
    m_strId = classId;
    FormFields body;
    body.addQueryItem(QStringLiteral("classifyId"), classId);
    addOptional(body, QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    addOptional(body, QStringLiteral("page"), req.page);
    send(Operation::GetTopicListById, CUrlConfig::listByClassifyUrl(), body);
}

void HttpDynamicFun::praiseDynamic(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = req.echoId;
    m_strStatusId = req.statusId;
    FormFields body;
    body.addQueryItem(QStringLiteral("statusId"), req.statusId);
    // nick is the user giving the praise; the two "bePraise" fields describe the owner of the
    // post.
    body.addQueryItem(QStringLiteral("praiseNick"), req.nick);
    body.addQueryItem(QStringLiteral("bePraiseUid"), req.statusUid);
    body.addQueryItem(QStringLiteral("bePraiseNick"), req.bePraiseNick);
    addRawHeader("clientType", "WINDOWS");
    send(Operation::PraiseDynamic, CUrlConfig::addPraiseUrl(), body);
}

void HttpDynamicFun::publishDynamic(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    // The post as the front end shows it until the service confirms it.
    m_dynamicData.content = req.content;
    m_dynamicData.title = req.title;
    m_dynamicData.uid = req.text1;
    m_dynamicData.nick = req.nick;
    m_dynamicData.pictureIds = req.picUrls;
    m_dynamicData.pictureSizes = req.picSizes;
    m_dynamicData.pictureDimensions = req.picRects;
    // A new post starts without praises or comments, whatever the record held before. Its id and
    // time are missing until resolveJsonPublishDynamic() adds them.
    m_dynamicData.praises.clear();
    m_dynamicData.countComment = 0;
    m_dynamicData.topicId = req.topicId;
    QString info;
    // Each case does two things with the same attachment: it keeps it in the record for the signal
    // and turns it into the JSON text sent as info. A new attachment type needs both, or the
    // published post and the one read back later will differ. A plain post, type 0, takes the
    // default and leaves info empty.
    switch (req.contentType) {
    case 1:
        m_dynamicData.type = QStringLiteral("1");
        m_dynamicData.topic = req.topic;
        info = topicContentToJson(req.topic);
        break;
    case 2:
        m_dynamicData.type = QStringLiteral("2");
        m_dynamicData.service = req.service;
        info = serviceContentToJson(req.service);
        break;
    case 4:
        m_dynamicData.type = QStringLiteral("4");
        m_dynamicData.vote = req.vote;
        info = voteContentToJson(req.vote);
        break;
    case 5:
        m_dynamicData.type = QStringLiteral("5");
        m_dynamicData.link = req.link;
        info = linkContentToJson(req.link);
        break;
    default:
        break;
    }

    FormFields body;
    body.addQueryItem(QStringLiteral("nick"), req.nick);
    addOptional(body, QStringLiteral("topicId"), req.topicId);
    addOptional(body, QStringLiteral("content"), req.content);
    addOptional(body, QStringLiteral("title"), req.title);
    if (!req.picUrls.isEmpty())
        body.addQueryItem(QStringLiteral("picUrls"), joined(req.picUrls));
    if (!req.picSizes.isEmpty())
        body.addQueryItem(QStringLiteral("picSizes"), joined(req.picSizes));
    if (!req.picRects.isEmpty()) {
        QStringList rects;
        // Each size becomes one "width,height" text and the list is then joined with the same
        // comma, so 800x600 and 40x30 are sent as "800,600,40,30". The numbers have to be read in
        // pairs.
        for (const QSize& size : qAsConst(req.picRects))
            rects << QString::number(size.width()) + QLatin1Char(',') + QString::number(size.height());
        body.addQueryItem(QStringLiteral("picRects"), joined(rects));
    }
    // A plain post sends neither type nor info.
    if (req.contentType != 0) {
        body.addQueryItem(QStringLiteral("type"), QString::number(req.contentType));
        body.addQueryItem(QStringLiteral("info"), info);
    }
    addRawHeader("clientType", "WINDOWS");
    send(Operation::PublishDynamic, CUrlConfig::statusUpdateUrl(), body);
}

void HttpDynamicFun::queryForumAdmin()
{
    send(Operation::QueryForumAdmin, CUrlConfig::queryAdminUrl(), FormFields());
}

void HttpDynamicFun::searchTopic(DynamicRequestData req, QString keys, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    FormFields body;
    body.addQueryItem(QStringLiteral("keys"), keys);
    addOptional(body, QStringLiteral("count"), req.count);
    m_nAsked = askedCount(req.count);
    addOptional(body, QStringLiteral("page"), req.page);
    body.addQueryItem(QStringLiteral("isForum"), flagText(nSendReqType != 0));
    send(Operation::SearchTopic, CUrlConfig::searchTopicUrl(), body);
}

void HttpDynamicFun::setForumEssense(QString statusId, int essense)
{
    m_strStatusId = statusId;
    // Echoed in the success and the failure signal, so that the receiver knows which change was
    // asked for without keeping it itself.
    m_iOperateType = essense;
    FormFields body;
    body.addQueryItem(QStringLiteral("statusId"), statusId);
    body.addQueryItem(QStringLiteral("essense"), QString::number(essense));
    send(Operation::SetForumEssense, CUrlConfig::doEssenseUrl(), body);
}

void HttpDynamicFun::setForumTop(QString statusId, int top, QString topicId, int timeLimit)
{
    m_strStatusId = statusId;
    m_iOperateType = top;
    FormFields body;
    body.addQueryItem(QStringLiteral("statusId"), statusId);
    body.addQueryItem(QStringLiteral("top"), QString::number(top));
    // Sent even when empty, unlike the topicId of the list requests.
    body.addQueryItem(QStringLiteral("topicId"), topicId);
    body.addQueryItem(QStringLiteral("timeLimit"), QString::number(timeLimit));
    send(Operation::SetForumTop, CUrlConfig::topUrl(), body);
}

void HttpDynamicFun::updateDynamic(DynamicRequestData req, int nSendReqType)
{
    m_nSendReqType = nSendReqType;
    m_strId = req.echoId;
    FormFields body;
    // The ids come as one ready-made text. As no count is involved, the answer is cut by the
    // initial value of m_nAsked.
    body.addQueryItem(QStringLiteral("statusIds"), req.statusIds);
    body.addQueryItem(QStringLiteral("nickNum"), QStringLiteral("20"));
    send(Operation::UpdateDynamic, CUrlConfig::latestBatchUrl(), body);
}

// ---- answers ----

CHttpRequest::Answer HttpDynamicFun::readAnswer(const Json::Value& root)
{
    // An operation without a case here falls through to codeAnswer(), which fails those it does
    // not know. A new operation therefore needs a case in one of the two, and one in
    // reportFailure() as well.
    switch (m_operation) {
    case Operation::CommentDynamic: return resolveJsonCommentDynamic(root);
    case Operation::DeleteDynamic: return resolveJsonDeleteDynamic(root);
    case Operation::GetCommentContent: return resolveJsonGetCommentContent(root);
    case Operation::GetDynamic: return resolveJsonGetDynamic(root);
    case Operation::GetDynamicById: return resolveJsonGetDynamicById(root);
    case Operation::GetForumEssenseStatus: return resolveJsonGetForumEssenseStatus(root);
    case Operation::GetHomeTimeline: return resolveJsonGetHomeTimeline(root);
    case Operation::GetHotStatus: return resolveJsonGetHotStatus(root);
    case Operation::GetHotTopics: return resolveJsonGetHotTopics(root);
    case Operation::GetLatestStatusId: return resolveJsonGetLatestStatusId(root);
    case Operation::GetLatestTopic: return resolveJsonGetLatestTopic(root);
    case Operation::GetNoticeContent: return resolveJsonGetNoticeContent(root);
    case Operation::GetSquareList: return resolveJsonGetSquareList(root);
    case Operation::GetTopicClassifyList: return resolveJsonGetTopicClassifyList(root);
    case Operation::GetTopicListById: return resolveJsonGetTopicListById(root);
    case Operation::PublishDynamic: return resolveJsonPublishDynamic(root);
    case Operation::SearchTopic: return resolveJsonSearchTopic(root);
    case Operation::UpdateDynamic: return resolveJsonUpdateDynamic(root);
    default: return codeAnswer(root);
    }
}

HttpDynamicFun::Envelope HttpDynamicFun::open(const Json::Value& root, bool testsBlackList)
{
    Envelope envelope;
    // A code of 0.0 is accepted as 0, whereas 1.5, true and a missing code all end as NoCode.
    const Json::Value& code = member(root, "code");
    // Only a 32-bit integer (or a whole real in range) is a code; "0" as text is not.
    if (code.isBool() || !code.isInt()) {
        envelope.outcome = Envelope::NoCode;
        return envelope;
    }
    const int value = code.asInt();
    // Has to come before the general test for a non-zero code, which would otherwise record 1024
    // as a refusal. Readers that do not test for the black list get exactly that.
    if (value == CODE_BLACK_LIST && testsBlackList) {
        envelope.outcome = Envelope::BlackList;
        return envelope;
    }
    if (value != 0) {
        envelope.outcome = Envelope::Refused;
        // The flag tells reportFailure() that m_nServiceCode holds the service's own code. Without
        // it a refusal would be reported as an unreadable answer.
        m_bServiceRefused = true;
        m_nServiceCode = value;
        setResultCode(QString::number(value));
        return envelope;
    }
    const Json::Value& data = member(root, "data");
    // An array or a text in "data" is only marked here. payload() turns it into a failure, while
    // codeAnswer() treats it like missing data.
    if (data.isObject())
        envelope.data = &data;
    else if (!data.isNull())
        envelope.malformedData = true;
    return envelope;
}

// Opens the answer for the readers that want data. True means go on, with *data null only if
// dataOptional allows it; false means *answer is final and the reader must return it at once
// without emitting anything.
bool HttpDynamicFun::payload(const Json::Value& root, bool testsBlackList, bool dataOptional,
                             const Json::Value** data, Answer* answer)
{
    const Envelope envelope = open(root, testsBlackList);
    switch (envelope.outcome) {
    // An answer without a code fails quietly, in contrast to a refusal, which counts as a business
    // error.
    case Envelope::NoCode:
        *answer = Answer::QuietFailure;
        return false;
    case Envelope::BlackList:
        // signal_inblack takes the place of the operation's own signal. Returning Success keeps
        // reportFailure() from sending a second report, so a caller of such an operation must
        // treat this signal as the end of the call.
        emit signal_inblack(m_nSendReqType);
        *answer = Answer::Success;
        return false;
    case Envelope::Refused:
        *answer = Answer::Failure;
        return false;
    case Envelope::Read:
        break;
    }
    if (envelope.malformedData || (!envelope.data && !dataOptional)) {
        *answer = Answer::Failure;
        return false;
    }
    *data = envelope.data;
    return true;
}

// The nine operations whose answer is a code and a few values.
CHttpRequest::Answer HttpDynamicFun::codeAnswer(const Json::Value& root)
{
    // The black list is not tested for these operations, so 1024 is a refusal like any other
    // non-zero code.
    const Envelope envelope = open(root, false);
    if (envelope.outcome == Envelope::NoCode)
        return Answer::QuietFailure;
    if (envelope.outcome != Envelope::Read)
        return Answer::Failure;
    // Gives the reference below something to bind to when there is no data, and is static so that
    // it outlives the call. The two operations that read from data check envelope.data first.
    static const Json::Value none;
    const Json::Value& data = envelope.data ? *envelope.data : none;

    switch (m_operation) {
    case Operation::AddForumBlackList:
        emit signal_addForumBlackListFinished(true);
        break;
    case Operation::CancelPraise:
        // The new count stands beside "code" at the top level of the answer and not inside "data".
        // PraiseDynamic takes its id and count from the same level.
        emit signal_cancelPraiseDone(true, 0, m_strId, m_strStatusId, m_nSendReqType,
                                     toInt(root, "countPraise"));
        break;
    case Operation::ClearNotice:
        emit signal_clearNoticeDone(true, m_nSendReqType);
        break;
    case Operation::DeleteComment:
        emit signal_deleteCommentDone(true, 0, m_strStatusId, m_strId, m_nSendReqType);
        break;
    case Operation::GetNoticeCount:
        // Without this test an answer lacking data would be reported as a successful count of no
        // notices.
        if (!envelope.data)
            return Answer::Failure;
        emit signal_getNoticeCountDone(true, toInt(data, "countNotice"), m_nSendReqType, text(data, "imgId"));
        break;
    case Operation::PraiseDynamic:
        emit signal_praiseDynamicDone(true, 0, m_strId, m_strStatusId, m_nSendReqType, idText(root, "id"),
                                      toInt(root, "countPraise"));
        break;
    case Operation::QueryForumAdmin: {
        if (!envelope.data)
            return Answer::Failure;
        QStringList topics;
        const Json::Value& list = member(data, "topics");
        // A missing or null list is a success with no topics; only a value of another kind fails.
        if (!list.isNull() && !list.isArray())
            return Answer::Failure;
        AnswerCut cut("HttpDynamicFun::queryForumAdmin");
        for (const Json::Value& topic : cut.first(list, OutsideBounds::kForumListElements))
            topics << ServiceJson::valueText(topic);
        emit signal_queryForumAdminFinished(true, topics);
        break;
    }
    case Operation::SetForumEssense:
        emit signal_setForumEssenseFinished(true, m_strStatusId, m_iOperateType);
        break;
    case Operation::SetForumTop:
        // The operation value comes before the post id here, the reverse of
        // signal_setForumEssenseFinished.
        emit signal_setForumTopFinished(true, m_iOperateType, m_strStatusId);
        break;
    // An operation without a case ends in a failure and not in a success that nobody is told
    // about.
    default:
        return Answer::Failure;
    }
    return Answer::Success;
}

// Reads all six post lists. stickyKey names the list of pinned posts, or is null if the answer has
// none; the two column numbers choose what is read from each list; nullDataIsEmpty decides whether
// missing data is an empty list or a failure. Nothing is emitted until everything has been read,
// so a receiver never gets part of an answer.
CHttpRequest::Answer HttpDynamicFun::postListAnswer(const Json::Value& root, bool testsBlackList,
                                                    const char* stickyKey, int stickyColumn, int mainColumn,
                                                    bool nullDataIsEmpty)
{
    const Json::Value* data = nullptr;
    Answer answer = Answer::Failure;
    if (!payload(root, testsBlackList, nullDataIsEmpty, &data, &answer))
        return answer;

    AnswerCut cut("HttpDynamicFun::postListAnswer");
    QList<DynamicResponseData> posts;
    TopicData header;
    // Missing data gets this far only for the hot posts. The reading is then skipped and the
    // signal reports success with no posts.
    if (const Json::Value* payloadData = data) {
        const Json::Value& data = *payloadData;
        // Only a topic's posts come with a header. For a user's timeline signal_getDynamicDone
        // carries an empty one.
        if (m_operation == Operation::GetDynamic && m_reqType == DynamicRequestData::TopicStatuses) {
            header.id = m_strId;
            header.name = text(data, "name");
            header.desc = text(data, "desc");
            header.photoid = text(data, "photoid");
            header.avatarPhotoId = header.photoid;
            header.topicPic = idText(data, "topicPic");
            AnswerCut::Elements admins(nullptr, 0);
            if (!optionalArray(cut, data, "admin", OutsideBounds::kTopicAdmins, &admins))
                return Answer::Failure;
            for (const Json::Value& admin : admins) {
                TopicAdminData entry;
                entry.userId = text(admin, "userId");
                entry.nickName = text(admin, "nickName");
                header.admins << entry;
            }
            header.partakeNum = qMax(0, toInt(data, "partakeNum"));
        }
        // Pinned posts are read first and so stand at the front. The asked count bounds each list
        // on its own: a count of 20 can yield 40 posts. A post present in both lists appears
        // twice, as nothing here compares ids.
        if (stickyKey && !readPosts(data, stickyKey, Column(stickyColumn), m_nAsked, cut, &posts))
            return Answer::Failure;
        if (!readPosts(data, "statuses", Column(mainColumn), m_nAsked, cut, &posts))
            return Answer::Failure;
    }

    // All operations sharing this reader need a case here; one without a case fails although its
    // posts were read.
    switch (m_operation) {
    case Operation::GetDynamic:
        emit signal_getDynamicDone(true, m_strId, m_reqType, m_nSendReqType, posts, header, 0);
        break;
    case Operation::GetForumEssenseStatus:
        emit signal_getForumEssenseStatusFinished(true, posts);
        break;
    case Operation::GetHomeTimeline:
        emit signal_getHomeTimelineFinished(true, m_nSendReqType, posts);
        break;
    case Operation::GetHotStatus:
        emit signal_getHotStatusDone(true, m_nSendReqType, posts);
        break;
    case Operation::GetSquareList:
        emit signal_getSquareListFinished(true, m_nSendReqType, posts);
        break;
    case Operation::UpdateDynamic:
        emit signal_updateDynamicDone(true, m_strId, m_nSendReqType, posts);
        break;
    default:
        return Answer::Failure;
    }
    return Answer::Success;
}

// Reads all four topic lists. ofOneClass adds the fields that only a class's own list is read for:
// recommended, property and the administrators. classFromId stamps m_strId on each topic as its
// class.
CHttpRequest::Answer HttpDynamicFun::topicListAnswer(const Json::Value& root, bool testsBlackList,
                                                     bool nullDataIsEmpty, bool ofOneClass, bool classFromId)
{
    const Json::Value* data = nullptr;
    Answer answer = Answer::Failure;
    if (!payload(root, testsBlackList, nullDataIsEmpty, &data, &answer))
        return answer;

    AnswerCut cut("HttpDynamicFun::topicListAnswer");
    QList<TopicData> topics;
    if (data) {
        AnswerCut::Elements array(nullptr, 0);
        if (!optionalArray(cut, *data, "topics", m_nAsked, &array))
            return Answer::Failure;
        for (const Json::Value& element : array) {
            TopicData topic = readTopic(element);
            if (classFromId)
                topic.classifyId = m_strId;
            if (ofOneClass) {
                topic.recommended = toInt(element, "recommended") == 1;
                topic.property = toInt(element, "property");
                AnswerCut::Elements admins(nullptr, 0);
                // One malformed administrator list fails the whole answer, not just its topic.
                if (!optionalArray(cut, element, "admin", OutsideBounds::kTopicAdmins, &admins))
                    return Answer::Failure;
                for (const Json::Value& admin : admins) {
                    TopicAdminData entry;
                    entry.userId = text(admin, "userId");
                    entry.nickName = text(admin, "nickName");
                    topic.admins << entry;
                }
            }
            topics << topic;
        }
    }

    switch (m_operation) {
    case Operation::GetHotTopics:
        emit signal_getHotTopicsDone(true, m_nSendReqType, topics);
        break;
    case Operation::GetLatestTopic:
        emit signal_getLatestTopicDone(true, m_nSendReqType, topics);
        break;
    case Operation::GetTopicListById:
        emit signal_getTopicListByIdDone(true, m_strId, m_nSendReqType, topics);
        break;
    case Operation::SearchTopic:
        emit signal_searchTopicDone(true, m_nSendReqType, topics);
        break;
    default:
        return Answer::Failure;
    }
    return Answer::Success;
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetDynamic(const Json::Value& root)
{
    // A user's or topic's posts: the pinned ones are read by row B, the others by row A, the only
    // list row that reads the audit state. Missing data is a failure.
    return postListAnswer(root, true, "stickyStatuses", ColumnB, ColumnA, false);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetForumEssenseStatus(const Json::Value& root)
{
    // The key is singular here and for the hot posts, but plural for the dynamic and square lists.
    // A wrong key goes unnoticed, because a missing list simply counts as empty.
    return postListAnswer(root, true, "stickyStatus", ColumnB, ColumnC, false);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetHomeTimeline(const Json::Value& root)
{
    // With no sticky key the sticky column is not used; ColumnB only fills the parameter.
    return postListAnswer(root, true, nullptr, ColumnB, ColumnC, false);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetHotStatus(const Json::Value& root)
{
    // The only post list for which missing data means an empty list.
    return postListAnswer(root, true, "stickyStatus", ColumnD, ColumnE, true);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetSquareList(const Json::Value& root)
{
    return postListAnswer(root, true, "stickyStatuses", ColumnB, ColumnC, false);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonUpdateDynamic(const Json::Value& root)
{
    // Refreshes posts the receiver already has. Row F leaves author, text, title, time and
    // pictures unread, so the result has to be merged into the known posts and must not replace
    // them.
    return postListAnswer(root, false, nullptr, ColumnB, ColumnF, false);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetDynamicById(const Json::Value& root)
{
    const Json::Value* data = nullptr;
    Answer answer = Answer::Failure;
    if (!payload(root, false, false, &data, &answer))
        return answer;
    AnswerCut cut("HttpDynamicFun::getDynamicById");
    DynamicResponseData post;
    // Here "data" is itself the post and not a list of posts.
    if (!readPost(*data, COLUMNS[ColumnG], cut, &post))
        return Answer::Failure;
    // Row G does not read the forum flag from the answer, so it is derived from the request type,
    // matching the flag getDynamicById() sent. Types other than 0 and 1 leave the record's
    // default.
    if (m_nSendReqType == 0)
        post.isForum = false;
    else if (m_nSendReqType == 1)
        post.isForum = true;
    emit signal_getDynamicByIdDone(true, m_nSendReqType, post);
    return Answer::Success;
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetHotTopics(const Json::Value& root)
{
    return topicListAnswer(root, true, false, false, false);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetLatestTopic(const Json::Value& root)
{
    // Missing data is a success without topics here; the other three topic lists treat it as a
    // failure.
    return topicListAnswer(root, false, true, false, true);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetTopicListById(const Json::Value& root)
{
    return topicListAnswer(root, false, false, true, true);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonSearchTopic(const Json::Value& root)
{
    return topicListAnswer(root, false, false, false, false);
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetTopicClassifyList(const Json::Value& root)
{
    const Json::Value* data = nullptr;
    Answer answer = Answer::Failure;
    if (!payload(root, false, false, &data, &answer))
        return answer;
    AnswerCut cut("HttpDynamicFun::getTopicClassifyList");
    AnswerCut::Elements classes(nullptr, 0);
    // The request sends no count, so fixed bounds limit both the classes and the topics in each of
    // them.
    if (!optionalArray(cut, *data, "classifyList", OutsideBounds::kTopicClasses, &classes))
        return Answer::Failure;
    QList<TopicClassData> classList;
    QList<TopicData> topics;
    for (const Json::Value& element : classes) {
        TopicClassData topicClass;
        topicClass.id = idText(element, "_id");
        topicClass.name = text(element, "name");
        classList << topicClass;
        AnswerCut::Elements members(nullptr, 0);
        if (!optionalArray(cut, element, "topicList", OutsideBounds::kTopicsPerClass, &members))
            return Answer::Failure;
        // Inside this loop the variable hides the member() helper, so that function cannot be
        // called here by its short name.
        for (const Json::Value& member : members) {
            TopicData topic = readTopic(member);
            // The topics of all classes go into one flat list, and this id is the only link back.
            // Class 3 with topics 10 and 11 and class 4 with topic 12 give two classes and three
            // topics marked "3", "3" and "4". A topic listed under two classes appears twice.
            topic.classifyId = topicClass.id;
            topics << topic;
        }
    }
    emit signal_getTopicClassDone(true, m_nSendReqType, classList, topics);
    return Answer::Success;
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetCommentContent(const Json::Value& root)
{
    const Json::Value* data = nullptr;
    Answer answer = Answer::Failure;
    if (!payload(root, false, false, &data, &answer))
        return answer;
    AnswerCut cut("HttpDynamicFun::getCommentContent");
    AnswerCut::Elements comments(nullptr, 0);
    if (!optionalArray(cut, *data, "comments", m_nAsked, &comments))
        return Answer::Failure;
    QList<DynamicResponseData> list;
    // Uses the same record shape as the comments of a single post.
    for (const Json::Value& element : comments)
        list << readCommentRecord(element);
    emit signal_getCommentContentDone(true, m_strId, m_strStatusId, m_nSendReqType, m_strOwnerUid, list);
    return Answer::Success;
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetNoticeContent(const Json::Value& root)
{
    const Json::Value* data = nullptr;
    Answer answer = Answer::Failure;
    if (!payload(root, true, false, &data, &answer))
        return answer;
    AnswerCut cut("HttpDynamicFun::getNoticeContent");
    AnswerCut::Elements notices(nullptr, 0);
    if (!optionalArray(cut, *data, "notices", m_nAsked, &notices))
        return Answer::Failure;
    QList<DynamicResponseData> list;
    for (const Json::Value& element : notices) {
        DynamicResponseData notice;
        notice.statusId = idText(element, "statusId");
        notice.statusUid = text(element, "statusUid");
        notice.noticeId = idText(element, "_id");
        notice.cmtId = idText(element, "cmtId");
        notice.noticeType = idText(element, "type");
        // The sender of the notice, "from" and "fnick", becomes the record's user, while the
        // answer's "uid" and "nick" go to the notice fields. Mixing them up would show the wrong
        // person as the author.
        notice.uid = text(element, "from");
        notice.nick = text(element, "fnick");
        notice.noticeUid = text(element, "uid");
        notice.noticeNick = text(element, "nick");
        notice.content = text(element, "content");
        notice.comment = text(element, "comment");
        notice.create = timeText(element, "create");
        notice.deleted = ServiceJson::toBool(element, "deleted");
        bool isNumber = false;
        // A notice has two types: "type" is its own and was stored as noticeType, "statusType"
        // belongs to the post it is about. The latter is read as text and normalised: "4" stays
        // "4", while an empty or non-numeric text becomes "0".
        const int type = text(element, "statusType").toInt(&isNumber, 10);
        notice.type = QString::number(isNumber ? type : 0);
        parsePostContent(notice, notice.type, text(element, "info"));
        // A notice has a single picture object where a post has an array. It becomes a list of
        // one; null leaves the list empty, and any other kind fails the whole answer.
        const Json::Value& picture = member(element, "picture");
        if (picture.isObject())
            notice.pictureIds = QStringList{text(picture, "photoid")};
        else if (!picture.isNull())
            return Answer::Failure;
        list << notice;
    }
    emit signal_getNoticeContentDone(true, m_nSendReqType, list);
    return Answer::Success;
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonPublishDynamic(const Json::Value& root)
{
    const Json::Value* data = nullptr;
    Answer answer = Answer::Failure;
    if (!payload(root, false, false, &data, &answer))
        return answer;
    // Completes the record that publishDynamic() prepared. Only id and time come from the service,
    // while the text, pictures and attachment are the ones that were sent.
    m_dynamicData.statusId = idText(*data, "statusId");
    m_dynamicData.create = timeText(*data, "createTime");
    m_dynamicData.readCount = 0;
    m_dynamicData.topFlag = false;
    m_dynamicData.essense = false;
    m_dynamicData.sticky = false;
    emit signal_publishDynamicDone(true, 0, m_nSendReqType, m_dynamicData);
    return Answer::Success;
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonCommentDynamic(const Json::Value& root)
{
    const Json::Value* data = nullptr;
    Answer answer = Answer::Failure;
    if (!payload(root, false, false, &data, &answer))
        return answer;
    // The id of the new comment itself; text1 still holds the id of the comment it answers.
    m_dynamicData.cmtId = idText(*data, "cmtId");
    m_dynamicData.create = timeText(*data, "createTime");
    emit signal_commentDynamicDone(true, 0, m_nSendReqType, m_strId, m_strStatusId, m_dynamicData);
    return Answer::Success;
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonGetLatestStatusId(const Json::Value& root)
{
    const Json::Value* data = nullptr;
    // Only Failure is softened below. Success passes through unchanged, because after a black-list
    // code signal_inblack has already been emitted.
    Answer answer = Answer::Failure;
    // A refusal here is routine polling: no business error.
    if (!payload(root, true, true, &data, &answer))
        return answer == Answer::Failure ? Answer::QuietFailure : answer;
    // Without data the call still succeeds, and latestStatusId keeps the record's default.
    DynamicResponseData latest;
    if (data)
        latest.latestStatusId = toInt(*data, "statusId");
    emit signal_getLatestStatusIdDone(true, m_nSendReqType, latest);
    return Answer::Success;
}

CHttpRequest::Answer HttpDynamicFun::resolveJsonDeleteDynamic(const Json::Value& root)
{
    // The code is examined here and not through open(), which would record 10002 as a refusal
    // before it could be accepted. The data of the answer is not looked at.
    const Json::Value& code = member(root, "code");
    if (code.isBool() || !code.isInt())
        return Answer::QuietFailure;
    // 10002: the post is gone already, which is what the caller wanted.
    if (code.asInt() != 0 && code.asInt() != CODE_ALREADY_DELETED) {
        // The same three steps as in open(), so that this refusal is recorded in the same way.
        m_bServiceRefused = true;
        m_nServiceCode = code.asInt();
        setResultCode(QString::number(code.asInt()));
        return Answer::Failure;
    }
    emit signal_deleteDynamicDone(true, m_strId, m_nSendReqType);
    return Answer::Success;
}

// ---- failures ----

void HttpDynamicFun::reportFailure(int status)
{
    // Missing authority replaces the operation's own signal, so callers waiting only for that one
    // hear nothing. The notice count is exempt and reports an ordinary failure.
    if (status == STATUS_NO_AUTHORITY && m_operation != Operation::GetNoticeCount) {
        emit signal_UserAuthorityError(QString::number(status));
        return;
    }
    // A failure with status 200 means that an answer arrived but was refused or could not be read.
    // The stored service code is used only in that case.
    const bool answered = status == 200;
    const bool refused = answered && m_bServiceRefused;

    switch (m_operation) {
    // No request was started, so there is no signal to send.
    case Operation::None:
        break;
    case Operation::AddForumBlackList:
        emit signal_addForumBlackListFinished(false);
        break;
    case Operation::CancelPraise:
    case Operation::PraiseDynamic: {
        // The service's own code comes first, then the degraded status as it is, and anything else
        // becomes 10001. A refusal with 1024 is reported as 1024, a call that ended with status 0
        // as 10001.
        const int code = refused ? m_nServiceCode : status == STATUS_DEGRADED ? STATUS_DEGRADED : RESULT_UNREADABLE;
        if (m_operation == Operation::PraiseDynamic)
            emit signal_praiseDynamicDone(false, code, m_strId, m_strStatusId, m_nSendReqType, QString(), 0);
        else
            emit signal_cancelPraiseDone(false, code, m_strId, m_strStatusId, m_nSendReqType, 0);
        break;
    }
    case Operation::ClearNotice:
        emit signal_clearNoticeDone(false, m_nSendReqType);
        break;
    case Operation::CommentDynamic:
        // A refused comment is handed back with its ids and its text so that the caller can still
        // place it. The other failures carry empty ids and an empty record, and leave the caller
        // only the code.
        if (refused) {
            emit signal_commentDynamicDone(false, m_nServiceCode, m_nSendReqType, m_strId, m_strStatusId,
                                           m_dynamicData);
        } else {
            const int code = status == STATUS_TOO_LARGE ? RESULT_TOO_LARGE
                             : status == STATUS_DEGRADED ? STATUS_DEGRADED
                                                         : RESULT_UNREADABLE;
            emit signal_commentDynamicDone(false, code, m_nSendReqType, QString(), QString(),
                                           DynamicResponseData());
        }
        break;
    case Operation::DeleteComment:
        // -1 stands for a failure without a code from the service.
        emit signal_deleteCommentDone(false, refused ? m_nServiceCode : -1, m_strStatusId, m_strId,
                                      m_nSendReqType);
        break;
    case Operation::DeleteDynamic:
        // Posts with the id "0" end here too, by way of failWithoutCall().
        emit signal_deleteDynamicDone(false, m_strId, m_nSendReqType);
        break;
    case Operation::GetCommentContent:
        emit signal_getCommentContentDone(false, m_strId, m_strStatusId, m_nSendReqType, m_strOwnerUid, {});
        break;
    case Operation::GetDynamic:
        emit signal_getDynamicDone(false, m_strId, m_reqType, m_nSendReqType, {}, TopicData(), 0);
        break;
    case Operation::GetDynamicById: {
        DynamicResponseData post;
        // The id is the only field filled, enough for the receiver to find the post that could not
        // be fetched.
        post.statusId = m_strId;
        emit signal_getDynamicByIdDone(false, m_nSendReqType, post);
        break;
    }
    case Operation::GetForumEssenseStatus:
        emit signal_getForumEssenseStatusFinished(false, {});
        break;
    case Operation::GetHomeTimeline:
        emit signal_getHomeTimelineFinished(false, m_nSendReqType, {});
        break;
    case Operation::GetHotStatus:
        emit signal_getHotStatusDone(false, m_nSendReqType, {});
        break;
    case Operation::GetHotTopics:
        emit signal_getHotTopicsDone(false, m_nSendReqType, {});
        break;
    case Operation::GetLatestStatusId:
        emit signal_getLatestStatusIdDone(false, m_nSendReqType, DynamicResponseData());
        break;
    case Operation::GetLatestTopic:
        emit signal_getLatestTopicDone(false, m_nSendReqType, {});
        break;
    case Operation::GetNoticeContent:
        emit signal_getNoticeContentDone(false, m_nSendReqType, {});
        break;
    case Operation::GetNoticeCount:
        emit signal_getNoticeCountDone(false, 0, m_nSendReqType, QString());
        break;
    case Operation::GetSquareList:
        emit signal_getSquareListFinished(false, m_nSendReqType, {});
        break;
    case Operation::GetTopicClassifyList:
        emit signal_getTopicClassDone(false, m_nSendReqType, {}, {});
        break;
    case Operation::GetTopicListById:
        emit signal_getTopicListByIdDone(false, m_strId, m_nSendReqType, {});
        break;
    case Operation::PublishDynamic: {
        // Unlike comments and praises, a failed publish passes other statuses through: 500 is
        // reported as 500. A refusal gives the service's code, an unreadable answer or a failed
        // authentication 10001, and 413 becomes 10003. The refusal must be tested first, since it
        // also arrives with status 200 and would otherwise be reported as unreadable.
        int code = status;
        if (refused)
            code = m_nServiceCode;
        else if (answered || status == STATUS_AUTH_FAILED)
            code = RESULT_UNREADABLE;
        else if (status == STATUS_TOO_LARGE)
            code = RESULT_TOO_LARGE;
        emit signal_publishDynamicDone(false, code, m_nSendReqType, DynamicResponseData());
        break;
    }
    case Operation::QueryForumAdmin:
        emit signal_queryForumAdminFinished(false, {});
        break;
    case Operation::SearchTopic:
        emit signal_searchTopicDone(false, m_nSendReqType, {});
        break;
    case Operation::SetForumEssense:
        emit signal_setForumEssenseFinished(false, m_strStatusId, m_iOperateType);
        break;
    case Operation::SetForumTop:
        emit signal_setForumTopFinished(false, m_iOperateType, m_strStatusId);
        break;
    case Operation::UpdateDynamic:
        emit signal_updateDynamicDone(false, m_strId, m_nSendReqType, {});
        break;
    }
}
