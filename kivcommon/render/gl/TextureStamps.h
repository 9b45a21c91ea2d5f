#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>

namespace Lumora {
namespace render {

// Tells texture objects apart where their names do not: many drivers give a
// deleted texture's name to the next one made, and the plug-in deletes and
// makes its targets with GL calls the engine never sees. The engine marks a
// texture it keeps notes of with a debug label (KHR_debug) holding a
// generation; a new object under the old name carries no label, or another
// one, and so shows itself. One per context: the extension and its entry
// points are the context's.
class TextureStamps {
public:
    // The generation texture carries, marking it with a new one if it
    // carries no label at all; 0 when it cannot be told apart: the context
    // lacks the extension, the name is no texture, or the label is someone
    // else's (which is left as it is).
    uint64_t stamp(unsigned texture);
    // The generation texture carries; 0 when none of the engine's.
    uint64_t generation(unsigned texture);

private:
    void prepare();

    bool mPrepared = false;
    PFNGLOBJECTLABELKHRPROC mLabel = nullptr;
    PFNGLGETOBJECTLABELKHRPROC mGetLabel = nullptr;
};

}  // namespace render
}  // namespace Lumora
