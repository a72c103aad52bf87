#pragma once

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "db/DBMessage.h"
#include "db/MessageDatabase.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QVariantList>
#include <QStandardPaths>
#include <QString>

// Messages and a signed-in user with an open message database, shared by the message
// store benchmarks.
namespace benchdata {

inline QString ztimeOf(qint64 n)
{
    static const QDateTime base(QDate(2023, 1, 1), QTime(0, 0));
    return base.addMSecs(n * 1000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Text messages first .. first + count - 1 of one chat, one second apart.
inline QList<DBMessageSave> messages(const QString& chatId, qint64 first, int count)
{
    QList<DBMessageSave> list;
    list.reserve(count);
    for (qint64 n = first; n < first + count; ++n) {
        DBMessageSave m;
        m.id = chatId + QLatin1Char('-') + QString::number(n);
        m.unique_jid = chatId;
        m.jid = chatId;
        m.sender = QStringLiteral("u2002");
        m.senderJid = QStringLiteral("u2002@im.example");
        m.messageid = QStringLiteral("msg-") + m.id;
        m.ztime = ztimeOf(n);
        m.time = m.ztime.left(19);
        m.content = QStringLiteral("{\"t\":\"message body number %1\"}").arg(n);
        m.true_content = QStringLiteral("message body number %1").arg(n);
        m.sequenceId = QString::number(n + 1);
        list.append(m);
    }
    return list;
}

// Reads every remaining row's 25 columns, as a bare reader would; returns the row count.
inline int readRows(QSqlQuery& query)
{
    int rows = 0;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < 25; ++c)
            row.append(query.value(c));
        benchmark::DoNotOptimize(row);
        ++rows;
    }
    return rows;
}

// Published context, signed-in user and open message database for the whole run.
struct SignedIn
{
    SignedIn()
    {
        login.userId = QStringLiteral("u1001");
        context.setLoginUserInfo(&login);
        CommonFun::setGlobalData(&context);
        const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        openMessageDatabase(home + QStringLiteral("/bench/u1001"));
    }

    ~SignedIn()
    {
        closeMessageDatabase();
        CommonFun::setGlobalData(nullptr);
    }

    // Saves count messages into the chat in batches, once per run.
    static void fill(const QString& chatId, qint64 count)
    {
        constexpr int kBatch = 100000;
        for (qint64 first = 0; first < count; first += kBatch)
            DBMessage::saveMessage(messages(chatId, first, int(qMin<qint64>(kBatch, count - first))), true);
    }

    CGlobalData context;
    LoginUserInfo login;
};

} // namespace benchdata
