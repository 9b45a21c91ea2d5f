#include "component/KeptTarget.h"

#include <GLES2/gl2.h>

#include <cstddef>

void KeptTarget::read(const RenderTarget& target, int32_t w, int32_t h) {
    if (target.framebuffer == 0 || w < 1 || h < 1) {
        discard();
        return;
    }
    rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
    width = w;
    height = h;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    // Rows of RGBA bytes are always a multiple of four long; the alignment
    // is set anyway, as someone else may have left another.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool KeptTarget::write(const RenderTarget& target, int32_t w, int32_t h) const {
    if (target.texture == 0 || !holds(w, h)) return false;
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void KeptTarget::discard() {
    std::vector<uint8_t>().swap(rgba);
    width = 0;
    height = 0;
}
