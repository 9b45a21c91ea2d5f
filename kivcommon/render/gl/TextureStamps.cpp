#include "kivcommon/render/gl/TextureStamps.h"

#include <EGL/egl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kivcommon/render/gl/ContextTag.h"

namespace Lumora {
namespace render {
namespace {

// The engine's labels: this prefix and the generation in decimal.
constexpr char kPrefix[] = "kivcommon notes #";
constexpr int kLabelSize = 48;

bool hasExtension(const char* name) {
    const char* const all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(all, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == all || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

void TextureStamps::prepare() {
    if (mPrepared) return;
    mPrepared = true;
    if (!hasExtension("GL_KHR_debug")) return;
    // Entry points of GLES 2 extensions come from EGL, as untyped pointers
    // that must be given their own type before they are called.
    auto label = reinterpret_cast<PFNGLOBJECTLABELKHRPROC>(eglGetProcAddress("glObjectLabelKHR"));
    auto get =
        reinterpret_cast<PFNGLGETOBJECTLABELKHRPROC>(eglGetProcAddress("glGetObjectLabelKHR"));
    if (!label || !get) return;
    mLabel = label;
    mGetLabel = get;
}

uint64_t TextureStamps::generation(unsigned texture) {
    prepare();
    // A name with no object behind it would be a GL error to ask about.
    if (!mGetLabel || texture == 0 || glIsTexture(texture) != GL_TRUE) return 0;
    char label[kLabelSize] = {};
    GLsizei length = 0;
    mGetLabel(GL_TEXTURE, texture, kLabelSize, &length, label);
    const size_t prefix = sizeof(kPrefix) - 1;
    if (length <= static_cast<int>(prefix) || std::strncmp(label, kPrefix, prefix) != 0) return 0;
    // The digits are the engine's own; anything else is not its label.
    char* end = nullptr;
    const unsigned long long value = std::strtoull(label + prefix, &end, 10);
    return end && *end == '\0' ? static_cast<uint64_t>(value) : 0;
}

uint64_t TextureStamps::stamp(unsigned texture) {
    prepare();
    if (!mLabel || texture == 0 || glIsTexture(texture) != GL_TRUE) return 0;
    if (const uint64_t known = generation(texture)) return known;
    GLsizei length = 0;
    char label[kLabelSize] = {};
    mGetLabel(GL_TEXTURE, texture, kLabelSize, &length, label);
    if (length != 0) return 0;
    const uint64_t made = nextSerial();
    std::snprintf(label, sizeof(label), "%s%llu", kPrefix, static_cast<unsigned long long>(made));
    mLabel(GL_TEXTURE, texture, -1, label);
    return made;
}

}  // namespace render
}  // namespace Lumora
