/*
 * Encodes frames as PNG in memory and writes them to disk on one worker thread, in the order they
 * were added. add puts a job in a bounded queue, run takes it out, encodes and writes it without
 * holding the lock, and finish waits until nothing is queued or in work. The queue, the flags and
 * the first problem are shared under one mutex. That problem is never cleared, so after a failure
 * each later add and finish reports it.
 */
#include "host/FrameFiles.h"

#include <png.h>

#include <cstring>

#include "host/Files.h"

namespace host {
namespace {

struct PngBuffer {
    std::vector<uint8_t>* bytes;
};

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* buffer = static_cast<PngBuffer*>(png_get_io_ptr(png));
    buffer->bytes->insert(buffer->bytes->end(), data, data + length);
}

// Nothing to do: appendPng has already put the bytes in the vector.
void flushPng(png_structp) {}

}  // namespace

bool encodeFramePng(const Image& image, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Also reached with png null, which libpng accepts here.
        png_destroy_write_struct(&png, nullptr);
        error = "cannot encode PNG: out of memory";
        return false;
    }
    // Made before setjmp, so that a jump back finds it intact and the return frees it.
    std::vector<uint8_t> row(size_t(image.width) * 3);
    PngBuffer buffer{&bytes};
    // libpng reports its errors by longjmp; nothing here owns anything
    // that the jump would skip but the structs, released below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "cannot encode PNG";
        return false;
    }
    png_set_write_fn(png, &buffer, appendPng, flushPng);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* p = image.at(0, y);
        // Drops the alpha byte: pixel 2 is read from byte 8 and written to byte 6.
        for (int x = 0; x < image.width; ++x)
            std::memcpy(&row[size_t(x) * 3], p + size_t(x) * 4, 3);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

FrameFiles::FrameFiles() = default;

FrameFiles::~FrameFiles() {
    {
        // A run that ends without finish has failed: what waits is not written.
        std::lock_guard<std::mutex> lock(mMutex);
        mJobs.clear();
        mStopping = true;
    }
    mChanged.notify_all();
    // A frame already taken from the queue is still finished; the join waits for it because run
    // uses the members.
    if (mThread.joinable()) mThread.join();
}

bool FrameFiles::add(Image picture, std::string path, std::string shownAs, std::string& error) {
    // A run without frame pictures starts no thread.
    if (!mThread.joinable()) mThread = std::thread([this] { run(); });
    std::unique_lock<std::mutex> lock(mMutex);
    // Up to four jobs wait besides the one being encoded. A problem also ends the wait, so that a
    // failed run does not leave the caller blocked.
    mChanged.wait(lock, [this] { return mJobs.size() < kMaxWaiting || !mProblem.empty(); });
    if (!mProblem.empty()) {
        error = mProblem;
        return false;
    }
    mJobs.push_back({std::move(picture), std::move(path), std::move(shownAs)});
    lock.unlock();
    // add, finish and run wait on the same condition variable for different things, so all are
    // woken.
    mChanged.notify_all();
    return true;
}

bool FrameFiles::finish(std::string& error) {
    std::unique_lock<std::mutex> lock(mMutex);
    // mBusy counts because a job leaves mJobs before its file is written.
    mChanged.wait(lock, [this] { return (mJobs.empty() && !mBusy) || !mProblem.empty(); });
    if (!mProblem.empty()) {
        error = mProblem;
        return false;
    }
    return true;
}

void FrameFiles::run() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [this] { return !mJobs.empty() || mStopping; });
        // An empty queue at this point means that mStopping ended the wait.
        if (mJobs.empty()) return;
        Job job = std::move(mJobs.front());
        mJobs.pop_front();
        mBusy = true;
        lock.unlock();
        mChanged.notify_all();
        std::vector<uint8_t> bytes;
        std::string problem;
        bool ok = encodeFramePng(job.picture, bytes, problem);
        if (ok && !writeWholeFile(job.path, bytes, problem)) {
            ok = false;
            problem = "cannot write '" + job.shownAs + "': " + problem;
        }
        lock.lock();
        mBusy = false;
        if (!ok && mProblem.empty()) mProblem = problem;
        // A failed run writes no more frames.
        if (!ok) mJobs.clear();
        mChanged.notify_all();
    }
}

}  // namespace host
