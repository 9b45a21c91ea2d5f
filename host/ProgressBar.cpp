/*
 * Draws a one-line bar on standard error: show drops calls that due finds too early, and clear
 * wipes the line and lets the next show draw at once.
 */
#include "host/ProgressBar.h"

#include <algorithm>
#include <cstdio>

namespace host {

bool ProgressBar::due() const {
    return mEnabled &&
           (!mShown || std::chrono::steady_clock::now() - mLast >= std::chrono::milliseconds(80));
}

void ProgressBar::show(double fraction, const std::string& text) {
    if (!due()) return;
    mLast = std::chrono::steady_clock::now();
    mShown = true;
    constexpr int kWidth = 30;
    const int done = std::clamp(int(fraction * kWidth), 0, kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < done ? '#' : '-';
    bar[kWidth] = '\0';
    // "\r" returns to the start of the line and "\033[K" erases what a longer earlier text left.
    std::fprintf(stderr, "\r[%s] %s\033[K", bar, text.c_str());
    std::fflush(stderr);
}

void ProgressBar::clear() {
    if (mEnabled && mShown) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
    mShown = false;
}

}  // namespace host
