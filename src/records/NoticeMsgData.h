#pragma once

#include <QList>
#include <QString>

// Read-only notice and request bodies. Each parseJson returns false and
// leaves the record as it was when the text cannot be read.

class MailMsgData
{
public:
    bool parseJson(const QString &text);

    QString subject;        // HTML-escaped
    QString abstract;       // HTML-escaped
    QString senderName;
    QString sendTime;       // "yyyy-MM-dd hh:mm:ss"
    QString eid;
    QString openLink;
    QString replyLink;
    QString replyAllLink;
    QString forwardLink;
};

class MucApplyUser
{
public:
    QString id;
    QString name;           // HTML-escaped
};

// A request to add users to a group chat, with the user who handles it.
class MucApplyMsgData
{
public:
    // Appends the users of the text to users, userNames and userIds.
    bool parseJson(const QString &text);

    QString senderName;     // HTML-escaped
    QString senderId;
    QString reason;
    QString roomName;       // HTML-escaped
    QString roomId;
    QString info;           // HTML-escaped
    QList<MucApplyUser> users;
    QString userNames;      // joined with "、"
    int state = 0;
    bool hsy = false;
    QString userIds;        // joined with ","
    QString reqid;
    QString auName;
    QString auid;
    int sc = 0;
};

class ApplyRequestMsgData
{
public:
    bool parseJson(const QString &text);

    QString reqid;
    QString photo;
    QString uid;
    QString name;
    QString companyName;
    QString reason;
    int handled = 0;
    int auditState = 0;
};

// Form 1 (tp 1) is a notice, form 2 (tp 2) a request.
class RequestNoticeMsgData
{
public:
    bool parseJson(const QString &text);

    int tp = 0;
    QString title;          // form 1, HTML-escaped
    QString content;        // form 1, HTML-escaped
    QString uid;
    QString name;
    QString requestText;    // form 2, HTML-escaped
    QString photo;
    QString reqId;
    QString type;
    int requestState = 0;   // 2 after a form-2 read
};

class ErrorMsgData
{
public:
    bool parseJson(const QString &text);

    int errCode = 0;
    QString message;
};
