#include "hostdriver/PaintSession.h"

namespace hostkit {

void PaintSession::deliver(GestureEvent event) {
    event.frame = mFrame;
    mDriver.deliver(event);
    mHistory.record(event);
}

void PaintSession::record(GestureEvent event) {
    event.frame = mFrame;
    mHistory.record(event);
}

bool PaintSession::drawFrame() {
    ++mFrame;
    return mDriver.drawFrame();
}

void PaintSession::startedAfresh() {
    mHistory = UndoHistory();
    mFrame = 0;
    mReplayed = 0;
    mReplayDue = false;
}

bool PaintSession::undo() {
    if (mHistory.stepOpen()) deliver(mHistory.closingEvent(mFrame));
    if (!mHistory.undo()) return false;
    mReplayDue = true;
    return true;
}

bool PaintSession::redo() {
    if (mHistory.stepOpen()) deliver(mHistory.closingEvent(mFrame));
    if (!mHistory.redo()) return false;
    mReplayDue = true;
    return true;
}

bool PaintSession::catchUp(std::string& error) {
    if (!mReplayDue) return false;
    mReplayDue = false;
    return replay(error);
}

bool PaintSession::replay(std::string& error) {
    if (!mRestart(error)) return false;
    const std::vector<GestureEvent> events = mHistory.events();
    size_t next = 0;
    auto deliverDue = [&](long frame) {
        for (; next < events.size() && events[next].frame <= frame; ++next) {
            // The replay runs in the context that is current now; the
            // painting outlives a lost context, so there is nothing to redo.
            if (events[next].kind != GestureKind::ContextLost) mDriver.deliver(events[next]);
        }
    };
    for (long frame = 0; frame < mFrame; ++frame) {
        deliverDue(frame);
        mDriver.drawFrame();
    }
    // Events of the frame the live session is about to draw.
    deliverDue(mFrame);
    mReplayed = mFrame;
    return true;
}

}  // namespace hostkit
