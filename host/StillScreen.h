#pragma once

#include "host/Image.h"

namespace host {

// Whether the screen has stopped changing once the gestures are through.
// A scene may ask for frames that draw the same picture (a fade-out over
// an empty canvas waits out its delay that way), and nothing but a new
// drop can change the picture then. With no gesture left, the only drop
// that can still come is a hovering pen's, and it comes within 30 frames
// of the canvas going empty; a picture unchanged for longer stays so.
class StillScreen {
public:
    static constexpr long kStillFrames = 31;

    // The picture of frame; true once it is the same as the frames before
    // it for kStillFrames frames in a row.
    bool take(long frame, const Image& picture);
    // The first frame of the unchanged run.
    long since() const { return mSince; }

private:
    Image mLast;
    long mSince = -1;
    long mRun = 0;
};

}  // namespace host
