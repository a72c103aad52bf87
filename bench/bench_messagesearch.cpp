// Keyword search over one 1,000,000-message chat against a bare bound LIKE scan of the same
// table that reads the same columns.
#include "BenchRatio.h"
#include "MessageBenchData.h"

#include "db/DBMessage.h"
#include "db/DBSql.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>

namespace {

constexpr qint64 kRows = 1000000;
// "number 4242" is in 111 of the messages: 4242, 42420..42429 and 424200..424299.
const QString kKeyword = QStringLiteral("number 4242");
// 1 + 10 + 100 numbers start with 4242 below a million. Raising kRows past 4242000 would add
// seven-digit matches, so the two constants change together.
constexpr int kMatches = 111;

// The name repeats the one searchRun registers below; rename both together.
const bench::Goal goal("msgsearch/getMessageByKeyWordAndJid", 1.5);

benchdata::SignedIn& store()
{
    static benchdata::SignedIn s;
    // The comma expression runs the fill once, after s is constructed, however many benchmarks and
    // repetitions call this.
    static const bool filled = (benchdata::SignedIn::fill(QStringLiteral("search"), kRows), true);
    Q_UNUSED(filled)
    return s;
}

void searchBaseline(benchmark::State& state)
{
    // Called ahead of the loop so that the first call's million-row fill stays out of the timing.
    store();
    int rows = 0;
    for (auto _ : state) {
        QSqlQuery query(currentMessageDatabase());
        query.setForwardOnly(true);
        query.prepare(messageSelectHead
                      + QStringLiteral("\"msgrecord_search\" WHERE true_content LIKE ?")
                      + DBSql::kLikeEscape);
        query.addBindValue(DBSql::containsPattern(kKeyword));
        query.exec();
        // Reading the rows is timed too, since the search also returns its messages read.
        rows = benchdata::readRows(query);
    }
    // Checks the last iteration's count, so a fast but wrong scan fails instead of serving as the
    // baseline.
    if (rows != kMatches)
        state.SkipWithError("the scan found a different number of rows");
}

void searchChat(benchmark::State& state)
{
    store();
    int rows = 0;
    for (auto _ : state) {
        // "search" is the chat that store() filled and the suffix of the baseline's table.
        const QVector<DBMessageSave> found =
            DBMessage::getMessageByKeyWordAndJid(QStringLiteral("u1001"), QStringLiteral("search"),
                                                 kKeyword, 0);
        rows = found.size();
        benchmark::DoNotOptimize(found);
    }
    if (rows != kMatches)
        state.SkipWithError("the search found a different number of rows");
}

// Initializing this pointer registers the benchmark before main runs.
benchmark::internal::Benchmark* const baselineRun = bench::repeated(
    benchmark::RegisterBenchmark("msgsearch/baseline", searchBaseline)->UseRealTime(), 3, 5);
benchmark::internal::Benchmark* const searchRun = bench::repeated(
    benchmark::RegisterBenchmark("msgsearch/getMessageByKeyWordAndJid", searchChat)->UseRealTime(),
    3, 5);

} // namespace
