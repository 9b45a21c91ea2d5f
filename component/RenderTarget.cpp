/*
 * Creates textures, and deletes GL objects only while the context they were made in is current,
 * clearing the stored names either way.
 */
#include "component/RenderTarget.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

uint32_t createLinearTexture(int width, int height, uint32_t format, const void* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter needs mipmaps, so with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Three RGB pixels take 9 bytes a row; at the default alignment of 4, GL would step 12.
    if (pixels) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    return name;
}

void RenderTarget::release() {
    if (context == eglGetCurrentContext()) {
        if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
        if (texture != 0) glDeleteTextures(1, &texture);
        if (renderbuffer != 0) glDeleteRenderbuffers(1, &renderbuffer);
    }
    forget();
}

void releaseTexture(uint32_t& name, void*& context) {
    if (name != 0 && context == eglGetCurrentContext()) {
        const GLuint texture = name;
        glDeleteTextures(1, &texture);
    }
    // With the name zeroed, a second call deletes nothing.
    name = 0;
    context = nullptr;
}
