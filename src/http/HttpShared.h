#pragma once

#include "common/CGlobalData.h"

#include <QString>
#include <QUrl>

// Status codes, texts and small helpers that several request classes of this folder use.

constexpr int STATUS_OK = 200;
constexpr int STATUS_AUTH_FAILED = 302;
constexpr int STATUS_LOGIN_EXPIRED = 480;
// The service's answer while it sheds load.
constexpr int STATUS_DEGRADED = 999;

inline const QString TIMEOUT_TEXT = QStringLiteral("Http请求超时!");
inline const QString OPEN_FAILED = QStringLiteral("下载路径读取失败!");

// Null before the context exists or while it has no login server.
inline CPassportLoginServer* passport()
{
    CGlobalData* context = CGlobalData::instance();
    return context ? context->getPassportLoginServer() : nullptr;
}

inline QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Signed storage addresses carry their keys in the query.
inline QString loggableUrl(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}
