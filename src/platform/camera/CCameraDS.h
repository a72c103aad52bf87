#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The machine's camera source on OpenCV's VideoCapture: the V4L2 capture devices, listed
// by their sysfs names in device-number order, or, when VEMBRO_CAMERA_SOURCES is set, the
// sources it names instead (for tests and demos):
//
//   VEMBRO_CAMERA_SOURCES="Front camera=/tmp/seq/img_%03d.png;Desk camera=/tmp/clip.avi"
//
// entries separated by ";", the name before the first "=", then an image-sequence pattern
// or a video file.
//
// Frames are BGR, 8 bits per channel, top row first. The camera owns each frame and hands
// it out borrowed: it stays the same object while the frame size holds, and lives until
// the next size change, closeCamera or destruction. Opening waits for the first frame at
// most OPEN_TIMEOUT_MS, each later frame at most FRAME_TIMEOUT_MS.
class CCameraDS
{
    struct Capture;

public:
    static constexpr int OPEN_TIMEOUT_MS = 3000;
    static constexpr int FRAME_TIMEOUT_MS = 2000;
    static constexpr const char* SOURCES_VARIABLE = "VEMBRO_CAMERA_SOURCES";
    // Frames past the face library's limits are refused; larger ones than its working size
    // are scaled down to that size, so no caller holds a frame it cannot use.
    static constexpr int MAX_FRAME_SIDE = 16384;
    static constexpr double MAX_FRAME_PIXELS = 64.0 * 1000 * 1000;
    static constexpr int WORKING_SIDE = 640;

    // Lets another thread end a camera's waits for good: once stopped, an open or a frame
    // waited for gives up at once, an open under way reads no frame, and no later open or
    // frame starts. One per use of the camera (a scan): a stop is never taken back.
    class Stop
    {
    public:
        // Any thread.
        void stop();
        bool stopped() const { return m_stopped.load(); }

    private:
        friend class CCameraDS;
        std::atomic<bool> m_stopped{false};
        std::mutex m_mutex;
        std::weak_ptr<Capture> m_waiting; // the capture whose call waits now
    };

    CCameraDS();
    virtual ~CCameraDS();
    CCameraDS(const CCameraDS&) = delete;
    CCameraDS& operator=(const CCameraDS&) = delete;

    static int cameraCount();
    // 1 and the name (cut to fit, NUL-terminated) for a listed device; 0 and an empty
    // name for an index without one.
    static int cameraName(int index, char* buffer, int bufferLength);
    // Virtual screen-capture devices are no cameras: both callers of the listing skip them.
    static bool isScreenCaptureName(const std::string& name);

    // width and height are a wish for devices; sources keep their own size. The property
    // page has no equivalent here and is ignored.
    bool openCamera(int index, bool showPropertyPage, int width, int height);
    // The next frame, or null when none came in time.
    cv::Mat* queryFrame();
    void closeCamera();
    // The stop that the calls from now on obey; null for none.
    void setStop(std::shared_ptr<Stop> stop) { m_stop = std::move(stop); }

    // Capture jobs still running on their threads, a hung device's included.
    static int runningJobs();
    // For the program's exit: no capture job starts from now on (an open or a frame fails at
    // once), and the running ones get up to waitMs to leave the capture library before its
    // statics go. False when some still run.
    static bool endCapture(int waitMs);

    // The frame handed out for a captured image: BGR at most WORKING_SIDE on its longer side;
    // false for an image past the limits or in no usable format.
    static bool workingFrame(const cv::Mat& image, cv::Mat& bgr);

    bool isConnected() const { return connected; }
    int frameWidth() const { return width; }
    int frameHeight() const { return height; }

private:
    struct Device
    {
        std::string name;
        std::string source; // an OpenCV source text; empty for a V4L2 device
        int deviceNumber = -1;
    };

    static std::vector<Device> listDevices();
    // Copies the capture's last image, as its working frame, into the owned frame.
    bool takeImage();

    bool connected = false;
    int width = 0;
    int height = 0;
    std::unique_ptr<cv::Mat> frame;
    std::shared_ptr<Capture> capture;
    std::shared_ptr<Stop> m_stop;
};
