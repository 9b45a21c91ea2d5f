/*
 * Sets up a grid and caches the sample counts for one sample location. The five-argument set
 * refuses bad sizes before it touches the grid, then calls setGrid and setLocation in that order,
 * because takeCounts reads its numbers back from the grid. Here only node and corner locations are
 * accepted.
 */
#include "fields/LMField2DBase.h"

#include <climits>
#include <cstdint>
#include <iostream>

LMField2DBase::LMField2DBase() { LMField2DBase::reset(); }

LMField2DBase::~LMField2DBase() = default;

void LMField2DBase::reset() {
    mCount = 0;
    mResX = 0;
    mResY = 0;
    Lumora::LMGrid2D::reset();
}

bool LMField2DBase::set(const int& nx, const int& ny, const double& dx, const double& dy,
                        const int& location) {
    if (nx < 1 || ny < 1 || countsOverflow(nx, ny)) {
        reportError("Error@LMField2DBase::set(): Invalid resolution.");
        return false;
    }
    // Written as "not greater" so that a NaN dimension is refused too.
    if (!(dx > 0.0) || !(dy > 0.0)) {
        reportError("Error@LMField2DBase::set(): Invalid dimension.");
        return false;
    }
    setGrid(nx, ny, dx, dy);
    return setLocation(location);
}

bool LMField2DBase::set(const Lumora::LMInt2& res, const Lumora::LMDouble2& dim,
                        const int& location) {
    // This call is virtual, so on a LMField2DTemplate it runs that class's override and sizes the
    // values too.
    return set(res.x, res.y, dim.x, dim.y, location);
}

bool LMField2DBase::setLocation(int location) {
    if (location == Lumora::kLocationNode || location == Lumora::kLocationCorner) {
        takeCounts(location);
        return true;
    }
    reportError("Error@LMField2DBase::set(): Invalid m_Location.");
    return false;
}

void LMField2DBase::takeCounts(int location) {
    mCount = Lumora::LMGrid2D::count(location);
    mResX = countX(location);
    mResY = countY(location);
}

// Widening comes before the product: nx = ny = 46340 gives 46341 * 46341 = 2147488281, above a
// 32-bit INT_MAX, and is refused.
bool LMField2DBase::countsOverflow(int nx, int ny) {
    // The largest location has (nx + 1) x (ny + 1) samples.
    return (static_cast<int64_t>(nx) + 1) * (static_cast<int64_t>(ny) + 1) > INT_MAX;
}

void LMField2DBase::reportError(const char* text) { std::cout << text << std::endl; }
