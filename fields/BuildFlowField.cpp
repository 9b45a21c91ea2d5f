#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "fields/FlowField.h"

namespace {

// The field is set up to exactly resX x resY samples and stores them all.
template <typename T>
bool holdsGrid(const LMField2DTemplate<T>& field, int resX, int resY) {
    return resX > 0 && resY > 0 && field.resX() == resX && field.resY() == resY &&
           static_cast<int64_t>(field.count()) == static_cast<int64_t>(resX) * resY &&
           field.values().size() == static_cast<size_t>(field.count());
}

template <typename T>
void zeroValues(LMField2DTemplate<T>& field) {
    std::fill(field.values().begin(), field.values().end(), T());
}

void uploadFlowTexture(uint32_t& texture, void*& context, int width, int height,
                       const uint8_t* rgb) {
    releaseTexture(texture, context);
    texture = createLinearTexture(width, height, GL_RGB, rgb);
    context = texture != 0 ? eglGetCurrentContext() : nullptr;
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

void WaterColorComponent::buildFlowField(const char* name) {
    Lumora::LMTextureColor* colour =
        Lumora::LMTextureManager::getInstancePtr()->getTextureColor(name);
    bool built = false;
    // Filled with the brightness and flow where the picture is there to
    // build from, left empty when only the flow is computed again.
    FlowField::NoFillVector<uint8_t> rgb;
    // Larger sides cannot be turned into grid sizes without overflow.
    if (colour != nullptr && colour->width <= FlowField::kMaxPictureSide &&
        colour->height <= FlowField::kMaxPictureSide) {
        const int width = colour->width;
        const int height = colour->height;
        mFlowSizeX = static_cast<float>(width);
        mFlowSizeY = static_cast<float>(height);
        mFlowResX = FlowField::gridResolution(width);
        mFlowResY = FlowField::gridResolution(height);
        const double sizeX = mFlowSizeX;
        const double sizeY = mFlowSizeY;
        const bool keptBrightness = colour->pixels == nullptr && width >= 1 && height >= 1 &&
                                    holdsGrid(mBrightnessField, mFlowResX, mFlowResY);
        if (keptBrightness) {
            // The colours went with an earlier build, but the brightness it
            // kept is the picture: the flow can follow a new orientation.
            if (mFlowField.set(mFlowResX, mFlowResY, sizeX, sizeY, Lumora::kLocationNode) &&
                holdsGrid(mFlowField, mFlowResX, mFlowResY)) {
                FlowField::computeFlow(mBrightnessField.values().data(), mFlowResX, width, height,
                                       mSurfaceWidth, mSurfaceHeight, mFlowField.values().data());
                built = true;
            }
        } else {
            const bool brightnessSet =
                mBrightnessField.set(mFlowResX, mFlowResY, sizeX, sizeY, Lumora::kLocationNode);
            const bool flowSet =
                mFlowField.set(mFlowResX, mFlowResY, sizeX, sizeY, Lumora::kLocationNode);
            // A successful set leaves every value zero already; a failed one
            // leaves the earlier values, which must not survive the build.
            if (!brightnessSet) zeroValues(mBrightnessField);
            if (!flowSet) zeroValues(mFlowField);
            if (brightnessSet && flowSet && colour->pixels != nullptr &&
                colour->bytesPerPixel >= 3 && holdsGrid(mBrightnessField, mFlowResX, mFlowResY) &&
                holdsGrid(mFlowField, mFlowResX, mFlowResY)) {
                rgb.resize(3 * mFlowField.values().size());
                FlowField::buildInto(colour->pixels, width, height, colour->bytesPerPixel,
                                     mSurfaceWidth, mSurfaceHeight,
                                     mBrightnessField.values().data(), mFlowField.values().data(),
                                     rgb.data());
                built = true;
            }
            if (colour->pixels != nullptr) {
                delete[] colour->pixels;
                colour->pixels = nullptr;
            }
        }
    }

    // Every branch writes every byte.
    if (built) {
        if (rgb.empty()) {
            const size_t count = mFlowField.values().size();
            rgb.resize(3 * count);
            FlowField::encode(mFlowField.values().data(), count, rgb.data());
        }
    } else {
        // No flow: a neutral texture of the grid the flow field still holds,
        // or of one texel, and never more bytes than were built.
        zeroValues(mFlowField);
        if (!holdsGrid(mFlowField, mFlowField.resX(), mFlowField.resY())) {
            mFlowResX = 1;
            mFlowResY = 1;
        } else {
            mFlowResX = mFlowField.resX();
            mFlowResY = mFlowField.resY();
        }
        const size_t count = static_cast<size_t>(mFlowResX) * static_cast<size_t>(mFlowResY);
        rgb.resize(3 * count);
        FlowField::fillNeutral(rgb.data(), count);
    }
    uploadFlowTexture(mFlowTexture, mFlowTextureContext, mFlowResX, mFlowResY, rgb.data());
}
