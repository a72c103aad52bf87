/*
 * Fills a global data object with the user, settings and skin, and creates the picture folder on
 * disk. The context is either the fixture's own, which it also publishes and later withdraws, or
 * one the caller has published and keeps. The context is handed the addresses of the fixture's
 * members, so code that reads it must finish before the fixture is destroyed.
 */
#pragma once

// A signed-in user "me" (shown as "我自己") with the default chat font, a skin, and user
// folders in a temporary home: what the favorites conversion and pages read.

#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "records/ContactData.h"
#include "records/SysUIData.h"

#include <QColor>
#include <QDir>

class ConvertFixture
{
public:
    // With a context of its own, published; or configuring one published elsewhere.
    explicit ConvertFixture(CGlobalData* published = nullptr)
        : context(published ? *published : m_own)
        , m_publishes(!published)
    {
        login.userId = QStringLiteral("me");
        // A context published elsewhere keeps the login its owner gave it.
        if (m_publishes)
            context.setLoginUserInfo(&login);
        VcardInfo card;
        card.setUserId(QStringLiteral("me"));
        card.setNickName(QStringLiteral("我自己"));
        UserInfoData user;
        user.setVcard(card);
        user.setUserId(QStringLiteral("me"));
        user.setJid(QStringLiteral("me"));
        context.setUserInfoData(user);
        settings.m_strUserDirName = QStringLiteral("me");
        settings.m_strMsgFileRoot = home.filePath(QStringLiteral("files"));
        settings.m_strFilesRootDir = settings.m_strMsgFileRoot;
        settings.m_strUserDataDir = home.filePath(QStringLiteral("files/me"));
        settings.m_strChatFontFamily = QStringLiteral("微软雅黑");
        settings.m_dChatFontSize = 14;
        settings.m_chatFontColor = QColor(Qt::black);
        context.setUserConfigCache(&settings);
        setSkin(QStringLiteral("ThemeBlue"), QStringLiteral("#1E90FF"));
        if (m_publishes)
            CommonFun::setGlobalData(&context);
        // Has to come after the settings, since the path is built from the user data folder:
        // files/me/picFavorite/ under the temporary home.
        QDir().mkpath(pictureFolder());
    }

    ~ConvertFixture()
    {
        // Done in both modes, because a caller's context can outlive these settings.
        context.setUserConfigCache(nullptr);
        if (m_publishes)
            CommonFun::setGlobalData(nullptr);
    }

    void setSkin(const QString& name, const QString& colour)
    {
        SysUIData skin;
        skin.packId = name;
        skin.packName = name;
        skin.themeColor = colour;
        context.setSysUIData(skin);
    }

    QString pictureFolder() const { return settings.m_strUserDataDir + QStringLiteral("/picFavorite/"); }

    TempHome home;

private:
    // Declared before the reference so that it is built first and destroyed after login and
    // settings.
    CGlobalData m_own;

public:
    CGlobalData& context;
    LoginUserInfo login;
    CUserConfigCache settings;

private:
    bool m_publishes;
};
