#pragma once

#include <cstddef>
#include <vector>

#include "LMField2DBase.h"
#include "Vec2f.h"

// A field with one value of type T per sample, row by row.
template <typename T>
class LMField2DTemplate : public LMField2DBase {
public:
    LMField2DTemplate();
    ~LMField2DTemplate() override;

    Lumora::LMInt2 resolution() const override;  // slot 5
    void reset() override;                       // slot 9
    bool set(const int& nx, const int& ny, const double& dx, const double& dy,
             const int& location) override;  // slot 10
    using LMField2DBase::set;                // slot 11

    T& at(int i, int j) { return mValues[static_cast<std::size_t>(j) * mResX + i]; }
    const T& at(int i, int j) const { return mValues[static_cast<std::size_t>(j) * mResX + i]; }
    std::vector<T>& values() { return mValues; }
    const std::vector<T>& values() const { return mValues; }

private:
    std::vector<T> mValues;
};

// The two fields the library uses are instantiated once, in LMField2DTemplate.cpp.
extern template class LMField2DTemplate<float>;
extern template class LMField2DTemplate<Vec2f>;
