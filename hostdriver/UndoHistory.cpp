/*
 * Files every recorded event in one list, tagged with the number of the step it belongs to, and
 * gives back the list without the steps taken back. record() assigns the numbers and moves a step
 * from open to finished; undo() and redo() only move a number between the finished and the undone
 * list. The events of an undone step therefore stay in place until the next step begins, when
 * forgetUndone() erases them for good.
 */
#include "hostdriver/UndoHistory.h"

#include <algorithm>

namespace hostkit {
namespace {

enum class Role { None, Opens, Continues, Closes, Alone };

// Touches of the two sets and a hovering pen each make their own strokes.
Role roleOf(GestureKind kind) {
    switch (kind) {
        case GestureKind::Down:
        case GestureKind::AltDown:
        case GestureKind::HoverEnter:
            return Role::Opens;
        case GestureKind::Move:
        case GestureKind::AltMove:
        case GestureKind::HoverMove:
            return Role::Continues;
        case GestureKind::Up:
        case GestureKind::AltUp:
        case GestureKind::HoverExit:
            return Role::Closes;
        case GestureKind::FadeOut:
        case GestureKind::Reset:
            return Role::Alone;
        default:
            return Role::None;
    }
}

}  // namespace

// Entries of no step carry -1, which is never in the undone list, so a resize recorded after an
// undo survives this.
void UndoHistory::forgetUndone() {
    if (mUndone.empty()) return;
    const std::vector<int> undone = mUndone;
    mUndone.clear();
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                  [&](const Entry& e) {
                                      return std::find(undone.begin(), undone.end(), e.step) !=
                                             undone.end();
                                  }),
                   mEntries.end());
}

void UndoHistory::record(const GestureEvent& event) {
    const Role role = roleOf(event.kind);
    if (role == Role::Opens || role == Role::Alone) {
        // An open step counts as finished here even though no closing event was recorded for it.
        if (mOpen >= 0) mDone.push_back(mOpen);
        mOpen = -1;
        // Erasing before the new entry goes in ends any redo. Numbers are not reused: after
        // undoing step 4 the next stroke may be step 5, never 4 again.
        forgetUndone();
        const int step = mNextStep++;
        mEntries.push_back({event, step});
        if (role == Role::Opens)
            mOpen = step;
        else
            mDone.push_back(step);
        return;
    }
    // A move or an end without a start (a pen that was already hovering when
    // the history began) belongs to no step: taking it back alone would
    // leave half a stroke.
    const bool inStep = mOpen >= 0 && (role == Role::Continues || role == Role::Closes);
    mEntries.push_back({event, inStep ? mOpen : -1});
    if (inStep && role == Role::Closes) {
        mDone.push_back(mOpen);
        mOpen = -1;
    }
}

GestureEvent UndoHistory::closingEvent(long frame) const {
    GestureEvent closing;
    // Searches from the newest entry and passes over those of other steps: after Down, Move,
    // RefreshBackground it is the Move whose position is taken.
    for (auto e = mEntries.rbegin(); e != mEntries.rend(); ++e) {
        if (e->step != mOpen) continue;
        closing = e->event;
        break;
    }
    switch (closing.kind) {
        case GestureKind::AltDown:
        case GestureKind::AltMove:
            closing.kind = GestureKind::AltUp;
            break;
        case GestureKind::HoverEnter:
        case GestureKind::HoverMove:
            closing.kind = GestureKind::HoverExit;
            break;
        default:
            closing.kind = GestureKind::Up;
            break;
    }
    closing.frame = frame;
    return closing;
}

bool UndoHistory::undo() {
    // An open step is in neither list, so undoing now would take back the stroke before it.
    if (mOpen >= 0 || mDone.empty()) return false;
    mUndone.push_back(mDone.back());
    mDone.pop_back();
    return true;
}

bool UndoHistory::redo() {
    if (mOpen >= 0 || mUndone.empty()) return false;
    mDone.push_back(mUndone.back());
    mUndone.pop_back();
    return true;
}

std::vector<GestureEvent> UndoHistory::events() const {
    std::vector<GestureEvent> out;
    out.reserve(mEntries.size());
    for (const Entry& e : mEntries) {
        // Filtering keeps the recorded order, so a step brought back returns to its old place
        // between the others.
        if (e.step < 0 || std::find(mUndone.begin(), mUndone.end(), e.step) == mUndone.end())
            out.push_back(e.event);
    }
    return out;
}

}  // namespace hostkit
