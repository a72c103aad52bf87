// The message store against bare prepared statements on the same file: saving 100,000
// messages into one chat, a batch of 10,000 (the size a sync hands over) against a bare
// insert loop of the same rows in one transaction, and reading 20-message history pages
// from a 1,000,000-row chat. Held writes: 20,000 one-message saves held while another
// connection holds the file's write lock, then replayed once it lets go (in the session, and
// at the next open of the file), against the same saves run straight; each run notes the
// longest time the event loop did not turn (goal: under 50 ms).
#include "BenchRatio.h"
#include "MessageBenchData.h"

#include "db/DBMessage.h"
#include "db/DBMessageOperateThread.h"
#include "db/MessageDatabase.h"
#include "db/MessageRowFormat.h"
#include "db/MessageWriteGate.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <time.h>

namespace {

constexpr int kSaved = 100000;
constexpr int kBatch = 10000;
constexpr int kHistoryRows = 1000000;
constexpr int kPageSize = 20;
constexpr int kPagesPerRun = 1000;
constexpr int kHeld = 20000;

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

// Another connection's write lock on the message file, as another program takes it.
class WriteLock
{
public:
    WriteLock()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(currentMessageDatabase().databaseName());
        m_held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~WriteLock() { release(); }
    bool isHeld() const { return m_held; }
    void release()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(kName, false);
            if (m_held)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(kName);
        m_held = false;
    }

private:
    static constexpr const char* kName = "bench_write_lock";
    bool m_held = false;
};

void heldBaseline(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DBMessageSave> list = messages(QStringLiteral("straight%1").arg(++s.tables), 0, kHeld);
        state.ResumeTiming();
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        for (const DBMessageSave& message : list)
            writer->batchSaveMessage({message});
    }
}

// This thread's processor time, in ms: a gap in it is work of this thread, whatever else
// the machine runs.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct Stall
{
    qint64 wallMs = 0;
    double cpuMs = 0;
};

// Runs begin (its time in *beginMs), then turns the event loop until every held write is
// stored; the longest gap between two turns of a 1 ms timer meanwhile, in wall time and in
// this thread's processor time.
Stall replayStall(const std::function<void()>& begin, qint64* beginMs)
{
    MessageWriteGate& gate = MessageWriteGate::instance();
    Stall longest;
    QElapsedTimer sinceTurn;
    double cpuAtTurn = 0;
    QEventLoop loop;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longest.wallMs = std::max(longest.wallMs, sinceTurn.restart());
        const double cpu = threadCpuMs();
        longest.cpuMs = std::max(longest.cpuMs, cpu - cpuAtTurn);
        cpuAtTurn = cpu;
        if (!gate.isLoading() && gate.heldCount() == 0)
            loop.quit();
    });
    heartbeat.start(1);
    sinceTurn.start();
    begin();
    *beginMs = sinceTurn.restart();
    cpuAtTurn = threadCpuMs();
    loop.exec();
    return longest;
}

void heldReplay(benchmark::State& state, bool nextOpen)
{
    Store& s = store();
    MessageWriteGate& gate = MessageWriteGate::instance();
    gate.setCloseWait(0);
    const QString folder = QFileInfo(currentMessageDatabase().databaseName()).path();
    Stall longest;
    qint64 longestOpen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DBMessageSave> list = messages(QStringLiteral("held%1").arg(++s.tables), 0, kHeld);
        auto lock = std::make_unique<WriteLock>();
        DBMessageOperateThread* writer = DBMessageOperateThread::instance();
        for (const DBMessageSave& message : list)
            writer->batchSaveMessage({message});
        if (!lock->isHeld() || gate.heldCount() != kHeld) {
            state.SkipWithError("the writes were not held");
            break;
        }
        if (nextOpen)
            closeMessageDatabase();
        lock.reset();
        state.ResumeTiming();
        qint64 openMs = 0;
        const Stall stall = replayStall(
            [&] {
                if (nextOpen)
                    openMessageDatabase(folder);
            },
            &openMs);
        longest.wallMs = std::max(longest.wallMs, stall.wallMs);
        longest.cpuMs = std::max(longest.cpuMs, stall.cpuMs);
        longestOpen = std::max(longestOpen, openMs);
    }
    gate.setCloseWait(2000);
    bench::note(std::string(nextOpen ? "heldreplay/nextOpen" : "heldreplay/session") + ": longest stall of the event loop "
                + std::to_string(longest.wallMs) + " ms (" + std::to_string(qRound(longest.cpuMs))
                + " ms of its own processor time) over the replay of " + std::to_string(kHeld) + " held writes (goal: < 50 ms)"
                + (nextOpen ? "; the open of the file itself took at most " + std::to_string(longestOpen) + " ms" : ""));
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
benchmark::internal::Benchmark* const heldBaselineRun = bench::repeated(
    benchmark::RegisterBenchmark("heldreplay/baseline", heldBaseline)->UseRealTime(), 1, 3);
benchmark::internal::Benchmark* const heldSessionRun = bench::repeated(
    benchmark::RegisterBenchmark("heldreplay/session", heldReplay, false)->UseRealTime(), 1, 3);
benchmark::internal::Benchmark* const heldNextOpenRun = bench::repeated(
    benchmark::RegisterBenchmark("heldreplay/nextOpen", heldReplay, true)->UseRealTime(), 1, 3);

} // namespace
