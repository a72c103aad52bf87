#pragma once

// Votes, options and voters for the vote tests, and the answers of the vote service.

#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "records/ContactData.h"
#include "records/VoteData.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace VoteFixture {

const QString SEND = QStringLiteral("/center/vote/sendVoteResult.do");
const QString USERS = QStringLiteral("/center/vote/queryVoteUser.do");
const QString DOWNLOAD = QStringLiteral("/center/im/downloadObject.do");

inline VoteOptionData option(const QString& id, const QString& title = QString(), int selectNum = 0,
                             const QString& percent = QStringLiteral("0"), const QString& objectId = QString())
{
    VoteOptionData o;
    o.optionId = id;
    o.title = title.isEmpty() ? QStringLiteral("选项 ") + id : title;
    o.selectNum = selectNum;
    o.totalPercentage = percent;
    o.objectId = objectId;
    return o;
}

// An underway word vote of three options by launcher, single choice.
inline VoteInfoData vote(const QString& launcher = QStringLiteral("other"), int status = 1)
{
    VoteInfoData v;
    v.voteId = QStringLiteral("v1");
    v.voteTitle = QStringLiteral("午饭吃什么");
    v.userId = launcher;
    v.userName = QStringLiteral("张三");
    v.partakeNum = 4;
    v.createTime = QDateTime(QDate(2026, 3, 1), QTime(9, 30)).toMSecsSinceEpoch();
    v.endTime = QDateTime(QDate(2026, 3, 8), QTime(18, 0)).toMSecsSinceEpoch();
    v.voteType = 1;
    v.voteStatus = status;
    v.voteNum = 8;
    v.sharingMode = true;
    v.options = {option(QStringLiteral("o1"), QStringLiteral("面条"), 3, QStringLiteral("38")),
                 option(QStringLiteral("o2"), QStringLiteral("米饭"), 5, QStringLiteral("62")),
                 option(QStringLiteral("o3"), QStringLiteral("饺子"), 0, QStringLiteral("0"))};
    return v;
}

// The signed-in user, in the login record and in the user record.
inline void signIn(CGlobalData& context, const QString& userId)
{
    // A copy of the user record takes its user id from the card.
    VcardInfo card;
    card.setUserId(userId);
    UserInfoData user;
    user.setVcard(card);
    user.setUserId(userId);
    user.setJid(userId);
    context.setUserInfoData(user);
}

inline void setUserDataDir(const QString& folder)
{
    CUserConfigCache::instance()->m_strUserDataDir = folder;
}

// The context the vote widgets read, "me" signed in, option pictures cached under folder.
inline void setUpContext(CGlobalData& context, LoginUserInfo& login, const QString& folder)
{
    CommonFun::setGlobalData(&context);
    login.userId = QStringLiteral("me");
    context.setLoginUserInfo(&login);
    signIn(context, login.userId);
    setUserDataDir(folder);
}

inline VoteOptionSelectInfo voter(int n, qint64 subTime = 0)
{
    VoteOptionSelectInfo v;
    v.userId = QStringLiteral("user%1").arg(n);
    v.userName = QStringLiteral("投票人%1").arg(n);
    v.employeeCode = QStringLiteral("E%1").arg(n, 5, 10, QLatin1Char('0'));
    v.subTime = subTime ? subTime : QDateTime(QDate(2025, 5, 6), QTime(7, 8)).toMSecsSinceEpoch() + n * 60000LL;
    return v;
}

// Voters first .. first + count - 1.
inline QList<VoteOptionSelectInfo> voters(int first, int count)
{
    QList<VoteOptionSelectInfo> list;
    for (int n = first; n < first + count; ++n)
        list << voter(n);
    return list;
}

// The voter service's answer holding voters first .. first + count - 1.
inline QByteArray votersAnswer(int first, int count)
{
    QByteArray body = "{\"code\":0,\"result\":[";
    for (int n = first; n < first + count; ++n) {
        const VoteOptionSelectInfo v = voter(n);
        if (n > first)
            body += ',';
        body += "{\"userId\":\"" + v.userId.toUtf8() + "\",\"userName\":\"" + v.userName.toUtf8()
            + "\",\"employeeCode\":\"" + v.employeeCode.toUtf8() + "\",\"subTime\":" + QByteArray::number(v.subTime)
            + "}";
    }
    return body + "]}";
}

} // namespace VoteFixture
