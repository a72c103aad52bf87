/*
 * Finds faces in a three-channel 8-bit image with a cascade of three networks. Both detect
 * functions go through checkedCascade, which validates the input and hands it to runCascade. There
 * the proposal network scans shrunken copies of the image for windows, and the refine and output
 * networks judge crops of the surviving boxes at 24 and 48 pixels. Between stages the list is
 * thinned by overlap, shifted by the predicted offsets, squared and clamped, and each step relies
 * on the order left by the one before. The detector supplies networks and thresholds, while
 * candidates travel by value from stage to stage.
 */
#include "MtcnnDetector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

const size_t kMaxRefineCandidates = 5000;
const size_t kBatchSize = 128;

// Rows of an N x k output as one row each, whatever the network's trailing dimensions.
bool outputRows(const cv::Mat &out, int rows, int width, cv::Mat &view)
{
    // The element count is compared, not the shape: 3 crops of width 4 need 12 floats, so both 3 x
    // 4 and 3 x 4 x 1 x 1 pass.
    if (out.empty() || out.depth() != CV_32F || !out.isContinuous()
        || out.total() != static_cast<size_t>(rows) * static_cast<size_t>(width))
        return false;
    // The view is a header over out's memory without a copy, so out must outlive it.
    view = cv::Mat(rows, width, CV_32F, const_cast<float *>(out.ptr<float>()));
    return true;
}

std::vector<FaceCandidate> runProposalStage(MtcnnDetector &detector, const cv::Mat &image,
                                            int minSize)
{
    std::vector<FaceCandidate> merged;
    for (float scale : pyramidScales(image.rows, image.cols, minSize, detector.factor)) {
        // Rounding up keeps the shorter side at 12 pixels or more, the smallest level
        // pyramidScales lets through.
        const int width = static_cast<int>(std::ceil(image.cols * scale));
        const int height = static_cast<int>(std::ceil(image.rows * scale));
        cv::Mat level;
        cv::resize(image, level, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
        std::vector<cv::Mat> outs;
        // A level that fails is skipped and the other sizes still contribute.
        if (!detector.proposalNet->forward(makeInputBlob({level}), {"bbox_pred", "prob"}, outs))
            continue;
        std::vector<FaceCandidate> levelCandidates;
        // The outputs come in the order of the names asked for, box offsets first, while the
        // function takes the probabilities first.
        generateCandidates(outs[1], outs[0], scale, detector.thresholds[0], levelCandidates);
        // Neighbouring windows of one level are thinned at 0.5 first; the pass at 0.7 after the
        // loop removes repeats of a face found at several scales.
        nonMaxSuppress(levelCandidates, 0.5f, 'u');
        merged.insert(merged.end(), levelCandidates.begin(), levelCandidates.end());
    }
    nonMaxSuppress(merged, 0.7f, 'u');
    regressBoxes(merged);
    squareBoxes(merged);
    clampAndRoundBoxes(merged, image.cols, image.rows);
    return merged;
}

// Crops each candidate, resizes it to side x side and keeps those the network scores at or above
// the threshold. Survivors keep their input order and their old box; the new offsets are only
// stored, and the caller applies them with regressBoxes.
std::vector<FaceCandidate> runRefineStage(const cv::Mat &image,
                                          const std::vector<FaceCandidate> &candidates, int side,
                                          FaceNet &net, float threshold, bool withLandmarks)
{
    std::vector<FaceCandidate> survivors;
    const cv::Rect frame(0, 0, image.cols, image.rows);
    for (const auto &[begin, end] : batchRanges(candidates.size())) {
        std::vector<cv::Mat> crops;
        // Skipped boxes shift the rows of the batch, so owners maps a row back to its candidate:
        // if candidate 1 of 0..2 is skipped, owners is {0, 2} and row 1 belongs to candidate 2.
        std::vector<size_t> owners;
        for (size_t i = begin; i < end; ++i) {
            const FaceCandidate &c = candidates[i];
            const int x1 = truncInt(c.x1), y1 = truncInt(c.y1);
            const int x2 = truncInt(c.x2), y2 = truncInt(c.y2);
            const cv::Rect box(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1),
                               std::abs(y2 - y1));
            // The crop must lie wholly inside the image, because taking a region beyond the matrix
            // makes OpenCV throw.
            if (box.width <= 0 || box.height <= 0 || (box & frame) != box)
                continue;
            cv::Mat crop;
            cv::resize(image(box), crop, cv::Size(side, side), 0, 0, cv::INTER_LINEAR);
            crops.push_back(crop);
            owners.push_back(i);
        }
        if (crops.empty())
            continue;
        std::vector<std::string> names = {"bbox_pred", "prob"};
        if (withLandmarks)
            names.push_back("landmark_pred");
        std::vector<cv::Mat> outs;
        if (!net.forward(makeInputBlob(crops), names, outs))
            continue;
        const int n = static_cast<int>(crops.size());
        cv::Mat bbox, prob, marks;
        // A batch with outputs of another size is dropped whole, and later batches still run.
        if (!outputRows(outs[0], n, 4, bbox) || !outputRows(outs[1], n, 2, prob)
            || (withLandmarks && !outputRows(outs[2], n, 10, marks)))
            continue;
        for (int row = 0; row < n; ++row) {
            const float p = prob.at<float>(row, 1);
            // The negated comparison also rejects a NaN score.
            if (!(p >= threshold))
                continue;
            FaceCandidate out = candidates[owners[row]];
            out.dx1 = bbox.at<float>(row, 0);
            out.dy1 = bbox.at<float>(row, 1);
            out.dx2 = bbox.at<float>(row, 2);
            out.dy2 = bbox.at<float>(row, 3);
            out.score = p;
            if (withLandmarks) {
                // Landmarks are predicted as fractions of the box that was cropped, so they must
                // be converted before regressBoxes moves it. With x1 = 100 and x2 = 147 the width
                // is 48, and 0.5 becomes x = 124.
                const float w = out.x2 - out.x1 + 1, h = out.y2 - out.y1 + 1;
                for (int j = 0; j < 5; ++j) {
                    out.landmarks[2 * j] = marks.at<float>(row, 2 * j) * w + out.x1;
                    out.landmarks[2 * j + 1] = marks.at<float>(row, 2 * j + 1) * h + out.y1;
                }
            }
            survivors.push_back(out);
        }
    }
    return survivors;
}

int checkDetectInput(MtcnnDetector *detector, const cv::Mat &image, int minSize)
{
    // The size is tested before the detector, so a null detector with minSize 10 yields -4, not
    // -1.
    if (minSize < 20 || minSize > 200)
        return -4;
    if (!detector)
        return -1;
    if (!image.data || image.empty() || image.dims != 2 || image.type() != CV_8UC3)
        return -3;
    return 0;
}

// The checks and the cascade shared by both entry points.
int checkedCascade(MtcnnDetector *detector, const cv::Mat &image, int minSize,
                   std::vector<FaceBox> &faces, std::vector<FaceCandidate> &found)
{
    // Cleared before the checks, so a failed call leaves no faces from an earlier one.
    faces.clear();
    if (const int status = checkDetectInput(detector, image, minSize))
        return status;
    found = runCascade(*detector, image, minSize);
    return found.empty() ? -6 : 0;
}

// The cascade ends with squaring, which can push a box past the border, so it is clamped here.
// Landmarks are copied as they are and may lie outside the image.
FaceBox clampedBox(const FaceCandidate &c, int cols, int rows)
{
    FaceBox box;
    box.x1 = std::max(c.x1, 0.0f);
    box.y1 = std::max(c.y1, 0.0f);
    box.x2 = std::min(c.x2, static_cast<float>(cols - 1));
    box.y2 = std::min(c.y2, static_cast<float>(rows - 1));
    std::copy(std::begin(c.landmarks), std::end(c.landmarks), box.landmarks);
    return box;
}

} // namespace

std::shared_ptr<MtcnnDetector> createMtcnnDetector(const std::string &mtcnnDir)
{
    auto detector = std::make_shared<MtcnnDetector>();
    detector->proposalNet = readFaceNet(mtcnnDir + "/det1.prototxt", mtcnnDir + "/det1.caffemodel");
    detector->refineNet = readFaceNet(mtcnnDir + "/det2.prototxt", mtcnnDir + "/det2.caffemodel");
    detector->outputNet = readFaceNet(mtcnnDir + "/det3.prototxt", mtcnnDir + "/det3.caffemodel");
    // All three must exist before the shape checks below dereference them.
    if (!detector->proposalNet || !detector->refineNet || !detector->outputNet)
        return nullptr;
    // Each 12 x 12 window at a step of 2: a 24 x 24 level gives 7 x 7 cells.
    if (!netAnswersInShape(*detector->proposalNet, 24, {"bbox_pred", "prob"},
                           {{1, 4, 7, 7}, {1, 2, 7, 7}})
        || !netAnswersInShape(*detector->refineNet, 24, {"bbox_pred", "prob"}, {{1, 4}, {1, 2}})
        || !netAnswersInShape(*detector->outputNet, 48, {"bbox_pred", "prob", "landmark_pred"},
                              {{1, 4}, {1, 2}, {1, 10}}))
        return nullptr;
    return detector;
}

// The first scale shrinks a face of minSize to the 12-pixel window, and each further one looks for
// larger faces. A 100 x 80 image with minSize 20 starts at 0.6 with a shorter side of 48, then
// about 34, 24, 17 and 12.1, giving five scales. The factor must be below 1 or the loop would not
// end.
std::vector<float> pyramidScales(int rows, int cols, int minSize, float factor)
{
    std::vector<float> scales;
    float m = 12.0f / static_cast<float>(minSize);
    float side = static_cast<float>(std::min(rows, cols)) * m;
    while (side >= 12.0f) {
        scales.push_back(m);
        side *= factor;
        m *= factor;
    }
    return scales;
}

// Maps each cell scoring at or above the threshold back to its window in the full image. At scale
// 0.6, column 3 starts at 6 / 0.6 = 10 and ends at 17 / 0.6 = 28.3; the 11 makes the far edge the
// window's last pixel. Outputs of unexpected shape add nothing.
void generateCandidates(const cv::Mat &prob, const cv::Mat &bbox, float scale, float threshold,
                        std::vector<FaceCandidate> &out)
{
    if (prob.dims != 4 || bbox.dims != 4 || prob.size[1] < 2 || bbox.size[1] < 4
        || prob.size[2] != bbox.size[2] || prob.size[3] != bbox.size[3]
        || prob.depth() != CV_32F || bbox.depth() != CV_32F)
        return;
    const int h = prob.size[2], w = prob.size[3];
    // Channel 1 holds the face probability; each channel is read as one run of h * w floats, which
    // is why a single cell index serves all of them.
    const float *face = prob.ptr<float>(0, 1);
    const float *reg[4] = {bbox.ptr<float>(0, 0), bbox.ptr<float>(0, 1), bbox.ptr<float>(0, 2),
                           bbox.ptr<float>(0, 3)};
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const int cell = row * w + col;
            if (!(face[cell] >= threshold))
                continue;
            FaceCandidate c;
            c.score = face[cell];
            c.x1 = 2.0f * col / scale;
            c.y1 = 2.0f * row / scale;
            c.x2 = (2.0f * col + 11.0f) / scale;
            c.y2 = (2.0f * row + 11.0f) / scale;
            c.dx1 = reg[0][cell];
            c.dy1 = reg[1][cell];
            c.dx2 = reg[2][cell];
            c.dy2 = reg[3][cell];
            out.push_back(c);
        }
    }
}

// Edges are inclusive, hence the + 1 throughout. Kind 'm' divides by the smaller area and other
// kinds by the union: a 10 x 10 box inside a 20 x 20 one gives 1 with 'm' but 0.25 with 'u'.
float boxOverlap(const FaceCandidate &a, const FaceCandidate &b, char kind)
{
    const float iw = std::min(a.x2, b.x2) - std::max(a.x1, b.x1) + 1;
    const float ih = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
    if (!(iw > 0) || !(ih > 0))
        return 0;
    const float inter = iw * ih;
    const float areaA = (a.x2 - a.x1 + 1) * (a.y2 - a.y1 + 1);
    const float areaB = (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1);
    if (kind == 'm')
        return inter / std::min(areaA, areaB);
    return inter / (areaA + areaB - inter);
}

// Greedy: the best remaining box is kept and removes the later ones overlapping it by more than
// the threshold. The list comes back in descending score, equal scores in their earlier order, and
// runCascade's cut depends on that.
void nonMaxSuppress(std::vector<FaceCandidate> &list, float threshold, char kind)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const FaceCandidate &a, const FaceCandidate &b) { return a.score > b.score; });
    std::vector<FaceCandidate> kept;
    std::vector<bool> suppressed(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        if (suppressed[i])
            continue;
        kept.push_back(list[i]);
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (!suppressed[j] && boxOverlap(list[i], list[j], kind) > threshold)
                suppressed[j] = true;
        }
    }
    list.swap(kept);
}

// Offsets are fractions of the box size, taken before either edge moves: 10..29 is 20 wide, so dx1
// = 0.1 moves x1 to 12. The offsets are not cleared, so a second call would shift the box again.
void regressBoxes(std::vector<FaceCandidate> &list)
{
    for (FaceCandidate &c : list) {
        const float w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1;
        c.x1 += c.dx1 * w;
        c.y1 += c.dy1 * h;
        c.x2 += c.dx2 * w;
        c.y2 += c.dy2 * h;
    }
}

// Grows the shorter side around the centre: 10..30 by 0..40 becomes 0..40 by 0..40. The result may
// leave the image, so clamp before cropping.
void squareBoxes(std::vector<FaceCandidate> &list)
{
    for (FaceCandidate &c : list) {
        const float side = std::max(c.x2 - c.x1, c.y2 - c.y1);
        const float cx = (c.x1 + c.x2) / 2, cy = (c.y1 + c.y2) / 2;
        c.x1 = cx - side / 2;
        c.x2 = cx + side / 2;
        c.y1 = cy - side / 2;
        c.y2 = cy + side / 2;
    }
}

void clampAndRoundBoxes(std::vector<FaceCandidate> &list, int cols, int rows)
{
    std::vector<FaceCandidate> kept;
    for (FaceCandidate c : list) {
        c.x1 = std::round(std::max(c.x1, 0.0f));
        c.y1 = std::round(std::max(c.y1, 0.0f));
        c.x2 = std::round(std::min(c.x2, static_cast<float>(cols - 1)));
        c.y2 = std::round(std::min(c.y2, static_cast<float>(rows - 1)));
        // A NaN coordinate fails these comparisons too, so such a box is dropped.
        if (c.x2 > c.x1 && c.y2 > c.y1)
            kept.push_back(c);
    }
    list.swap(kept);
}

// 300 items give [0, 128), [128, 256) and [256, 300); zero items give no range.
std::vector<std::pair<size_t, size_t>> batchRanges(size_t count)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t begin = 0; begin < count; begin += kBatchSize)
        ranges.emplace_back(begin, std::min(begin + kBatchSize, count));
    return ranges;
}

std::vector<FaceCandidate> runCascade(MtcnnDetector &detector, const cv::Mat &image, int minSize)
{
    std::vector<FaceCandidate> candidates = runProposalStage(detector, image, minSize);
    if (candidates.empty())
        return candidates;
    // The list is still in descending score here, so the cut drops the weakest candidates.
    if (candidates.size() > kMaxRefineCandidates)
        candidates.resize(kMaxRefineCandidates);

    candidates = runRefineStage(image, candidates, 24, *detector.refineNet, detector.thresholds[1],
                                false);
    nonMaxSuppress(candidates, 0.7f, 'u');
    regressBoxes(candidates);
    squareBoxes(candidates);
    clampAndRoundBoxes(candidates, image.cols, image.rows);
    if (candidates.empty())
        return candidates;

    candidates = runRefineStage(image, candidates, 48, *detector.outputNet, detector.thresholds[2],
                                true);
    regressBoxes(candidates);
    // Here the boxes are moved first and then compared by the smaller area, so a box nested in a
    // better-scored larger one goes as well.
    nonMaxSuppress(candidates, 0.7f, 'm');
    squareBoxes(candidates);
    return candidates;
}

int detectLargestFace(MtcnnDetector *detector, const cv::Mat &image, int minSize,
                      std::vector<FaceBox> &faces)
{
    std::vector<FaceCandidate> found;
    if (const int status = checkedCascade(detector, image, minSize, faces, found))
        return status;
    size_t best = 0;
    // Starting below zero lets a face of area 0 win if it is the only one. The strict comparison
    // gives ties to the earlier face, which has the higher or equal score.
    long long bestArea = -1;
    for (size_t i = 0; i < found.size(); ++i) {
        const long long area = static_cast<long long>(truncInt(found[i].x2 - found[i].x1 + 1))
                               * truncInt(found[i].y2 - found[i].y1 + 1);
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    faces.push_back(clampedBox(found[best], image.cols, image.rows));
    return 0;
}

// Faces come out in descending score, each clamped to the image.
int detectAllFaces(MtcnnDetector *detector, const cv::Mat &image, int minSize,
                   std::vector<FaceBox> &faces)
{
    std::vector<FaceCandidate> found;
    if (const int status = checkedCascade(detector, image, minSize, faces, found))
        return status;
    for (const FaceCandidate &c : found)
        faces.push_back(clampedBox(c, image.cols, image.rows));
    return 0;
}
