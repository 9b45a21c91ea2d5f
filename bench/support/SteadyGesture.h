#pragma once

#include <cstddef>
#include <vector>

class WaterColorComponent;

namespace bench {

// A finger that stays down and circles the middle of the surface, moving on
// only while fewer than the wanted number of drops are alive. Each step is
// between 2.5 % and 10 % of the surface width long, so each lays exactly one
// drop: the drops that dried are replaced and the count stays where it is.
class SteadyGesture {
public:
    SteadyGesture(int width, int height);

    // Touch down at the first point of the circle (lays one drop).
    void begin(WaterColorComponent& component);
    // Moves until the component holds `target` drops; the number of moves.
    int topUp(WaterColorComponent& component, size_t target);

    int points() const { return static_cast<int>(mX.size()); }

private:
    std::vector<int> mX;
    std::vector<int> mY;
    size_t mNext = 0;
};

size_t liveDrops(WaterColorComponent& component);

// Sizes the component's paint model as onInitScene would, without touching
// its renderers, and resets it, so that updates and touches run with no GL.
void sizeWithoutGL(WaterColorComponent& component, int width, int height);

}  // namespace bench
