// The component's flow texture on a real GLES 2 context: the encoded flow
// of the noise picture, the rebuild from the kept brightness, the neutral
// texture when no flow can be built, and the host's picture upright.

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlowPictures.h"
#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "fields/FlowField.h"
#include "kivcommon/MemoryTexture.h"
#include "scene/WaterColorScene.h"
#include "support/HeadlessGL.h"

// Accessors through which the tests below reach the component's own state. The tests set the
// surface size here and not through a set-up of the component, so a flow build can run without a
// scene, and they read the kept fields back to compare them with FlowField's pure results.
struct ComponentProbe {
    static void setSurface(WaterColorComponent& c, int width, int height) {
        c.mSurfaceWidth = width;
        c.mSurfaceHeight = height;
    }
    // Returns a reference that can be written: the test of a lost context sets the name to 0
    // through it, and the same reference shows the new name after the next build.
    static uint32_t& flowTexture(WaterColorComponent& c) { return c.mFlowTexture; }
    static int flowResX(const WaterColorComponent& c) { return c.mFlowResX; }
    static int flowResY(const WaterColorComponent& c) { return c.mFlowResY; }
    static float flowSizeX(const WaterColorComponent& c) { return c.mFlowSizeX; }
    static float flowSizeY(const WaterColorComponent& c) { return c.mFlowSizeY; }
    static const LMField2DTemplate<float>& brightness(const WaterColorComponent& c) {
        return c.mBrightnessField;
    }
    static const LMField2DTemplate<Vec2f>& flow(const WaterColorComponent& c) {
        return c.mFlowField;
    }
};

namespace {

// Each test starts with a fresh component on a portrait surface and ends with a check that the
// component has given back every GL object it made.
class FlowTexture : public testsupport::GLTest {
protected:
    void SetUp() override {
        testsupport::GLTest::SetUp();
        // Counted once the base fixture is set up and before the component exists, so whatever the
        // constructor creates is part of the comparison in TearDown.
        before = testsupport::countGLObjects();
        component = new WaterColorComponent(true, 3);
        ComponentProbe::setSurface(*component, kPortraitW, kPortraitH);
    }
    void TearDown() override {
        // The component goes before the count, and the base fixture's teardown comes last, so the
        // destructor can still delete its GL names. Releasing the registry keeps a record such as
        // "Noise" from being found by the next test.
        delete component;
        EXPECT_EQ(testsupport::countGLObjects(), before);
        Lumora::LMTextureManager::ReleaseInstance();
        testsupport::GLTest::TearDown();
    }

    // No byte count is passed on, so p must have four bytes per pixel. The record returned is the
    // one buildFlowField later reads: tests damage it through this pointer and see its pixels
    // become null after a build. A helper that returns a value cannot use ASSERT, so callers check
    // for null again.
    Lumora::LMTextureColor* registerNoise(const Picture& p, const char* name = "Noise") {
        // The registry takes RGBA pixels and keeps a copy of its own.
        std::vector<uint8_t> rgba = p.bytes;
        Lumora::LMTextureManager* manager = Lumora::LMTextureManager::getInstancePtr();
        manager->setTextureColor(name, rgba.data(), p.width, p.height);
        Lumora::LMTextureColor* record = manager->getTextureColor(name);
        EXPECT_NE(record, nullptr);
        return record;
    }

    // What the pure step makes of the record's colours as they are now.
    FlowField::FlowGrid expectedFrom(const Lumora::LMTextureColor& record, int surfaceW,
                                     int surfaceH) {
        // Must run before buildFlowField, which releases the record's colours; after that there is
        // nothing left to build from.
        FlowField::FlowGrid grid;
        EXPECT_TRUE(FlowField::build(record.pixels, record.width, record.height,
                                     record.bytesPerPixel, surfaceW, surfaceH, grid));
        return grid;
    }

    // The flow texture's RGB bytes, read through a framebuffer.
    std::vector<uint8_t> readFlowTexture(int width, int height) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               ComponentProbe::flowTexture(*component), 0);
        // Stays empty when the framebuffer is incomplete, which expectTexture then reports as a
        // size mismatch.
        std::vector<uint8_t> rgb;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            const std::vector<uint8_t> rgba = testsupport::readPixels(0, 0, width, height);
            for (size_t k = 0; k < rgba.size(); k += 4)
                rgb.insert(rgb.end(), {rgba[k], rgba[k + 1], rgba[k + 2]});
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return rgb;
    }

    // A template so that both a grid's rgb and the plain vector from neutral() can be passed. An
    // ASSERT in here leaves only this helper; the calling test goes on.
    template <typename Bytes>
    void expectTexture(const Bytes& expectedRgb, int width, int height) {
        ASSERT_NE(ComponentProbe::flowTexture(*component), 0u);
        EXPECT_EQ(ComponentProbe::flowResX(*component), width);
        EXPECT_EQ(ComponentProbe::flowResY(*component), height);
        const std::vector<uint8_t> rgb = readFlowTexture(width, height);
        ASSERT_EQ(rgb.size(), expectedRgb.size()) << "framebuffer incomplete?";
        // One step of difference per byte is allowed for rounding on the way through GL, so 126 to
        // 128 all pass for 127. Every larger difference is counted, but only the first five are
        // printed.
        int mismatches = 0;
        for (size_t k = 0; k < rgb.size(); ++k)
            if (std::abs(int(rgb[k]) - int(expectedRgb[k])) > 1 && ++mismatches <= 5)
                ADD_FAILURE() << "byte " << k << ": " << int(rgb[k]) << " vs "
                              << int(expectedRgb[k]);
        EXPECT_EQ(mismatches, 0);
    }

    // Zero flow encodes to (0 + 0.5) x 255 = 127.5, truncated to 127, in the first two bytes; the
    // third is 0 in every texel.
    static std::vector<uint8_t> neutral(int texels) {
        std::vector<uint8_t> rgb;
        for (int k = 0; k < texels; ++k) rgb.insert(rgb.end(), {127, 127, 0});
        return rgb;
    }

    testsupport::GLObjectCount before;
    WaterColorComponent* component = nullptr;
};

}  // namespace

TEST_F(FlowTexture, HoldsTheEncodedFlowOfThePicture) {
    Lumora::LMTextureColor* record = registerNoise(noisy(5, 4));
    ASSERT_NE(record, nullptr);
    const FlowField::FlowGrid expected = expectedFrom(*record, kPortraitW, kPortraitH);

    testing::internal::CaptureStdout();
    component->buildFlowField("Noise");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    expectTexture(expected.rgb, 7, 6);
    // The sizes are the picture's sides, 5 and 4, while the grid has two more samples each way, 7
    // and 6.
    EXPECT_EQ(ComponentProbe::flowSizeX(*component), 5.0f);
    EXPECT_EQ(ComponentProbe::flowSizeY(*component), 4.0f);
    EXPECT_EQ(ComponentProbe::brightness(*component).values(),
              std::vector<float>(expected.brightness.begin(), expected.brightness.end()));
    EXPECT_EQ(record->pixels, nullptr);  // the colours are released

    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, ComponentProbe::flowTexture(*component));
    // GLES 2 samples a texture whose sides are not powers of two, such as this 7 x 6 one, only
    // with clamped edges and a filter without mipmaps; otherwise it counts as incomplete.
    const GLenum params[][2] = {{GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
    for (const auto& p : params) {
        glGetTexParameteriv(GL_TEXTURE_2D, p[0], &value);
        EXPECT_EQ(value, static_cast<GLint>(p[1])) << std::hex << p[0];
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // A row of seven RGB texels is 21 bytes. With GL's default alignment of 4 the upload would
    // step 24 bytes per row and shift every row after the first.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
}

TEST_F(FlowTexture, RebuildsFromKeptBrightnessAfterColoursAreReleased) {
    Lumora::LMTextureColor* record = registerNoise(noisy(6, 5));
    ASSERT_NE(record, nullptr);
    // Both expectations are taken now, while the colours exist. They must differ, or the turned
    // surface would prove nothing: the 0.5625 shortening moves from one axis to the other.
    const FlowField::FlowGrid portrait = expectedFrom(*record, kPortraitW, kPortraitH);
    const FlowField::FlowGrid landscape = expectedFrom(*record, kPortraitH, kPortraitW);
    ASSERT_NE(portrait.rgb, landscape.rgb);

    component->buildFlowField("Noise");
    expectTexture(portrait.rgb, 8, 7);
    const testsupport::GLObjectCount afterFirst = testsupport::countGLObjects();
    // With the colours gone, the builds below can only start from the kept brightness.
    ASSERT_EQ(record->pixels, nullptr);

    // Same surface: the same bytes, the old texture replaced, not leaked.
    component->buildFlowField("Noise");
    expectTexture(portrait.rgb, 8, 7);
    EXPECT_EQ(testsupport::countGLObjects(), afterFirst);

    // The surface turned: the flow follows the new orientation.
    ComponentProbe::setSurface(*component, kPortraitH, kPortraitW);
    component->buildFlowField("Noise");
    expectTexture(landscape.rgb, 8, 7);

    // A lost context leaves a stale name that the component only forgets.
    uint32_t& name = ComponentProbe::flowTexture(*component);
    const GLuint stale = name;
    glDeleteTextures(1, &stale);
    name = 0;
    component->buildFlowField("Noise");
    expectTexture(landscape.rgb, 8, 7);
    EXPECT_EQ(testsupport::countGLObjects(), afterFirst);
}

TEST_F(FlowTexture, NeutralTextureWhenNoFlowCanBeBuilt) {
    const std::string dimension = "Error@LMField2DTemplate::set(): Invalid dimension.\n";
    const std::string resolution = "Error@LMField2DTemplate::set(): Invalid resolution.\n";
    enum Setup { Missing, Width0, Width5Neg, Huge, TwoBytes, RegisteredEmpty, NoPixels };
    // The last two numbers are the expected texture size. A record with usable sides gives its own
    // grid, 3 + 2 = 5 each way; otherwise the grid of the earlier good build stays, 4 x 3 giving 6
    // x 5, or 1 x 1 where there was none. The expected output is compared whole, so an extra or
    // absent line fails.
    const struct {
        const char* name;
        bool goodBuildFirst;
        Setup setup;
        std::string output;
        int texW, texH;
    } cases[] = {
        {"missing record", false, Missing, "", 1, 1},
        {"missing record after a good build", true, Missing, "", 6, 5},
        {"zero width", false, Width0, dimension + dimension, 1, 1},
        {"zero width after a good build", true, Width0, dimension + dimension, 6, 5},
        {"width -5", false, Width5Neg, resolution + resolution, 1, 1},
        {"sides beyond any texture", true, Huge, "", 6, 5},
        {"two bytes per pixel", false, TwoBytes, "", 5, 5},
        // The registry keeps no colours for an empty picture.
        {"registered with zero width", true, RegisteredEmpty, dimension + dimension, 6, 5},
        {"no colours and no brightness kept", false, NoPixels, "", 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete component;
        component = new WaterColorComponent(true, 3);
        ComponentProbe::setSurface(*component, kPortraitW, kPortraitH);
        Lumora::LMTextureManager::ReleaseInstance();
        // The good build leaves real flow in the texture and the field, so the neutral result
        // afterwards shows that the old flow was overwritten and not just left in place.
        if (c.goodBuildFirst) {
            registerNoise(noisy(4, 3), "Good");
            component->buildFlowField("Good");
            ASSERT_EQ(ComponentProbe::flowResX(*component), 6);
        }
        Lumora::LMTextureColor* record = nullptr;
        if (c.setup == RegisteredEmpty) {
            record = registerNoise(Picture(0, 3), "Noise");
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(record->pixels, nullptr);
        } else if (c.setup != Missing) {
            record = registerNoise(noisy(3, 3), "Noise");
            ASSERT_NE(record, nullptr);
            if (c.setup == Width0) record->width = 0;
            if (c.setup == Width5Neg) record->width = -5;
            // INT_MAX leaves no room for the two extra samples: adding 2 would overflow an int.
            if (c.setup == Huge) record->width = record->height = INT_MAX;
            if (c.setup == TwoBytes) record->bytesPerPixel = 2;
            if (c.setup == NoPixels) {
                delete[] record->pixels;
                // Set to null after the delete so that the record's owner does not free the array
                // a second time.
                record->pixels = nullptr;
            }
        }
        testing::internal::CaptureStdout();
        component->buildFlowField("Noise");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        expectTexture(neutral(c.texW * c.texH), c.texW, c.texH);
        // The field is checked as well because expectTexture's tolerance would accept a byte of
        // 128, which a flow of about 0.004 gives.
        for (const Vec2f& v : ComponentProbe::flow(*component).values()) EXPECT_TRUE(isZero(v));
    }
}

// ------------------------------------------------- from the host's picture

TEST_F(FlowTexture, StructureInThePicturesTopRowsFlowsInTheTopRowsOfTheScreen) {
    // The host hands its pictures over bottom row first, as GL takes them.
    // Only the picture's top four rows have structure, a vertical stripe
    // that gives flow along both axes; below them it is one grey.
    constexpr int kSide = 16;
    std::vector<uint8_t> rows(static_cast<size_t>(kSide) * kSide * 4, 255);
    for (int memoryRow = 0; memoryRow < kSide; ++memoryRow) {
        const int pictureRow = kSide - 1 - memoryRow;  // 0 is the top
        for (int col = 0; col < kSide; ++col) {
            uint8_t* p = &rows[(static_cast<size_t>(memoryRow) * kSide + col) * 4];
            const bool structured = pictureRow < 4;
            // The largest value is 40 x 3 + 12 x 4 = 168, so nothing wraps in a byte. The row term
            // gives differences between rows, the column term between columns.
            p[0] = p[1] = p[2] =
                structured ? static_cast<uint8_t>(40 * pictureRow + 12 * (col % 5)) : 90;
        }
    }
    // The table holds bare pointers into these pictures, so they must outlive both the scene and
    // the table's entries.
    std::vector<std::unique_ptr<MemoryTexture>> pictures;
    TextureTable& table = gTextureMap[gl->context()];
    for (const char* name :
         {"bg", "waterbrush_tube", "watercolor_mask1", "watercolor_mask2", "watercolor_mask3"}) {
        pictures.push_back(std::make_unique<MemoryTexture>(4, 4, std::vector<uint8_t>(64, 200)));
        table[name] = pictures.back().get();
    }
    pictures.push_back(std::make_unique<MemoryTexture>(kSide, kSide, rows));
    table["watercolor_noise"] = pictures.back().get();

    auto* scene = new WaterColorScene;
    scene->mWidth = kPortraitW;
    scene->mHeight = kPortraitH;
    scene->onInit();
    scene->onDrawFrame();
    scene->onDrawFrame();  // GL set-up: the flow texture is built
    ASSERT_TRUE(scene->mComponent->isGLReady());

    // Texture row j is field row j; the advect pass samples row 0 at the
    // bottom of the screen and the last row at the top.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           ComponentProbe::flowTexture(*scene->mComponent), 0);
    const int res = kSide + 2;
    const std::vector<uint8_t> texels = testsupport::readPixels(0, 0, res, res);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    // Compared with 127 exactly, without expectTexture's tolerance. A picture turned upside down
    // would have its structure in field rows 0 to 3 and flow in rows 1 to 4, so the list of rows
    // tells the two orientations apart.
    std::vector<int> flowingRows;
    for (int j = 0; j < res; ++j) {
        bool flows = false;
        for (int i = 0; i < res; ++i) {
            const uint8_t* t = &texels[(static_cast<size_t>(j) * res + i) * 4];
            flows = flows || t[0] != 127 || t[1] != 127;
        }
        if (flows) flowingRows.push_back(j);
    }
    // The top four picture rows are field rows 12 to 15; their central
    // differences reach rows 11 to 14 (15 is the picture's edge).
    EXPECT_EQ(flowingRows, (std::vector<int>{11, 12, 13, 14}));

    // The scene goes while its pictures and the context still exist. The erase comes last because
    // it ends the life of the map entry that table refers to.
    delete scene;
    table.clear();
    gTextureMap.erase(gl->context());
}
