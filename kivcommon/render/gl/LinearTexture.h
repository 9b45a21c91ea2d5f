#pragma once

namespace Lumora {
namespace render {

// Every picture and target the engine samples is read with linear
// filtering and clamped at its edges, so that a quad's border never
// picks up the opposite side.

// Sets that sampling on the texture bound to GL_TEXTURE_2D.
void setLinearClamp();

// Gives the bound texture level 0 of width x height texels of format
// (GL_RGBA or GL_RGB, unsigned bytes). Rows of pixels are tightly packed,
// so the unpack alignment is set to 1 when there are any; null pixels
// leave the level undefined and the unpack state untouched.
void uploadLevel0(int width, int height, unsigned format, const void* pixels);

// A new texture, linear and clamped, with its level 0 as uploadLevel0
// gives it; left bound to GL_TEXTURE_2D on the active unit. 0 when GL
// gave no name.
unsigned createLinearTexture(int width, int height, unsigned format, const void* pixels);

}  // namespace render
}  // namespace Lumora
