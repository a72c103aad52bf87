#pragma once

#include <QList>
#include <QString>

#include "records/MessageBody.h"

class FavoriteData;

// One article of a multi-article notice.
class ServiceItemData
{
public:
    QString title;
    QString content;
    QString img;
    QString hlink;
    QString plink;
    QString mlink;
    qint64 width = 0;
    qint64 height = 0;
};

// Body of service-account messages and of system and organisation notices.
// Each notice kind fills the members it needs; a message carries a service
// body when serviceCode is not empty.
class ServiceMsgData
{
public:
    ServiceMsgData() = default;
    // One article of a multi-article notice: 0 is the notice itself, 1..n its
    // items; any other number copies only serviceCode and intValue3.
    ServiceMsgData(const ServiceMsgData &notice, int articleNo);

    // Notice texts: JSON when the text starts with "{", else the "<service>"
    // XML form or plain text. Server text in title and content is
    // HTML-escaped; content then gets non-breaking blanks and links.
    // False when the text could not be read as its form: an unreadable text
    // becomes a plain-text notice, while a JSON value of the wrong kind leaves
    // the record as it was.
    bool parse(const QString &text);
    bool parseJson(const QString &text);
    bool parseXml(const QString &text);

    // Service-notice codec: srvType, sc and, for a non-zero srvType,
    // businessCode and status. An empty text only clears srvType.
    QString toServiceJson() const;
    bool fromServiceJson(const QString &text);

    // Display fields in one line.
    QString toJson() const;

    // A service message to show for a favorite: the default record unless the
    // favorite holds a service part.
    static ServiceMsgData fromFavorite(const FavoriteData &favorite);

    // Text of an approval status code ("1" to "4"); empty for any other.
    static QString approvalStatusText(const QString &code);

    QString serviceCode;
    QString title;
    QString type;           // notice kind as decimal text
    QString content;
    QString img;
    QString label;
    QString hlink;
    QString plink;
    QString mlink;
    QString reqId;
    qint64 width = 0;
    qint64 height = 0;
    int srvType = 0;
    QString businessCode;
    int status = 0;
    bool flag1 = false;
    bool flag2 = false;     // the "se" flag
    int intValue3 = 0;
    QString at;
    QString fileName;
    QString objectId;
    int duration = 0;
    QString rId;
    QString ak;
    QString s;
    QString r;
    QList<ServiceItemData> items;
    QList<ImageMsgData> imgs;
    QString uid;
    QString nn;
    QString cc;
    QString cn;
    QString vti;
    QString vtn;
    QString cuid;
    QString cec;
    QString cr;
    QString ccc;
    QString ccn;
    int au = 0;
    QString monthDir;       // picture-cache month folder of a picture notice
};
