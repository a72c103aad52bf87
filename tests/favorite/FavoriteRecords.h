/*
 * Builds in-memory favorites with fixed sample texts, so a test passes only what it varies: the
 * code, the links, or the chat subtype and body. Each function fills the kind's own part, makes a
 * FavoriteData from it and sets the code last.
 */
#pragma once

// Favorites of each kind as the service lists them, for the list and window tests.

#include "records/FavoriteData.h"

namespace FavoriteRecords {

inline FavoriteData service(qint64 code, const QString& hlink, const QString& plink = QString(),
                            const QString& mlink = QString(), bool noForward = false)
{
    FavoriteServiceData part;
    part.iServiceCode = QStringLiteral("svc1");
    part.serviceName = QStringLiteral("News");
    part.title = QStringLiteral("Headline");
    part.content = QStringLiteral("Body");
    part.img = QStringLiteral("img1");
    part.hlink = hlink;
    part.plink = plink;
    part.mlink = mlink;
    // False unless the caller asks otherwise; plink and mlink are then null strings.
    part.se = noForward;
    FavoriteData favorite;
    favorite.favoriteType = QStringLiteral("serviceMessage");
    favorite.setServiceMessage(part);
    favorite.favoriteCode = code;
    return favorite;
}

inline FavoriteData web(qint64 code, const QString& link)
{
    FavoriteWebData part;
    part.t = QStringLiteral("Page title");
    part.img = QStringLiteral("pic1");
    part.hlk = link;
    FavoriteData favorite;
    // Set by hand, as in service(), to match the part stored next.
    favorite.favoriteType = QStringLiteral("webMessage");
    favorite.setWebMessage(part);
    favorite.favoriteCode = code;
    return favorite;
}

inline FavoriteData chat(qint64 code, int subType, const QString& body)
{
    FavoriteChatData part;
    part.subType = subType;
    part.body = body;
    part.nickName = QStringLiteral("Ann");
    part.employeeCode = QStringLiteral("007");
    // Unlike the other kinds, favoriteType is not set here; the code is no argument of this call,
    // so it follows.
    FavoriteData favorite = FavoriteData::fromChatMessage(part);
    favorite.favoriteCode = code;
    return favorite;
}

} // namespace FavoriteRecords
