#pragma once

#include <ctime>
#include <vector>

#include "engine/Animation.h"
#include "engine/IAnimationManager.h"

// The process-wide animation manager: a plain list of animations that the
// host registers; the list does not own them.
class AnimationManager final : public zo::IAnimationManager {
public:
    AnimationManager() = default;
    // Releases the list only: the animations belong to whoever registered them.
    ~AnimationManager() = default;

    bool anyActive() override;
    void stopAll() override;
    void update() override;

    // Seconds from start to current: the differences are taken as signed
    // 32-bit values and combined in single precision.
    static float frameTime(const timespec& start, const timespec& current);

    std::vector<zo::Animation*> mAnimations;
};

// Shared by every scene of the library, from load to unload.
extern AnimationManager gAnimationManager;
