// FaceDetect on a 320 x 240 frame with the generated networks, against the bare dnn forward
// passes of the same networks on the same input blobs: the ratio is the cost of everything
// around the networks (pyramid, crops, suppression, alignment, quality measures).
#include "CaffeModelWriter.h"
#include "FaceNet.h"
#include "KorvelFaceDetectDLL.h"

#include <benchmark/benchmark.h>
#include <opencv2/dnn.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// One network call of the recorded detection: prototxt names the network and is the key into
// Fixture::bare, so the call can be replayed there with the same input and output names.
struct RecordedPass
{
    std::string prototxt;
    cv::Mat blob;
    std::vector<std::string> outputs;
};

// Filled only by the single detection in Fixture's constructor, in call order; the timed runs
// leave it unchanged.
std::vector<RecordedPass> g_passes;
bool g_recording = false;

// Passes the calls on to OpenCV's reader and network, noting each pass while recording.
class RecordingNet : public FaceNet
{
public:
    RecordingNet(std::unique_ptr<FaceNet> inner, std::string prototxt)
        : m_inner(std::move(inner)), m_prototxt(std::move(prototxt)) {}
    bool empty() const override { return m_inner->empty(); }
    bool forward(const cv::Mat &blob, const std::vector<std::string> &names,
                 std::vector<cv::Mat> &outs) override
    {
        // A cv::Mat copy shares its pixels, so the blob is cloned to keep this pass's input even
        // if the buffer is written again later.
        if (g_recording)
            g_passes.push_back({m_prototxt, blob.clone(), names});
        return m_inner->forward(blob, names, outs);
    }

private:
    std::unique_ptr<FaceNet> m_inner;
    std::string m_prototxt;
};

struct Fixture
{
    std::string models;
    cv::Mat frame;
    KorvelFaceDetectDLL engine;
    FaceParam param{1, 1, 1, 1, 40.0f, 1.0f, 106, 5, 3, 1, 0};
    std::map<std::string, cv::dnn::Net> bare;

    Fixture()
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/bench_facedetect_XXXXXX";
        models = std::string(mkdtemp(pattern)) + "/model";
        CaffeModelWriter::writeModelFolder(models);
        frame = cv::Mat(240, 320, CV_8UC3, cv::Scalar::all(20));
        // A 100 x 100 checkerboard on the dark frame: x + y is 170 at (110, 60), giving 150, and
        // 171 one pixel to the right, giving 210.
        for (int y = 60; y < 160; ++y)
            for (int x = 110; x < 210; ++x)
                frame.at<cv::Vec3b>(y, x) = cv::Vec3b::all((x + y) % 2 ? 210 : 150);

        // The reader returned here opens the real networks inside the wrapper, which must be
        // installed before FaceDetectInit loads them or nothing would be recorded.
        NetReader opencv = setNetReader(nullptr);
        setNetReader([opencv](const std::string &prototxt, const std::string &weights) {
            std::unique_ptr<FaceNet> inner = opencv(prototxt, weights);
            // A failed load stays null, since RecordingNet uses its inner network unchecked.
            return inner ? std::make_unique<RecordingNet>(std::move(inner), prototxt) : nullptr;
        });
        if (engine.FaceDetectInit(models.c_str()) != 0)
            std::abort();
        std::vector<DetectFaceBox> faces;
        g_recording = true;
        if (engine.FaceDetect(frame, faces, param) != 0)
            std::abort();
        g_recording = false;
        // Several passes may share a network; each is read once per prototxt path. Cutting the 9
        // characters of ".prototxt" turns "a/b.prototxt" into "a/b.caffemodel".
        for (const RecordedPass &pass : g_passes) {
            if (!bare.count(pass.prototxt)) {
                const std::string weights =
                    pass.prototxt.substr(0, pass.prototxt.size() - 9) + ".caffemodel";
                bare[pass.prototxt] = cv::dnn::readNetFromCaffe(pass.prototxt, weights);
            }
        }
    }
};

// Built on first use, before the caller's timed loop, so either benchmark can run alone.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_FaceDetect(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<DetectFaceBox> faces;
    for (auto _ : state) {
        // Still goes through RecordingNet, but with recording off that adds only a flag test and a
        // forwarded call per pass.
        f.engine.FaceDetect(f.frame, faces, f.param);
        benchmark::DoNotOptimize(faces.data());
    }
}
BENCHMARK(BM_FaceDetect)->Unit(benchmark::kMicrosecond);

void BM_BareForwardPasses(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<cv::Mat> outs;
    for (auto _ : state) {
        // One iteration replays all passes of one detection, which makes its time comparable to
        // one FaceDetect call.
        for (const RecordedPass &pass : g_passes) {
            cv::dnn::Net &net = f.bare[pass.prototxt];
            net.setInput(pass.blob, "data");
            net.forward(outs, pass.outputs);
            benchmark::DoNotOptimize(outs.data());
        }
    }
    state.counters["passes"] = static_cast<double>(g_passes.size());
}
BENCHMARK(BM_BareForwardPasses)->Unit(benchmark::kMicrosecond);

// Keeps the last time reported under each name. Both benchmarks report in microseconds, so their
// times divide directly.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // operator[] yields 0 for a name that did not run, so leaving out the bare benchmark skips the
    // ratio instead of dividing by zero.
    const double detect = reporter.times["BM_FaceDetect"];
    const double bare = reporter.times["BM_BareForwardPasses"];
    if (bare > 0)
        std::printf("FaceDetect / bare forward passes: %.2f\n", detect / bare);
    benchmark::Shutdown();
    return 0;
}
