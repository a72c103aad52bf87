#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Bodies of chat messages. Each kind reads and writes its compact JSON form.
// parseJson reports false and leaves the record as it was when the text is
// not a JSON object, holds none of the kind's keys, or holds a value of a
// kind that cannot be converted; toJson writes one line without blanks.

// Plain-text bodies: the text is the body.
class RawTextMsgData
{
public:
    bool parseRawMsgText(const QString &text);
    QString rawMsgTextToJson() const;

    QString text;
};

class CloudFileMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString fileId;
    QString fileName;
    qint64 fileSize = 0;
    bool flag = false;   // not part of the JSON
};

class ImageMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString imageId;
    QString fid;
    qint64 fileSize = 0;
    qint64 width = 0;
    qint64 height = 0;
    qint64 tp = 0;       // 2: animated emoticon
    QString pkid;
};

class LocationMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;
    // Link template for this record's mapType; see ::mapLinkTemplate.
    QString mapLinkTemplate() const;

    double latitude = 0.0;
    double longitude = 0.0;
    QString address;
    int mapType = 0;
};

// "web://urllink//" link to a map marker page with the marks @X@ (latitude),
// @Y@ (longitude), @TITLE@ and @CONTENT@; empty for an unknown map type.
QString mapLinkTemplate(int mapType);

class OfflineFileMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString fileId;
    QString fileName;
    qint64 fileSize = 0;
    bool fromSource = false;   // "src" == 1
};

class FileReceivedMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString fid;
    QString fileName;
    qint64 fileSize = 0;
};

class ShareFileMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString fileId;
    QString fileName;
    qint64 fileSize = 0;
};

class CardMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString fid;
    int sys = 0;   // 1: fid names a built-in system avatar
    QString uid;
    QString name;
    QString ec;
};

class VideoMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString fileId;
    QString fileName;
    qint64 fileSize = 0;
    int duration = 0;
    int rotation = 0;
    int fo = 0;
    QString previewId;
    QString previewName;
    qint64 previewSize = 0;
    QString localPath;   // not part of the JSON
};

class VoiceMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString fileId;
    QString fileName;
    qint64 fileSize = 0;   // written, never read
    int duration = 0;
};

class VoteMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString uid;
    QString name;
    QString title;
    QString vid;
    bool sm = false;
};

class TextMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString text;
    QString fontFamily;
    QString fontSize;
    QString color;
    QString fontWeight;
    QString fontStyle;
    QString textDecoration;
};

// Text in which the n-th "{@img}" mark stands for the n-th picture.
class RichTextMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString text;
    QString fontFamily;
    QString fontSize;
    QString color;
    QString fontWeight;
    QString fontStyle;
    QString textDecoration;
    QList<ImageMsgData> images;
    QStringList extraStrings;   // not part of the JSON
};

class ServiceCardMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString fid;
    QString serviceCode;
    QString title;
};

class IdNameMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString id;
    QString name;
};

class AgentSessionMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString agentSessionId;
};

class DynamicMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString did;
    QString text;   // HTML-escaped when read
};

class IdDescMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString id;
    QString desc;
};

class LinkFileMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString name;       // HTML-escaped when read
    QString sizeText;
    QString link;
    QString info;       // written, never read
};

class LinkCardMsgData
{
public:
    bool parseJson(const QString &text);
    QString toJson() const;

    QString title;
    QString image;
    QString hyperlink;
    QString desc;
};
