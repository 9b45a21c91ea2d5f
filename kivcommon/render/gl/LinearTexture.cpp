/*
 * Sets up 2D textures through whatever is bound to GL_TEXTURE_2D; createLinearTexture() binds a
 * new name and runs the other two on it.
 */
#include "kivcommon/render/gl/LinearTexture.h"

#include <GLES2/gl2.h>

namespace Lumora {
namespace render {

void setLinearClamp() {
    // GL's default minifying filter reads mipmaps, so a texture with level 0 alone would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void uploadLevel0(int width, int height, unsigned format, const void* pixels) {
    // An RGB row of 3 texels is 9 bytes; GL's default alignment of 4 would step 12.
    if (pixels) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, pixels);
}

unsigned createLinearTexture(int width, int height, unsigned format, const void* pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, name);
    setLinearClamp();
    uploadLevel0(width, height, format, pixels);
    return name;
}

}  // namespace render
}  // namespace Lumora
