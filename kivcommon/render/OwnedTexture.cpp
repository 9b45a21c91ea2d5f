/*
 * Makes a GL texture name on first use and remembers the EGL context it came from, so that it is
 * deleted only there.
 */
#include "kivcommon/render/OwnedTexture.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

namespace Lumora {
namespace render {

bool OwnedTexture::bindOrCreate() {
    if (name == 0) {
        if (eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        if (texture == 0) return false;
        name = texture;
        context = eglGetCurrentContext();
        width = 0;
        height = 0;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    return true;
}

void OwnedTexture::release() {
    // In another context the same number may name a different texture, so the name is then dropped
    // without a GL call.
    if (name != 0 && context == eglGetCurrentContext()) {
        GLuint texture = name;
        glDeleteTextures(1, &texture);
    }
    forget();
}

void OwnedTexture::forget() {
    name = 0;
    context = nullptr;
    width = 0;
    height = 0;
}

}  // namespace render
}  // namespace Lumora
