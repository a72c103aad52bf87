// The message store against bare prepared statements on the same file: saving 100,000
// messages into one chat, a batch of 10,000 (the size a sync hands over) against a bare
// insert loop of the same rows in one transaction, and reading 20-message history pages
// from a 1,000,000-row chat.
#include "BenchRatio.h"
#include "MessageBenchData.h"

#include "db/DBMessage.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>

namespace {

constexpr int kSaved = 100000;
constexpr int kBatch = 10000;
constexpr int kHistoryRows = 1000000;
constexpr int kPageSize = 20;
constexpr int kPagesPerRun = 1000;

using benchdata::messages;
using benchdata::ztimeOf;

// A signed-in user with an open message database, for the whole run.
struct Store : benchdata::SignedIn
{
    void ensureHistory()
    {
        if (historyReady)
            return;
        fill(QStringLiteral("history"), kHistoryRows);
        historyReady = true;
    }

    bool historyReady = false;
    int tables = 0;
};

Store& store()
{
    static Store s;
    return s;
}

// The bare loop: the chat table's columns and indexes, one prepared INSERT, one transaction.
// Apart, so that a profile shows its own cost.
__attribute__((noinline)) void bareInsert(const QString& chat, const QVector<QVariantList>& rows)
{
    QSqlDatabase db = currentMessageDatabase();
    const QString table = QStringLiteral("\"plain_") + chat + QLatin1Char('"');
    QSqlQuery ddl(db);
    ddl.exec(QStringLiteral("CREATE TABLE ") + table + messageTableColumns());
    ddl.exec(QStringLiteral("CREATE INDEX \"plain_%1_i1\" on %2(messageid)").arg(chat, table));
    ddl.exec(QStringLiteral("CREATE INDEX \"plain_%1_i2\" on %2(ztime)").arg(chat, table));
    ddl.exec(QStringLiteral("CREATE INDEX \"plain_%1_i3\" on %2(sequenceId)").arg(chat, table));
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + messageInsertColumns()
                   + QStringLiteral(") VALUES (") + messageInsertPlaceholders() + QLatin1Char(')'));
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row.at(i));
        insert.exec();
    }
    insert.finish();
    db.commit();
}

void saveBaseline(benchmark::State& state, int count)
{
    Store& s = store();
    for (auto _ : state) {
        state.PauseTiming();
        const QString chat = QStringLiteral("bare%1").arg(++s.tables);
        const QList<DBMessageSave> list = messages(chat, 0, count);
        QVector<QVariantList> rows;
        rows.reserve(list.size());
        for (const DBMessageSave& m : list)
            rows.append(messageRowValues(m));
        state.ResumeTiming();

        bareInsert(chat, rows);
    }
}

void saveMessage(benchmark::State& state, int count)
{
    Store& s = store();
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DBMessageSave> list = messages(QStringLiteral("chat%1").arg(++s.tables), 0, count);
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
            rows += benchdata::readRows(query);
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
    benchmark::RegisterBenchmark("msgsave/baseline", saveBaseline, kSaved)->UseRealTime(), 1, 3);
benchmark::internal::Benchmark* const saveRun = bench::repeated(
    benchmark::RegisterBenchmark("msgsave/saveMessage", saveMessage, kSaved)->UseRealTime(), 1, 3);
benchmark::internal::Benchmark* const batchBaselineRun = bench::repeated(
    benchmark::RegisterBenchmark("msgbatch/baseline", saveBaseline, kBatch)->UseRealTime(), 1, 15);
benchmark::internal::Benchmark* const batchRun = bench::repeated(
    benchmark::RegisterBenchmark("msgbatch/saveMessage", saveMessage, kBatch)->UseRealTime(), 1, 15);
const bench::Goal batchGoal("msgbatch/saveMessage", 1.3);
benchmark::internal::Benchmark* const pageBaselineRun = bench::repeated(
    benchmark::RegisterBenchmark("msgpage/baseline", pageBaseline)->UseRealTime(), 1, 5);
benchmark::internal::Benchmark* const pageRun = bench::repeated(
    benchmark::RegisterBenchmark("msgpage/getLastMessageByJid", pageRead)->UseRealTime(), 1, 5);

} // namespace
