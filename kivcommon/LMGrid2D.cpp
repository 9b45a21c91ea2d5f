/*
 * Describes a regular 2D grid by its resolution, its extent and the spacing derived from them, and
 * counts the samples it has at a given kind of location. setGrid is where the spacing is worked
 * out; the getters only hand out stored values. Counts are computed in 64 bits and then clamped to
 * the range of int.
 */
#include "engine/LMGrid2D.h"

#include <climits>
#include <cstdint>

namespace Lumora {
namespace {

// Sample counts are reported as int; a grid too large for that reports
// INT_MAX rather than overflowing.
int saturate(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    // setGrid stores a negative resolution as given; it counts as no samples here.
    if (value < 0) return 0;
    return static_cast<int>(value);
}

}  // namespace

LMGrid2D::LMGrid2D() { reset(); }

LMGrid2D::~LMGrid2D() {}

void LMGrid2D::getResolution(int& nx, int& ny) const {
    nx = mNx;
    ny = mNy;
}

void LMGrid2D::getDimension(double& dx, double& dy) const {
    dx = mDx;
    dy = mDy;
}

void LMGrid2D::getSpacing(double& hx, double& hy) const {
    hx = mHx;
    hy = mHy;
}

LMInt2 LMGrid2D::resolution() const { return LMInt2{mNx, mNy}; }

LMDouble2 LMGrid2D::dimension() const { return LMDouble2{mDx, mDy}; }

LMDouble2 LMGrid2D::spacing() const { return LMDouble2{mHx, mHy}; }

// Nodes are numbered row by row, mNx to a row, and the four corners come in order around the cell.
// With mNx = 4, cell (1, 2) gives 9, 10, 14, 13. The array must have room for four.
void LMGrid2D::getNodesOfCell(const int& i, const int& j, int* nodes) const {
    if (!nodes) return;
    const int64_t row = mNx;
    const int64_t base = static_cast<int64_t>(j) * row + i;
    nodes[0] = static_cast<int>(base);
    nodes[1] = static_cast<int>(base + 1);
    nodes[2] = static_cast<int>(base + 1 + row);
    nodes[3] = static_cast<int>(base + row);
}

void LMGrid2D::reset() {
    mNx = 0;
    mNy = 0;
    mDx = 0.0;
    mDy = 0.0;
    mHx = 0.0;
    mHy = 0.0;
}

void LMGrid2D::setGrid(const int& nx, const int& ny, const double& dx, const double& dy) {
    mNx = nx;
    mNy = ny;
    mDx = dx;
    mDy = dy;
    // An axis without cells gets spacing 0 rather than a division by zero.
    mHx = nx > 0 ? dx / nx : 0.0;
    mHy = ny > 0 ? dy / ny : 0.0;
}

int LMGrid2D::countX(int location) const {
    switch (location) {
        case kLocationNode:
        case kLocationFaceY:
        case kLocationEdgeX:
            return saturate(mNx);
        case kLocationFaceX:
        case kLocationEdgeY:
        case kLocationCorner:
            // These locations have one more sample along x than the resolution: a 4 by 3 grid has
            // 5 * 3 = 15 at kLocationFaceX and 5 * 4 = 20 at kLocationCorner. Widening before the
            // addition keeps INT_MAX + 1 from overflowing.
            return saturate(int64_t{mNx} + 1);
        default:
            return 0;
    }
}

int LMGrid2D::countY(int location) const {
    switch (location) {
        case kLocationNode:
        case kLocationFaceX:
        case kLocationEdgeY:
            return saturate(mNy);
        case kLocationFaceY:
        case kLocationEdgeX:
        case kLocationCorner:
            return saturate(int64_t{mNy} + 1);
        default:
            return 0;
    }
}

int LMGrid2D::count(int location) const {
    return saturate(int64_t{countX(location)} * countY(location));
}

}  // namespace Lumora
