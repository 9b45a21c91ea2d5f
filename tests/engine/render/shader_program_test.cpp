// Building the renderers' programs: failures logged once with their stage
// and info log, nothing left behind; numbers shared with C++ reaching the
// shader as the values they are.

#include "RendererRig.h"
#include "kivcommon/render/gl/QuadBuffer.h"

namespace {

TEST(ShaderProgram, BuildFailuresAreLoggedWithStageAndInfoLogAndLeaveNothing) {
    testsupport::HeadlessGL gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    const char* const vertex =
        "attribute vec2 aPosition; varying vec2 vUv;"
        "void main() { vUv = aPosition; gl_Position = vec4(aPosition, 0.0, 1.0); }";
    const char* const fragment =
        "precision mediump float; varying vec2 vUv;"
        "void main() { gl_FragColor = vec4(vUv, 0.0, 1.0); }";
    const char* const attributes[] = {"aPosition"};
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* expected;
    };
    const Case cases[] = {
        {"void main() { gl_Position = oops; }", fragment,
         "E/kiv.zo: Probe: vertex shader failed to compile: "},
        {vertex, "precision mediump float; void main() { gl_FragColor = 1; }",
         "E/kiv.zo: Probe: fragment shader failed to compile: "},
        // Compiles, but reads a varying the vertex stage never writes.
        {vertex,
         "precision mediump float; varying vec3 vMissing;"
         "void main() { gl_FragColor = vec4(vMissing, 1.0); }",
         "E/kiv.zo: Probe: program failed to link: "},
    };
    const GLObjectCount start = countGLObjects();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        platform::LogCapture log;
        EXPECT_EQ(Lumora::render::buildProgram("Probe", c.vertex, c.fragment, attributes, 1), 0u);
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0];
        ASSERT_EQ(line.compare(0, std::string(c.expected).size(), c.expected), 0) << line;
        EXPECT_GT(line.size(), std::string(c.expected).size()) << "the info log follows";
        EXPECT_EQ(countGLObjects(), start);
    }
    platform::LogCapture log;
    const unsigned program = Lumora::render::buildProgram("Probe", vertex, fragment, attributes, 1);
    EXPECT_NE(program, 0u);
    EXPECT_TRUE(log.lines().empty());
    // The shader objects go once linked; only the program stays.
    EXPECT_EQ(countGLObjects().shaders, start.shaders);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A number shared with C++ is written as a float literal GLSL takes, whole
// numbers too (GLSL ES 1.0 turns no int into a float), and the shader reads
// the value C++ holds.
class ShaderConstants : public testsupport::GLTest {};

TEST_F(ShaderConstants, LinesGiveTheShaderTheValuesCppHolds) {
    struct Case {
        double value;
        const char* line;
    };
    const Case cases[] = {
        {0.06, "const float kValue = 0.06;\n"},  {0.5, "const float kValue = 0.5;\n"},
        {1.0, "const float kValue = 1.0;\n"},    {0.008, "const float kValue = 0.008;\n"},
        {1e-7, "const float kValue = 1e-07;\n"},
    };
    const char* const vertex =
        "attribute vec2 aPosition;"
        "void main() { gl_Position = vec4(aPosition, 0.0, 1.0); }";
    const char* const fragment = "void main() { gl_FragColor = vec4(kValue, 0.0, 0.0, 1.0); }";
    const char* const attributes[] = {"aPosition"};
    Lumora::render::QuadBuffer quad;
    ASSERT_TRUE(quad.ensure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Lumora::render::ShaderConstant constants[] = {{"kValue", c.value}};
        const std::string lines = Lumora::render::constantLines(constants);
        EXPECT_EQ(lines, c.line);
        platform::LogCapture log;
        const unsigned program =
            Lumora::render::buildProgram("Probe", vertex, fragment, attributes, 1, lines.c_str());
        ASSERT_NE(program, 0u) << (log.lines().empty() ? "" : log.lines()[0]);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 4, 4);
        glUseProgram(program);
        quad.draw(0);
        const std::vector<uint8_t> pixel = readPixels(1, 1, 1, 1);
        EXPECT_NEAR(pixel[0], c.value * 255.0, 1.0);
        glUseProgram(0);
        glDeleteProgram(program);
    }
    quad.release();
}

}  // namespace
