#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>

#include "HeadlessGL.h"

namespace testsupport {
namespace {

// Errors the callback reported since the last poll: GL keeps only the
// first of them for glGetError, so a poll after them finds nothing new.
int gReportedByCallback = 0;
GLErrorCheck gMode = GLErrorCheck::Polling;

const char* errorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "unknown GL error";
    }
}

void GL_APIENTRY onDebugMessage(GLenum source, GLenum type, GLuint, GLenum, GLsizei,
                                const GLchar* message, const void*) {
    if (source != GL_DEBUG_SOURCE_API_KHR || type != GL_DEBUG_TYPE_ERROR_KHR) return;
    ++gReportedByCallback;
    ADD_FAILURE() << "GL error: " << message;
}

bool hasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t length = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + length, name)) {
        const bool starts = p == all || p[-1] == ' ';
        const bool ends = p[length] == '\0' || p[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

GLErrorCheck watchGLErrors(bool forcePolling) {
    // Errors from before the watch belong to no test.
    while (glGetError() != GL_NO_ERROR) {}
    gReportedByCallback = 0;
    gMode = GLErrorCheck::Polling;
    auto callback = reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKKHRPROC>(
        eglGetProcAddress("glDebugMessageCallbackKHR"));
    auto control = reinterpret_cast<PFNGLDEBUGMESSAGECONTROLKHRPROC>(
        eglGetProcAddress("glDebugMessageControlKHR"));
    if (!hasExtension("GL_KHR_debug") || !callback || !control) return gMode;
    if (forcePolling) {
        glDisable(GL_DEBUG_OUTPUT_KHR);
        callback(nullptr, nullptr);
        return gMode;
    }
    // The errors of API calls only: drivers also report performance hints,
    // and shader compilers report their errors as messages of the same type,
    // which the renderers log and handle themselves.
    control(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    control(GL_DEBUG_SOURCE_API_KHR, GL_DEBUG_TYPE_ERROR_KHR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    callback(onDebugMessage, nullptr);
    glEnable(GL_DEBUG_OUTPUT_KHR);
    // At the call, so that the failure's stack names the culprit.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
    gMode = GLErrorCheck::DebugCallback;
    return gMode;
}

void checkGLErrors(const char* where) {
    const bool reported = gReportedByCallback > 0;
    gReportedByCallback = 0;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (gMode == GLErrorCheck::DebugCallback && reported) continue;
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", e);
        ADD_FAILURE() << "GL error " << errorName(e) << " (" << code << ") " << where
                      << (gMode == GLErrorCheck::DebugCallback ? ", missed by the debug callback"
                                                               : "");
    }
}

}  // namespace testsupport
