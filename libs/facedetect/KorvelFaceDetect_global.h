/*
 * Gives marked classes default visibility while the library itself is built.
 */
#pragma once

#if defined(KORVELFACEDETECT_LIBRARY)
#define KORVELFACEDETECT_EXPORT __attribute__((visibility("default")))
#else
#define KORVELFACEDETECT_EXPORT
#endif
