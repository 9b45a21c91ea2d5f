// The background renderer: the picture registered under a name, drawn
// opaque across the caller's viewport.
//   1. draw() flushes the drops put off in the frame's notes (FrameNotes,
//      rule 1), as every renderer does before it draws.
//   2. It resolves the picture, uploading it if need be, and draws it.

#include "engine/LMDrawBackground.h"

#include <GLES2/gl2.h>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/background/BackgroundGL.h"
#include "kivcommon/render/background/BackgroundShaders.h"
#include "kivcommon/render/frame/FrameNotes.h"
#include "kivcommon/render/gl/PassTextures.h"

namespace Lumora {

bool LMDrawBackground::GL::prepare() {
    if (!program.name) {
        if (!program.ensure("LMDrawBackground", vertexSource, fragmentSource,
                            background::kAttributes, 1)) {
            return false;
        }
        glUseProgram(program.name);
        glUniform1i(glGetUniformLocation(program.name, "uTexture"), 0);
    }
    return quad.ensure();
}

LMDrawBackground::LMDrawBackground() : mGL(new GL) {
    mGL->vertexSource = background::kVertexShader;
    mGL->fragmentSource = background::kFragmentShader;
}

LMDrawBackground::~LMDrawBackground() {
    mGL->program.release();
    mGL->quad.release();
    delete mGL;
}

void LMDrawBackground::initialize(float width, float height) {
    LMIRenderer::initialize(width, height);
}

void LMDrawBackground::draw() {
    LMIRenderer::draw();
    // Whatever this pass reads holds the drops drawn before it.
    render::FrameNotes::current().flush();
    // Resolving may upload, and so rebind, before anything of ours is bound.
    const unsigned texture = resolveTexture(mTextureName.c_str(), nullptr, nullptr);
    if (texture == 0) return;
    GL& gl = *mGL;
    if (!gl.prepare()) return;

    glUseProgram(gl.program.name);
    render::PassTextures textures;
    render::blendReplacing();
    textures.bind(0, texture);
    gl.quad.draw(0);
}

void LMDrawBackground::setTexture(const char* name) {
    mTextureName = name ? name : "";
    // Uploads now, if it must, rather than in the middle of a frame.
    resolveTexture(mTextureName.c_str(), nullptr, nullptr);
}

void LMDrawBackground::resizeSurface(float width, float height) { resize(width, height); }

void LMDrawBackground::contextChanged() {
    mGL->program.forget();
    mGL->quad.forget();
}

}  // namespace Lumora
