// The component object: presets and resolution modes, parameters, the reset
// with its size rule, the rest answer, sizing and the GL objects it owns.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "support/HeadlessGL.h"
#include "testkit/ComponentProbe.h"

namespace {

using P = ComponentProbe;
using testsupport::countGLObjects;
using testsupport::GLTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One constructor call and the values it must leave. The rows tie the drop scale and the colours
// to preset, and the two target scales to mode.
struct ModeCase {
    bool preset;
    int mode;
    float dropSizeScale, brightness, saturation, red, green, blue;
    float radialScale, advectScale;
};

TEST(ComponentConstruction, PresetAndResolutionModeGiveTheirValues) {
    // Modes 0 to 3 each have their own pair of target scales. The modes outside that range, 7, -1
    // and INT_MIN, must get the same pair as mode 2: 0.025 and 0.7.
    const ModeCase cases[] = {
        {true, 3, 0.8f, 1.35f, 1.2f, 1.3f, 0.4f, 0.4f, 0.025f, 0.6f},
        {true, 0, 0.8f, 1.35f, 1.2f, 1.3f, 0.4f, 0.4f, 0.2f, 1.0f},
        {true, 1, 0.8f, 1.35f, 1.2f, 1.3f, 0.4f, 0.4f, 0.2f, 0.7f},
        {true, 2, 0.8f, 1.35f, 1.2f, 1.3f, 0.4f, 0.4f, 0.025f, 0.7f},
        {false, 7, 1.0f, 1.2f, 1.2f, 0.3333f, 0.3333f, 0.3333f, 0.025f, 0.7f},
        {false, -1, 1.0f, 1.2f, 1.2f, 0.3333f, 0.3333f, 0.3333f, 0.025f, 0.7f},
        {false, INT_MIN, 1.0f, 1.2f, 1.2f, 0.3333f, 0.3333f, 0.3333f, 0.025f, 0.7f},
    };
    for (const ModeCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << k.preset << " mode " << k.mode);
        WaterColorComponent c(k.preset, k.mode);
        // The comparisons are exact, so they hold only while the component keeps the same float
        // values as the table; a value reached by arithmetic could differ in the last bit.
        EXPECT_EQ(P::dropSizeScale(c), k.dropSizeScale);
        EXPECT_EQ(P::brightness(c), k.brightness);
        EXPECT_EQ(P::saturation(c), k.saturation);
        EXPECT_EQ(P::redSaturation(c), k.red);
        EXPECT_EQ(P::greenSaturation(c), k.green);
        EXPECT_EQ(P::blueSaturation(c), k.blue);
        EXPECT_EQ(P::radialTargetScale(c), k.radialScale);
        EXPECT_EQ(P::advectTargetScale(c), k.advectScale);
    }
}

TEST(ComponentConstruction, StartsZeroedWithTheListOpenAndTellsNoRenderer) {
    WaterColorComponent c(true, 3);
    EXPECT_TRUE(P::dropListOpen(c));
    EXPECT_EQ(P::surfaceWidth(c), 0);
    EXPECT_EQ(P::surfaceHeight(c), 0);
    EXPECT_EQ(P::fadeLevel(c), 0.0f);
    EXPECT_EQ(P::strokeScale(c), 0.0f);
    EXPECT_EQ(P::baseDropSize(c), 0.0f);
    EXPECT_EQ(P::fadeDelay(c), 0);
    EXPECT_EQ(P::washTimeStep(c), 0.0f);
    EXPECT_FALSE(P::backgroundOnly(c) || P::glReady(c) || P::resizePending(c) || P::fadingOut(c) ||
                 P::pendingDrop(c) || P::resetRequested(c) || P::advectPrimed(c));
    EXPECT_TRUE(P::drops(c).empty());
    EXPECT_EQ(P::flowTexture(c), 0u);
    // The OR of the six names is 0 only if each of them is 0, so one comparison shows that neither
    // target has a GL object yet.
    EXPECT_EQ(P::radialTarget(c).framebuffer | P::radialTarget(c).texture |
                  P::radialTarget(c).renderbuffer | P::advectTarget(c).framebuffer |
                  P::advectTarget(c).texture | P::advectTarget(c).renderbuffer,
              0u);
    // The preset colours reach the mix brush only with the first reset.
    const Lumora::LMDrawMixWaterBrush::Settings untouched;
    // A default-constructed Settings is the reference, so the test need not repeat the brush's own
    // defaults.
    EXPECT_EQ(P::mixBrush(c).settings().brightness, untouched.brightness);
    EXPECT_EQ(P::mixBrush(c).settings().redSaturation, untouched.redSaturation);
}

// What setParameter should have left, next to a component given nothing.
struct ParameterCase {
    const char* name;
    int index;
    float value;
    // A plain function pointer is enough because the lambdas capture nothing; all they check they
    // reach through c.
    void (*expect)(WaterColorComponent& c);
};

TEST(ComponentParameters, EachIndexSetsItsTarget) {
    // The delay count is seconds x 20, cut toward zero: 1.5 gives 30, 0.04 gives 0.8 and so 0, and
    // -0.52 gives -10.4 and so -10. A product that int32_t cannot hold ends at the nearer limit.
    const ParameterCase cases[] = {
        {"delay 1.5 s", 0, 1.5f,
         [](WaterColorComponent& c) {
             EXPECT_EQ(P::fadeDelay(c), 30);
             EXPECT_EQ(P::fadeDelaySeconds(c), 1.5f);
         }},
        {"delay 0.04 s truncates", 0, 0.04f,
         [](WaterColorComponent& c) { EXPECT_EQ(P::fadeDelay(c), 0); }},
        {"delay -0.5 s truncates toward zero", 0, -0.52f,
         [](WaterColorComponent& c) { EXPECT_EQ(P::fadeDelay(c), -10); }},
        {"delay NaN", 0, kNaN,
         [](WaterColorComponent& c) {
             // Converting NaN to an integer is undefined in C++, so the count needs a defined
             // value of its own, 0, while the seconds keep the NaN as given.
             EXPECT_EQ(P::fadeDelay(c), 0);
             // NaN is unequal even to itself, so EXPECT_EQ could not check this.
             EXPECT_TRUE(std::isnan(P::fadeDelaySeconds(c)));
         }},
        {"delay +inf", 0, kInf,
         [](WaterColorComponent& c) { EXPECT_EQ(P::fadeDelay(c), INT32_MAX); }},
        {"delay -inf", 0, -kInf,
         [](WaterColorComponent& c) { EXPECT_EQ(P::fadeDelay(c), INT32_MIN); }},
        {"delay 1e20", 0, 1e20f,
         [](WaterColorComponent& c) { EXPECT_EQ(P::fadeDelay(c), INT32_MAX); }},
        {"delay at the top of int32", 0, 107374176.0f,  // x 20 = 2147483520, exact in float
         [](WaterColorComponent& c) { EXPECT_EQ(P::fadeDelay(c), 2147483520); }},
        {"brightness", 1, 2.0f,
         [](WaterColorComponent& c) {
             // The new value goes to the brush alone. The component's own brightness stays at the
             // preset's 1.35, which is what a later reset sends to the brush again.
             EXPECT_EQ(P::mixBrush(c).settings().brightness, 2.0f);
             EXPECT_EQ(P::brightness(c), 1.35f);
         }},
        {"saturation", 2, 0.25f,
         [](WaterColorComponent& c) {
             EXPECT_EQ(P::mixBrush(c).settings().saturation, 0.25f);
             EXPECT_EQ(P::saturation(c), 1.2f);
         }},
        {"radial vector scalar", 3, 7.5f,
         [](WaterColorComponent& c) {
             EXPECT_EQ(P::advectBrush(c).settings().radialVectorScalar, 7.5f);
         }},
        {"noise vector scalar", 4, 8.5f,
         [](WaterColorComponent& c) {
             EXPECT_EQ(P::advectBrush(c).settings().noiseVectorScalar, 8.5f);
         }},
        {"drop size from the width alone", 5, 3.0f,
         [](WaterColorComponent& c) {
             // 3 x 0.175 x 1080 = 567. The preset's drop scale of 0.8 takes no part here, unlike
             // in the size rule that a reset applies.
             EXPECT_EQ(P::baseDropSize(c), 567.0f);
             EXPECT_EQ(P::dropSizeFactor(c), 3.0f);
         }},
        {"drop size NaN is ignored", 5, kNaN,
         [](WaterColorComponent& c) {
             // This is the size the reset left, 2 x 0.8 x 0.175 x 1080 = 302.4; a NaN let through
             // would have spread into both values.
             EXPECT_EQ(P::baseDropSize(c), 302.4f);
             EXPECT_EQ(P::dropSizeFactor(c), 2.0f);
         }},
        {"drop size inf is ignored", 5, -kInf,
         [](WaterColorComponent& c) {
             EXPECT_EQ(P::baseDropSize(c), 302.4f);
             EXPECT_EQ(P::dropSizeFactor(c), 2.0f);
         }},
    };
    for (const ParameterCase& k : cases) {
        SCOPED_TRACE(k.name);
        WaterColorComponent c(true, 3);
        // The order matters: the reset works the drop size out from the surface, and it also puts
        // the parameters back to their defaults, so it must come after setSurface and before
        // setParameter.
        P::setSurface(c, 1080, 1920);
        c.resetScene();
        c.setParameter(k.index, k.value);
        k.expect(c);
    }
}

TEST(ComponentParameters, DropSizeIgnoresHeightAndPreset) {
    const struct {
        bool preset;
        int height;
    } cases[] = {{true, 1920}, {true, 500}, {false, 1080}, {false, 10}};
    for (const auto& k : cases) {
        WaterColorComponent c(k.preset, 3);
        P::setSurface(c, 1080, k.height);
        // No reset runs in this test, so the size comes from setParameter alone, and the four rows
        // must agree on 567 although preset and height differ.
        c.setParameter(5, 3.0f);
        EXPECT_EQ(P::baseDropSize(c), 567.0f) << "preset " << k.preset << " height " << k.height;
    }
    // With no surface set the width is 0, and so is the size.
    WaterColorComponent empty(true, 3);
    empty.setParameter(5, 3.0f);
    EXPECT_EQ(P::baseDropSize(empty), 0.0f);
}

TEST(ComponentParameters, UnknownIndicesChangeNothing) {
    for (int index : {6, -1, 100, INT_MIN, INT_MAX}) {
        for (float value : {2.0f, kNaN, kInf}) {
            SCOPED_TRACE(testing::Message() << "index " << index << " value " << value);
            WaterColorComponent c(true, 3);
            P::setSurface(c, 1080, 1920);
            c.resetScene();
            // Taken after the reset, so that the values the reset writes do not count as changes
            // made by setParameter.
            const auto before = P::snapshot(c);
            // Plain auto makes copies of the settings. A reference could follow the brush, and the
            // checks below would then compare it with itself.
            const auto mix = P::mixBrush(c).settings();
            const auto advect = P::advectBrush(c).settings();
            c.setParameter(index, value);
            EXPECT_TRUE(P::snapshot(c) == before);
            EXPECT_EQ(P::fadeDelaySeconds(c), 1.5f);
            EXPECT_EQ(P::dropSizeFactor(c), 2.0f);
            EXPECT_EQ(P::mixBrush(c).settings().brightness, mix.brightness);
            EXPECT_EQ(P::mixBrush(c).settings().saturation, mix.saturation);
            EXPECT_EQ(P::advectBrush(c).settings().noiseVectorScalar, advect.noiseVectorScalar);
            EXPECT_EQ(P::advectBrush(c).settings().radialVectorScalar, advect.radialVectorScalar);
        }
    }
}

// A surface and what the reset must derive from it. The ratio on the shorter side is 1 and the
// other is shorter / longer, so 800 x 1000 gives 1 and 0.8.
struct SizeRuleCase {
    bool preset;
    int width, height;
    float baseDropSize;
    float ratioX, ratioY;
};

TEST(ComponentReset, SizeRuleFollowsTheShorterSide) {
    // The drop size is 2 x the preset's drop scale x 0.175 x the shorter side: 800 x 1000 without
    // the preset gives 2 x 1 x 0.175 x 800 = 280. Equal sides use a smaller constant, 0.175 x
    // 0.5625. Two sides that both count as none are equal too, so their ratios are 1 and nothing
    // is divided by zero.
    const SizeRuleCase cases[] = {
        {true, 1920, 1080, 302.4f, 0.5625f, 1.0f},
        {true, 1080, 1920, 302.4f, 1.0f, 0.5625f},
        // 1.6 x (0.175f x 0.5625f = 0.098437495f) x 1000; the literal
        // 0.0984375f would give 157.500015.
        {true, 1000, 1000, 157.5f, 1.0f, 1.0f},
        {false, 1000, 1000, 196.874985f, 1.0f, 1.0f},
        {false, 800, 1000, 280.0f, 1.0f, 0.8f},
        {true, 0, 0, 0.0f, 1.0f, 1.0f},
        {true, 1, 100, 0.28f, 1.0f, 0.01f},
        {true, 100, 1, 0.28f, 0.01f, 1.0f},
        {true, 0, 100, 0.0f, 1.0f, 0.0f},
        // A negative side counts as none: nothing negative, nothing infinite.
        {true, -5, 10, 0.0f, 1.0f, 0.0f},
        {true, -5, -10, 0.0f, 1.0f, 1.0f},
    };
    for (const SizeRuleCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << " preset " << k.preset);
        WaterColorComponent c(k.preset, 3);
        P::setSurface(c, k.width, k.height);
        c.resetScene();
        EXPECT_FLOAT_EQ(P::baseDropSize(c), k.baseDropSize);
        EXPECT_FLOAT_EQ(P::radialBrush(c).settings().ratioX, k.ratioX);
        EXPECT_FLOAT_EQ(P::radialBrush(c).settings().ratioY, k.ratioY);
    }
    // The square constant is the single-precision product, to the last bit.
    WaterColorComponent square(true, 3);
    P::setSurface(square, 1000, 1000);
    square.resetScene();
    // EXPECT_FLOAT_EQ accepts up to four units in the last place, and 157.500015 is only one away
    // from 157.5, so only an exact comparison tells the two constants apart.
    EXPECT_EQ(P::baseDropSize(square), 157.5f);
}

TEST(ComponentReset, SizeRuleUsesTheCurrentFactor) {
    WaterColorComponent c(true, 3);
    P::setSurface(c, 1080, 1920);
    c.resetScene();
    c.setParameter(5, 3.0f);
    // setParameter alone left 567. The rule keeps the factor of 3 but brings the preset's scale
    // back in: 567 x 0.8 = 453.6.
    P::applySizeRule(c);
    EXPECT_FLOAT_EQ(P::baseDropSize(c), 453.6f);  // 3 x 0.8 x 0.175 x 1080
    // A full reset first returns the factor to 2 and then sizes the drops, so the 3 does not
    // survive it.
    c.resetScene();
    EXPECT_EQ(P::dropSizeFactor(c), 2.0f);
    EXPECT_FLOAT_EQ(P::baseDropSize(c), 302.4f);
}

TEST(ComponentReset, RestoresThePaintAndResendsThePresets) {
    WaterColorComponent c(true, 3);
    P::setSurface(c, 1080, 1920);
    // The probe hands out references, so the state is written directly. Each value set here
    // differs from what the reset should leave, so that a field it skipped shows up.
    P::drops(c).resize(3);
    P::washDrops(c).resize(4);
    P::strokeScale(c) = 0.475f;
    P::fadingOut(c) = true;
    P::isTouching(c) = true;
    P::hovering(c) = true;
    P::hoverCountdown(c) = 12.0f;
    P::lastPoint(c) = {5.0f, 6.0f};
    P::downPoint(c) = {7.0f, 8.0f};
    P::fadeLevel(c) = -0.3f;
    P::pendingDrop(c) = true;
    P::advectPrimed(c) = true;
    c.setParameter(0, 9.0f);
    c.setParameter(1, 2.0f);
    c.setParameter(2, 3.0f);
    c.setParameter(3, 4.0f);
    c.setParameter(4, 5.0f);

    c.resetScene();

    EXPECT_TRUE(P::drops(c).empty());
    EXPECT_TRUE(P::washDrops(c).empty());
    EXPECT_EQ(P::strokeScale(c), 1.0f);
    EXPECT_FALSE(P::fadingOut(c) || P::isTouching(c) || P::hovering(c) || P::advectPrimed(c));
    EXPECT_EQ(P::hoverCountdown(c), 0.0f);
    // A coordinate left over from 5, 6, 7 or 8 would make the sum positive, so one comparison
    // covers all four.
    EXPECT_EQ(P::lastPoint(c).x + P::lastPoint(c).y + P::downPoint(c).x + P::downPoint(c).y, 0.0f);
    EXPECT_EQ(P::fadeLevel(c), 1.0f);
    EXPECT_TRUE(P::pendingDrop(c)) << "the reset leaves a deferred drop alone";
    EXPECT_EQ(P::washTimeStep(c), 0.8f);
    EXPECT_EQ(P::fadeDelaySeconds(c), 1.5f);
    // The 9 seconds set above had made this 180, so the reset must rebuild the count along with
    // the seconds.
    EXPECT_EQ(P::fadeDelay(c), 30);
    EXPECT_EQ(P::dropSizeFactor(c), 2.0f);

    const auto& advect = P::advectBrush(c).settings();
    EXPECT_EQ(advect.noiseVectorScalar, 3.4f);
    EXPECT_EQ(advect.radialVectorScalar, 3.6f);
    const auto& mix = P::mixBrush(c).settings();
    EXPECT_EQ(mix.brightness, 1.35f);
    EXPECT_EQ(mix.saturation, 1.2f);
    EXPECT_EQ(mix.redSaturation, 1.3f);
    EXPECT_EQ(mix.greenSaturation, 0.4f);
    EXPECT_EQ(mix.blueSaturation, 0.4f);
}

TEST(ComponentReset, PlainPresetColoursReachTheMixBrush) {
    WaterColorComponent c(false, 3);
    // No surface was set, so the reset runs at 0 x 0; the colours must arrive all the same.
    c.resetScene();
    const auto& mix = P::mixBrush(c).settings();
    EXPECT_EQ(mix.brightness, 1.2f);
    EXPECT_EQ(mix.saturation, 1.2f);
    EXPECT_EQ(mix.redSaturation, 0.3333f);
    EXPECT_EQ(mix.greenSaturation, 0.3333f);
    EXPECT_EQ(mix.blueSaturation, 0.3333f);
}

TEST(ComponentRest, IsSceneEmptyCountsLiveAndPendingDropsOnceReady) {
    // Before the GL set-up the answer is empty whatever the lists hold. After it, one live drop or
    // a pending one is enough for not empty, while wash drops alone are not.
    const struct {
        bool glReady;
        int drops;
        bool pending;
        int washDrops;
        bool empty;
    } cases[] = {
        {false, 0, false, 0, true}, {false, 3, true, 4, true},  {true, 0, false, 0, true},
        {true, 0, false, 4, true},  {true, 1, false, 0, false}, {true, 0, true, 0, false},
    };
    for (const auto& k : cases) {
        WaterColorComponent c(true, 3);
        P::glReady(c) = k.glReady;
        P::drops(c).resize(k.drops);
        P::pendingDrop(c) = k.pending;
        P::washDrops(c).resize(k.washDrops);
        EXPECT_EQ(c.isSceneEmpty(), k.empty) << "ready " << k.glReady << " drops " << k.drops
                                             << " pending " << k.pending << " wash " << k.washDrops;
        EXPECT_EQ(c.isEmpty(), k.empty) << "through the engine base";
    }
}

TEST(ComponentRequests, ResetAndFadeOutOnlySetTheirFlags) {
    WaterColorComponent c(true, 3);
    P::drops(c).resize(2);
    c.requestReset();
    c.startFadeOut();
    EXPECT_TRUE(P::resetRequested(c));
    EXPECT_TRUE(P::fadingOut(c));
    // Neither request clears the paint by itself; the drops are still there after both calls.
    EXPECT_EQ(P::drops(c).size(), 2u);
    EXPECT_FALSE(c.isGLReady());
    P::glReady(c) = true;
    EXPECT_TRUE(c.isGLReady());
}

struct TargetCase {
    int mode, width, height;
    int radialW, radialH, advectW, advectH;
};

TEST(ComponentTargets, SizesAreTruncatedProductsWithinRange) {
    // Each side is multiplied by the mode's scale and cut to an integer: in mode 1 a width of 99
    // gives 19.8 and so 19 for the radial target, and 69.3 and so 69 for the advect target.
    // Results below 1, negative ones included, become 1.
    const TargetCase cases[] = {
        {3, 1080, 1920, 27, 48, 648, 1152},
        {3, 720, 1280, 18, 32, 432, 768},
        {0, 100, 50, 20, 10, 100, 50},
        // A side that truncates to nothing keeps one texel.
        {1, 99, 1, 19, 1, 69, 1},
        {2, 0, 0, 1, 1, 1, 1},
        {3, -100, 5, 1, 1, 1, 3},
        // float(INT_MAX) is 2^31, which no int holds.
        {0, INT_MAX, 1, 429496736, 1, INT_MAX, 1},
        {3, INT_MIN, INT_MIN, 1, 1, 1, 1},
    };
    for (const TargetCase& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << k.mode << " " << k.width << " x " << k.height);
        WaterColorComponent c(true, k.mode);
        P::setSurface(c, k.width, k.height);
        // The INT_MAX row is exact: 0.2f is 13421773 / 2^26, and times 2^31 that is 13421773 x 32
        // = 429496736. At scale 1 the product stays 2^31 and must be held at INT_MAX.
        EXPECT_EQ(P::radialWidth(c), k.radialW);
        EXPECT_EQ(P::radialHeight(c), k.radialH);
        EXPECT_EQ(P::advectWidth(c), k.advectW);
        EXPECT_EQ(P::advectHeight(c), k.advectH);
    }
}

using ComponentSizing = GLTest;

TEST_F(ComponentSizing, InitSceneStoresTheSizeAndShowsTheBackgroundFirst) {
    // A local, so its destructor runs before the fixture's TearDown.
    WaterColorComponent c(true, 3);
    c.onInitScene(1080, 1920);
    EXPECT_EQ(P::surfaceWidth(c), 1080);
    EXPECT_EQ(P::surfaceHeight(c), 1920);
    EXPECT_EQ(P::engineWidth(c), 1080);
    EXPECT_EQ(P::engineHeight(c), 1920);
    // The size is kept in the component, in its engine base and in the background, and the three
    // must agree.
    EXPECT_EQ(P::background(c).width(), 1080.0f);
    EXPECT_EQ(P::background(c).height(), 1920.0f);
    EXPECT_TRUE(P::backgroundOnly(c));
    EXPECT_FALSE(P::glReady(c));
}

TEST_F(ComponentSizing, SurfaceChangeDefersTheRebuildOnlyOnceReady) {
    WaterColorComponent c(true, 3);
    c.onInitScene(1080, 1920);
    // onInitScene has set this flag already. It is cleared by hand, here and again below, so that
    // the check after surfaceChanged shows that the call itself sets it.
    P::backgroundOnly(c) = false;
    c.surfaceChanged(720, 1280);
    EXPECT_EQ(P::surfaceWidth(c), 720);
    EXPECT_EQ(P::surfaceHeight(c), 1280);
    EXPECT_TRUE(P::backgroundOnly(c));
    EXPECT_FALSE(P::resizePending(c)) << "before the GL set-up there is nothing to rebuild";

    P::glReady(c) = true;
    P::backgroundOnly(c) = false;
    // An empty surface is no special case: the size is stored as 0 and the rebuild is still marked
    // as pending.
    c.surfaceChanged(0, 0);
    EXPECT_TRUE(P::backgroundOnly(c));
    EXPECT_TRUE(P::resizePending(c));
    EXPECT_EQ(P::surfaceWidth(c), 0);
}

using ComponentDestruction = GLTest;

TEST_F(ComponentDestruction, DeletesWhatItOwnsAndNothingElse) {
    GLuint hostTexture = 0;
    glGenTextures(1, &hostTexture);
    // Binding turns the reserved name into a texture object; without it glIsTexture would answer
    // false at the end whatever the component did.
    glBindTexture(GL_TEXTURE_2D, hostTexture);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The host's texture is part of this count, so the comparison after the delete covers it as
    // well.
    const auto before = countGLObjects();

    auto* c = new WaterColorComponent(true, 3);
    c->onInitScene(64, 64);
    EXPECT_EQ(countGLObjects().textures, before.textures)
        << "construction and sizing make no texture";
    // Its objects, made as the GL set-up makes them; with no noise picture
    // registered the flow texture is one neutral texel.
    c->createTargets();
    c->buildFlowField("Noise");
    // The manager goes before the next census, so that the differences below are down to the
    // component alone.
    Lumora::LMTextureManager::ReleaseInstance();
    ASSERT_NE(P::flowTexture(*c), 0u);
    const auto during = countGLObjects();
    // Each of the two targets brings a framebuffer, a texture and a renderbuffer; the flow texture
    // makes the third texture.
    EXPECT_EQ(during.framebuffers, before.framebuffers + 2);
    EXPECT_EQ(during.textures, before.textures + 3);
    EXPECT_EQ(during.renderbuffers, before.renderbuffers + 2);

    delete c;
    EXPECT_EQ(countGLObjects(), before);
    // Equal counts would also fit a deleted host texture with one of the component's left behind,
    // so the host's is checked by name.
    EXPECT_TRUE(glIsTexture(hostTexture));
    glDeleteTextures(1, &hostTexture);
}

}  // namespace
