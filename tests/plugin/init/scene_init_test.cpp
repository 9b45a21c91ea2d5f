// Initialising the scene and refreshing its background: which pictures are
// looked up, what reaches the texture registry, and what becomes of the
// component.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "component/WaterColorComponent.h"
#include "engine/LMTextureManager.h"
#include "kivcommon/MemoryTexture.h"
#include "kivcommon/TextureRegistry.h"
#include "platform/LogCapture.h"
#include "scene/WaterColorScene.h"
#include "support/DrawRecorder.h"
#include "support/HeadlessGL.h"

// Reaches the component's private state; a friend of the component.
struct ComponentProbe {
    // The probe holds a reference, so it has to be made after onInit and is good only as long as
    // that component lives; onReinit puts another component in its place.
    WaterColorComponent& c;
    float radialTargetScale() const { return c.mRadialTargetScale; }
    float advectTargetScale() const { return c.mAdvectTargetScale; }
    float dropSizeScale() const { return c.mDropSizeScale; }
    float brightness() const { return c.mBrightness; }
    float redSaturation() const { return c.mRedSaturation; }
    int32_t surfaceWidth() const { return c.mSurfaceWidth; }
    int32_t surfaceHeight() const { return c.mSurfaceHeight; }
    // The renderers are handed out by reference, not copied, so a test can change one or attach a
    // call log to the very object the scene draws with.
    Lumora::LMDrawRadialWaterBrush& radialBrush() { return c.mRadialBrush; }
    Lumora::LMDrawBGAdvectWaterBrush& advectBrush() { return c.mAdvectBrush; }
    Lumora::LMDrawMixWaterBrush& mixBrush() { return c.mMixBrush; }
    Lumora::LMDrawBackground& background() { return c.mBackground; }
};

namespace {

using Lumora::TextureKind;
using Lumora::TextureRegistryCall;

// The size the engine's component base was handed.
struct BaseSize : Lumora::LMISceneComponent {
    // Naming the inherited member through BaseSize meets the access rule for protected members,
    // yet the pointer it gives applies to a plain LMISceneComponent. No BaseSize object is ever
    // made.
    static int width(Lumora::LMISceneComponent& c) { return c.*(&BaseSize::mWidth); }
    static int height(Lumora::LMISceneComponent& c) { return c.*(&BaseSize::mHeight); }
};

// Ties the key in the host's table to the name used in the registry. The kind tells whether the
// picture is registered by its GL texture id or by its pixels.
struct Row {
    const char* hostName;
    const char* registeredName;
    TextureKind kind;
};
// The order is part of the expectation: expectedCalls walks these rows and the result is compared
// as an ordered list. The background has to stay first, as a refresh test takes its line with
// front().
const Row kRows[] = {
    {"bg", "bg", TextureKind::Id},
    {"watercolor_noise", "Noise", TextureKind::Color},
    {"waterbrush_tube", "Tube", TextureKind::Pixels},
    {"watercolor_mask1", "Mask1", TextureKind::Pixels},
    {"watercolor_mask2", "Mask2", TextureKind::Pixels},
    {"watercolor_mask3", "Mask3", TextureKind::Pixels},
};

std::string notFound(const std::string& name) {
    return "E/kiv.zo: NATIVE WARNING: Texture '" + name + "' not found";
}
// The name here is the host's, not the registered one: a lost mask is reported as
// 'watercolor_mask2', not 'Mask2'.
std::string notRegistered(const std::string& name) {
    return "E/kiv.zo: NATIVE WARNING: Texture '" + name + "' not registered";
}

// Returns a copy, so a list taken before a refresh stays as it was. No registry and a registry
// without calls both give an empty list; a test that must tell them apart asks
// currentTextureRegistry itself.
std::vector<TextureRegistryCall> registryCalls() {
    const Lumora::LMTextureManager::Impl* registry = Lumora::currentTextureRegistry();
    return registry ? registry->calls : std::vector<TextureRegistryCall>{};
}

// Flattens a call to one string, so that one comparison covers all these fields and a failure
// prints readably. Pixels go in as an address: the same buffer is required, not merely equal
// contents.
std::string describe(const TextureRegistryCall& c) {
    return c.name + " kind " + std::to_string(static_cast<int>(c.op)) + " pixels " +
           std::to_string(reinterpret_cast<uintptr_t>(c.pixels)) + " id " +
           std::to_string(c.textureId) + " " + std::to_string(c.width) + "x" +
           std::to_string(c.height);
}

std::vector<std::string> describe(const std::vector<TextureRegistryCall>& calls) {
    std::vector<std::string> out;
    for (const TextureRegistryCall& c : calls) out.push_back(describe(c));
    return out;
}

// What the registry should have received, the registered names taking the
// given records (null: no registration).
std::vector<std::string> expectedCalls(const std::map<std::string, SharedTexture*>& records) {
    std::vector<TextureRegistryCall> calls;
    for (const Row& row : kRows) {
        // at() throws on an absent key, so the map must name all six pictures; a null value is the
        // way to say that one is not registered.
        SharedTexture* t = records.at(row.hostName);
        if (!t) continue;
        TextureRegistryCall c;
        c.op = row.kind;
        c.name = row.registeredName;
        // One of the two sources is filled in and the other keeps its default, so a call that
        // carried both would not match. The texture id is read now, which is why expectations are
        // built after onInit has prepared the background.
        if (row.kind == TextureKind::Id)
            c.textureId = t->mTextureId;
        else
            c.pixels = t->getPixels();
        c.width = t->mTextureWidth;
        c.height = t->mTextureHeight;
        calls.push_back(c);
    }
    return describe(calls);
}

class SceneInitTest : public testsupport::GLTest {
protected:
    // The base class goes first because table() needs its GL context. The scene is built last,
    // while that context is current, since it looks in the table of the context it was built on.
    void SetUp() override {
        testsupport::GLTest::SetUp();
        // Distinct sizes, so that a value taken from the wrong record shows.
        int side = 4;
        // Sides grow by two per row: bg is 4x5, the noise 6x7, and so on up to mask3 at 14x15.
        // Height differs from width, so swapped values show too. The buffer has four bytes a
        // pixel, 80 for bg.
        for (const Row& row : kRows) {
            pictures[row.hostName] = std::make_unique<MemoryTexture>(
                side, side + 1, std::vector<uint8_t>(side * (side + 1) * 4, 90));
            side += 2;
        }
        // The table gets plain pointers; the fixture's map remains the owner.
        for (auto& p : pictures) table()[p.first] = p.second.get();
        scene = new WaterColorScene;
        scene->mWidth = 120;
        scene->mHeight = 200;
    }
    void TearDown() override {
        // The scene and then the registry go while the context still exists, because both hold GL
        // objects. The table entry is keyed by that context, so it is erased before the base class
        // tears down.
        delete scene;
        Lumora::LMTextureManager::ReleaseInstance();
        gTextureMap.erase(gl->context());
        testsupport::GLTest::TearDown();
    }
    TextureTable& table() { return gTextureMap[gl->context()]; }
    MemoryTexture* picture(const std::string& hostName) { return pictures.at(hostName).get(); }
    // A fresh map on each call, so a test can replace one entry with the fallback or null and
    // leave the fixture alone.
    std::map<std::string, SharedTexture*> records() {
        std::map<std::string, SharedTexture*> out;
        for (auto& p : pictures) out[p.first] = p.second.get();
        return out;
    }
    MemoryTexture* giveFallback() {
        // No picture measures 3x7, so a size taken from the fallback is told apart from a
        // picture's own.
        auto* fallback = new MemoryTexture(3, 7, std::vector<uint8_t>(3 * 7 * 4, 10));
        scene->mDefaultTexture = fallback;
        return fallback;
    }

    // Sorted by host name, not in registration order, which is why sizes and expected calls are
    // worked out from kRows instead.
    std::map<std::string, std::unique_ptr<MemoryTexture>> pictures;
    WaterColorScene* scene = nullptr;
};

TEST_F(SceneInitTest, RegistersTheSixPicturesInOrderOnAFreshRegistry) {
    // Leaves a trace in a registry that exists before onInit. It must be missing afterwards, both
    // from the call list and from the lookup by name, which shows that initialising starts with a
    // new registry.
    Lumora::LMTextureManager::getInstancePtr()->setTextureId("earlier", 9, 1, 1);
    // Replaces the fixture's 120x200 before onInit reads it. The same size is then expected in two
    // places: the component's base and its own surface fields.
    scene->mWidth = 1080;
    scene->mHeight = 1920;
    platform::LogCapture log;

    scene->onInit();

    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(describe(registryCalls()), expectedCalls(records()));
    EXPECT_EQ(Lumora::findTextureRegistration("earlier"), nullptr);
    // The background is registered by texture id, so it must be a GL texture by then: prepared
    // once, with an id other than zero.
    EXPECT_EQ(picture("bg")->mPrepareCount, 1);
    EXPECT_NE(picture("bg")->mTextureId, 0u);
    EXPECT_EQ(scene->mBackgroundTexture, picture("bg"));

    ASSERT_NE(scene->mComponent, nullptr);
    EXPECT_EQ(BaseSize::width(*scene->mComponent), 1080);
    EXPECT_EQ(BaseSize::height(*scene->mComponent), 1920);
    ComponentProbe made{*scene->mComponent};
    EXPECT_EQ(made.surfaceWidth(), 1080);
    EXPECT_EQ(made.surfaceHeight(), 1920);
    // Preset on, resolution mode 3.
    WaterColorComponent reference(true, 3);
    // The reference is merely constructed with the expected arguments. Comparing against it checks
    // which preset and mode the scene chose without writing the resulting numbers down here.
    ComponentProbe ref{reference};
    EXPECT_EQ(made.radialTargetScale(), ref.radialTargetScale());
    EXPECT_EQ(made.advectTargetScale(), ref.advectTargetScale());
    EXPECT_EQ(made.dropSizeScale(), ref.dropSizeScale());
    EXPECT_EQ(made.brightness(), ref.brightness());
    EXPECT_EQ(made.redSaturation(), ref.redSaturation());
}

TEST_F(SceneInitTest, MissingOrNullPicturesAreRegisteredFromTheFallback) {
    struct Case {
        const char* what;
        const char* hostName;
        bool remove;  // else the entry maps to null
        std::vector<std::string> log;
    };
    // A failed lookup logs one line, so the counts tell how often onInit looks a picture up: three
    // times for mask2, four for the background. An entry that maps to null counts as found and
    // logs nothing, though the fallback is used all the same.
    const Case cases[] = {
        {"mask2 missing", "watercolor_mask2", true,
         std::vector<std::string>(3, notFound("watercolor_mask2"))},
        {"noise null", "watercolor_noise", false, {}},
        {"background missing", "bg", true, std::vector<std::string>(4, notFound("bg"))},
        {"background null", "bg", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new scene, since the old one may remember a background and holds the
        // previous fallback.
        delete scene;
        scene = new WaterColorScene;
        scene->mWidth = 120;
        scene->mHeight = 200;
        // Puts back whatever the previous case removed or set to null, so that one picture at a
        // time is out of order.
        for (auto& p : pictures) table()[p.first] = p.second.get();
        if (c.remove)
            table().erase(c.hostName);
        else
            table()[c.hostName] = nullptr;
        MemoryTexture* fallback = giveFallback();
        platform::LogCapture log;

        scene->onInit();

        EXPECT_EQ(log.lines(), c.log);
        std::map<std::string, SharedTexture*> used = records();
        // The name and kind stay those of the row; only the record changes. For mask2 the expected
        // call is still "Mask2" by pixels, but with the fallback's buffer and 3x7 in place of
        // 12x13.
        used[c.hostName] = fallback;
        EXPECT_EQ(describe(registryCalls()), expectedCalls(used));
        // The fallback is prepared like a real background but not remembered as one, so a later
        // lookup can still find the host's picture.
        if (std::string(c.hostName) == "bg") {
            EXPECT_EQ(fallback->mPrepareCount, 1);
            EXPECT_EQ(scene->mBackgroundTexture, nullptr);
        }
    }
}

TEST_F(SceneInitTest, APictureWithNoRecordAtAllIsLeftUnregisteredAndDrawingGoesOn) {
    struct Case {
        const char* what;
        const char* hostName;
        bool remove;
        std::vector<std::string> log;
    };
    // Builds the failed lookups followed by the one refusal to register. lines(3, name) gives four
    // lines; lines(0, name), for a null entry, gives the refusal alone.
    auto lines = [](int count, const std::string& name) {
        std::vector<std::string> out(count, notFound(name));
        out.push_back(notRegistered(name));
        return out;
    };
    // No fallback is given in this test, so the lookups answer null and the registration itself is
    // skipped with a warning.
    const Case cases[] = {
        {"mask2 missing", "watercolor_mask2", true, lines(3, "watercolor_mask2")},
        {"noise null", "watercolor_noise", false, lines(0, "watercolor_noise")},
        {"background missing", "bg", true, lines(4, "bg")},
        {"tube null", "waterbrush_tube", false, lines(0, "waterbrush_tube")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete scene;
        scene = new WaterColorScene;
        scene->mWidth = 120;
        scene->mHeight = 200;
        for (auto& p : pictures) table()[p.first] = p.second.get();
        if (c.remove)
            table().erase(c.hostName);
        else
            table()[c.hostName] = nullptr;
        platform::LogCapture log;

        scene->onInit();

        EXPECT_EQ(log.lines(), c.log);
        std::map<std::string, SharedTexture*> used = records();
        // Null makes expectedCalls drop the row, leaving the other five calls in their usual
        // order.
        used[c.hostName] = nullptr;
        EXPECT_EQ(describe(registryCalls()), expectedCalls(used));

        // Frames and a tap still run on what there is.
        EXPECT_TRUE(scene->onDrawFrame());
        // Run for its effect alone; its answer is not checked. The frame after the tap must answer
        // true again.
        scene->onDrawFrame();
        const float tap[2] = {0.5f, 0.5f};
        scene->onTouchDown(tap);
        scene->onTouchUp(tap);
        EXPECT_TRUE(scene->onDrawFrame());
    }
}

TEST_F(SceneInitTest, ASecondInitialisationStartsOverWithTheBackgroundFoundFirst) {
    // Preparing all six first puts their textures into the baseline, so the count at the end can
    // be compared for equality. It also adds one to each prepare count.
    for (auto& p : pictures) p.second->prepare();  // the host's own textures
    const testsupport::GLObjectCount baseline = testsupport::countGLObjects();
    scene->onInit();
    WaterColorComponent* first = scene->mComponent;
    scene->onDrawFrame();
    scene->onDrawFrame();  // GL set-up of the first component
    // Both assertions guard the final count: had the first component made no GL objects, returning
    // to the baseline would prove nothing.
    ASSERT_TRUE(first->isGLReady());
    ASSERT_FALSE(testsupport::countGLObjects() == baseline);

    // Not searched again: even without an entry, no line and the same record.
    table().erase("bg");
    platform::LogCapture log;
    scene->onReinit();

    EXPECT_TRUE(log.lines().empty());
    EXPECT_NE(scene->mComponent, first);
    EXPECT_FALSE(scene->mComponent->isGLReady());
    // Once by this test, once by onInit and once by onReinit. The remembered record is prepared
    // again although its table entry is gone.
    EXPECT_EQ(picture("bg")->mPrepareCount, 3);
    // Six calls, not twelve: the second initialisation also began with a new registry.
    EXPECT_EQ(describe(registryCalls()), expectedCalls(records()));
    // The first component's objects and the registry's uploads are gone.
    EXPECT_EQ(testsupport::countGLObjects(), baseline);
}

// Adds nothing to the fixture; it gives the refresh tests a suite name of their own.
class BackgroundRefreshTest : public SceneInitTest {};

TEST_F(BackgroundRefreshTest, RegistersTheKnownBackgroundAgainAndRepaints) {
    scene->onInit();
    scene->onDrawFrame();
    scene->onDrawFrame();
    ASSERT_TRUE(scene->mComponent->isGLReady());
    const std::vector<std::string> before = describe(registryCalls());
    ComponentProbe probe{*scene->mComponent};
    // Sets a size the scene would not choose, so that 120x200 at the end can only come from the
    // refresh.
    probe.radialBrush().initialize(1.0f, 1.0f);
    const int advectDraws = probe.advectBrush().drawCount();

    // A record the host puts under "bg" later is not picked up.
    MemoryTexture replacement(5, 5, std::vector<uint8_t>(100, 1));
    table()["bg"] = &replacement;
    platform::LogCapture log;
    scene->refreshBackground();
    scene->refreshBackground();

    EXPECT_TRUE(log.lines().empty());
    // Once in onInit and once in each of the two refreshes.
    EXPECT_EQ(picture("bg")->mPrepareCount, 3);
    EXPECT_EQ(replacement.mPrepareCount, 0);
    std::vector<std::string> expected = before;
    // The background is the first row, so front() is its call. Each refresh appends that one call
    // to the existing registry: six before, eight after.
    const std::string bg = expectedCalls(records()).front();
    expected.push_back(bg);
    expected.push_back(bg);
    EXPECT_EQ(describe(registryCalls()), expected);
    // Repainted (the advect target was primed again) and renderers set up
    // anew at the surface size.
    EXPECT_GT(probe.advectBrush().drawCount(), advectDraws);
    EXPECT_EQ(probe.radialBrush().width(), 120.0f);
    EXPECT_EQ(probe.radialBrush().height(), 200.0f);
}

TEST_F(BackgroundRefreshTest, RepaintsTheLayersBeforeItSetsUpTheRenderersAnew) {
    scene->onInit();
    scene->onDrawFrame();
    scene->onDrawFrame();
    const float tap[2] = {0.5f, 0.5f};
    // The finger goes down and stays down, which leaves a drop for the repaint to draw. It
    // accounts for the radial draw and the advect pass after it in the expected list.
    scene->onTouchDown(tap);
    ComponentProbe probe{*scene->mComponent};
    // Renderers are recognised by address, and the names below are matched by index, so both
    // arrays must keep the same order.
    Lumora::LMIRenderer* const renderers[] = {&probe.background(), &probe.radialBrush(),
                                              &probe.advectBrush(), &probe.mixBrush()};
    const char* const names[] = {"background", "radial", "advect", "mix"};
    Lumora::RendererCallLog log;
    // Attached after the set-up frames and the touch, so the log holds the calls of the refresh
    // alone.
    for (Lumora::LMIRenderer* r : renderers) testsupport::logCalls(*r, &log);

    scene->refreshBackground();

    // The log is a local variable and the renderers outlive it, so they are detached before it
    // goes away.
    for (Lumora::LMIRenderer* r : renderers) testsupport::logCalls(*r, nullptr);
    std::vector<std::pair<const Lumora::LMIRenderer*, const char*>> named;
    for (int k = 0; k < 4; ++k) named.push_back({renderers[k], names[k]});
    // The advect size of 72x120 is 0.6 of the 120x200 surface in both directions.
    const std::vector<std::string> calls = testsupport::describeCalls(log, named);
    // The repaint: two priming passes, then the drop and its advect pass;
    // then every renderer set up at the surface size (the advect brush at
    // the advect target's), in the order of the set-up.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "advect draw 72x120", "advect draw 72x120", "radial draw 120x200",
                         "advect draw 72x120", "background initialize 120x200",
                         "radial initialize 120x200", "advect initialize 72x120",
                         "mix initialize 120x200"}));
}

TEST_F(BackgroundRefreshTest, FindsABackgroundThatWasMissingAtInitialisation) {
    table().erase("bg");
    giveFallback();
    scene->onInit();
    // The fallback was used but not remembered; without that the refresh would have no reason to
    // search again.
    ASSERT_EQ(scene->mBackgroundTexture, nullptr);

    table()["bg"] = picture("bg");
    platform::LogCapture log;
    scene->refreshBackground();

    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(scene->mBackgroundTexture, picture("bg"));
    // Prepared by the refresh alone, since onInit prepared the fallback in its place.
    EXPECT_EQ(picture("bg")->mPrepareCount, 1);
    // The name was registered during onInit with the fallback's 3x7, so finding the picture's 4x5
    // shows that the later registration replaced it.
    const Lumora::TextureRegistration* bg = Lumora::findTextureRegistration("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->callerTexture, picture("bg")->mTextureId);
    EXPECT_EQ(bg->width, picture("bg")->mTextureWidth);
    EXPECT_EQ(bg->height, picture("bg")->mTextureHeight);
}

TEST_F(BackgroundRefreshTest, WithNoRecordAtAllLeavesTheBackgroundUnregistered) {
    table().erase("bg");
    scene->onInit();
    scene->onDrawFrame();
    scene->onDrawFrame();
    // Taken after onInit and two frames, so any call added later belongs to the refresh.
    const size_t calls = registryCalls().size();
    platform::LogCapture log;

    scene->refreshBackground();

    // A refresh repeats the four failed lookups and the refusal seen at initialisation. The
    // capture began after onInit, so its warnings are not counted here.
    std::vector<std::string> expected(4, notFound("bg"));
    expected.push_back(notRegistered("bg"));
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(registryCalls().size(), calls);
    EXPECT_FALSE(scene->onDrawFrame());
}

TEST_F(BackgroundRefreshTest, BeforeInitialisationDoesNothing) {
    platform::LogCapture log;
    scene->refreshBackground();
    EXPECT_TRUE(log.lines().empty());
    // Asks for the registry without going through getInstancePtr, and so checks that the refresh
    // did not bring one into being.
    EXPECT_EQ(Lumora::currentTextureRegistry(), nullptr);
    // The picture is in the table, so an empty log alone would not rule out a lookup. The
    // untouched prepare count and the unset background do.
    EXPECT_EQ(picture("bg")->mPrepareCount, 0);
    EXPECT_EQ(scene->mBackgroundTexture, nullptr);
}

}  // namespace
