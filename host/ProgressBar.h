#pragma once

#include <chrono>
#include <string>

namespace host {

// One line on standard error that redraws itself, at most every 80 ms:
// a bar and a text. It draws nothing when not enabled (standard error is
// no terminal, or the user asked for quiet).
class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : mEnabled(enabled) {}
    ~ProgressBar() { clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // fraction from 0 to 1 of the bar filled.
    void show(double fraction, const std::string& text);
    // Takes the line away, so that other lines can be printed.
    void clear();
    // Whether show would draw now, for callers whose text costs time.
    bool due() const;

private:
    bool mEnabled;
    bool mShown = false;
    std::chrono::steady_clock::time_point mLast;
};

}  // namespace host
