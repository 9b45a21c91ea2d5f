/*
 * Builds log lines and, off the device, provides the log call itself: a message is formatted into
 * a fixed buffer, shaped into one line, written to standard error and handed to the innermost
 * living capture. Captures chain through one global pointer, so they must be destroyed in the
 * reverse order of their creation.
 */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Log.h"
#include "LogCapture.h"

namespace platform {
namespace {

// The one capture in force; captures nest like a stack.
LogCapture* gCapture = nullptr;

char priorityLetter(int priority) {
    static const char kLetters[] = "??VDIWEFS";
    // Priority 6 picks 'E'; 0, 1 and anything outside 0 to 8 give '?'.
    return priority >= 0 && priority < 9 ? kLetters[priority] : '?';
}

}  // namespace

LogCapture::LogCapture() : mPrevious(gCapture) { gCapture = this; }
LogCapture::~LogCapture() { gCapture = mPrevious; }

std::string formatLogLine(int priority, const char* tag, const char* message) {
    std::string line(1, priorityLetter(priority));
    line += '/';
    line += tag ? tag : "";
    line += ": ";
    line += message ? message : "";
    return line;
}

}  // namespace platform

#if !defined(__ANDROID__)
extern "C" int __android_log_print(int priority, const char* tag, const char* format, ...) {
    if (!format) return 0;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return length;
    std::string line = platform::formatLogLine(priority, tag, buffer);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (platform::gCapture) platform::gCapture->add(std::move(line));
    // The untruncated length, even when the buffer kept only the first 1023 characters.
    return length;
}
#endif
