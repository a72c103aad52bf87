#pragma once

namespace cv {
class Mat;
}

// The capture half of the camera, in a module of its own (libimcameracapture.so) that is
// loaded on the first open: OpenCV's videoio brings some 240 shared libraries with it, which
// a program that never opens a camera should not load at start.
struct CameraCaptureApi
{
    int version;
    // A capture handle, or null when the source cannot be opened.
    void* (*openDevice)(int deviceNumber, int wishedWidth, int wishedHeight);
    void* (*openSource)(const char* source, bool imageSequence);
    // Reads the next image into image; false when none came or the source ended.
    bool (*read)(void* handle, cv::Mat* image);
    void (*release)(void* handle);
};

constexpr int kCameraCaptureApiVersion = 1;
constexpr const char* kCameraCaptureModule = "libimcameracapture.so";
constexpr const char* kCameraCaptureEntry = "vembroCameraCaptureApi";
