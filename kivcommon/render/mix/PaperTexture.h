#pragma once

#include <cstdint>
#include <vector>

#include "kivcommon/render/gl/OwnedTexture.h"

namespace Lumora {
namespace render {

// Cold-pressed paper, tiling over kPaperSize texels each way.
constexpr int kPaperSize = 512;

// kPaperSize x kPaperSize RGBA texels. Red: the height of the grain, specks
// and bumps of a few texels with no direction and no grid, over a gentler
// undulation, 0 in the hollows and 1 on the ridges, around 0.5. Green: the same kind of relief
// eight times broader, the slow variations a wash takes from the water. Blue and alpha: 0.
std::vector<uint8_t> paperTexels();

// Unless the paper texture exists, makes and fills it (linear, repeating),
// leaving it bound on the active unit. True when it is there.
bool ensurePaper(OwnedTexture& paper);

}  // namespace render
}  // namespace Lumora
