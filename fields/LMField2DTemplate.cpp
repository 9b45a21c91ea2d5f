/*
 * Stores one value per grid sample and sizes that storage whenever the grid is set. The override
 * of set repeats the base checks, sets up the grid, takes the counts and only then allocates from
 * mCount. Reset drops the values along with the counts.
 */
#include "fields/LMField2DTemplate.h"

template <typename T>
LMField2DTemplate<T>::LMField2DTemplate() {
    LMField2DTemplate::reset();
}

template <typename T>
LMField2DTemplate<T>::~LMField2DTemplate() {
    LMField2DTemplate::reset();
    // The clear in reset keeps the vector's capacity; swapping with an empty temporary gives the
    // memory back.
    std::vector<T>().swap(mValues);
}

template <typename T>
Lumora::LMInt2 LMField2DTemplate<T>::resolution() const {
    Lumora::LMInt2 res;
    res.x = mResX;
    res.y = mResY;
    return res;
}

template <typename T>
void LMField2DTemplate<T>::reset() {
    mValues.clear();
    LMField2DBase::reset();
}

template <typename T>
bool LMField2DTemplate<T>::set(const int& nx, const int& ny, const double& dx, const double& dy,
                               const int& location) {
    if (nx < 1 || ny < 1 || countsOverflow(nx, ny)) {
        reportError("Error@LMField2DTemplate::set(): Invalid resolution.");
        return false;
    }
    if (!(dx > 0.0) || !(dy > 0.0)) {
        reportError("Error@LMField2DTemplate::set(): Invalid dimension.");
        return false;
    }
    setGrid(nx, ny, dx, dy);
    // The base part reports the locations it does not know; its answer is
    // not ours, as the template stores values at more locations.
    setLocation(location);
    switch (location) {
        case Lumora::kLocationNode:
        case Lumora::kLocationFaceX:
        case Lumora::kLocationFaceY:
        case Lumora::kLocationEdgeX:
        case Lumora::kLocationEdgeY:
        case Lumora::kLocationCorner:
            // Face and edge counts are taken only here, since setLocation returns without them.
            takeCounts(location);
            // Overwrites old values even when the size is unchanged; a negative count gives an
            // empty vector.
            mValues.assign(static_cast<std::size_t>(mCount > 0 ? mCount : 0), T());
            return true;
        default:
            reportError("Error@LMField2DTemplate::set(): Invalid m_Location.");
            return false;
    }
}

// Member definitions live in this source file, so another T needs its own instantiation here.
template class LMField2DTemplate<float>;
template class LMField2DTemplate<Vec2f>;
