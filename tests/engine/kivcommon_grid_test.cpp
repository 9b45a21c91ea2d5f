/*
 * Checks LMGrid2D's arithmetic on plain values, with no GL context. Each test sizes a grid through
 * setGrid, then reads back what the grid derives from it: spacing, counts for a location code, or
 * the indices of a cell's corners. The limits matter as much as the ordinary case: empty and
 * negative resolutions must count as zero, and results too large for an int must stop at INT_MAX.
 */
#include <climits>

#include <gtest/gtest.h>

#include "engine/LMGrid2D.h"

namespace {

using Lumora::LMGrid2D;

struct CountCase {
    int location;
    int x;
    int y;
};

TEST(Grid2D, CountsFollowTheLocationCode) {
    LMGrid2D grid;
    grid.setGrid(4, 3, 2.0, 1.5);
    // For 4 by 3 cells a code adds one to x, to y, to both or to neither; the codes expected to
    // have no points, 1013 and 1022 at the ends among them, count zero.
    const CountCase cases[] = {
        {1014, 4, 3}, {1015, 5, 3}, {1016, 4, 4}, {1017, 0, 0}, {1018, 4, 4},
        {1019, 5, 3}, {1020, 0, 0}, {1021, 5, 4}, {1013, 0, 0}, {1022, 0, 0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(grid.countX(c.location), c.x);
        EXPECT_EQ(grid.countY(c.location), c.y);
        EXPECT_EQ(grid.count(c.location), c.x * c.y);
    }
    EXPECT_EQ(grid.secondResX(), 5);
    EXPECT_EQ(grid.secondResY(), 4);
}

TEST(Grid2D, SetGridStoresResolutionDimensionAndSpacing) {
    LMGrid2D grid;
    grid.setGrid(4, 3, 2.0, 1.5);
    int nx = 0, ny = 0;
    double dx = 0, dy = 0, hx = 0, hy = 0;
    grid.getResolution(nx, ny);
    grid.getDimension(dx, dy);
    grid.getSpacing(hx, hy);
    EXPECT_EQ(nx, 4);
    EXPECT_EQ(ny, 3);
    EXPECT_DOUBLE_EQ(dx, 2.0);
    EXPECT_DOUBLE_EQ(dy, 1.5);
    EXPECT_DOUBLE_EQ(hx, 0.5);
    EXPECT_DOUBLE_EQ(hy, 0.5);
    EXPECT_EQ(grid.resolution().x, 4);
    EXPECT_EQ(grid.resolution().y, 3);
    EXPECT_DOUBLE_EQ(grid.dimension().y, 1.5);
    EXPECT_DOUBLE_EQ(grid.spacing().x, 0.5);
}

TEST(Grid2D, EmptyResolutionGivesZeroSpacingAndCounts) {
    LMGrid2D grid;
    grid.setGrid(0, 3, 2.0, 1.5);
    EXPECT_DOUBLE_EQ(grid.spacing().x, 0.0);
    EXPECT_DOUBLE_EQ(grid.spacing().y, 0.5);
    EXPECT_EQ(grid.count(1014), 0);
    // Negative sizes must be clamped before multiplying, since -2 times -2 would otherwise count
    // 4.
    grid.setGrid(-2, -2, 1.0, 1.0);
    EXPECT_EQ(grid.count(1014), 0);
    EXPECT_EQ(grid.count(1021), 0);
    EXPECT_DOUBLE_EQ(grid.spacing().y, 0.0);
}

TEST(Grid2D, HugeGridsSaturateInsteadOfOverflowing) {
    LMGrid2D grid;
    grid.setGrid(INT_MAX, 2, 1.0, 1.0);
    EXPECT_EQ(grid.count(1014), INT_MAX);
    EXPECT_EQ(grid.countX(1015), INT_MAX);
    EXPECT_EQ(grid.secondResX(), INT_MAX);
    // Each side fits an int, but the product, 4,900,000,000, does not.
    grid.setGrid(70000, 70000, 1.0, 1.0);
    EXPECT_EQ(grid.count(1014), INT_MAX);
    grid.setGrid(46340, 46340, 1.0, 1.0);  // 46340^2 still fits
    EXPECT_EQ(grid.count(1014), 46340 * 46340);
}

TEST(Grid2D, NodesOfCellRunCounterClockwiseOnTheNodeLattice) {
    LMGrid2D grid;
    grid.setGrid(5, 4, 1.0, 1.0);
    int nodes[4] = {-1, -1, -1, -1};
    // A row is the 5 given to setGrid, so (2, 1) is 1 * 5 + 2 = 7 and (3, 2) is 2 * 5 + 3 = 13.
    grid.getNodesOfCell(2, 1, nodes);
    EXPECT_EQ(nodes[0], 7);   // (2, 1)
    EXPECT_EQ(nodes[1], 8);   // (3, 1)
    EXPECT_EQ(nodes[2], 13);  // (3, 2)
    EXPECT_EQ(nodes[3], 12);  // (2, 2)
}

TEST(Grid2D, ResetAndConstructionLeaveAnEmptyGrid) {
    LMGrid2D fresh;
    EXPECT_EQ(fresh.resolution().x, 0);
    EXPECT_DOUBLE_EQ(fresh.dimension().x, 0.0);
    LMGrid2D grid;
    grid.setGrid(4, 3, 2.0, 1.5);
    grid.reset();
    int nx = -1, ny = -1;
    grid.getResolution(nx, ny);
    EXPECT_EQ(nx, 0);
    EXPECT_EQ(ny, 0);
    EXPECT_DOUBLE_EQ(grid.dimension().y, 0.0);
    EXPECT_DOUBLE_EQ(grid.spacing().x, 0.0);
    EXPECT_EQ(grid.count(1014), 0);
}

}  // namespace
