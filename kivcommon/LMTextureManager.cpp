/*
 * Keeps textures registered by name and turns a name into a GL texture on demand. Registration
 * stores the caller's pixel pointer or texture id without touching the pixels in GL; the first
 * resolve in an EGL context uploads them and remembers the texture for that context. The caller's
 * pixels must therefore outlive registration for as long as a new upload may be needed. Colour
 * registrations also keep a flipped copy of their own. Everything hangs on one shared instance,
 * made by getInstancePtr and ended by ReleaseInstance.
 */
#include "engine/LMTextureManager.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <cstring>
#include <new>

#include "kivcommon/TextureRegistry.h"
#include "kivcommon/render/gl/ContextTag.h"
#include "kivcommon/render/gl/LinearTexture.h"

namespace Lumora {
namespace {

LMTextureManager* gInstance = nullptr;

void deleteUploads(TextureRegistration& entry) {
    // Only the current context's textures can be reached; the others go
    // with their contexts.
    auto own = entry.uploads.find(eglGetCurrentContext());
    if (own != entry.uploads.end() && own->second != 0) {
        GLuint name = own->second;
        glDeleteTextures(1, &name);
    }
    entry.uploads.clear();
}

bool hasPixels(const TextureRegistration& entry) {
    return entry.pixels && entry.width > 0 && entry.height > 0;
}

void setColorRecord(LMTextureColor& record, const void* pixels, int width, int height) {
    // The old copy goes first, so from here on a record without usable pixels holds null, though
    // its width and height are still set.
    delete[] record.pixels;
    record.pixels = nullptr;
    record.width = width;
    record.height = height;
    record.bytesPerPixel = 4;
    if (!pixels || width <= 0 || height <= 0) return;
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t rows = static_cast<size_t>(height);
    // Running out of memory leaves the record without pixels instead of throwing, so a reader must
    // check pixels and not just the size.
    record.pixels = new (std::nothrow) unsigned char[stride * rows];
    if (!record.pixels) return;
    // Registered pixels come bottom row first, as GL takes them; the colour
    // data reads as the picture does, top row first.
    const unsigned char* source = static_cast<const unsigned char*>(pixels);
    // With three rows, row 0 of the copy takes source row 2.
    for (size_t row = 0; row < rows; ++row)
        std::memcpy(record.pixels + row * stride, source + (rows - 1 - row) * stride, stride);
}

void freeColorRecord(LMTextureColor& record) {
    delete[] record.pixels;
    record.pixels = nullptr;
}

}  // namespace

// Textures are deleted through the current context, so the context that owns them should be
// current when the instance is released.
LMTextureManager::Impl::~Impl() {
    for (auto& entry : registrations) deleteUploads(entry.second);
    for (auto& color : colors) freeColorRecord(*color.second);
}

void LMTextureManager::Impl::registerTexture(TextureKind kind, const char* name, const void* pixels,
                                             unsigned textureId, int width, int height) {
    if (!name) return;
    // Each call with a name is logged, including one that replaces an earlier registration.
    calls.push_back(TextureRegistryCall{kind, name, pixels, textureId, width, height});

    TextureRegistration& entry = registrations[name];
    // The entry is the registry's record of its uploaded names, so they are deleted before it is
    // overwritten; afterwards they could no longer be found.
    deleteUploads(entry);
    entry = TextureRegistration{};
    entry.kind = kind;
    entry.pixels = kind == TextureKind::Id ? nullptr : pixels;
    // A caller's texture is kept apart from uploads, so deleteUploads never deletes it.
    entry.callerTexture = kind == TextureKind::Id ? textureId : 0;
    entry.width = width;
    entry.height = height;

    if (kind == TextureKind::Color) {
        // Registering the same name as a colour again refills the existing record, so a pointer
        // from getTextureColor stays valid while its pixels are replaced.
        std::unique_ptr<LMTextureColor>& record = colors[name];
        if (!record) record.reset(new LMTextureColor);
        setColorRecord(*record, pixels, width, height);
    } else {
        auto color = colors.find(name);
        // A name registered again as another kind loses its colour record, and pointers to that
        // record end here.
        if (color != colors.end()) {
            freeColorRecord(*color->second);
            colors.erase(color);
        }
    }
}

// The size is reported for a registered name even when the texture comes back as 0; an unknown
// name gives 0 for all three.
unsigned LMTextureManager::Impl::resolve(const std::string& name, int* width, int* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    auto found = registrations.find(name);
    if (found == registrations.end()) return 0;
    TextureRegistration& entry = found->second;
    if (width) *width = entry.width;
    if (height) *height = entry.height;
    // The caller's id is returned as it is, without asking which context is current.
    if (entry.kind == TextureKind::Id) return entry.callerTexture;

    void* context = eglGetCurrentContext();
    if (const unsigned uploaded = entry.uploadIn(context)) return uploaded;
    // Nothing is remembered on this path or after a failed upload, so a later call tries again.
    if (!hasPixels(entry) || context == EGL_NO_CONTEXT) return 0;

    const unsigned texture =
        render::createLinearTexture(entry.width, entry.height, GL_RGBA, entry.pixels);
    // The upload leaves texture 0 bound; an earlier binding is not restored.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (texture == 0) return 0;
    entry.uploads[context] = texture;
    return texture;
}

void LMTextureManager::Impl::forgetUploads() {
    // Names are dropped without a GL call, and pixel registrations upload afresh at their next
    // resolve.
    for (auto& entry : registrations) entry.second.uploads.clear();
}

LMTextureManager::LMTextureManager() : mImpl(new Impl) {}

LMTextureManager::~LMTextureManager() { delete mImpl; }

LMTextureManager* LMTextureManager::getInstancePtr() {
    if (!gInstance) gInstance = new LMTextureManager;
    return gInstance;
}

void LMTextureManager::ReleaseInstance() {
    // Deleting null does nothing, so a release without an instance is harmless. The next
    // getInstancePtr starts with an empty registry.
    delete gInstance;
    gInstance = nullptr;
}

void LMTextureManager::setTexture(const char* name, void* pixels, int width, int height) {
    mImpl->registerTexture(TextureKind::Pixels, name, pixels, 0, width, height);
}

void LMTextureManager::setTextureColor(const char* name, void* pixels, int width, int height) {
    mImpl->registerTexture(TextureKind::Color, name, pixels, 0, width, height);
}

void LMTextureManager::setTextureId(const char* name, unsigned glTextureId, int width, int height) {
    mImpl->registerTexture(TextureKind::Id, name, nullptr, glTextureId, width, height);
}

LMTextureColor* LMTextureManager::getTextureColor(const char* name) {
    if (!name) return nullptr;
    auto found = mImpl->colors.find(name);
    return found == mImpl->colors.end() ? nullptr : found->second.get();
}

void LMTextureManager::contextChanged() {
    mImpl->forgetUploads();
    // The current context may carry a dead one's handle: nothing tagged
    // with that handle before is the new context's.
    render::renewCurrentContext();
}

// Looking up a name does not create the instance: before the first getInstancePtr the answer is 0
// with size 0 by 0.
unsigned resolveTexture(const char* name, int* width, int* height) {
    if (!gInstance || !name) {
        if (width) *width = 0;
        if (height) *height = 0;
        return 0;
    }
    return gInstance->impl()->resolve(name, width, height);
}

LMTextureManager::Impl* currentTextureRegistry() { return gInstance ? gInstance->impl() : nullptr; }

// The result points into the registry, so it must not be kept past ReleaseInstance.
const TextureRegistration* findTextureRegistration(const char* name) {
    if (!gInstance || !name) return nullptr;
    const auto& registrations = gInstance->impl()->registrations;
    auto found = registrations.find(name);
    return found == registrations.end() ? nullptr : &found->second;
}

}  // namespace Lumora
