/*
 * Opens a camera and reads its frames on detached threads, so that a caller waits for a hanging
 * device only for a limited time. openCamera picks a listed device, loads the capture module and
 * lets Capture::run do the open and the first read; queryFrame uses the same path for later
 * frames. A finished job leaves its picture in the Capture, from where takeImage scales and
 * converts it into the frame the camera owns. Two things end the work early: a Stop, for the
 * camera that was given it, and endCapture, for the whole process.
 */
#include "platform/camera/CCameraDS.h"

#include "platform/camera/CameraCaptureApi.h"

#include <QtGlobal>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/videodev2.h>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

// Jobs still running on their threads, and whether the exit has ended capturing. Never
// freed: a job that hangs past the exit's wait still counts itself out.
struct CaptureJobs
{
    // Guards running and ended together, so a job is either counted before the exit looks or
    // refused after it.
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
    bool ended = false;
};

CaptureJobs& captureJobs()
{
    static CaptureJobs* jobs = new CaptureJobs;
    return *jobs;
}

} // namespace

// A capture with the one job that may be running on it. A job runs on its own detached
// thread and shares the capture, so a device that hangs never holds up its caller: the
// caller stops waiting, and whichever side lets go last releases the device.
struct CCameraDS::Capture
{
    // Guards busy and ok. video and image have no lock: the job uses them while busy is set, and
    // the caller reads image after run has returned true.
    std::mutex mutex;
    std::condition_variable finished;
    bool busy = false;
    bool ok = false;
    const CameraCaptureApi* api = nullptr;
    void* video = nullptr; // the module's capture handle
    cv::Mat image;
    std::shared_ptr<Stop> stop; // may be null

    Capture(const CameraCaptureApi* captureApi, std::shared_ptr<Stop> captureStop)
        : api(captureApi), stop(std::move(captureStop))
    {
    }
    ~Capture()
    {
        if (video)
            api->release(video);
    }
    bool stopped() const { return stop && stop->stopped(); }
    // Testing the stop first keeps a stopped capture from starting another read on the device.
    bool read() { return !stopped() && api->read(video, &image); }

    // Runs job on its own thread; true when it finished within timeoutMs, succeeded and was
    // not stopped meanwhile. A stop ends the wait at once.
    static bool run(const std::shared_ptr<Capture>& capture, std::function<bool(Capture&)> job, int timeoutMs)
    {
        // Registered before the stop is tested below. A stop that comes earlier is seen by that
        // test, and one that comes later finds this capture and wakes it. The reference is weak,
        // so registering does not keep a device open.
        if (capture->stop) {
            std::lock_guard<std::mutex> watched(capture->stop->m_mutex);
            capture->stop->m_waiting = capture;
        }
        std::unique_lock<std::mutex> lock(capture->mutex);
        if (capture->busy || capture->stopped())
            return false; // an earlier job still hangs on the device, or the use has ended
        {
            // Taken while the capture's lock is held. The reverse nesting occurs nowhere here,
            // which keeps the two locks free of deadlock.
            CaptureJobs& jobs = captureJobs();
            std::lock_guard<std::mutex> counted(jobs.mutex);
            if (jobs.ended)
                return false; // the program is ending: the capture library may be going
            // Counted before the thread exists, so endCapture cannot see zero while a job is about
            // to start.
            ++jobs.running;
        }
        // Stays set when the wait times out. If a frame is waited for 2000 ms and the device
        // answers after 2500, the caller gets false at 2000, calls in between fail at once, and a
        // call after 2500 starts a new read.
        capture->busy = true;
        capture->ok = false;
        // The thread's own share keeps the capture alive after the caller drops it. The job runs
        // without the lock, so the waiting caller can time out or be stopped meanwhile.
        std::thread([held = capture, job = std::move(job)]() mutable {
            const bool ok = job(*held);
            {
                std::lock_guard<std::mutex> done(held->mutex);
                held->ok = ok;
                held->busy = false;
                held->finished.notify_all();
            }
            // When the caller has let go, the device is released here: still counted.
            held.reset();
            CaptureJobs& jobs = captureJobs();
            std::lock_guard<std::mutex> counted(jobs.mutex);
            --jobs.running;
            jobs.done.notify_all();
        }).detach();
        // Waiting gives up the lock, which the thread needs to report its result. The predicate
        // also guards against spurious wakeups.
        capture->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return !capture->busy || capture->stopped(); });
        return !capture->busy && capture->ok && !capture->stopped();
    }
};

void CCameraDS::Stop::stop()
{
    // Set before m_waiting is read; run registers and tests in the opposite order, so one side
    // notices the other.
    m_stopped = true;
    std::shared_ptr<Capture> waiting;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        waiting = m_waiting.lock();
    }
    // m_mutex is released by now, so the two locks are not held together.
    if (waiting) {
        // Under the capture's lock: a caller between its test and its wait cannot miss this.
        std::lock_guard<std::mutex> lock(waiting->mutex);
        waiting->finished.notify_all();
    }
}

namespace {

// Parts of the names that screen and desktop recorders give their virtual capture devices.
const char* const kScreenCaptureParts[] = {"screen-capture", "screen capture", "screencapture",
                                           "screen recorder", "desktop capture", "desktop-capture"};

std::string lowered(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // For "  Desk cam \n" the first kept character is at 2 and the last at 9, giving 9 - 2 + 1 = 8
    // characters.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool isCaptureDevice(int number)
{
    const std::string path = "/dev/video" + std::to_string(number);
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability caps;
    std::memset(&caps, 0, sizeof caps);
    const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!queried)
        return false;
    // capabilities describes the whole physical device, device_caps just this node. A webcam's
    // metadata node can therefore report capture in the first and lack it in the second, and must
    // not be listed.
    const unsigned int own = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    return (own & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

bool toBgr(const cv::Mat& in, cv::Mat& out)
{
    if (in.empty() || in.depth() != CV_8U)
        return false;
    switch (in.channels()) {
    case 1: cv::cvtColor(in, out, cv::COLOR_GRAY2BGR); return true;
    // Shares the pixels of the input instead of copying them; takeImage makes the copy.
    case 3: out = in; return true;
    case 4: cv::cvtColor(in, out, cv::COLOR_BGRA2BGR); return true;
    default: return false;
    }
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A file directly under the root gives an empty folder, and adding "/" and the module name
    // still forms a correct path.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The capture module sits beside the code that loads it: the program itself, or the
// platform library of the test build.
const CameraCaptureApi* loadCaptureApi()
{
    // Runs once, on the first call, and keeps its result. A failure is kept as well: later opens
    // get null without another search.
    static const CameraCaptureApi* const api = [] () -> const CameraCaptureApi* {
        std::vector<std::string> folders;
        Dl_info info;
        if (::dladdr(reinterpret_cast<void*>(&loadCaptureApi), &info) && info.dli_fname)
            folders.push_back(folderOf(info.dli_fname));
        char exe[4096];
        // readlink writes no terminating NUL, so the string below is built from the returned
        // length.
        const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length > 0)
            folders.push_back(folderOf(std::string(exe, static_cast<size_t>(length))));
        for (const std::string& folder : folders) {
            const std::string path = folder + "/" + kCameraCaptureModule;
            // RTLD_NOW makes a module with unresolved symbols fail here, where the next folder can
            // be tried, and not later in a call.
            void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module)
                continue;
            using Entry = const CameraCaptureApi* (*)();
            const auto entry = reinterpret_cast<Entry>(::dlsym(module, kCameraCaptureEntry));
            const CameraCaptureApi* found = entry ? entry() : nullptr;
            // The version is compared before the function pointers are used. An accepted module
            // stays loaded, since the returned table lies inside it.
            if (found && found->version == kCameraCaptureApiVersion)
                return found;
            qWarning("camera: %s is not a usable capture module", path.c_str());
            ::dlclose(module);
        }
        qWarning("camera: no capture module %s found; no camera can be opened", kCameraCaptureModule);
        return nullptr;
    }();
    return api;
}

} // namespace

CCameraDS::CCameraDS() = default;

CCameraDS::~CCameraDS()
{
    closeCamera();
}

std::vector<CCameraDS::Device> CCameraDS::listDevices()
{
    std::vector<Device> devices;
    // The variable replaces the real devices whenever it is set; an empty value gives an empty
    // list.
    if (const char* sources = std::getenv(SOURCES_VARIABLE)) {
        std::string list(sources);
        size_t begin = 0;
        // For "A=x;B=y" the entries start at 0 and 4; begin then becomes 8, past the size of 7,
        // and the loop ends.
        while (begin <= list.size()) {
            size_t end = list.find(';', begin);
            if (end == std::string::npos)
                end = list.size();
            const std::string entry = list.substr(begin, end - begin);
            const size_t equals = entry.find('=');
            // An entry without "=" or with nothing after it is dropped. Further "=" signs stay in
            // the source.
            if (equals != std::string::npos && equals + 1 < entry.size())
                devices.push_back({trimmed(entry.substr(0, equals)), trimmed(entry.substr(equals + 1)), -1});
            begin = end + 1;
        }
        return devices;
    }

    std::vector<int> numbers;
    if (DIR* dir = ::opendir("/sys/class/video4linux")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, "video", 5) != 0)
                continue;
            char* end = nullptr;
            const long number = std::strtol(entry->d_name + 5, &end, 10);
            // Refuses a bare "video" and names such as "video1x", where digits are missing or
            // followed by other text.
            if (end != entry->d_name + 5 && *end == '\0' && number >= 0 && number < 4096)
                numbers.push_back(static_cast<int>(number));
        }
        ::closedir(dir);
    }
    // readdir promises no order. Sorting as numbers puts video10 after video2.
    std::sort(numbers.begin(), numbers.end());
    for (int number : numbers) {
        if (!isCaptureDevice(number))
            continue;
        std::ifstream nameFile("/sys/class/video4linux/video" + std::to_string(number) + "/name");
        std::string name;
        std::getline(nameFile, name);
        // Callers use positions in this list, not device numbers: index 1 may be /dev/video2. The
        // list is rebuilt on each call, so plugging in a device can shift an index.
        devices.push_back({trimmed(name), std::string(), number});
    }
    return devices;
}

int CCameraDS::cameraCount()
{
    return static_cast<int>(listDevices().size());
}

int CCameraDS::cameraName(int index, char* buffer, int bufferLength)
{
    if (buffer && bufferLength > 0)
        buffer[0] = '\0';
    const std::vector<Device> devices = listDevices();
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return 0;
    if (buffer && bufferLength > 0) {
        const std::string& name = devices[static_cast<size_t>(index)].name;
        // One byte is reserved for the NUL: a buffer of 5 receives "Fron" from "Front camera".
        const size_t length = std::min(name.size(), static_cast<size_t>(bufferLength - 1));
        std::memcpy(buffer, name.data(), length);
        buffer[length] = '\0';
    }
    return 1;
}

bool CCameraDS::isScreenCaptureName(const std::string& name)
{
    const std::string text = lowered(name);
    for (const char* part : kScreenCaptureParts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

bool CCameraDS::openCamera(int index, bool /*showPropertyPage*/, int wishedWidth, int wishedHeight)
{
    // Ends the life of the frame handed out before, even if this open fails.
    closeCamera();
    const std::vector<Device> devices = listDevices();
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return false;
    const Device device = devices[static_cast<size_t>(index)];

    const CameraCaptureApi* api = loadCaptureApi();
    if (!api)
        return false;
    capture = std::make_shared<Capture>(api, m_stop);
    // The job captures by value because it can outlive this call when the device hangs. The open
    // and the first read share one time limit.
    const bool opened = Capture::run(capture, [device, wishedWidth, wishedHeight](Capture& c) {
        if (device.deviceNumber >= 0) {
            c.video = c.api->openDevice(device.deviceNumber, wishedWidth, wishedHeight);
        } else {
            const bool sequence = device.source.find('%') != std::string::npos;
            c.video = c.api->openSource(device.source.c_str(), sequence);
        }
        // A stop during the open: the device goes without a frame read.
        return c.video && c.read();
    }, OPEN_TIMEOUT_MS);
    // takeImage runs only after a successful job; otherwise the job's thread might still be
    // writing the image.
    if (!opened || !takeImage()) {
        closeCamera();
        return false;
    }
    connected = true;
    return true;
}

cv::Mat* CCameraDS::queryFrame()
{
    if (!connected || !capture)
        return nullptr;
    const bool read = Capture::run(capture, [](Capture& c) { return c.read(); },
                                   FRAME_TIMEOUT_MS);
    // A missed frame leaves the camera connected and the earlier frame in place, so the caller may
    // try again.
    if (!read || !takeImage())
        return nullptr;
    return frame.get();
}

bool CCameraDS::workingFrame(const cv::Mat& image, cv::Mat& bgr)
{
    // Both limits count: 10000 by 8000 passes the side limit but has 80 million pixels and is
    // refused.
    if (image.cols > MAX_FRAME_SIDE || image.rows > MAX_FRAME_SIDE
        || static_cast<double>(image.cols) * image.rows > MAX_FRAME_PIXELS)
        return false;
    cv::Mat sized = image;
    const int longer = std::max(image.cols, image.rows);
    if (longer > WORKING_SIDE) {
        // 1920 by 1080 becomes 640 by 360. The lower bound of 1 helps very thin images: 16384 by
        // 10 would otherwise round to a height of 0.
        const double factor = static_cast<double>(WORKING_SIDE) / longer;
        const cv::Size size(std::max(1, static_cast<int>(std::lround(image.cols * factor))),
                            std::max(1, static_cast<int>(std::lround(image.rows * factor))));
        cv::resize(image, sized, size, 0, 0, cv::INTER_AREA);
    }
    return toBgr(sized, bgr);
}

bool CCameraDS::takeImage()
{
    cv::Mat bgr;
    if (!workingFrame(capture->image, bgr))
        return false;
    if (!frame || frame->size() != bgr.size()) {
        // The new image exists before the old one goes, so a size change always shows as a
        // different object.
        std::unique_ptr<cv::Mat> fresh(new cv::Mat(bgr.clone()));
        frame = std::move(fresh);
    } else {
        // Size and type match, so the pixels go into the existing buffer and borrowed pointers
        // stay valid. Copying is needed because the next read may overwrite the captured image.
        bgr.copyTo(*frame);
    }
    width = frame->cols;
    height = frame->rows;
    return true;
}

int CCameraDS::runningJobs()
{
    CaptureJobs& jobs = captureJobs();
    std::lock_guard<std::mutex> lock(jobs.mutex);
    return jobs.running;
}

bool CCameraDS::endCapture(int waitMs)
{
    CaptureJobs& jobs = captureJobs();
    std::unique_lock<std::mutex> lock(jobs.mutex);
    jobs.ended = true;
    // The flag stays set for the rest of the process. A negative wait counts as 0 and merely tests
    // whether jobs still run.
    return jobs.done.wait_for(lock, std::chrono::milliseconds(std::max(0, waitMs)), [&] { return jobs.running == 0; });
}

void CCameraDS::closeCamera()
{
    // Drops the camera's share. The device is released here if no job holds the capture, else when
    // that job ends. m_stop is kept, so after a stop the camera needs a new one before it can open
    // again.
    capture.reset();
    frame.reset();
    connected = false;
    width = 0;
    height = 0;
}
