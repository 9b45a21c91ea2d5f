/*
 * Defines the three 4x4 matrices that all drawables share, each starting as the identity.
 */
#include "engine/Drawable.h"

namespace zo {

#define KIV_IDENTITY_4X4 \
    { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }

float Drawable::mIdentityMatrix[16] = KIV_IDENTITY_4X4;
float Drawable::mProjectionMatrix[16] = KIV_IDENTITY_4X4;
float Drawable::mViewMatrix[16] = KIV_IDENTITY_4X4;

#undef KIV_IDENTITY_4X4

}  // namespace zo
