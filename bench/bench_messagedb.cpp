// The message store against bare prepared statements on the same file: saving 100,000
// messages into one chat, and reading 20-message history pages from a 1,000,000-row chat.
#include "BenchRatio.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "db/DBMessage.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QSqlQuery>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr int kSaved = 100000;
constexpr int kHistoryRows = 1000000;
constexpr int kPageSize = 20;
constexpr int kPagesPerRun = 1000;

QString ztimeOf(qint64 n)
{
    static const QDateTime base(QDate(2023, 1, 1), QTime(0, 0));
    return base.addMSecs(n * 1000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QList<DBMessageSave> messages(const QString& chatId, qint64 first, int count)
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

// A signed-in user with an open message database, for the whole run.
struct Store
{
    Store()
    {
        login.userId = QStringLiteral("u1001");
        context.setLoginUserInfo(&login);
        CommonFun::setGlobalData(&context);
        const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        openMessageDatabase(home + QStringLiteral("/bench/u1001"));
    }

    ~Store()
    {
        closeMessageDatabase();
        CommonFun::setGlobalData(nullptr);
    }

    void ensureHistory()
    {
        if (historyReady)
            return;
        for (qint64 first = 0; first < kHistoryRows; first += kSaved)
            DBMessage::saveMessage(messages(QStringLiteral("history"), first, kSaved), true);
        historyReady = true;
    }

    CGlobalData context;
    LoginUserInfo login;
    bool historyReady = false;
    int tables = 0;
};

Store& store()
{
    static Store s;
    return s;
}

void saveBaseline(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        state.PauseTiming();
        const QString chat = QStringLiteral("bare%1").arg(++s.tables);
        const QList<DBMessageSave> list = messages(chat, 0, kSaved);
        QVector<QVariantList> rows;
        rows.reserve(list.size());
        for (const DBMessageSave& m : list)
            rows.append(messageRowValues(m));
        state.ResumeTiming();

        // The same table and indexes as a chat table, filled by one prepared INSERT.
        QSqlDatabase db = currentMessageDatabase();
        const QString table = QStringLiteral("\"plain_") + chat + QLatin1Char('"');
        QSqlQuery ddl(db);
        ddl.exec(QStringLiteral("CREATE TABLE ") + table + messageTableColumns());
        ddl.exec(QStringLiteral("CREATE INDEX \"plain_%1_i1\" on %2(messageid)").arg(chat, table));
        ddl.exec(QStringLiteral("CREATE INDEX \"plain_%1_i2\" on %2(ztime)").arg(chat, table));
        ddl.exec(QStringLiteral("CREATE INDEX \"plain_%1_i3\" on %2(sequenceId)").arg(chat, table));
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                       + messageInsertColumns() + QStringLiteral(") VALUES (")
                       + messageInsertPlaceholders() + QLatin1Char(')'));
        for (const QVariantList& row : rows) {
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row.at(i));
            insert.exec();
        }
        insert.finish();
        db.commit();
    }
}

void saveMessage(benchmark::State& state)
{
    Store& s = store();
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DBMessageSave> list = messages(QStringLiteral("chat%1").arg(++s.tables), 0, kSaved);
        state.ResumeTiming();
        ok = DBMessage::saveMessage(list, true) && ok;
    }
    if (!ok)
        state.SkipWithError("a batch was not saved");
}

// Start points spread over the whole history, the same for both paths.
QStringList pageStarts()
{
    QStringList starts;
    for (int i = 0; i < kPagesPerRun; ++i)
        starts.append(ztimeOf(qint64(i) * 997 % kHistoryRows + kPageSize));
    return starts;
}

void pageBaseline(benchmark::State& state)
{
    Store& s = store();
    s.ensureHistory();
    const QStringList starts = pageStarts();
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery query(currentMessageDatabase());
        query.setForwardOnly(true);
        query.prepare(messageSelectHead + QStringLiteral("\"msgrecord_history\" WHERE readed != 3 and "
                                                         "ztime < ? order by ztime desc limit ?"));
        for (const QString& start : starts) {
            query.bindValue(0, start);
            query.bindValue(1, kPageSize);
            query.exec();
            while (query.next()) {
                QVariantList row;
                for (int c = 0; c < 25; ++c)
                    row.append(query.value(c));
                benchmark::DoNotOptimize(row);
                ++rows;
            }
        }
    }
    benchmark::DoNotOptimize(rows);
}

void pageRead(benchmark::State& state)
{
    Store& s = store();
    s.ensureHistory();
    const QStringList starts = pageStarts();
    int rows = 0;
    for (auto _ : state) {
        for (const QString& start : starts) {
            const auto page = DBMessage::getLastMessageByJid(QStringLiteral("msgrecord_history"),
                                                             QStringLiteral("u1001"),
                                                             QStringLiteral("history"), 0,
                                                             kPageSize, start, 0, true);
            rows += page.size();
            benchmark::DoNotOptimize(page);
        }
    }
    if (rows % (kPageSize * kPagesPerRun) != 0)
        state.SkipWithError("a page came back short");
}

benchmark::internal::Benchmark* const saveBaselineRun = bench::repeated(
    benchmark::RegisterBenchmark("msgsave/baseline", saveBaseline)->UseRealTime(), 1, 3);
benchmark::internal::Benchmark* const saveRun = bench::repeated(
    benchmark::RegisterBenchmark("msgsave/saveMessage", saveMessage)->UseRealTime(), 1, 3);
benchmark::internal::Benchmark* const pageBaselineRun = bench::repeated(
    benchmark::RegisterBenchmark("msgpage/baseline", pageBaseline)->UseRealTime(), 1, 5);
benchmark::internal::Benchmark* const pageRun = bench::repeated(
    benchmark::RegisterBenchmark("msgpage/getLastMessageByJid", pageRead)->UseRealTime(), 1, 5);

} // namespace
