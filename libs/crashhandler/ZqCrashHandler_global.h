/*
 * Gives exported functions default visibility while the library itself is built.
 */
#pragma once

#if defined(ZQCRASHHANDLER_LIBRARY)
#define ZQCRASHHANDLER_EXPORT __attribute__((visibility("default")))
#else
#define ZQCRASHHANDLER_EXPORT
#endif
