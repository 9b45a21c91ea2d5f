#pragma once

// The action codes the engine hands to a component's touchEvent: the
// Android platform's motion-event action values, which the engine passes
// on as the platform reports them.

#if defined(__ANDROID__)
#include <android/input.h>
#endif

namespace platform {

enum TouchAction : int {
    kTouchDown = 0,
    kTouchUp = 1,
    kTouchMove = 2,
    kHoverMove = 7,
    kHoverEnter = 9,
    kHoverExit = 10,
    kButtonPress = 11,
};

#if defined(__ANDROID__)
// Compared as int: the platform's values are an enum of their own, and GCC
// warns on comparing two enum types.
static_assert(int(kTouchDown) == AMOTION_EVENT_ACTION_DOWN &&
                  int(kTouchUp) == AMOTION_EVENT_ACTION_UP &&
                  int(kTouchMove) == AMOTION_EVENT_ACTION_MOVE &&
                  int(kHoverMove) == AMOTION_EVENT_ACTION_HOVER_MOVE &&
                  int(kHoverEnter) == AMOTION_EVENT_ACTION_HOVER_ENTER &&
                  int(kHoverExit) == AMOTION_EVENT_ACTION_HOVER_EXIT &&
                  int(kButtonPress) == AMOTION_EVENT_ACTION_BUTTON_PRESS,
              "the platform's motion-event actions");
#endif

}  // namespace platform
