#include "ZqCrashHandler_global.h"

namespace {
// Keeps the library a real shared object until the crash hooks land.
[[maybe_unused]] const char kLibraryName[] = "ZqCrashHandler";
}
