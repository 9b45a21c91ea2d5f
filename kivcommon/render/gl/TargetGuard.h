#pragma once

namespace Lumora {
namespace render {

// A framebuffer binding and a viewport: where a draw goes.
struct BoundTarget {
    unsigned framebuffer = 0;
    int viewport[4] = {0, 0, 0, 0};

    // What is bound now.
    static BoundTarget current();
    // Binds the framebuffer and sets the viewport.
    void bind() const;
    bool operator==(const BoundTarget& o) const;
    bool operator!=(const BoundTarget& o) const { return !(*this == o); }
};

// The framebuffer and viewport a pass borrows: what the caller had bound
// when the guard was made is bound again when it goes, whatever the pass
// bound meanwhile. Every renderer's draw() leaves the caller's target so.
class TargetGuard {
public:
    TargetGuard() : mCaller(BoundTarget::current()) {}
    // For a caller's target already read.
    explicit TargetGuard(const BoundTarget& caller) : mCaller(caller) {}
    ~TargetGuard() { mCaller.bind(); }
    TargetGuard(const TargetGuard&) = delete;
    TargetGuard& operator=(const TargetGuard&) = delete;

    const BoundTarget& caller() const { return mCaller; }

private:
    BoundTarget mCaller;
};

// The active texture unit and the GL_TEXTURE_2D binding on it, put back
// when the guard goes: for GL work outside a pass (a set-up draw), where
// the state rule of PassTextures would leave unit 0 and texture 0 instead.
class TextureBindingGuard {
public:
    TextureBindingGuard();
    ~TextureBindingGuard();
    TextureBindingGuard(const TextureBindingGuard&) = delete;
    TextureBindingGuard& operator=(const TextureBindingGuard&) = delete;

private:
    int mActive = 0;
    int mBound = 0;
};

}  // namespace render
}  // namespace Lumora
