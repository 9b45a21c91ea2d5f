#pragma once

#include <cstdint>

// One blot of paint. Positions are surface pixels from the bottom-left corner.
struct Drop {
    float baseSize = 0.0f;
    float startSize = 0.0f;
    float radius = 0.0f;
    float alpha = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    bool fixedMask = false;
    uint32_t maskIndex = 0;
};
