/*
 * Keeps a mask with one bit for each texture unit a pass binds, so that end() can unbind just
 * those: units 0 and 3 give mask 9.
 */
#include "kivcommon/render/gl/PassTextures.h"

#include <GLES2/gl2.h>

namespace Lumora {
namespace render {

void blendReplacing() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
}

void PassTextures::bind(int unit, unsigned name) {
    // The mask has 32 bits; for a unit outside it nothing is bound or recorded.
    if (unit < 0 || unit > 31) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, name);
    mUnits |= 1u << unit;
    // A bind after end() needs another end(), which would otherwise return early.
    mEnded = false;
}

void PassTextures::end() {
    if (mEnded) return;
    for (int unit = 31; unit >= 0; --unit) {
        if (!(mUnits & (1u << unit))) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    mUnits = 0;
    mEnded = true;
}

}  // namespace render
}  // namespace Lumora
