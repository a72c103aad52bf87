#include "KorvelFaceDetect_global.h"

namespace {
// Keeps the library a real shared object until the detector lands.
[[maybe_unused]] const char kLibraryName[] = "KorvelFaceDetect";
}
