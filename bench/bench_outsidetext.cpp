// The longest GUI stall to show a text from outside in the widgets that show a peer's or the
// service's text: 1,000,000 characters against 1,000 (the baseline). A widget that cuts before
// layout takes about the same for both; the goal is at most 3x.

#include "MinimumAggregateReporter.h"
#include "WidgetBenchApp.h"
#include "notify/CQuickMsgNoticeWidget.h"
#include "notify/LaterMsgBox.h"
#include "notify/SysMessage.h"
#include "records/MessageData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const kWidgets[] = {"systemNotice", "laterBox", "quickNotice"};

QString outsideText(int characters)
{
    const QString piece = QStringLiteral("通知 notice words ");
    return piece.repeated(characters / piece.size() + 1).left(characters);
}

MessageData message(const QString& text)
{
    MessageData msg;
    msg.memberJid = QStringLiteral("u1");
    msg.senderNick = text;
    msg.content = text;
    msg.chatType = 2;
    return msg;
}

// One stall: the text handed over, laid out and painted, and its tool tip made.
void showIn(benchmark::State& state, const std::function<QWidget*(const QString&)>& show)
{
    const QString text = outsideText(int(state.range(0)));
    for (auto _ : state) {
        QWidget* widget = show(text);
        widget->grab();
        for (QLabel* label : widget->findChildren<QLabel*>())
            benchmark::DoNotOptimize(label->toolTip());
        QCoreApplication::processEvents();
    }
}

void systemNotice(benchmark::State& state)
{
    static SysMessage* notice = new SysMessage(nullptr);
    showIn(state, [](const QString& text) {
        QMetaObject::invokeMethod(notice, "slot_showMessage", Q_ARG(MessageData, message(text)));
        return notice;
    });
}

void laterBox(benchmark::State& state)
{
    showIn(state, [](const QString& text) {
        LaterMsgBox* box = LaterMsgBox::getInstance();
        box->slot_close();
        box->showLaterMsg(QStringLiteral("l1"), text, QStringLiteral("2026-03-04 09:30:00"));
        return box;
    });
}

void quickNotice(benchmark::State& state)
{
    static CQuickMsgNoticeWidget* notice = new CQuickMsgNoticeWidget();
    showIn(state, [](const QString& text) {
        notice->setMsgData(QStringLiteral("u1"), message(text));
        return notice;
    });
}

// Each widget's ratio of a million characters to a thousand, from the least time of each.
class StallReporter : public MinimumAggregateReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nstall with 1,000,000 characters against 1,000 (goal: at most 3x)\n");
        for (const char* widget : kWidgets) {
            const double thousand = times.value(QLatin1String(widget) + QStringLiteral("/baseline"));
            const double million = times.value(QLatin1String(widget) + QStringLiteral("/million"));
            if (thousand > 0 && million > 0)
                std::printf("%-16s %6.2fx\n", widget, million / thousand);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    const std::vector<void (*)(benchmark::State&)> shows{systemNotice, laterBox, quickNotice};
    for (size_t i = 0; i < shows.size(); ++i) {
        for (const auto& [suffix, characters] : {std::pair{"/baseline", 1000}, std::pair{"/million", 1000000}}) {
            benchmark::RegisterBenchmark((std::string(kWidgets[i]) + suffix).c_str(), shows[i])
                ->Arg(characters)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true)
                ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
        }
    }
    StallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
