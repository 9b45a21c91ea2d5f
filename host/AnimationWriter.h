#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Image.h"

struct WebPAnimEncoder;

namespace host {

// An animated WebP, which browsers play: frames of one size at a steady
// rate, looping, the last frame held for a while before the loop restarts.
class AnimationWriter {
public:
    AnimationWriter() = default;
    ~AnimationWriter();
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    // Whether an animation of width x height can be written; if not, error
    // says why in one line. Asked before the first frame is drawn.
    static bool fits(int width, int height, std::string& error);
    bool begin(int width, int height, double framesPerSecond, std::string& error);
    // frame must have the size given to begin.
    bool add(const Image& frame, std::string& error);
    // The file's bytes; the writer is spent afterwards.
    bool finish(int holdMilliseconds, std::vector<uint8_t>& bytes, std::string& error);

    // Frames added so far, and after finish the frames the file holds.
    int frames() const { return mFrames; }
    int storedFrames() const { return mStoredFrames; }
    // How long one loop plays, in milliseconds, the hold included.
    int durationMilliseconds(int holdMilliseconds) const {
        return timestamp(mFrames) + holdMilliseconds;
    }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    int timestamp(int frame) const;

    WebPAnimEncoder* mEncoder = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    double mFramesPerSecond = 30.0;
    int mFrames = 0;
    int mStoredFrames = 0;
};

}  // namespace host
