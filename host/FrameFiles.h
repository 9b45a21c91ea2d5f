#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "host/Image.h"

namespace host {

// The PNG of an opaque frame, made for speed rather than size: RGB without
// alpha, the cheapest filter and zlib's fastest level. For frame sequences,
// where a run writes hundreds of pictures and the size of each matters
// less than the time.
bool encodeFramePng(const Image& image, std::vector<uint8_t>& bytes, std::string& error);

// Writes frame pictures on a thread of its own, started by the first, so
// that drawing goes on while the last frames are encoded. A few frames
// wait at most; add blocks when more would.
class FrameFiles {
public:
    FrameFiles();
    ~FrameFiles();
    FrameFiles(const FrameFiles&) = delete;
    FrameFiles& operator=(const FrameFiles&) = delete;

    // path is where the picture goes; shownAs names it in a problem. False
    // once a frame before failed, with that problem in error.
    bool add(Image picture, std::string path, std::string shownAs, std::string& error);
    // Waits for every frame; false with the first problem.
    bool finish(std::string& error);

private:
    struct Job {
        Image picture;
        std::string path;
        std::string shownAs;
    };
    void run();

    static constexpr size_t kMaxWaiting = 4;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Job> mJobs;
    bool mBusy = false;
    bool mStopping = false;
    std::string mProblem;
    std::thread mThread;
};

}  // namespace host
