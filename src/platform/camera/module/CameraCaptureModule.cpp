/*
 * Wraps cv::VideoCapture behind a table of plain functions, found through one exported C symbol;
 * each opened handle must go back to release once.
 */
#include "platform/camera/CameraCaptureApi.h"

#include <opencv2/videoio.hpp>

namespace {

void* openDevice(int deviceNumber, int wishedWidth, int wishedHeight)
{
    auto* video = new cv::VideoCapture;
    if (!video->open(deviceNumber, cv::CAP_V4L2)) {
        delete video;
        return nullptr;
    }
    // Both sides must be positive to be passed on; the results are ignored, as the driver may
    // choose another size.
    if (wishedWidth > 0 && wishedHeight > 0) {
        video->set(cv::CAP_PROP_FRAME_WIDTH, wishedWidth);
        video->set(cv::CAP_PROP_FRAME_HEIGHT, wishedHeight);
    }
    return video;
}

void* openSource(const char* source, bool imageSequence)
{
    auto* video = new cv::VideoCapture;
    if (!source || !video->open(source, imageSequence ? cv::CAP_IMAGES : cv::CAP_ANY)) {
        delete video;
        return nullptr;
    }
    return video;
}

bool read(void* handle, cv::Mat* image)
{
    return handle && image && static_cast<cv::VideoCapture*>(handle)->read(*image) && !image->empty();
}

void release(void* handle)
{
    delete static_cast<cv::VideoCapture*>(handle);
}

// Filled by position, so the order must follow the fields of CameraCaptureApi.
const CameraCaptureApi kApi = {kCameraCaptureApiVersion, openDevice, openSource, read, release};

} // namespace

extern "C" __attribute__((visibility("default"))) const CameraCaptureApi* vembroCameraCaptureApi()
{
    return &kApi;
}
