/*
 * Draws one textured full-screen quad as a yardstick for frame times. makeInputs generates the
 * three pictures, create turns them into textures beside the program and the quad, and draw may
 * then run any number of times until release. The texture units tie the parts together: a
 * picture's index in create is its unit in draw and the value of its sampler uniform. All but
 * makeInputs need the GL context current, the destructor included.
 */
#include "ReferencePass.h"

#include "kivcommon/render/gl/LinearTexture.h"
#include "kivcommon/render/gl/ShaderProgram.h"

namespace bench {
namespace {

const char* const kVertex = R"(
attribute vec2 aPosition;
varying vec2 vUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// Built through the engine's helper, so it gets the renderers' precision
// prefix: the most precise float the GL has, which on Mesa's llvmpipe is
// also the fastest.
const char* const kFragment = R"(
uniform sampler2D uBackground;
uniform sampler2D uDensity;
uniform sampler2D uAlpha;
varying vec2 vUv;
void main() {
    vec4 bg = texture2D(uBackground, vUv);
    vec4 density = texture2D(uDensity, vUv);
    float alpha = texture2D(uAlpha, vUv).a;
    gl_FragColor = vec4(mix(bg.rgb, bg.rgb * density.rgb, alpha), 1.0);
}
)";

int scaled(int side, float scale) {
    const int s = static_cast<int>(static_cast<float>(side) * scale);
    return s < 1 ? 1 : s;
}

}  // namespace

ReferencePass::Inputs ReferencePass::makeInputs(int width, int height, float advectScale,
                                                float radialScale) {
    Inputs inputs;
    inputs.background = hostkit::makeBackground(width, height);
    inputs.density =
        hostkit::makeBackground(scaled(width, advectScale), scaled(height, advectScale));
    inputs.alpha = hostkit::makeBackground(scaled(width, radialScale), scaled(height, radialScale));
    return inputs;
}

bool ReferencePass::create(int width, int height, const Inputs& inputs) {
    // Lets create run again on the same object without leaking the earlier GL names.
    release();
    mWidth = width;
    mHeight = height;
    const char* const attributes[] = {"aPosition"};
    mProgram = Lumora::render::buildProgram("reference pass", kVertex, kFragment, attributes, 1);
    if (!mProgram) return false;

    mPosition = 0;
    glUseProgram(mProgram);
    // glUniform1i acts on the program in use, hence the glUseProgram around these three.
    glUniform1i(glGetUniformLocation(mProgram, "uBackground"), 0);
    glUniform1i(glGetUniformLocation(mProgram, "uDensity"), 1);
    glUniform1i(glGetUniformLocation(mProgram, "uAlpha"), 2);
    glUseProgram(0);

    const GLfloat quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenBuffers(1, &mQuad);
    glBindBuffer(GL_ARRAY_BUFFER, mQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Same order as the sampler units set above; swapping two entries would feed the wrong picture
    // to a sampler.
    const hostkit::Picture* pictures[3] = {&inputs.background, &inputs.density, &inputs.alpha};
    for (int k = 0; k < 3; ++k) {
        mTextures[k].name = Lumora::render::createLinearTexture(
            pictures[k]->width, pictures[k]->height, GL_RGBA, pictures[k]->rgba.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void ReferencePass::draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, mWidth, mHeight);
    // The shader does the mixing itself and writes alpha 1, so blending would only add cost.
    glDisable(GL_BLEND);
    glUseProgram(mProgram);
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, mTextures[unit].name);
    }
    glBindBuffer(GL_ARRAY_BUFFER, mQuad);
    glEnableVertexAttribArray(static_cast<GLuint>(mPosition));
    glVertexAttribPointer(static_cast<GLuint>(mPosition), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(static_cast<GLuint>(mPosition));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Counts down so that unit 0 is the active one when the pass ends.
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

// Names are zeroed as they go, so a second call does nothing.
void ReferencePass::release() {
    if (mProgram) glDeleteProgram(mProgram);
    mProgram = 0;
    if (mQuad) glDeleteBuffers(1, &mQuad);
    mQuad = 0;
    for (Texture& t : mTextures) {
        if (t.name) glDeleteTextures(1, &t.name);
        t.name = 0;
    }
}

}  // namespace bench
