#pragma once

#include <vector>

#include "hostdriver/SceneEvent.h"

namespace hostkit {

// The events of a painting session in the order they reached the scene,
// grouped into the steps a user takes back one at a time: a touch from
// down to up (either set of touches), a hovering pen from enter to exit, a
// fade-out, a reset. Everything else (a new size, a background refresh, a
// lost context, a brush change) belongs to no step and is never taken back:
// it changed the painting's conditions, not the painting.
class UndoHistory {
public:
    // The next event, in order. An event that starts a step ends a step
    // still open and forgets every step that was taken back, as a new
    // stroke after an undo does in any editor.
    void record(const GestureEvent& event);

    // A touch or a hover that has not ended yet.
    bool stepOpen() const { return mOpen >= 0; }
    // The event that ends the open step where its last event was; only
    // while a step is open.
    GestureEvent closingEvent(long frame) const;

    bool canUndo() const { return !mDone.empty(); }
    bool canRedo() const { return !mUndone.empty(); }
    // The last finished step is taken back, or the last one taken back is
    // brought back; false when there is none, or while a step is open.
    bool undo();
    bool redo();

    // The session as it stands: every event but those of steps taken back.
    std::vector<GestureEvent> events() const;

private:
    struct Entry {
        GestureEvent event;
        int step;  // -1: no step
    };
    void forgetUndone();

    std::vector<Entry> mEntries;
    std::vector<int> mDone;    // finished steps, oldest first
    std::vector<int> mUndone;  // steps taken back, the latest last
    int mOpen = -1;
    int mNextStep = 0;
};

}  // namespace hostkit
