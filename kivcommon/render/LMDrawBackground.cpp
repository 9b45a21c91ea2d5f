/*
 * Paints one registered texture across the bound target, opaque and unblended. setTexture keeps
 * only the name; draw looks it up again on every call, so a texture registered later under that
 * name is picked up. The program and quad are built by the first draw that finds a texture, not at
 * construction.
 */
#include "engine/LMDrawBackground.h"

#include <GLES2/gl2.h>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/frame/FrameNotes.h"
#include "kivcommon/render/gl/PassTextures.h"
#include "kivcommon/render/RendererGL.h"

namespace Lumora {
namespace {

// Corners at -1 and 1 map to 0 and 1, so a full quad shows the whole texture.
const char* const kVertexShader = R"(
attribute vec2 aPosition;
varying vec2 vUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// Alpha is fixed at 1, so the texture's own transparency never reaches the target.
const char* const kFragmentShader = R"(
uniform sampler2D uTexture;
varying vec2 vUv;
void main() {
    gl_FragColor = vec4(texture2D(uTexture, vUv).rgb, 1.0);
}
)";

const char* const kAttributes[] = {"aPosition"};

}  // namespace

bool LMDrawBackground::GL::prepare() {
    if (!program.name) {
        if (!program.ensure("LMDrawBackground", vertexSource, fragmentSource, kAttributes, 1)) {
            return false;
        }
        glUseProgram(program.name);
        // Unit 0 is where draw binds the texture; the program keeps this value, so setting it once
        // is enough.
        glUniform1i(glGetUniformLocation(program.name, "uTexture"), 0);
    }
    return quad.ensure();
}

LMDrawBackground::LMDrawBackground() : mGL(new GL) {
    mGL->vertexSource = kVertexShader;
    mGL->fragmentSource = kFragmentShader;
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
    // With no texture to show, the target keeps what it held.
    if (texture == 0) return;
    GL& gl = *mGL;
    if (!gl.prepare()) return;

    glDisable(GL_BLEND);
    glUseProgram(gl.program.name);
    render::PassTextures textures;
    textures.bind(0, texture);
    gl.quad.draw(0);
}

void LMDrawBackground::setTexture(const char* name) {
    mTextureName = name ? name : "";
    // Uploads now, if it must, rather than in the middle of a frame.
    resolveTexture(mTextureName.c_str(), nullptr, nullptr);
}

void LMDrawBackground::resizeSurface(float width, float height) {
    resize(width, height);
}

void LMDrawBackground::contextChanged() {
    // Names from the lost context could belong to other objects in the new one, so they are
    // dropped, not released.
    mGL->program.forget();
    mGL->quad.forget();
}

}  // namespace Lumora
