#pragma once

#include "engine/LMGrid2D.h"

// A grid that knows where its samples sit and how many there are.
class LMField2DBase : public Lumora::LMGrid2D {
public:
    LMField2DBase();
    ~LMField2DBase() override;

    void reset() override;  // slot 9
    virtual bool set(const int& nx, const int& ny, const double& dx, const double& dy,
                     const int& location);  // slot 10
    virtual bool set(const Lumora::LMInt2& res, const Lumora::LMDouble2& dim,
                     const int& location);  // slot 11

    int count() const { return mCount; }
    int resX() const { return mResX; }
    int resY() const { return mResY; }

protected:
    // The location-dependent part of set, after the grid has been set up.
    bool setLocation(int location);
    // Takes the sample counts of location from the grid.
    void takeCounts(int location);
    // A grid this large would overflow the sample counts of its locations.
    static bool countsOverflow(int nx, int ny);
    // One line on standard output, flushed at once.
    static void reportError(const char* text);

    int mCount = 0;
    int mResX = 0;
    int mResY = 0;
};
