#pragma once

#include <string>
#include <vector>

namespace platform {

// While alive, collects every log line of this process (as "E/tag: message",
// without the newline) besides writing it to standard error.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return mLines; }
    void clear() { mLines.clear(); }
    void add(std::string line) { mLines.push_back(std::move(line)); }

private:
    LogCapture* mPrevious;
    std::vector<std::string> mLines;
};

// The line shape of the Android log: priority letter, tag, message.
std::string formatLogLine(int priority, const char* tag, const char* message);

}  // namespace platform
