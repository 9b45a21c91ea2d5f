/*
 * A pair of floats that starts as the zero vector.
 */
#pragma once

struct Vec2f {
    float x = 0.0f;
    float y = 0.0f;
};
