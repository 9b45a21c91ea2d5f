// The mix brush's look layer: drawn again only when the painting or its
// parameters change, and only as far as what changed reaches.

#include <cmath>

#include "RendererRig.h"
#include "kivcommon/render/mix/PaperTexture.h"

namespace {

// The painting's look is drawn into the mix brush's layer only in frames
// where the painting or the look's parameters changed; the composite alone
// otherwise, with the same pixels.
// Where only the painting changed, the look layer is drawn again only as
// far as its reads reach what changed, and must then hold what the layer
// drawn whole holds: a texel of the painting changed, a drop come into the
// drops' picture, one gone from it.
TEST_F(Renderers, LookLayerDrawnInPartHoldsWhatTheWholeLayerHolds) {
    // A texel of the advect target, or of the radial one.
    auto setTexel = [](const Target& t, int x, int y, const uint8_t rgba[4]) {
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    auto noteTexel = [](const Target& t, int x, int y) {
        Lumora::render::FrameNotes::current().noteRegion(
            t.texture, t.width, t.height, (x + 0.5f) / t.width, (y + 0.5f) / t.height,
            (x + 0.5f) / t.width, (y + 0.5f) / t.height);
    };
    const uint8_t dark[4] = {20, 30, 60, 255};
    const uint8_t drop[4] = {128, 128, 200, 255};
    const uint8_t dry[4] = {128, 128, 0, 0};
    struct Case {
        const char* what;
        std::function<void(AllRenderers&)> change;
    };
    const Case cases[] = {
        {"a texel of the painting",
         [&](AllRenderers& all) {
             setTexel(all.advect, 5, 110, dark);
             noteTexel(all.advect, 5, 110);
         }},
        {"a drop come",
         [&](AllRenderers& all) {
             setTexel(all.radial, 0, 14, drop);
             noteTexel(all.radial, 0, 14);
             noteTexel(all.advect, 60, 100);
         }},
        {"a drop gone",
         [&](AllRenderers& all) {
             setTexel(all.radial, 0, 14, drop);
             noteTexel(all.radial, 0, 14);
             noteTexel(all.advect, 60, 100);
             all.mix.draw();
             // Cleared, as the frame's clear does: no note.
             setTexel(all.radial, 0, 14, dry);
             noteTexel(all.advect, 60, 100);
         }},
        {"a drop gone after a frame without drops",
         [&](AllRenderers& all) {
             setTexel(all.radial, 0, 14, drop);
             noteTexel(all.radial, 0, 14);
             noteTexel(all.advect, 60, 100);
             all.mix.draw();
             noteTexel(all.advect, 60, 100);
             all.mix.draw();
             setTexel(all.radial, 0, 14, dry);
             noteTexel(all.advect, 60, 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> layers[2];
        unsigned partLooks[2] = {0, 0};
        for (int whole = 0; whole < 2; ++whole) {
            AllRenderers all;
            auto& gl = RendererProbe::gl(all.mix);
            Lumora::render::RenderOptions options;
            options.wholePasses = whole == 1;
            const Lumora::render::ScopedRenderOptions drawn(options);
            Lumora::render::currentStatistics() = Lumora::render::RenderStatistics{};
            // The layer's first draw knows nothing of what came before. A
            // small drop, so that the drops' picture changes in part.
            all.frame(12.0f);
            all.frame(12.0f);
            // Paint all over, so that a change shows in its neighbours too.
            fillPainting(all.advect);
            Lumora::render::FrameNotes::current().noteDrawn(all.advect.texture, all.advect.width,
                                                            all.advect.height);
            bindScreen();
            all.mix.draw();
            c.change(all);
            bindScreen();
            all.mix.draw();
            glBindFramebuffer(GL_FRAMEBUFFER, gl.look.framebuffer.name);
            layers[whole] = readPixels(0, 0, gl.look.texture.width, gl.look.texture.height);
            partLooks[whole] = Lumora::render::currentStatistics().lookPartDraws;
        }
        EXPECT_GT(partLooks[0], 0u);
        EXPECT_EQ(partLooks[1], 0u);
        EXPECT_TRUE(layers[0] == layers[1]);
    }
}

// One texel of the painting changed at a time, at places all over it and at
// its edges: the layer drawn in part holds what the layer drawn whole holds
// after every change, so the part reaches exactly as far as the layer's
// reads on every side.
TEST_F(Renderers, LookLayerDrawnInPartMatchesTheWholeLayerWhereverATexelChanges) {
    // A painting of 0.65 of the surface per side: the reads along the fibres
    // reach 6.5 of its texels, so a margin that falls short by a texel shows.
    // The two runs take turns in one context, each drawing with its own
    // options and counting its own part draws.
    AllRenderers runs[2] = {AllRenderers(78, 130), AllRenderers(78, 130)};
    unsigned partLooks[2] = {0, 0};
    auto drawn = [&](int whole, const std::function<void()>& draw) {
        Lumora::render::RenderOptions options;
        options.wholePasses = whole == 1;
        const Lumora::render::ScopedRenderOptions scoped(options);
        const unsigned before = Lumora::render::currentStatistics().lookPartDraws;
        draw();
        partLooks[whole] += Lumora::render::currentStatistics().lookPartDraws - before;
    };
    for (int whole = 0; whole < 2; ++whole) {
        AllRenderers& all = runs[whole];
        drawn(whole, [&] {
            all.frame(12.0f);
            all.frame(12.0f);
            fillPainting(all.advect);
            Lumora::render::FrameNotes::current().noteDrawn(all.advect.texture, all.advect.width,
                                                            all.advect.height);
            bindScreen();
            all.mix.draw();
        });
    }
    partLooks[0] = partLooks[1] = 0;
    const int width = runs[0].advect.width;
    const int height = runs[0].advect.height;
    int places = 0;
    int differing = 0;
    std::string firstDiffering;
    for (int y = 0; y < height; y += 5) {
        for (int x = 0; x < width; x += 4) {
            const int px = x + 4 >= width ? width - 1 : x;
            const int py = y + 5 >= height ? height - 1 : y;
            const uint8_t texel[4] = {static_cast<uint8_t>(places % 2 ? 250 : 10), 40, 90, 255};
            std::vector<uint8_t> layers[2];
            for (int whole = 0; whole < 2; ++whole) {
                AllRenderers& all = runs[whole];
                glBindTexture(GL_TEXTURE_2D, all.advect.texture);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
                glBindTexture(GL_TEXTURE_2D, 0);
                Lumora::render::FrameNotes::current().noteRegion(
                    all.advect.texture, width, height, (px + 0.5f) / width, (py + 0.5f) / height,
                    (px + 0.5f) / width, (py + 0.5f) / height);
                bindScreen();
                drawn(whole, [&] { all.mix.draw(); });
                auto& gl = RendererProbe::gl(all.mix);
                glBindFramebuffer(GL_FRAMEBUFFER, gl.look.framebuffer.name);
                layers[whole] = readPixels(0, 0, gl.look.texture.width, gl.look.texture.height);
            }
            ++places;
            if (layers[0] != layers[1] && differing++ < 5) {
                firstDiffering += " (" + std::to_string(px) + ", " + std::to_string(py) + ")";
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << places << " places, first at" << firstDiffering;
    EXPECT_EQ(partLooks[0], static_cast<unsigned>(places));
    EXPECT_EQ(partLooks[1], 0u);
}

TEST_F(Renderers, LookLayerIsRedrawnOnlyWhenThePaintingOrItsParametersChange) {
    AllRenderers all;
    all.frame();
    const int& looks = Lumora::render::currentStatistics().lookDraws;
    auto composite = [&] {
        bindScreen();
        all.mix.setAlphaDensityTextureID(all.radial.texture, all.advect.texture);
        all.mix.draw();
        return readPixels(0, 0, kWidth, kHeight);
    };
    const std::vector<uint8_t> painted = composite();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool redrawn;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"the painting advected",
         [&] {
             all.advect.bind();
             all.advectBrush.draw();
         },
         true},
        {"brightness", [&] { all.mix.setBrightness(1.1f); }, true},
        {"the same brightness again", [&] { all.mix.setBrightness(1.1f); }, false},
        {"saturation", [&] { all.mix.setSaturation(0.8f); }, true},
        {"a channel's saturation", [&] { all.mix.setBlueSaturation(1.3f); }, true},
        {"the surface", [&] { all.mix.resizeSurface(kWidth, kHeight); }, true},
        {"the background", [&] { all.mix.setBGTexture("bg", true); }, false},
        {"the context", [&] { all.mix.contextChanged(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = looks;
        c.change();
        composite();
        EXPECT_EQ(looks, before + (c.redrawn ? 1 : 0));
    }
    // The layer kept gives the picture the layer drawn afresh gave.
    all.mix.setBrightness(1.0f);
    all.mix.setBGTexture("bg", false);
    const std::vector<uint8_t> fresh = composite();
    const int kept = looks;
    EXPECT_EQ(composite(), fresh);
    EXPECT_EQ(looks, kept);
    EXPECT_NE(fresh, painted) << "the painting was advected and regraded meanwhile";
}

// The paper's grain has no grid: a lattice of values eased between its
// points (cells of 8, 4 and 2 texels, as the grain once was) is flat at
// its points and steep between them, which a painter sees as squares.
// The mean step from a texel to its neighbour across and down, by the
// texel's place within 8 texels, is then the same at every place.
TEST(PaperGrain, StepsBetweenTexelsAreTheSameWhereverALatticeWouldLie) {
    const std::vector<uint8_t> texels = Lumora::render::paperTexels();
    const int n = Lumora::render::kPaperSize;
    auto grain = [&](int x, int y) {
        return static_cast<int>(texels[(static_cast<size_t>(y % n) * n + x % n) * 4]);
    };
    double steps[8] = {};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            steps[x % 8] += std::abs(grain(x + 1, y) - grain(x, y));
            steps[y % 8] += std::abs(grain(x, y + 1) - grain(x, y));
        }
    const auto [least, most] = std::minmax_element(steps, steps + 8);
    EXPECT_LT(*most, 1.1 * *least) << "steps from " << *least << " to " << *most;
}

}  // namespace
