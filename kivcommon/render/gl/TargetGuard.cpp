/*
 * Records GL bindings so that code which moves them can put them back. BoundTarget holds a
 * framebuffer with its viewport, to be bound again or compared; TextureBindingGuard does its work
 * by scope.
 */
#include "kivcommon/render/gl/TargetGuard.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace Lumora {
namespace render {

BoundTarget BoundTarget::current() {
    BoundTarget t;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // GL hands names out as GLint; they are never negative.
    t.framebuffer = static_cast<unsigned>(framebuffer);
    glGetIntegerv(GL_VIEWPORT, t.viewport);
    return t;
}

void BoundTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

bool BoundTarget::operator==(const BoundTarget& o) const {
    return framebuffer == o.framebuffer && std::equal(viewport, viewport + 4, o.viewport);
}

TextureBindingGuard::TextureBindingGuard() {
    mActive = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &mActive);
    // This reads the binding of the active unit alone; textures bound to other units meanwhile are
    // not restored.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &mBound);
}

TextureBindingGuard::~TextureBindingGuard() {
    // The unit comes first, because glBindTexture() acts on whichever unit is active.
    glActiveTexture(static_cast<GLenum>(mActive));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mBound));
}

}  // namespace render
}  // namespace Lumora
