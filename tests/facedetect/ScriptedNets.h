/*
 * Lets tests run the face library without trained models by replacing the reader that loads its
 * networks. ScriptedModels writes empty model files to a temporary folder, installs a reader that
 * chooses a script by file name, and restores the former reader when destroyed. The scripts
 * compute their outputs backwards from the faces a test lists in targets. They read the public
 * fields at each forward pass, so a test can change faces or eyes after an engine is loaded. An
 * engine must not run its networks once its ScriptedModels is gone.
 */
#pragma once

#include "CaffeModelWriter.h"
#include "FaceNet.h"
#include "MtcnnDetector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// A network whose outputs a test computes from the input blob.
class ScriptedNet : public FaceNet
{
public:
    using Script = std::function<cv::Mat(const cv::Mat &blob, const std::string &output)>;
    explicit ScriptedNet(Script script) : m_script(std::move(script)) {}

    bool empty() const override { return false; }
    // Returns the outputs in the order of the requested names and never fails.
    bool forward(const cv::Mat &blob, const std::vector<std::string> &names,
                 std::vector<cv::Mat> &outs) override
    {
        outs.clear();
        for (const std::string &name : names)
            outs.push_back(m_script(blob, name));
        return true;
    }

private:
    Script m_script;
};

// The corners are inclusive, so 110 to 210 is 101 pixels wide.
struct TargetFace
{
    float x1, y1, x2, y2;
    float score;
};

// Scripted stand-ins for the five networks, installed as the library's reader for the
// lifetime of the object. The proposal network proposes exactly `targets` (square boxes in
// frame pixels) on the first pyramid level of a frame of `rows` x `cols` searched with
// `minSize`; the later stages keep every box unchanged; the aligner yields the writer's face
// shape; the eye network answers `eyeOpen()`.
class ScriptedModels
{
public:
    // The proposal script answers just for a frame of this size searched with this minimum size.
    // If the fields disagree with the call under test, no face is found.
    int rows = 240;
    int cols = 320;
    int minSize = 20;
    std::vector<TargetFace> targets;
    std::function<float()> eyeOpen = [] { return 0.9f; };
    std::vector<float> shape = CaffeModelWriter::faceShape();
    int largestProposalSide = 0; // of every picture the proposal network was given

    ScriptedModels()
    {
        // The lambda and the nets it makes keep this pointer, so the object must stay where it was
        // built.
        m_previous = setNetReader([this](const std::string &prototxt, const std::string &) {
            return std::make_unique<ScriptedNet>(scriptFor(prototxt));
        });
        // Paths without suffix; each gets an empty .prototxt and .caffemodel. Empty is enough, as
        // the scripted reader looks at the name and not at the contents.
        for (const char *path : {"/mtcnn_model/det1", "/mtcnn_model/det2", "/mtcnn_model/det3",
                                 "/align_model/faceAlign_106", "/alive_model/eoec"}) {
            const QString base = m_dir.path() + path;
            // A model file missing later shows as an init failure: say here what went wrong.
            if (!m_dir.isValid() || !QDir().mkpath(QFileInfo(base).path()))
                qWarning("ScriptedModels: no folder for %s: %s", qPrintable(base), qPrintable(m_dir.errorString()));
            for (const char *suffix : {".prototxt", ".caffemodel"}) {
                QFile file(base + suffix);
                if (!file.open(QIODevice::WriteOnly))
                    qWarning("ScriptedModels: %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
            }
        }
    }
    // Two objects alive at once must be destroyed in reverse order, or the wrong reader is put
    // back.
    ~ScriptedModels() { setNetReader(m_previous); }

    std::string modelDir() const { return m_dir.path().toStdString(); }
    void removeFile(const char *relative) { QFile::remove(m_dir.path() + relative); }

    // A dark frame with a checkered (sharp, mid-gray) square on every target.
    cv::Mat frame(int dark = 30, int low = 150, int high = 210) const
    {
        cv::Mat image(rows, cols, CV_8UC3, cv::Scalar::all(dark));
        for (const TargetFace &t : targets) {
            // Clamped, as a target may reach past the frame.
            for (int y = std::max(0, int(t.y1)); y <= std::min(rows - 1, int(t.y2)); ++y)
                for (int x = std::max(0, int(t.x1)); x <= std::min(cols - 1, int(t.x2)); ++x)
                    image.at<cv::Vec3b>(y, x) = cv::Vec3b::all(static_cast<uchar>((x + y) % 2 ? high : low));
        }
        return image;
    }

private:
    static cv::Mat rowsOf(int n, std::vector<float> row)
    {
        cv::Mat out(n, static_cast<int>(row.size()), CV_32F);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < out.cols; ++j)
                out.at<float>(i, j) = row[static_cast<size_t>(j)];
        return out;
    }

    cv::Mat proposal(const cv::Mat &blob, const std::string &output)
    {
        // The blob is ordered batch, channels, height, width.
        const int H = blob.size[2], W = blob.size[3];
        // Recorded before the early returns, so pyramid levels without a proposal count as well.
        largestProposalSide = std::max({largestProposalSide, H, W});
        // Size of the output map for a 12-pixel window moved in steps of 2: a width of 192 gives
        // 91 positions.
        const int h = (H - 12) / 2 + 1, w = (W - 12) / 2 + 1;
        const int channels = output == "prob" ? 2 : 4;
        cv::Mat out(std::vector<int>{1, channels, h, w}, CV_32F, cv::Scalar(0));
        const std::vector<float> scales = pyramidScales(rows, cols, minSize, 0.709f);
        if (scales.empty())
            return out;
        const float s = scales.front();
        // Recognises the first pyramid level by its size. Other levels get zeros, which means no
        // face.
        if (static_cast<int>(std::ceil(cols * s)) != W || static_cast<int>(std::ceil(rows * s)) != H)
            return out;
        for (size_t i = 0; i < targets.size(); ++i) {
            // Eight positions are 16 pixels, more than the 12-pixel window, so the windows of two
            // targets do not overlap and cannot suppress each other.
            const int col = 8 * static_cast<int>(i);
            if (col >= w)
                break;
            const TargetFace &t = targets[i];
            const float x1 = 2.0f * col / s, y1 = 0, x2 = (2.0f * col + 11.0f) / s, y2 = 11.0f / s;
            const float bw = x2 - x1 + 1, bh = y2 - y1 + 1;
            // Offsets in units of the window's side, which lead from the window to the target.
            // With scale 0.5 the first window spans 0 to 22, so its side is 23 and x1 = 110 needs
            // 110 / 23.
            const float values[4] = {(t.x1 - x1) / bw, (t.y1 - y1) / bh, (t.x2 - x2) / bw,
                                     (t.y2 - y2) / bh};
            if (channels == 2) {
                out.at<float>(std::vector<int>{0, 0, 0, col}.data()) = 1 - t.score;
                out.at<float>(std::vector<int>{0, 1, 0, col}.data()) = t.score;
            } else {
                for (int c = 0; c < 4; ++c)
                    out.at<float>(std::vector<int>{0, c, 0, col}.data()) = values[c];
            }
        }
        return out;
    }

    ScriptedNet::Script scriptFor(const std::string &prototxt)
    {
        // Has to be asked before "det", which would match this name too.
        if (prototxt.find("det1") != std::string::npos)
            return [this](const cv::Mat &blob, const std::string &output) { return proposal(blob, output); };
        if (prototxt.find("det") != std::string::npos) {
            return [](const cv::Mat &blob, const std::string &output) {
                const int n = blob.size[0];
                if (output == "prob")
                    return rowsOf(n, {0.02f, 0.98f});
                if (output == "landmark_pred")
                    return rowsOf(n, CaffeModelWriter::boxLandmarks());
                // Zero offsets leave the box as it came in.
                return rowsOf(n, {0, 0, 0, 0});
            };
        }
        if (prototxt.find("faceAlign_106") != std::string::npos)
            return [this](const cv::Mat &, const std::string &) { return rowsOf(1, shape); };
        // Whatever is left is the eye network. It calls eyeOpen() once per forward pass, which
        // lets a test count on one answer per eye.
        return [this](const cv::Mat &, const std::string &) {
            const float p = eyeOpen();
            return rowsOf(1, {1 - p, p});
        };
    }

    QTemporaryDir m_dir;
    NetReader m_previous;
};
