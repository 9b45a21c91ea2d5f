#pragma once

// The plug-in's scene classes and the host's independent view of them
// (hostkit/HostScene.h) must agree field by field on every data model the
// plug-in is built for: included by the native tests and by the web build,
// which has no test runner of its own, so a drift fails to compile.

#include <cstddef>

#include "hostkit/HostScene.h"
#include "scene/WaterColorScene.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
#define EXPECT_SAME_FIELD(classField, hostField)                                                \
    static_assert(offsetof(SceneBase, classField) == offsetof(hostkit::SceneFields, hostField), \
                  #classField " is not where the host looks for it");                           \
    static_assert(sizeof(SceneBase::classField) == sizeof(hostkit::SceneFields::hostField),     \
                  #classField " does not have the host's size")
EXPECT_SAME_FIELD(mTextures, textures);
EXPECT_SAME_FIELD(mNameMap, nameMap);
EXPECT_SAME_FIELD(mWidth, width);
EXPECT_SAME_FIELD(mHeight, height);
EXPECT_SAME_FIELD(mHostWords0, hostWords0);
EXPECT_SAME_FIELD(mAspect, aspect);
EXPECT_SAME_FIELD(mHostWords1, hostWords1);
EXPECT_SAME_FIELD(mHostFlags, hostFlags);
EXPECT_SAME_FIELD(mHostWords2, hostWords2);
EXPECT_SAME_FIELD(mAnimationManager, animationManager);
EXPECT_SAME_FIELD(mModel, model);
EXPECT_SAME_FIELD(mDefaultTexture, defaultTexture);
EXPECT_SAME_FIELD(mBackgroundTexture, backgroundTexture);
EXPECT_SAME_FIELD(mTextureNames, textureNames);
EXPECT_SAME_FIELD(mContext, context);
EXPECT_SAME_FIELD(mRenderers, renderers);
EXPECT_SAME_FIELD(mTextureList, textureList);
EXPECT_SAME_FIELD(mShaders, shaders);
EXPECT_SAME_FIELD(mRecordList, recordList);
#undef EXPECT_SAME_FIELD
static_assert(sizeof(SceneBase) == sizeof(hostkit::SceneFields), "");
static_assert(offsetof(WaterColorScene, mComponent) == sizeof(hostkit::SceneFields),
              "the component pointer follows the base");
static_assert(sizeof(SceneBase::HostRecord) == 9 * 4, "");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
