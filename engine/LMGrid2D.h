#pragma once

#include "KivExport.h"

namespace Lumora {

struct LMInt2 {
    int x = 0;
    int y = 0;
};

struct LMDouble2 {
    double x = 0.0;
    double y = 0.0;
};

// Sample location codes of a grid.
enum LMGridLocation : int {
    kLocationNode = 1014,   // nx x ny
    kLocationFaceX = 1015,  // (nx + 1) x ny
    kLocationFaceY = 1016,  // nx x (ny + 1)
    kLocationUnused17 = 1017,
    kLocationEdgeX = 1018,  // nx x (ny + 1)
    kLocationEdgeY = 1019,  // (nx + 1) x ny
    kLocationUnused20 = 1020,
    kLocationCorner = 1021,  // (nx + 1) x (ny + 1)
};

// A regular 2D grid of nx x ny cells over a domain of dx x dy.
class KIV_API LMGrid2D {
public:
    LMGrid2D();
    virtual ~LMGrid2D();  // slots 0, 1

    virtual void getResolution(int& nx, int& ny) const;       // slot 2
    virtual void getDimension(double& dx, double& dy) const;  // slot 3
    virtual void getSpacing(double& hx, double& hy) const;    // slot 4
    virtual LMInt2 resolution() const;                        // slot 5
    virtual LMDouble2 dimension() const;                      // slot 6
    virtual LMDouble2 spacing() const;                        // slot 7
    // The four node indices of cell (i, j), counter-clockwise from (i, j).
    virtual void getNodesOfCell(const int& i, const int& j, int* nodes) const;  // slot 8
    virtual void reset();                                                       // slot 9

    void setGrid(const int& nx, const int& ny, const double& dx, const double& dy);

    // Samples along x, along y and in total for a location code; 0 for a
    // code the grid does not know.
    int countX(int location) const;
    int countY(int location) const;
    int count(int location) const;
    // The second per-axis resolution: the number of faces along each axis.
    int secondResX() const { return countX(kLocationCorner); }
    int secondResY() const { return countY(kLocationCorner); }

protected:
    int mNx = 0;
    int mNy = 0;
    double mDx = 0.0;
    double mDy = 0.0;
    double mHx = 0.0;
    double mHy = 0.0;
};

}  // namespace Lumora
