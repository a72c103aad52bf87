/*
 * Loads Caffe networks from files and runs them behind the FaceNet interface. loadCaffeNet first
 * checks both files, then readFaceNet calls the installed reader, which by default reads the bytes
 * with readModelFile and parses them from memory. A loaded network can then be tried with
 * netAnswersInShape, which feeds a grey picture through makeInputBlob and forward. Exceptions
 * thrown while a network is read or run come back as a null pointer or false.
 */
#include "FaceNet.h"

#include <opencv2/dnn.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class OpenCvFaceNet : public FaceNet
{
public:
    explicit OpenCvFaceNet(cv::dnn::Net net) : m_net(std::move(net)) {}

    bool empty() const override { return m_net.empty(); }

    bool forward(const cv::Mat &blob, const std::vector<std::string> &outNames,
                 std::vector<cv::Mat> &outs) override
    {
        try {
            m_net.setInput(blob, "data");
            // Collected apart, so outs keeps its old contents when the pass throws or answers with
            // the wrong number of outputs.
            std::vector<cv::Mat> results;
            m_net.forward(results, outNames);
            if (results.size() != outNames.size())
                return false;
            outs = std::move(results);
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    cv::dnn::Net m_net;
};

std::unique_ptr<FaceNet> readWithOpenCv(const std::string &prototxt, const std::string &weights)
{
    // Read here from the descriptors checked, never by name inside OpenCV (which would block on
    // a FIFO and read any length).
    std::vector<char> description;
    std::vector<char> values;
    if (!readModelFile(prototxt, description) || !readModelFile(weights, values))
        return nullptr;
    try {
        cv::dnn::Net net = cv::dnn::readNetFromCaffe(description.data(), description.size(), values.data(),
                                                     values.size());
        if (net.empty())
            return nullptr;
        return std::make_unique<OpenCvFaceNet>(std::move(net));
    } catch (...) {
        return nullptr;
    }
}

NetReader &installedReader()
{
    static NetReader reader = readWithOpenCv;
    return reader;
}

} // namespace

std::unique_ptr<FaceNet> readFaceNet(const std::string &prototxt, const std::string &weights)
{
    // readWithOpenCv guards its own parsing, but a replaced reader may throw as well.
    try {
        return installedReader()(prototxt, weights);
    } catch (...) {
        return nullptr;
    }
}

NetReader setNetReader(NetReader reader)
{
    NetReader previous = installedReader();
    installedReader() = reader ? std::move(reader) : NetReader(readWithOpenCv);
    return previous;
}

bool fileExists(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool isModelFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
           && static_cast<unsigned long long>(info.st_size) <= kMaxModelFileBytes;
}

bool readModelFile(const std::string &path, std::vector<char> &bytes)
{
    bytes.clear();
    // Only a regular file is opened at all: opening a device can act on it.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    // Non-blocking: a FIFO put there meanwhile opens at once, and is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // Checked again on the descriptor, because the path may by now name a different file from the
    // one stat saw.
    struct stat opened;
    bool ok = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size >= 0
              && static_cast<unsigned long long>(opened.st_size) <= kMaxModelFileBytes;
    if (ok) {
        // One byte more than the size shows a file that grew since.
        const size_t size = static_cast<size_t>(opened.st_size);
        bytes.resize(size + 1);
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A signal may interrupt the read before any byte arrives; that is retried.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            got += static_cast<size_t>(n);
        }
        // A file of 1000 bytes gets a 1001-byte buffer: 1000 read and then end of file passes,
        // while 1001 (grown) or 900 (cut short) fails and leaves bytes empty.
        ok = ok && got == size;
        bytes.resize(ok ? size : 0);
    }
    ::close(fd);
    return ok;
}

// Once both files pass the check, any earlier network in net is replaced, even when the new one
// fails to load. Width and height are not touched here.
bool loadCaffeNet(CaffeNet &net, const std::string &prototxt, const std::string &weights)
{
    if (!isModelFile(prototxt) || !isModelFile(weights))
        return false;
    net.net = readFaceNet(prototxt, weights);
    return net.net && !net.net->empty();
}

cv::Mat makeInputBlob(const std::vector<cv::Mat> &pictures)
{
    // 0.0078125 is 1/128, applied after the mean is taken off, so pixel 0 becomes about -0.996 and
    // 255 about 0.996. The empty size keeps the pictures' own size, and the channels are not
    // swapped.
    return cv::dnn::blobFromImages(pictures, 0.0078125, cv::Size(), cv::Scalar(127.5, 127.5, 127.5),
                                   false, false, CV_32F);
}

bool netAnswersInShape(FaceNet &net, int side, const std::vector<std::string> &names,
                       const std::vector<std::vector<int>> &shapes)
{
    const cv::Mat picture(side, side, CV_8UC3, cv::Scalar::all(128));
    std::vector<cv::Mat> outs;
    if (!net.forward(makeInputBlob({picture}), names, outs) || outs.size() != shapes.size())
        return false;
    for (size_t i = 0; i < outs.size(); ++i) {
        const cv::Mat &out = outs[i];
        const std::vector<int> &shape = shapes[i];
        size_t total = 1;
        for (int dim : shape)
            total *= static_cast<size_t>(dim);
        // checkRange refuses NaN and infinity. A shape of {1, 2} has a total of 2 and accepts any
        // layout of two floats.
        if (out.depth() != CV_32F || !out.isContinuous() || out.total() != total
            || !cv::checkRange(out))
            return false;
        // Maps are read cell by cell: their layout must match exactly.
        if (shape.size() == 4
            && (out.dims != 4 || !std::equal(shape.begin(), shape.end(), out.size.p)))
            return false;
    }
    return true;
}

int truncInt(double value)
{
    // Infinity gives 0 as well, not a saturated limit; 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}
