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
    ConvertFixture()
    {
        login.userId = QStringLiteral("me");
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
        CommonFun::setGlobalData(&context);
        QDir().mkpath(pictureFolder());
    }

    ~ConvertFixture() { CommonFun::setGlobalData(nullptr); }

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
    CGlobalData context;
    LoginUserInfo login;
    CUserConfigCache settings;
};
