// The background renderer and the mix brush's composite on a real context,
// with their pixels read back.

#include "RendererRig.h"

namespace {

TEST_F(Renderers, BackgroundDrawsItsTextureAcrossTheViewport) {
    EXPECT_LE(largestDifference(drawBackground(), picture.rgba), 1);
    // It replaces what the screen holds, whatever blend function the
    // caller left set.
    bindScreen();
    glClearColor(0.5f, 0.25f, 0.75f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlendFunc(GL_ONE, GL_ONE);
    EXPECT_LE(largestDifference(drawBackground(), picture.rgba), 1);
    glBlendFunc(GL_ONE, GL_ZERO);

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
        // Of the viewport's height but not its width: filtered.
        {"square, as tall as the viewport", kHeight, kHeight, kWidth, kHeight, false},
        {"square, as wide as the viewport", kWidth, kWidth, kWidth, kHeight, false},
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
            EXPECT_LE(
                largestDifference(readPixels(0, 0, c.viewportWidth, c.viewportHeight), expected),
                1);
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
    const GLint filters[][2] = {{GL_LINEAR, GL_LINEAR},
                                {GL_NEAREST, GL_LINEAR},
                                {GL_LINEAR, GL_NEAREST},
                                {GL_NEAREST, GL_NEAREST}};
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
TEST_F(Renderers, EachChannelSaturationDrawsItsOwnChannelFromTheGrey) {
    // Dry paint thick enough to cover the paper everywhere, of a colour
    // with the channel under test far above its grey; that channel's
    // saturation raised alone.
    struct Case {
        int channel;
        float paint[3];
    };
    const Case cases[] = {
        {0, {0.8f, 0.4f, 0.4f}},
        {1, {0.35f, 0.75f, 0.35f}},
        {2, {0.4f, 0.4f, 0.85f}},
    };
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    auto composite = [&](const float saturations[3]) {
        Lumora::LMDrawMixWaterBrush mix;
        mix.initialize(kWidth, kHeight, 0);
        mix.setBGTexture("bg", false);
        mix.setBrightness(1.35f);
        mix.setSaturation(1.2f);
        mix.setRedSaturation(saturations[0]);
        mix.setGreenSaturation(saturations[1]);
        mix.setBlueSaturation(saturations[2]);
        mix.setAlphaDensityTextureID(radial.texture, advect.texture);
        bindScreen();
        mix.draw();
        return readPixels(0, 0, kWidth, kHeight);
    };
    auto meanChange = [](const std::vector<uint8_t>& px, const std::vector<uint8_t>& from,
                         int channel) {
        double sum = 0.0;
        for (size_t i = channel; i < px.size(); i += 4) sum += double(px[i]) - double(from[i]);
        return sum / double(px.size() / 4);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        advect.clear(c.paint[0] * 0.8f, c.paint[1] * 0.8f, c.paint[2] * 0.8f, 0.8f);
        const float even[3] = {1.0f, 1.0f, 1.0f};
        float raised[3] = {1.0f, 1.0f, 1.0f};
        raised[c.channel] = 1.6f;
        const std::vector<uint8_t> before = composite(even);
        const std::vector<uint8_t> after = composite(raised);
        EXPECT_GT(meanChange(after, before, c.channel), 3.0) << "the raised channel";
        for (int other = 0; other < 3; ++other) {
            if (other != c.channel) {
                EXPECT_NEAR(meanChange(after, before, other), 0.0, 0.5) << "channel " << other;
            }
        }
    }
    // The preset's warm setting makes a warm paint warmer than equal
    // thirds do.
    advect.clear(0.55f * 0.8f, 0.45f * 0.8f, 0.35f * 0.8f, 0.8f);
    const float thirds[3] = {0.3333f, 0.3333f, 0.3333f};
    const float preset[3] = {1.3f, 0.4f, 0.4f};
    const std::vector<uint8_t> plain = composite(thirds);
    const std::vector<uint8_t> warm = composite(preset);
    EXPECT_GT(meanChange(warm, plain, 0) - meanChange(warm, plain, 2), 3.0);
}

TEST_F(Renderers, ChannelSaturationsLeavePaintOfNoColourGrey) {
    // Grey paint, as over gravel or a grey sky, dry and thick enough to
    // cover the paper: whatever the channel saturations, it stays grey.
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    advect.clear(0.45f * 0.8f, 0.45f * 0.8f, 0.45f * 0.8f, 0.8f);
    struct Case {
        const char* what;
        float red, green, blue;
    };
    const Case cases[] = {
        {"equal", 0.3333f, 0.3333f, 0.3333f}, {"equal and high", 1.0f, 1.0f, 1.0f},
        {"preset", 1.3f, 0.4f, 0.4f},         {"blue only", 0.0f, 0.0f, 2.0f},
        {"negative", -1.0f, -1.0f, -1.0f},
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
        for (size_t i = 0; i < px.size(); i += 4)
            red += px[i], green += px[i + 1], blue += px[i + 2];
        const double n = double(px.size() / 4);
        EXPECT_NEAR(red / n, green / n, 2.0);
        EXPECT_NEAR(green / n, blue / n, 2.0);
    }
}

TEST_F(Renderers, PaintOverADarkPictureShowsAsOverALightOne) {
    // Dry paint of a light grey, thick enough to cover the paper, over a
    // plain picture: dark as gravel or dark leaves, and light. The paint
    // lies on the paper in place of the picture, lighter than a dark
    // picture and than a light one alike.
    Target radial(9, 16), advect(72, 120);
    radial.clear(0.0f, 0.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        uint8_t beneath;
        float paint;
        int minLift, maxLift;  // mean green of the composite minus the picture's
    };
    const Case cases[] = {
        // Mixed in by the picture's lightness, paint over a dark picture
        // hardly showed.
        {"dark", 40, 0.45f, 30, 110},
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
