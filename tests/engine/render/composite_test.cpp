// The background renderer and the mix brush's composite on a real context,
// with their pixels read back.

#include "RendererRig.h"

namespace {

TEST_F(Renderers, BackgroundDrawsItsTextureAcrossTheViewport) {
    EXPECT_LE(largestDifference(drawBackground(), picture.rgba), 1);

    // A name nothing is registered under draws nothing at all.
    Lumora::LMDrawBackground background;
    background.initialize(kWidth, kHeight);
    background.setTexture("nothing");
    bindScreen();
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    background.draw();
    EXPECT_EQ(background.drawCount(), 1);
    const std::vector<uint8_t> green(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    std::vector<uint8_t> expected = green;
    for (size_t i = 0; i < expected.size(); i += 4) expected[i + 1] = expected[i + 3] = 255;
    EXPECT_EQ(readPixels(0, 0, kWidth, kHeight), expected);
}

// Without paint the composite is the background as the background renderer
// draws it into the same viewport: read texel for texel where the two are
// of a size, upright or flipped, filtered where they are not.
TEST_F(Renderers, MixWithoutPaintIsTheBackground) {
    struct Case {
        const char* what;
        int pictureWidth, pictureHeight;
        int viewportWidth, viewportHeight;
        bool flip;
    };
    const Case cases[] = {
        {"as large as the viewport", kWidth, kHeight, kWidth, kHeight, false},
        {"as large as the viewport, flipped", kWidth, kHeight, kWidth, kHeight, true},
        {"smaller than the viewport", kWidth / 4, kHeight / 4, kWidth, kHeight, false},
        {"larger than the viewport", kWidth, kHeight, kWidth / 2, kHeight / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hostkit::Picture bg = hostkit::makeBackground(c.pictureWidth, c.pictureHeight);
        Lumora::LMTextureManager::getInstancePtr()->setTexture("bg", bg.rgba.data(), bg.width,
                                                               bg.height);
        auto bindViewport = [&] {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, c.viewportWidth, c.viewportHeight);
        };
        Lumora::LMDrawBackground background;
        background.initialize(kWidth, kHeight);
        background.setTexture("bg");
        bindViewport();
        background.draw();
        std::vector<uint8_t> expected = readPixels(0, 0, c.viewportWidth, c.viewportHeight);
        if (c.flip) {
            const size_t row = static_cast<size_t>(c.viewportWidth) * 4;
            for (int y = 0; y < c.viewportHeight / 2; ++y) {
                std::swap_ranges(expected.begin() + y * row, expected.begin() + (y + 1) * row,
                                 expected.end() - (y + 1) * row);
            }
        }

        Target radial(3, 5), advect(72, 120);
        radial.clear(0, 0, 0, 0);
        advect.clear(0, 0, 0, 0);
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", c.flip);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        // Primed, empty targets; and no targets at all, as after a lost context.
        for (GLuint name : {radial.texture, 0u}) {
            SCOPED_TRACE(name);
            mix.setAlphaDensityTextureID(name, name == 0 ? 0 : advect.texture);
            bindViewport();
            glClearColor(1, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            mix.draw();
            EXPECT_LE(largestDifference(readPixels(0, 0, c.viewportWidth, c.viewportHeight), expected), 1);
        }
    }
}

// The background's texture is the caller's: whatever the composite reads it
// with, its filters are the caller's again after the draw.
TEST_F(Renderers, MixLeavesTheBackgroundsFiltersAsItFoundThem) {
    const GLuint bg = Lumora::resolveTexture("bg", nullptr, nullptr);
    ASSERT_NE(bg, 0u);
    Target radial(3, 5), advect(72, 120);
    radial.clear(0, 0, 0, 0);
    advect.clear(0, 0, 0, 0);
    Lumora::LMDrawMixWaterBrush mix;
    mix.initialize(kWidth, kHeight, 0);
    mix.setBGTexture("bg", false);
    mix.setAlphaDensityTextureID(radial.texture, advect.texture);
    const GLint filters[][2] = {
        {GL_LINEAR, GL_LINEAR}, {GL_NEAREST, GL_LINEAR}, {GL_LINEAR, GL_NEAREST}, {GL_NEAREST, GL_NEAREST}};
    for (const GLint* f : filters) {
        SCOPED_TRACE(testing::Message() << "min " << f[0] << ", mag " << f[1]);
        glBindTexture(GL_TEXTURE_2D, bg);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f[1]);
        glBindTexture(GL_TEXTURE_2D, 0);
        bindScreen();
        mix.draw();
        glBindTexture(GL_TEXTURE_2D, bg);
        GLint after[2] = {0, 0};
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &after[0]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &after[1]);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(after[0], f[0]);
        EXPECT_EQ(after[1], f[1]);
    }
}
TEST_F(Renderers, EachChannelSaturationRaisesItsOwnChannelOfThePaint) {
    // One colour of paint, thick enough to cover the paper everywhere, dry.
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    advect.clear(0.55f * 0.8f, 0.45f * 0.8f, 0.35f * 0.8f, 0.8f);
    struct Saturations {
        float red, green, blue;
    };
    auto composite = [&](const Saturations& s) {
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", false);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        mix.setRedSaturation(s.red);
        mix.setGreenSaturation(s.green);
        mix.setBlueSaturation(s.blue);
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        bindScreen();
        mix.draw();
        return readPixels(0, 0, kWidth, kHeight);
    };
    // Mean change of each channel from the even setting.
    const std::vector<uint8_t> even = composite({1.0f, 1.0f, 1.0f});
    auto meanChange = [&](const std::vector<uint8_t>& px, int channel) {
        double sum = 0.0;
        for (size_t i = channel; i < px.size(); i += 4) sum += double(px[i]) - double(even[i]);
        return sum / double(px.size() / 4);
    };
    const Saturations raised[] = {{1.6f, 1.0f, 1.0f}, {1.0f, 1.6f, 1.0f}, {1.0f, 1.0f, 1.6f}};
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        const std::vector<uint8_t> px = composite(raised[channel]);
        EXPECT_GT(meanChange(px, channel), 3.0) << "the raised channel";
        for (int other = 0; other < 3; ++other) {
            if (other != channel) {
                EXPECT_LE(meanChange(px, other), 0.0) << "channel " << other;
            }
        }
    }
    // The preset's warm setting: red above green and blue.
    const std::vector<uint8_t> warm = composite({1.3f, 0.4f, 0.4f});
    EXPECT_GT(meanChange(warm, 0) - meanChange(warm, 1), 3.0);
    EXPECT_GT(meanChange(warm, 0) - meanChange(warm, 2), 3.0);
}

TEST_F(Renderers, ChannelSaturationsGivePaintOfNoColourItsTint) {
    // Grey paint, as over gravel, dry and thick enough to cover the paper.
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    advect.clear(0.45f * 0.8f, 0.45f * 0.8f, 0.45f * 0.8f, 0.8f);
    struct Case {
        const char* what;
        float red, green, blue;
        int minWarmth, maxWarmth;  // mean red minus mean green, in levels
    };
    const Case cases[] = {
        // The plain setting: equal thirds leave grey paint grey.
        {"equal", 0.3333f, 0.3333f, 0.3333f, -2, 2},
        {"equal and high", 1.0f, 1.0f, 1.0f, -2, 2},
        // The preset: a warm pigment that shows (a tint of a few per cent
        // gave 16 levels here), without turning the grey red.
        {"preset", 1.3f, 0.4f, 0.4f, 35, 110},
        {"negative", -1.0f, -1.0f, -1.0f, -2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", false);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        mix.setRedSaturation(c.red);
        mix.setGreenSaturation(c.green);
        mix.setBlueSaturation(c.blue);
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        bindScreen();
        mix.draw();
        const std::vector<uint8_t> px = readPixels(0, 0, kWidth, kHeight);
        double red = 0.0, green = 0.0, blue = 0.0;
        for (size_t i = 0; i < px.size(); i += 4) red += px[i], green += px[i + 1], blue += px[i + 2];
        const double n = double(px.size() / 4);
        EXPECT_GE((red - green) / n, c.minWarmth);
        EXPECT_LE((red - green) / n, c.maxWarmth);
        EXPECT_NEAR(green / n, blue / n, 2.0) << "green and blue alike";
    }
}

TEST_F(Renderers, PaintOverADarkPictureDoesNotLightenItToFog) {
    // Dry paint of a light grey, thick enough to cover the paper, over a
    // plain picture: dark as gravel or dark leaves, and light.
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        uint8_t beneath;
        float paint;
        int minLift, maxLift;  // mean green of the composite minus the picture's
    };
    const Case cases[] = {
        // The layer alone is 72 levels lighter: grey fog.
        {"dark", 40, 0.45f, 0, 50},
        // Over a light picture a lighter wash stays lighter.
        {"light", 150, 0.8f, 15, 90},
    };
    Lumora::LMTextureManager* registry = Lumora::LMTextureManager::getInstancePtr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        advect.clear(c.paint, c.paint, c.paint, 0.8f);
        std::vector<uint8_t> plain(static_cast<size_t>(kWidth) * kHeight * 4, c.beneath);
        for (size_t i = 3; i < plain.size(); i += 4) plain[i] = 255;
        const std::string name = std::string("plain ") + c.what;
        registry->setTexture(name.c_str(), plain.data(), kWidth, kHeight);
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture(name.c_str(), false);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        mix.setRedSaturation(0.3333f);
        mix.setGreenSaturation(0.3333f);
        mix.setBlueSaturation(0.3333f);
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        bindScreen();
        mix.draw();
        const std::vector<uint8_t> px = readPixels(0, 0, kWidth, kHeight);
        double green = 0.0;
        for (size_t i = 1; i < px.size(); i += 4) green += px[i];
        const double lift = green / double(px.size() / 4) - c.beneath;
        EXPECT_GE(lift, c.minLift);
        EXPECT_LE(lift, c.maxLift);
    }
}

}  // namespace
