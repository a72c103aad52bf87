// 100,000 typical chat bodies (text with font settings, and pictures) read by the body
// codec, against a bare jsoncpp parse of the same bytes.
#include "BenchRatio.h"

#include "records/MessageBody.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <QString>
#include <QVector>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBodies = 100000;

// One JSON body held in two encodings, converted up front so that neither timed loop pays for a
// conversion: the jsoncpp baseline reads utf8, the body codec reads text.
struct Body
{
    // Chooses the parser in bodyReader: ImageMsgData when true, TextMsgData when false.
    bool picture;
    QString text;
    std::string utf8;
};

// Three text bodies to one picture, as chats run; texts of mixed length and script.
const std::vector<Body>& bodies()
{
    // Built once, on the first call. Both benchmarks call bodies() before their timed loop, so the
    // building is not measured.
    static const std::vector<Body> list = [] {
        std::vector<Body> out;
        out.reserve(kBodies);
        const QString phrases[] = {
            QStringLiteral("好的，收到"),
            QStringLiteral("Meeting moved to 3 pm, room B"),
            QStringLiteral("请把上周的报表发我一份，谢谢！The numbers for Q3 are in the shared folder."),
            QStringLiteral("ok"),
        };
        for (int i = 0; i < kBodies; ++i) {
            QString json;
            const bool picture = i % 4 == 3;
            if (picture) {
                // Both %1 markers take i. Body 3 gets fid "f3a9c3e", id "img-3", h 303, sz 20021
                // and w 403.
                json = QStringLiteral("{\"fid\":\"f%1a9c3e\",\"h\":%2,\"id\":\"img-%1\",\"pkid\":\"\","
                                      "\"sz\":%3,\"tp\":%4,\"w\":%5}")
                           .arg(i).arg(300 + i % 500).arg(20000 + i * 7).arg(i % 10 == 0 ? 2 : 1)
                           .arg(400 + i % 700);
            } else {
                const QString text = phrases[i % 4] + QStringLiteral(" #") + QString::number(i);
                // The text goes in without JSON escaping, so a phrase must hold no quote,
                // backslash or control character.
                json = QStringLiteral("{\"cl\":\"#333333\",\"ff\":\"微软雅黑\",\"fs\":\"10\","
                                      "\"t\":\"%1\"}").arg(text);
                // Inserted before the closing brace, so body 1 ends in ,"fw":"bold"}. Here i % 8
                // == 1 implies i % 4 == 1, so this falls on text bodies, one in eight of the whole
                // list.
                if (i % 8 == 1)
                    json.insert(json.size() - 1, QStringLiteral(",\"fw\":\"bold\""));
            }
            out.push_back(Body{picture, json, json.toStdString()});
        }
        return out;
    }();
    return list;
}

void baseline(benchmark::State& state)
{
    const std::vector<Body>& list = bodies();
    Json::CharReaderBuilder builder;
    // One reader serves the whole run, which keeps its construction out of the timing.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        for (const Body& body : list) {
            // A fresh root for each body puts building and freeing the tree into the measured
            // time, as the fresh data objects do in bodyReader.
            Json::Value root;
            std::string errors;
            const bool ok = reader->parse(body.utf8.data(), body.utf8.data() + body.utf8.size(),
                                          &root, &errors);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(root);
        }
    }
}

void bodyReader(benchmark::State& state)
{
    const std::vector<Body>& list = bodies();
    // Summed over all iterations and checked after the loop, so a single unread body marks the run
    // as an error.
    int failed = 0;
    for (auto _ : state) {
        for (const Body& body : list) {
            if (body.picture) {
                ImageMsgData image;
                failed += !image.parseJson(body.text);
                benchmark::DoNotOptimize(image);
            } else {
                TextMsgData text;
                failed += !text.parseJson(body.text);
                benchmark::DoNotOptimize(text);
            }
        }
    }
    if (failed)
        state.SkipWithError("a body was not read");
}

const bench::Goal readerGoal("codec/reader", 1.3);

// The initializer does the registering, before main runs.
benchmark::internal::Benchmark* const baselineRun =
    bench::repeated(benchmark::RegisterBenchmark("codec/baseline", baseline), 1, 7);
benchmark::internal::Benchmark* const bodyReaderRun =
    bench::repeated(benchmark::RegisterBenchmark("codec/reader", bodyReader), 1, 7);

} // namespace
