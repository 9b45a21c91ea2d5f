/*
 * Ends a timed stretch of GL work by waiting for its pixels, and describes the renderer behind the
 * numbers, from its GL strings and from the thread names in /proc.
 */
#include "support/BenchGL.h"

#include <GLES2/gl2.h>
#include <dirent.h>

#include <fstream>

namespace bench {

void finishWithPixelRead() {
    unsigned char pixel[4];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

int rasterizerThreads() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    int count = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        // Compares the first nine characters only, so llvmpipe-0 and llvmpipe-12 both count.
        if (std::getline(comm, name) && name.compare(0, 9, "llvmpipe-") == 0) ++count;
    }
    closedir(tasks);
    return count;
}

std::string rendererString() {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        BenchGL gl(16, 16);
        if (!gl.ok()) return "no GL context (" + gl.error() + ")";
        // With gl's context now current, the nested call takes the path below, and its string is
        // built before gl is destroyed.
        return rendererString();
    }
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    std::string out = renderer ? reinterpret_cast<const char*>(renderer) : "unknown renderer";
    if (version) out += std::string(", ") + reinterpret_cast<const char*>(version);
    return out;
}

}  // namespace bench
