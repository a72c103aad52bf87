// A vote card unfolded with 1,000 word options against the same card with the three options
// of an everyday vote; the 1,000-option card's time is to stay under a second.
#include "WidgetBenchApp.h"
#include "records/VoteData.h"
#include "vote/VoteInfoWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>

namespace {

VoteInfoData voteOf(int options)
{
    VoteInfoData vote;
    vote.voteId = QStringLiteral("v1");
    vote.voteTitle = QStringLiteral("午饭吃什么");
    vote.userId = QStringLiteral("other");
    vote.userName = QStringLiteral("Other");
    vote.voteType = 1;
    vote.voteStatus = 1;
    vote.voteNum = options;
    for (int i = 1; i <= options; ++i) {
        VoteOptionData option;
        option.optionId = QStringLiteral("o%1").arg(i);
        option.title = QStringLiteral("选项 %1").arg(i);
        option.selectNum = 1;
        option.totalPercentage = QStringLiteral("0.1");
        vote.options << option;
    }
    return vote;
}

// Fill, unfold and lay out the card, as a host shows it.
void showCard(benchmark::State& state, int options)
{
    const VoteInfoData vote = voteOf(options);
    for (auto _ : state) {
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        card.showContent();
        card.show();
        card.layout()->activate();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(card.height());
    }
}

void everydayVote(benchmark::State& state)
{
    showCard(state, 3);
}

void thousandOptions(benchmark::State& state)
{
    showCard(state, 1000);
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    benchmark::RegisterBenchmark("voteoptions/baseline", everydayVote)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("voteoptions/thousand", thousandOptions)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
