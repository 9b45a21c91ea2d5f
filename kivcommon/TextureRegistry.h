#pragma once

// The texture registry's inner state, for the renderers and for tests.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/LMTextureManager.h"

namespace Lumora {

enum class TextureKind {
    Pixels,  // setTexture
    Color,   // setTextureColor
    Id,      // setTextureId
};

struct TextureRegistration {
    TextureKind kind = TextureKind::Pixels;
    // The caller's pixels (Pixels, Color); never freed here.
    const void* pixels = nullptr;
    // The caller's texture (Id); never deleted here.
    unsigned callerTexture = 0;
    int width = 0;
    int height = 0;
    // Textures uploaded from pixels, by the EGL context they live in.
    std::map<void*, unsigned> uploads;

    // The upload in context; 0 when there is none.
    unsigned uploadIn(void* context) const {
        auto found = uploads.find(context);
        return found == uploads.end() ? 0 : found->second;
    }
};

// One setTexture, setTextureColor or setTextureId call, as it arrived.
struct TextureRegistryCall {
    TextureKind op = TextureKind::Pixels;
    std::string name;
    const void* pixels = nullptr;
    unsigned textureId = 0;
    int width = 0;
    int height = 0;
};

struct LMTextureManager::Impl {
    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void registerTexture(TextureKind kind, const char* name, const void* pixels, unsigned textureId,
                         int width, int height);
    // The GL texture for name in the current context; 0 when there is none.
    unsigned resolve(const std::string& name, int* width, int* height);
    void forgetUploads();

    std::map<std::string, TextureRegistration> registrations;
    // Records stay where they are while registered: callers keep pointers.
    std::map<std::string, std::unique_ptr<LMTextureColor>> colors;
    std::vector<TextureRegistryCall> calls;
};

// The GL texture registered under name, uploading pixel registrations in
// the current context when first needed; width and height (either may be
// null) receive its size. 0, and a size of 0 x 0, when there is no
// instance, no such name or nothing to upload.
KIV_API unsigned resolveTexture(const char* name, int* width, int* height);

// The current registry state without creating an instance; null when none.
KIV_API LMTextureManager::Impl* currentTextureRegistry();

// What is registered under name; null when nothing or no instance.
KIV_API const TextureRegistration* findTextureRegistration(const char* name);

}  // namespace Lumora
