#include "kivcommon/render/frame/FrameNotes.h"

#include <algorithm>
#include <cmath>

#include "kivcommon/render/gl/ContextTag.h"
#include "kivcommon/render/gl/PerContext.h"

namespace Lumora {
namespace render {
namespace {

// The one place the notes live (see the header for why by context).
PerContext<FrameNotes>& notesByContext() {
    static PerContext<FrameNotes> notes;
    return notes;
}

// region widened by x0..x1, y0..y1. A NaN edge must make the region the
// whole texture, not vanish in a comparison: readers check the edges before
// they trust them.
void widen(DrawnRegion& r, int width, int height, int border, float x0, float y0, float x1,
           float y1) {
    if (!r.any) {
        r = DrawnRegion{true, x0, y0, x1, y1, width, height, border};
        return;
    }
    r.x0 = x0 < r.x0 || std::isnan(x0) ? x0 : r.x0;
    r.y0 = y0 < r.y0 || std::isnan(y0) ? y0 : r.y0;
    r.x1 = x1 > r.x1 || std::isnan(x1) ? x1 : r.x1;
    r.y1 = y1 > r.y1 || std::isnan(y1) ? y1 : r.y1;
    r.width = width;
    r.height = height;
    r.border = border;
}

}  // namespace

int texelWithin(double texel, int side) {
    return static_cast<int>(std::min(std::max(texel, 0.0), static_cast<double>(side)));
}

ScreenInTexture screenIn(int width, int height, int border) {
    ScreenInTexture s;
    // A side of few texels keeps them all for the screen: there a border
    // would coarsen the picture more than its edges gain.
    constexpr int kLeastScreenTexels = 10;
    if (border > 0 && width - 2 * border >= kLeastScreenTexels) {
        s.scaleX = static_cast<float>(width - 2 * border) / static_cast<float>(width);
        s.offsetX = static_cast<float>(border) / static_cast<float>(width);
    }
    if (border > 0 && height - 2 * border >= kLeastScreenTexels) {
        s.scaleY = static_cast<float>(height - 2 * border) / static_cast<float>(height);
        s.offsetY = static_cast<float>(border) / static_cast<float>(height);
    }
    return s;
}

DrawnRegion onScreen(const DrawnRegion& region) {
    const ScreenInTexture s = screenIn(region.width, region.height, region.border);
    DrawnRegion r = region;
    r.x0 = (region.x0 - s.offsetX) / s.scaleX;
    r.y0 = (region.y0 - s.offsetY) / s.scaleY;
    r.x1 = (region.x1 - s.offsetX) / s.scaleX;
    r.y1 = (region.y1 - s.offsetY) / s.scaleY;
    if (s.offsetX > 0.0f) r.width -= 2 * region.border;
    if (s.offsetY > 0.0f) r.height -= 2 * region.border;
    r.border = 0;
    return r;
}

FrameNotes& FrameNotes::current() { return notesByContext().current(); }

void FrameNotes::withdraw(DeferredDraw* draw) {
    notesByContext().forEach([draw](FrameNotes& notes) {
        std::vector<DeferredDraw*>& list = notes.mDeferred;
        list.erase(std::remove(list.begin(), list.end(), draw), list.end());
    });
}

void FrameNotes::forgetReader(const void* reader) {
    notesByContext().forEach([reader](FrameNotes& notes) {
        for (Drawn& d : notes.mDrawn) {
            d.readers.erase(
                std::remove_if(d.readers.begin(), d.readers.end(),
                               [reader](const Reader& r) { return r.reader == reader; }),
                d.readers.end());
        }
    });
}

void FrameNotes::defer(DeferredDraw* draw) {
    if (std::find(mDeferred.begin(), mDeferred.end(), draw) != mDeferred.end()) return;
    mDeferred.push_back(draw);
}

void FrameNotes::flush() {
    // Each is out of the list before it draws, so that a flush that defers
    // again, or fails to withdraw, cannot keep the loop going.
    while (!mDeferred.empty()) {
        DeferredDraw* const draw = mDeferred.front();
        mDeferred.erase(mDeferred.begin());
        draw->flushDeferred();
    }
}

FrameNotes::Drawn* FrameNotes::find(unsigned texture) {
    for (size_t k = 0; k < mDrawn.size(); ++k) {
        if (mDrawn[k].texture != texture) continue;
        if (mStamps.generation(texture) == mDrawn[k].generation) return &mDrawn[k];
        mDrawn.erase(mDrawn.begin() + static_cast<std::ptrdiff_t>(k));
        return nullptr;
    }
    return nullptr;
}

FrameNotes::Drawn* FrameNotes::entryFor(unsigned texture) {
    if (Drawn* d = find(texture)) return d;
    const uint64_t generation = mStamps.stamp(texture);
    if (generation == 0) return nullptr;
    mDrawn.push_back({texture, generation, DrawnTexture{}, {}});
    return &mDrawn.back();
}

void FrameNotes::noteDrawn(unsigned texture, int width, int height) {
    noteRegion(texture, width, height, 0.0f, 0.0f, 1.0f, 1.0f);
}

void FrameNotes::noteRegion(unsigned texture, int width, int height, float x0, float y0, float x1,
                            float y1, int border) {
    if (texture == 0) return;
    Drawn* const d = entryFor(texture);
    if (!d) return;
    // Never a number an earlier object under the name had.
    d->what.draws = nextSerial();
    d->what.width = width;
    d->what.height = height;
    d->what.border = border;
    for (Reader& r : d->readers) widen(r.region, width, height, border, x0, y0, x1, y1);
}

DrawnTexture FrameNotes::drawn(unsigned texture) {
    if (texture == 0) return DrawnTexture{};
    const Drawn* d = find(texture);
    return d ? d->what : DrawnTexture{};
}

DrawnRegion FrameNotes::take(unsigned texture, const void* reader) {
    if (texture == 0) return DrawnRegion{};
    Drawn* const d = entryFor(texture);
    // Not followed: the whole of it, of no known size.
    if (!d) return DrawnRegion{true, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0};
    for (Reader& r : d->readers) {
        if (r.reader == reader) {
            const DrawnRegion taken = r.region;
            r.region = DrawnRegion{};
            return taken;
        }
    }
    d->readers.push_back({reader, DrawnRegion{}});
    return DrawnRegion{true, 0.0f, 0.0f, 1.0f, 1.0f, d->what.width, d->what.height, d->what.border};
}

uint64_t FrameNotes::generation(unsigned texture) {
    return texture == 0 ? 0 : mStamps.stamp(texture);
}

size_t FrameNotes::contextsHeld() { return notesByContext().size(); }

}  // namespace render
}  // namespace Lumora
