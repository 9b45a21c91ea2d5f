#pragma once

// The Android log. On a device the platform's own library provides it; on
// other builds AndroidLog.cpp writes each line to standard error.

#if defined(__ANDROID__)
#include <android/log.h>
#else
extern "C" int __android_log_print(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
#endif

namespace platform {

constexpr int kLogError = 6;
constexpr const char* kLogTag = "kiv.zo";

}  // namespace platform
