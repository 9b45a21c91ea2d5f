#include "support/BenchGL.h"

#include <GLES2/gl2.h>

namespace bench {

void finishWithPixelRead() {
    unsigned char pixel[4];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

std::string rendererString() {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        BenchGL gl(16, 16);
        if (!gl.ok()) return "no GL context (" + gl.error() + ")";
        return rendererString();
    }
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    std::string out = renderer ? reinterpret_cast<const char*>(renderer) : "unknown renderer";
    if (version) out += std::string(", ") + reinterpret_cast<const char*>(version);
    return out;
}

}  // namespace bench
