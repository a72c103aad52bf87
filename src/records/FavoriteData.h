#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "records/CircleData.h"
#include "records/MessageBody.h"

namespace Json { class Value; }
class ServiceMsgData;

// Part of a "serviceMessage" favorite.
class FavoriteServiceData
{
public:
    QString iServiceCode;
    QString serviceName;
    QString serviceIcon;
    QString title;
    QString content;
    QString img;
    QString hlink;
    QString plink;
    QString mlink;
    bool se = false;
};

// Part of a "serviceMixMessage" favorite.
class FavoriteServiceMixData
{
public:
    QString iServiceCode;
    QString serviceName;
    QString serviceIcon;
    QString title;
    QString content;
    bool se = false;
    int type = 0;
    QString at;
    // The pictures: all of a message being saved; of a stored record, the first
    // OutsideBounds::kOpenedItemPictures (what its page places).
    QList<ImageMsgData> imgs;
    // The stored record's pictures past those read, as stored: written back after imgs, so
    // the record stays whole. Null when every picture was read.
    std::shared_ptr<const Json::Value> unreadImgs;
};

// Part of a "chatMessage" favorite.
class FavoriteChatData
{
public:
    int subType = 0;        // content type of the saved message
    QString body;
    QString requestId;      // written only when not empty
    QString creater;
    QString employeeCode;
    QString nickName;
    QString photoName;
};

// Part of a "webMessage" favorite.
class FavoriteWebData
{
public:
    QString t;
    QString img;
    QString hlk;
    QString creater;
    QString employeeCode;
    QString nickName;
    QString photoName;
};

// Arguments of FavoriteData::fromWebLink.
class FavoriteWebLink
{
public:
    QString title;
    QString picture;
    QString link;
};

// Texts of a web favorite as the views show them.
class FavoriteWebTexts
{
public:
    QString title;
    QString picture;
    QString link;
    QString extra;          // always empty
};

// One item of the user's favorites. It owns the part its kind names (both
// post parts for "dynamicMessage"); a copy or an assignment takes a deep copy
// of exactly those parts, so no two records ever share one.
class FavoriteData
{
public:
    FavoriteData();
    FavoriteData(const FavoriteData &other);
    FavoriteData &operator=(const FavoriteData &other);
    ~FavoriteData();

    void swap(FavoriteData &other) noexcept;

    // Null when absent. The record keeps ownership.
    FavoriteServiceData *serviceMessage() const { return m_serviceMessage.get(); }
    FavoriteServiceMixData *serviceMixMessage() const { return m_serviceMixMessage.get(); }
    FavoriteChatData *chatMessage() const { return m_chatMessage.get(); }
    DynamicRequestData *dynamicRequest() const { return m_dynamicRequest.get(); }
    DynamicResponseData *dynamicMessage() const { return m_dynamicMessage.get(); }
    FavoriteWebData *webMessage() const { return m_webMessage.get(); }

    // Each replaces its part by a copy of the argument; favoriteType stays.
    void setServiceMessage(const FavoriteServiceData &part);
    void setServiceMixMessage(const FavoriteServiceMixData &part);
    void setChatMessage(const FavoriteChatData &part);
    void setDynamicRequest(const DynamicRequestData &part);
    void setDynamicMessage(const DynamicResponseData &part);
    void setWebMessage(const FavoriteWebData &part);

    FavoriteWebTexts webMessageTexts() const;

    static FavoriteData fromChatMessage(const FavoriteChatData &chat);
    static FavoriteData fromServiceMessage(const ServiceMsgData &message);
    static FavoriteData fromServiceMixMessage(const ServiceMsgData &message);
    static FavoriteData fromWebLink(const FavoriteWebLink &link);

    // Reads one element of the favorites list. False, and the record as it
    // was, when the element is not an object or holds a value of a kind that
    // cannot be converted.
    bool parseJson(const Json::Value &element);
    // Replaces the service part from a service-message JSON text; false, and
    // nothing changed, when the text is not a readable object.
    bool parseServiceMessageText(const QString &text);

    qint64 favoriteCode = 0;
    qint64 createTime = 0;
    QString favoriteType;
    QString content;        // the element's "content", indented

private:
    std::unique_ptr<FavoriteServiceData> m_serviceMessage;
    std::unique_ptr<FavoriteServiceMixData> m_serviceMixMessage;
    std::unique_ptr<FavoriteChatData> m_chatMessage;
    std::unique_ptr<DynamicRequestData> m_dynamicRequest;
    std::unique_ptr<DynamicResponseData> m_dynamicMessage;
    std::unique_ptr<FavoriteWebData> m_webMessage;
};

// The add-favorite text ("favoriteJson" form field), indented.
QString favoriteToJson(const FavoriteData &favorite);
