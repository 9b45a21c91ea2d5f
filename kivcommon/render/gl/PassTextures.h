#pragma once

namespace Lumora {
namespace render {

// Sets up a draw that replaces what the target holds. A software rasteriser
// (llvmpipe) builds two copies of a pass's code when it is drawn with
// blending off, one of them for whole tiles; with blending on and the source
// kept (ONE, ZERO) it builds one, and every texel written is the same. The
// second copy is about half of a pass's compile at the scene's set-up, but
// whole tiles drawn by the one copy cost up to a few per cent more, so this
// is for passes off the painting frame's path, or where that is lost in the
// pass's own arithmetic. PassTextures::end() turns blending off again.
void blendReplacing();

// What every renderer's draw() leaves behind, whatever it did: texture 0 on
// each unit it bound, unit 0 active, blending and the scissor test off. The
// framebuffer and the viewport stay as the caller bound them (TargetGuard
// puts them back where a pass moves them). One rule for all renderers, so
// that none depends on what another one left, and a caller's own GL code
// finds the same state after any of them.
//
// A pass binds its textures through this and ends with end() (or goes out
// of scope); only the units it bound are touched again.
class PassTextures {
public:
    PassTextures() = default;
    ~PassTextures() { end(); }
    PassTextures(const PassTextures&) = delete;
    PassTextures& operator=(const PassTextures&) = delete;

    // Binds name to GL_TEXTURE_2D on unit (0 to 31).
    void bind(int unit, unsigned name);
    // Puts the state back by the rule above; a second call does nothing.
    void end();

private:
    unsigned mUnits = 0;
    bool mEnded = false;
};

}  // namespace render
}  // namespace Lumora
