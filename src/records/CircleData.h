#pragma once

#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>

class ServiceMsgData;

// Records of the colleague circle: posts, their entries, requests, topics and
// the contents that may be attached to a post (by post type: 1 topic,
// 2 service share, 3 video, 4 vote, 5 link).

class DynamicTopicContent
{
public:
    QString topicId;
    QString name;
    QString desc;
    QString photoId;
    QString partakeNum;
};

class DynamicServiceContent
{
public:
    QString iServiceCode;
    QString title;
    QString content;
    QString img;
    QString hlink;
    QString plink;
    QString mlink;
};

class DynamicVideoContent
{
public:
    QString id;
    QString n;
    int sz = 0;
    int du = 0;
    int ro = 0;
    QString pid;
    QString pn;
    int psz = 0;
};

class DynamicVoteContent
{
public:
    QString vid;
    QString t;
    QString n;
    QString uid;
    bool sm = false;
};

class DynamicLinkContent
{
public:
    QString t;
    QString img;
    QString hlk;
};

// Content readers: false, and the record as it was, when the text is not a
// JSON object or holds a value of a kind that cannot be converted.
bool parseTopicContent(DynamicTopicContent &topic, const QString &text);
bool parseServiceContent(DynamicServiceContent &service, const QString &text);
bool parseVideoContent(DynamicVideoContent &video, const QString &text);
// sm changes only when "sm" holds a JSON boolean.
bool parseVoteContent(DynamicVoteContent &vote, const QString &text);
bool parseLinkContent(DynamicLinkContent &link, const QString &text);

// Content writers, in the indented form.
QString topicContentToJson(const DynamicTopicContent &topic);
QString serviceContentToJson(const DynamicServiceContent &service);
QString videoContentToJson(const DynamicVideoContent &video);
QString voteContentToJson(const DynamicVoteContent &vote);
QString linkContentToJson(const DynamicLinkContent &link);

DynamicServiceContent serviceShareFromServiceMsg(const ServiceMsgData &message);

class DynamicPraiseData
{
public:
    int intValue = 0;
    QString uid;
    QString nick;
    QString text1;
};

class DynamicCommentData
{
public:
    QString id;
    QString uid;
    QString nick;
    QString text1;
    QString replyCMTId;
    QString replyUid;
    QString replyNick;
    QString photoName;
    QString comment;
    QString create;
};

// One post; also one forum notice and the carrier of a few other replies.
class DynamicResponseData
{
public:
    // Most pictures of one post that a view shows (ten rows of three): a post's list from
    // outside is cut to these before anything walks it.
    static constexpr int kShownPictures = 30;

    void setPhotoName(const QString &name) { photoName = name; }

    QString statusId;
    QString statusUid;
    QString noticeId;
    QString cmtId;
    QString uid;
    QString nick;
    QString photoName;
    QString content;
    QString create;
    int latestStatusId = 0;
    int countComment = 0;
    qint64 readCount = 0;
    QString comment;
    QStringList pictureIds;
    double lat = 0.0;
    double lng = 0.0;
    QString address;        // province, city and district run together
    QString addressParts;   // the same joined with ";"
    QList<DynamicPraiseData> praises;
    QList<DynamicCommentData> comments;
    QString noticeType;
    bool praiseFlag = false;
    int countPraise = 0;
    QStringList pictureSizes;
    QList<QSize> pictureDimensions;
    DynamicTopicContent topic;
    DynamicServiceContent service;
    DynamicVideoContent video;
    DynamicVoteContent vote;
    DynamicLinkContent link;
    QString text1;          // in a comment record: the id of the comment it answers
    QString noticeUid;
    QString noticeNick;
    QString text2;
    QString type;           // "0" text only, "1".."5" the attached content
    QString posterPhotoName;
    QString employeeCode;
    QList<DynamicResponseData> statuses;
    bool sticky = false;
    bool deleted = false;
    QString title;
    bool isForum = false;
    bool essense = false;
    QString topicId;
    bool topFlag = false;
    int audited = 0;
    QString topicName;
};

// Arguments of one forum request.
class DynamicRequestData
{
public:
    // Which timeline a post query asks for; handed back with the reply.
    enum DynamicReqType {
        UserTimeline = 0,
        TopicStatuses = 2,
    };

    QString text1;
    QString nick;
    QString content;
    QStringList picUrls;
    QStringList picSizes;
    QList<QSize> picRects;
    QString topicId;
    DynamicTopicContent topic;
    DynamicServiceContent service;
    DynamicVideoContent video;
    DynamicVoteContent vote;
    DynamicLinkContent link;
    QString statusId;
    QString cmtId = QStringLiteral("0");
    QString statusIds;
    DynamicReqType reqType = UserTimeline;
    QString statusUid;
    QString bePraiseNick;
    QString uid;
    QString commentNick;
    QString count;
    QString page;
    QString text2;
    QString echoId;
    QString lastId;
    QString text3;
    int contentType = 0;
    QString offset;
    double lat = 0.0;
    double lng = 0.0;
    QString address;        // province;city;district
    QString title;
};

class TopicAdminData
{
public:
    QString userId;
    QString nickName;
    QString text1;
};

class TopicData
{
public:
    // Same id, and the same class unless the left-hand class is "-1" (any).
    bool operator==(const TopicData &other) const;

    QString id;
    QString name;
    QString desc;
    QString topicPic;
    QString photoid;
    int partakeNum = 0;
    QString classifyId = QStringLiteral("none");
    QString avatarPhotoId;
    bool recommended = false;
    QList<TopicAdminData> admins;
    int property = 0;
};

class TopicClassData
{
public:
    QString id;
    QString name;
};

// Fills the content of the post type ("1" to "5") from its JSON text; a text that does not
// read leaves that content empty, other types fill nothing.
void parsePostContent(DynamicResponseData &post, const QString &type, const QString &json);

// Lets the records travel in queued signals and signal spies; safe to call more than once.
void registerCircleMetaTypes();

Q_DECLARE_METATYPE(DynamicResponseData)
Q_DECLARE_METATYPE(DynamicRequestData::DynamicReqType)
Q_DECLARE_METATYPE(TopicData)
Q_DECLARE_METATYPE(TopicClassData)
