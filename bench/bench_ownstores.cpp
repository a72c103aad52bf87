// The GUI stalls of the program's own stores at their largest. The emoji picker's opening with
// 200 packets of 500 emojis stored against 20 of 2 (goal: at most 2x, and under 50 ms): the
// store is read off the GUI thread, so the GUI's share should barely grow with the rows. Then a
// synchronous settings write behind 1,000 queued writes of the same file (goal: the GUI stall
// under 100 ms), against the same write with nothing queued.

#include "GuiStallWatch.h"
#include "MinimumAggregateReporter.h"
#include "WidgetBenchApp.h"
#include "common/CGlobalData.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "emoticon/EmojiPlatform.h"
#include "emoticon/EmojiPlatformDatabaseInterface.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Shelf
{
    int packets;
    int emojis;
};
constexpr Shelf kOrdinaryShelf{20, 2};
constexpr Shelf kFullShelf{200, 500};

QList<EmojiPacketDetail> shelfPackets(const Shelf& shelf)
{
    QList<EmojiPacketDetail> packets;
    for (int p = 0; p < shelf.packets; ++p) {
        EmojiPacketDetail packet;
        packet.packetId = QStringLiteral("P%1").arg(p);
        packet.packetName = QStringLiteral("小猫 %1").arg(p);
        packet.status = 1;
        packet.downloadStatus = 1;
        packet.coverName = QStringLiteral("cover.png");
        packet.diagramName = QStringLiteral("diagram.png");
        for (int e = 0; e < shelf.emojis; ++e) {
            EmojiDetail emoji;
            emoji.emojiIndex = e;
            emoji.packetId = packet.packetId;
            emoji.emojiId = QStringLiteral("%1-E%2").arg(packet.packetId).arg(e);
            emoji.emojiName = emoji.emojiId + QStringLiteral(".gif");
            emoji.thumbnailId = emoji.emojiId + QStringLiteral("-t");
            emoji.thumbnailName = emoji.thumbnailId + QStringLiteral(".png");
            packet.emojis << emoji;
        }
        packets << packet;
    }
    return packets;
}

// Per opening row (0 ordinary, 1 full), beside the wall time, which a loaded machine stretches:
// each opening's longest stall less the time the GUI thread waited for a CPU, and the thread's
// own CPU time in its longest busy gap.
std::vector<double> g_openingOwnMs[2];
std::vector<double> g_openingBusyMs[2];

// A signed-in user of its own per shelf, with the shelf stored, and the platform that opens it.
class StoredShelf
{
public:
    explicit StoredShelf(const Shelf& shelf)
    {
        m_folder = QDir::home().filePath(QStringLiteral("shelf-%1x%2").arg(shelf.packets).arg(shelf.emojis));
        QDir().mkpath(m_folder);
        use();
        const QList<EmojiPacketDetail> packets = shelfPackets(shelf);
        m_emojiCount = shelf.packets * shelf.emojis;
        for (const EmojiPacketDetail& packet : packets)
            m_ids << packet.packetId;
        EmojiPlatformDatabaseInterface store;
        store.initialDatabase();
        store.addEmojiPackets(packets);
        m_platform = std::make_unique<EmojiPlatform>();
    }

    void use() { CUserConfigCache::instance()->m_strUserDataDir = m_folder; }
    EmojiPlatform& platform() { return *m_platform; }
    const QStringList& ids() const { return m_ids; }
    int emojiCount() const { return m_emojiCount; }

private:
    QString m_folder;
    QStringList m_ids;
    int m_emojiCount = 0;
    std::unique_ptr<EmojiPlatform> m_platform;
};

// An opening as the picker makes it: the platform reads the stored packets and reports them,
// and the receiver takes each packet's id, name, cover and emoji count as the picker's bar
// does. The stored mark has no version, so no request leaves the machine: the stored list is
// the answer. Each iteration's time is the GUI's longest stall from the call to the handled
// report.
void pickerOpening(benchmark::State& state)
{
    // The store's mark belongs to the signed-in user.
    static LoginUserInfo* user = [] {
        auto* made = new LoginUserInfo;
        made->userId = QStringLiteral("u-shelf");
        CGlobalData::instance()->setLoginUserInfo(made);
        return made;
    }();
    benchmark::DoNotOptimize(user);
    // Kept to the process's end: the platform's store thread outlives no application.
    static StoredShelf& ordinary = *new StoredShelf(kOrdinaryShelf);
    static StoredShelf& full = *new StoredShelf(kFullShelf);
    StoredShelf& shelf = state.range(0) ? full : ordinary;
    shelf.use();
    EmojiPlatform& platform = shelf.platform();
    int reported = 0;
    int emojis = 0;
    const QMetaObject::Connection handled = QObject::connect(
        &platform, &EmojiPlatformInterface::signal_GetSelfEmojiPacket, [&](int, const QList<EmojiPacketDetail>& packets) {
            QHash<QString, EmojiPacketDetail> bar;
            for (const EmojiPacketDetail& packet : packets) {
                bar.insert(packet.packetId, packet);
                emojis += packet.emojiCount;
            }
            benchmark::DoNotOptimize(bar);
            ++reported;
        });
    for (auto _ : state) {
        state.PauseTiming();
        // The GUI thread's connection to the file is the platform's too: it stays open.
        EmojiPlatformDatabaseInterface().updateEmojiPacketsVersion(EmojiPacketVersionInfo{QStringLiteral(""), shelf.ids()});
        state.ResumeTiming();
        const int before = reported;
        emojis = 0;
        GuiStallWatch watch;
        platform.getSelfEmojiPacket();
        QElapsedTimer waited;
        waited.start();
        while (reported == before && waited.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        if (reported == before || emojis != shelf.emojiCount()) {
            state.SkipWithError("the opening did not report every stored emoji");
            break;
        }
        state.SetIterationTime(watch.longestSeconds());
        g_openingOwnMs[state.range(0) ? 1 : 0].push_back(watch.longestOwnSeconds() * 1e3);
        g_openingBusyMs[state.range(0) ? 1 : 0].push_back(watch.longestBusySeconds() * 1e3);
    }
    QObject::disconnect(handled);
}

// A synchronous write of one key to a settings file; with range(0), 1,000 writes of other keys
// of the same file are queued just before it. The time is the call's, all of it on the GUI
// thread; the queue is drained between iterations.
void settingsSyncWrite(benchmark::State& state)
{
    static CModifyConfigFile* writer = [] {
        auto* made = new CModifyConfigFile;
        CGlobalData::instance()->setModifyConfigFile(made);
        return made;
    }();
    const int queued = state.range(0) ? 1000 : 0;
    const QString path = QDir::home().filePath(QStringLiteral("settings-%1.ini").arg(queued));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < queued; ++i)
            CommonFun::setConfigValueAsync(path, QStringLiteral("/queued/k%1").arg(i), round * 10000 + i, 1);
        QElapsedTimer call;
        call.start();
        CommonFun::setConfigValuesSync(path, {{QStringLiteral("/closeChoice/choice"), round}}, 1);
        state.SetIterationTime(call.nsecsElapsed() / 1e9);
        state.PauseTiming();
        writer->drain();
        state.ResumeTiming();
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

class StoresReporter : public MinimumAggregateReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nGUI stalls of the program's own stores (least of the repetitions)\n");
        const double opened = times.value(QStringLiteral("pickerOpening/ordinary"));
        const double openedFull = times.value(QStringLiteral("pickerOpening/hostile"));
        if (opened > 0 && openedFull > 0) {
            const double ratio = openedFull / opened;
            std::printf("pickerOpening      %6.2fx (goal at most 2x)%s, 200x500: %.1f ms (goal under 50 ms)%s\n", ratio,
                        ratio > 2 ? "  MISSED" : "", openedFull, openedFull >= 50 ? "  MISSED" : "");
        }
        const auto printMedians = [](const char* what, const std::vector<double>* rows) {
            const double ordinary = median(rows[0]);
            const double full = median(rows[1]);
            if (ordinary > 0 && full > 0)
                std::printf("  %-17s %6.2fx (median of the openings: %.2f ms against %.2f ms)\n", what, full / ordinary,
                            full, ordinary);
        };
        printMedians("without CPU waits", g_openingOwnMs);
        printMedians("its own CPU time", g_openingBusyMs);
        const double alone = times.value(QStringLiteral("settingsSyncWrite/ordinary"));
        const double behind = times.value(QStringLiteral("settingsSyncWrite/hostile"));
        if (alone > 0 && behind > 0)
            std::printf("settingsSyncWrite  %6.2fx of a lone write, behind 1,000 queued: %.1f ms (goal under 100 ms)%s\n",
                        behind / alone, behind, behind >= 100 ? "  MISSED" : "");
    }
};

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    using Row = std::pair<const char*, void (*)(benchmark::State&)>;
    for (const auto& [name, run] : {Row{"pickerOpening", pickerOpening}, Row{"settingsSyncWrite", settingsSyncWrite}}) {
        for (const auto& [suffix, hostile] : {std::pair{"/ordinary", 0}, std::pair{"/hostile", 1}}) {
            benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), run)
                ->UseManualTime()
                ->Arg(hostile)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true)
                ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
        }
    }
    StoresReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
