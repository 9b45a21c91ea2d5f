/*
 * Counts consecutive pictures equal to the one kept; if the picture of frame 10 never changes,
 * take returns true from frame 41.
 */
#include "host/StillScreen.h"

namespace host {

bool StillScreen::take(long frame, const Image& picture) {
    const bool same = !mLast.empty() && mLast.width == picture.width &&
                      mLast.height == picture.height && mLast.rgba == picture.rgba;
    if (same) {
        ++mRun;
    } else {
        mLast = picture;
        mSince = frame;
        mRun = 0;
    }
    return mRun >= kStillFrames;
}

}  // namespace host
