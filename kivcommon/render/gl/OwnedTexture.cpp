/*
 * Makes textures and framebuffers on first use and records the context each was made in. A name of
 * 0 means nothing is held; release() deletes only while the recorded context is current, but
 * clears the record either way. OwnedTarget joins the two: the size recorded in its texture
 * decides whether storage and attachment are made again or the framebuffer is just bound.
 */
#include "kivcommon/render/gl/OwnedTexture.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include "kivcommon/render/gl/LinearTexture.h"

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
        // Size 0 x 0 says that the new name has no storage yet. Whoever uploads level 0 records
        // the size, as OwnedTarget::bindOrCreate() does.
        width = 0;
        height = 0;
    }
    glBindTexture(GL_TEXTURE_2D, name);
    return true;
}

void OwnedTexture::release() {
    if (name != 0 && context == eglGetCurrentContext()) {
        GLuint texture = name;
        glDeleteTextures(1, &texture);
    }
    forget();
}

// Makes no GL call, so it also works with no context current.
void OwnedTexture::forget() {
    name = 0;
    context = nullptr;
    width = 0;
    height = 0;
}

bool OwnedFramebuffer::bind() {
    if (name == 0) {
        if (eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
        GLuint made = 0;
        glGenFramebuffers(1, &made);
        if (made == 0) return false;
        name = made;
        context = eglGetCurrentContext();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    return true;
}

bool OwnedFramebuffer::bindTo(unsigned texture) {
    // Texture 0 is refused before bind(), so the caller's framebuffer stays bound in that case.
    if (texture == 0 || !bind()) return false;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void OwnedFramebuffer::release() {
    if (name != 0 && context == eglGetCurrentContext()) {
        GLuint made = name;
        glDeleteFramebuffers(1, &made);
    }
    forget();
}

void OwnedFramebuffer::forget() {
    name = 0;
    context = nullptr;
}

bool OwnedTarget::bindOrCreate(int width, int height) {
    const unsigned before = framebuffer.name;
    if (width <= 0 || height <= 0 || !framebuffer.bind()) return false;
    // A framebuffer just made has no colour yet.
    if (framebuffer.name != before) texture.width = texture.height = 0;
    // A repeated size skips all of this and returns the stored result, so a size that came out
    // incomplete keeps returning false until the size changes or the target is released or
    // forgotten.
    if (texture.width != width || texture.height != height) {
        if (!texture.bindOrCreate()) return false;
        setLinearClamp();
        uploadLevel0(width, height, GL_RGBA, nullptr);
        texture.width = width;
        texture.height = height;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name,
                               0);
        // Left bound, the texture could be sampled by the very pass that draws into it, which GL
        // leaves undefined.
        glBindTexture(GL_TEXTURE_2D, 0);
        // Completeness changes only with the attachment. Checked here alone:
        // in WebGL a check is a synchronous round trip to the GPU process,
        // and the look layer binds its target every frame with paint.
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    return complete;
}

void OwnedTarget::release() {
    framebuffer.release();
    texture.release();
    complete = false;
}

void OwnedTarget::forget() {
    texture.forget();
    framebuffer.forget();
    complete = false;
}

}  // namespace render
}  // namespace Lumora
