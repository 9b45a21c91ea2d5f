#include "ReferencePass.h"

#include <cstdio>
#include <vector>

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

// The most precise float the GL has: on Mesa's llvmpipe it is also the
// fastest, since lower precision there adds conversions.
const char* const kFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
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

GLuint compile(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "reference pass: %s shader: %s\n",
                     stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

int scaled(int side, float scale) {
    const int s = static_cast<int>(static_cast<float>(side) * scale);
    return s < 1 ? 1 : s;
}

}  // namespace

ReferencePass::Inputs ReferencePass::makeInputs(int width, int height, float advectScale,
                                              float radialScale) {
    Inputs inputs;
    inputs.background = makeBackground(width, height);
    inputs.density = makeBackground(scaled(width, advectScale), scaled(height, advectScale));
    inputs.alpha = makeBackground(scaled(width, radialScale), scaled(height, radialScale));
    return inputs;
}

bool ReferencePass::create(int width, int height, const Inputs& inputs) {
    release();
    mWidth = width;
    mHeight = height;
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertex);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragment);
    if (vertex && fragment) {
        mProgram = glCreateProgram();
        glAttachShader(mProgram, vertex);
        glAttachShader(mProgram, fragment);
        glLinkProgram(mProgram);
        GLint linked = 0;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        if (!linked) {
            glDeleteProgram(mProgram);
            mProgram = 0;
        }
    }
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!mProgram) return false;

    mPosition = glGetAttribLocation(mProgram, "aPosition");
    glUseProgram(mProgram);
    glUniform1i(glGetUniformLocation(mProgram, "uBackground"), 0);
    glUniform1i(glGetUniformLocation(mProgram, "uDensity"), 1);
    glUniform1i(glGetUniformLocation(mProgram, "uAlpha"), 2);
    glUseProgram(0);

    const GLfloat quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenBuffers(1, &mQuad);
    glBindBuffer(GL_ARRAY_BUFFER, mQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const Picture* pictures[3] = {&inputs.background, &inputs.density, &inputs.alpha};
    for (int k = 0; k < 3; ++k)
        mTextures[k].name = makeTexture(pictures[k]->width, pictures[k]->height, pictures[k]->rgba);
    return true;
}

void ReferencePass::draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, mWidth, mHeight);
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
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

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
