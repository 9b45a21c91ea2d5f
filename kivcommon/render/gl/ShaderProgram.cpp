/*
 * Turns GLSL source into linked programs and logs what went wrong when that fails.
 * ShaderProgram::ensure() calls buildProgram() at most once until release() or forget(), and
 * buildProgram() takes each stage through compileStage() before linking. Constants shared with C++
 * enter as text from constantLines(), placed ahead of the fragment source. Failure travels upwards
 * as the name 0, with the objects made on the way deleted at each step.
 */
#include "kivcommon/render/gl/ShaderProgram.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace Lumora {
namespace render {
namespace {

// GLSL ES gives fragment shaders no default precision for floats, so without this a source that
// declares none would not compile.
const char* const kFragmentPrecision =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision highp float;\n"
    "#else\n"
    "precision mediump float;\n"
    "#endif\n";

// Shaders and programs have separate query calls in GL, so isProgram must match the kind of
// object.
std::vector<char> infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The reported length counts the closing zero, so 0 or 1 means an empty log. At least one zero
    // byte is kept, which lets callers print data() as a string in every case.
    std::vector<char> text(length > 1 ? static_cast<std::size_t>(length) : 1, '\0');
    if (length > 1) {
        if (isProgram) {
            glGetProgramInfoLog(object, length, nullptr, text.data());
        } else {
            glGetShaderInfoLog(object, length, nullptr, text.data());
        }
    }
    return text;
}

GLuint compileStage(const char* label, GLenum stage, const char* source, const char* constants) {
    const char* stageName = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
    GLuint shader = glCreateShader(stage);
    if (shader == 0) {
        __android_log_print(platform::kLogError, platform::kLogTag,
                            "%s: cannot create the %s shader", label, stageName);
        return 0;
    }
    // Every fragment shader starts from the one precision prefix: high where
    // the driver has it, which on a software rasteriser is also the faster.
    // The constants it shares with C++ come next, before anything of its own.
    const char* const sources[] = {kFragmentPrecision, constants ? constants : "", source};
    // GL joins the three strings into one source. As the prefix comes first, a fragment source
    // cannot bring its own #version line, which has to precede everything else.
    if (stage == GL_FRAGMENT_SHADER) {
        glShaderSource(shader, 3, sources, nullptr);
    } else {
        // Vertex shaders have a default float precision in GLSL ES, so they go in as they are, and
        // constants are not used for this stage.
        glShaderSource(shader, 1, &source, nullptr);
    }
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        std::vector<char> log = infoLog(shader, false);
        __android_log_print(platform::kLogError, platform::kLogTag,
                            "%s: %s shader failed to compile: %s", label, stageName, log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// For a constant named kEdge with value 2 the line is "const float kEdge = 2.0;". A count of 0
// gives an empty string, which adds nothing to a shader.
std::string constantLines(const ShaderConstant* constants, int count) {
    std::string lines;
    for (int k = 0; k < count; ++k) {
        // Nine significant digits give back the float GLSL keeps; a value
        // written as a whole number needs a point to be a float literal.
        char value[32];
        std::snprintf(value, sizeof value, "%.9g", constants[k].value);
        std::string literal = value;
        // 2 prints as "2" and becomes "2.0"; 0.5 has its point already, and 1e-05 is a float
        // literal through its exponent.
        if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
        lines += "const float ";
        lines += constants[k].name;
        lines += " = " + literal + ";\n";
    }
    return lines;
}

unsigned buildProgram(const char* label, const char* vertexSource, const char* fragmentSource,
                      const char* const* attributes, int attributeCount,
                      const char* fragmentConstants) {
    if (!vertexSource || !fragmentSource) {
        __android_log_print(platform::kLogError, platform::kLogTag, "%s: shader source missing",
                            label);
        return 0;
    }
    GLuint vertex = compileStage(label, GL_VERTEX_SHADER, vertexSource, nullptr);
    if (vertex == 0) return 0;
    GLuint fragment = compileStage(label, GL_FRAGMENT_SHADER, fragmentSource, fragmentConstants);
    if (fragment == 0) {
        // The vertex stage has compiled by now and no program owns it yet, so it is deleted here.
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    if (program == 0) {
        __android_log_print(platform::kLogError, platform::kLogTag, "%s: cannot create the program",
                            label);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    for (int i = 0; i < attributeCount; ++i) {
        // Locations take effect at the next link, so they must be bound before glLinkProgram().
        // Callers can then use an attribute's index in the array as its location without asking
        // GL.
        glBindAttribLocation(program, static_cast<GLuint>(i), attributes[i]);
    }
    glLinkProgram(program);
    // The program keeps what it needs; the shader objects are not wanted
    // any more either way.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        // The log is read before the program is deleted, since it goes with it.
        std::vector<char> log = infoLog(program, true);
        __android_log_print(platform::kLogError, platform::kLogTag,
                            "%s: program failed to link: %s", label, log.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool ShaderProgram::ensure(const char* label, const char* vertexSource, const char* fragmentSource,
                           const char* const* attributes, int attributeCount,
                           const char* fragmentConstants) {
    // Once built, the arguments are ignored: other sources passed later do not change the program.
    if (name != 0) return true;
    // Having no current context is not recorded as a failure, so a later call with one still tries
    // to build.
    if (failed || eglGetCurrentContext() == EGL_NO_CONTEXT) return false;
    name = buildProgram(label, vertexSource, fragmentSource, attributes, attributeCount,
                        fragmentConstants);
    if (name == 0) {
        failed = true;
        return false;
    }
    context = ContextTag::current();
    return true;
}

void ShaderProgram::release() {
    if (name != 0 && context.isCurrent()) {
        // A program in use is only flagged for deletion and would outlive us.
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        if (static_cast<GLuint>(current) == name) glUseProgram(0);
        glDeleteProgram(name);
    }
    forget();
}

// Clearing failed as well lets the next ensure() try again after a failed build.
void ShaderProgram::forget() {
    name = 0;
    context = ContextTag{};
    failed = false;
}

}  // namespace render
}  // namespace Lumora
