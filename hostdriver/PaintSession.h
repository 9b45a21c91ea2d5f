#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hostdriver/SceneDriver.h"
#include "hostdriver/UndoHistory.h"

namespace hostkit {

// A live painting: every event reaches the scene stamped with the number
// of the frame it comes before and goes into the history. A step back or
// forward is a replay: the scene is started afresh as it was at the
// session's start and the session as it now stands is played into it, as
// fast as the frames draw, up to the frame the live session had reached;
// painting goes on from there. Since the effect counts time in frames and
// its randomness comes from a seeded generator, the replay paints exactly
// what a render of the recording paints.
class PaintSession {
public:
    // Starts the scene afresh as at the session's start (its size,
    // pictures, seed and parameters), in the GL context current now.
    using Restart = std::function<bool(std::string& error)>;

    PaintSession(SceneDriver& driver, Restart restart)
        : mDriver(driver), mRestart(std::move(restart)) {}

    long frame() const { return mFrame; }
    const UndoHistory& history() const { return mHistory; }

    // The event, at the current frame, to the scene and into the history.
    void deliver(GestureEvent event);
    // Into the history only: what the owner did to the scene itself (a
    // context it replaced).
    void record(GestureEvent event);
    // One frame of the scene; true while it wants more.
    bool drawFrame();

    // A step back or forward in the history. A touch or hover still going
    // on ends first (and is then what the step back takes). False with
    // nothing to do. The canvas follows at the next catchUp, so that steps
    // taken together (a key held down, several presses between two
    // frames) cost one replay.
    bool undo();
    bool redo();
    // The replay the steps since the last one call for: true when it ran,
    // false when none was due or, with error set, when the scene could not
    // be started again.
    bool catchUp(std::string& error);
    bool replayDue() const { return mReplayDue; }
    // What the last replay drew to catch up.
    long replayedFrames() const { return mReplayed; }

    // A new start: the scene was started afresh by the owner, the history
    // begins again at frame 0.
    void startedAfresh();

private:
    bool replay(std::string& error);

    SceneDriver& mDriver;
    Restart mRestart;
    UndoHistory mHistory;
    long mFrame = 0;
    long mReplayed = 0;
    bool mReplayDue = false;
};

}  // namespace hostkit
