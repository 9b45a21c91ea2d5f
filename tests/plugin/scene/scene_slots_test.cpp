// The plug-in as the host reaches it: loaded with dlopen, the scene made by
// the exported createScene, every operation called by its position in the
// scene's table and the fields read and written at the host's offsets.

#include <gtest/gtest.h>

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Drawable.h"
#include "engine/LMTextureManager.h"
#include "engine/Timer.h"
#include "hostkit/HostScene.h"
#include "hostkit/Plugin.h"
#include "kivcommon/MemoryTexture.h"
#include "kivcommon/TextureRegistry.h"
#include "platform/LogCapture.h"
#include "support/HeadlessGL.h"
#include "support/ScenePictures.h"

namespace {

using hostkit::HostScene;
using hostkit::Plugin;
using hostkit::Slot;

// Gives the exact bit pattern of a float, so that a matrix entry can be held against a hex
// constant with no rounding tolerance. Copying the bytes avoids reading a float through an integer
// pointer, which the language leaves undefined.
uint32_t bits(float value) {
    uint32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

// Lists the recorded registrations in call order and keeps repeats, so a second registration of
// "bg" shows as a second entry. Without a registry the result is empty, just as it is for a
// registry with no calls.
std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    if (const auto* registry = Lumora::currentTextureRegistry()) {
        for (const auto& call : registry->calls) names.push_back(call.name);
    }
    return names;
}

// What one initialisation registers. The tests compare it as a vector, so the order counts as well
// as the names, with the background first.
const std::vector<std::string> kRegistered = {"bg", "Noise", "Tube", "Mask1", "Mask2", "Mask3"};

// Stands in for an animation of the host. The plug-in's manager reaches it through the virtual
// functions of zo::Animation, and the counters show which calls arrived.
class HostAnimation : public zo::Animation {
public:
    void start() override {}
    bool advance(float now) override {
        advanced.push_back(now);
        return true;
    }
    bool isActive() override {
        ++activeCalls;
        return active;
    }
    void stop() override { ++stopCalls; }
    bool active = false;
    int activeCalls = 0;
    int stopCalls = 0;
    // The times handed to advance, oldest first; its length is also the number of calls.
    std::vector<float> advanced;
};

// Counts its own destruction in an integer owned by the test, which therefore has to outlive the
// texture.
class TrackedTexture : public MemoryTexture {
public:
    explicit TrackedTexture(int* deletions) : MemoryTexture(2, 2, {}), mDeletions(deletions) {}
    ~TrackedTexture() override { ++*mDeletions; }

private:
    int* mDeletions;
};

class SceneSlots : public testsupport::GLTest {
protected:
    // Fills the context's texture table before the scene is created, because the scene builds its
    // texture list during construction. The size is written afterwards, as the host would do it.
    void SetUp() override {
        testsupport::GLTest::SetUp();
        // A failure here leaves SetUp early and skips the test body, but TearDown still runs, with
        // scene still null.
        ASSERT_TRUE(Plugin::instance().ok()) << Plugin::instance().error();
        for (const char* name : testsupport::kScenePictures) {
            // 8 x 8 pixels of 4 bytes make the 256 bytes, all mid-grey. The vector owns the
            // pictures; the table only points at them.
            pictures.push_back(
                std::make_unique<MemoryTexture>(8, 8, std::vector<uint8_t>(256, 128)));
            table()[name] = pictures.back().get();
        }
        scene = std::make_unique<HostScene>(Plugin::instance().createScene());
        // A test that wants another size overwrites these two before it calls ready().
        scene->fields().width = 200;
        scene->fields().height = 120;
    }
    // The scene goes first, while its context, the table and the pictures still exist. The table
    // entry has to be erased before the base TearDown, because its key is asked from gl.
    void TearDown() override {
        if (scene) scene->destroy();
        Lumora::LMTextureManager::ReleaseInstance();
        gTextureMap.erase(gl->context());
        testsupport::GLTest::TearDown();
    }
    // Indexing inserts an empty table when the context has none yet, so merely calling this can
    // add an entry to the map.
    TextureTable& table() { return gTextureMap[gl->context()]; }
    // Throws for a name that is not in the table. The cast holds because SetUp stores nothing but
    // MemoryTexture objects there.
    MemoryTexture& picture(const char* name) {
        return *static_cast<MemoryTexture*>(table().at(name));
    }
    // Initialised and past the GL set-up.
    void ready() {
        // The first frame draws the background and asks for another; the second does the GL set-up
        // and, with no paint waiting, asks for no more. An ASSERT that fails in here ends only
        // this helper, not the test that called it.
        scene->call(hostkit::kOnInit);
        ASSERT_TRUE(scene->drawFrame());
        ASSERT_FALSE(scene->drawFrame());
    }

    std::vector<std::unique_ptr<MemoryTexture>> pictures;
    std::unique_ptr<HostScene> scene;
};

TEST_F(SceneSlots, CreatedSceneShowsTheHostItsBindingAndNeeds) {
    hostkit::SceneFields& f = scene->fields();
    EXPECT_EQ(f.context, gl->context());
    // Equal addresses, not merely equal contents: plug-in and test must be working on the same
    // texture map.
    EXPECT_EQ(f.textures, &table());
    EXPECT_EQ(f.textureNames,
              (std::vector<std::string>{"waterbrush_tube", "watercolor_mask1", "watercolor_mask2",
                                        "watercolor_mask3", "watercolor_noise"}));
    // One more than the five names above, since the table also holds the background under "bg".
    EXPECT_EQ(f.textureList.size(), 6u);
    EXPECT_NE(f.animationManager, nullptr);
    EXPECT_EQ(f.defaultTexture, nullptr);
    EXPECT_EQ(f.backgroundTexture, nullptr);
    EXPECT_EQ(f.aspect, 0.0f);
    EXPECT_TRUE(f.nameMap.empty());
    EXPECT_TRUE(f.recordList.empty());

    // Every scene of the library shares one manager.
    HostScene other = Plugin::instance().createScene();
    EXPECT_EQ(other.fields().animationManager, f.animationManager);
    EXPECT_EQ(other.fields().textures, f.textures);
    other.destroy();
}

TEST_F(SceneSlots, InitialisationSlotsRegisterThePictures) {
    scene->call(hostkit::kOnInit);
    EXPECT_EQ(registeredNames(), kRegistered);
    EXPECT_EQ(scene->fields().backgroundTexture, &picture("bg"));
    EXPECT_EQ(picture("bg").mPrepareCount, 1);
    EXPECT_TRUE(scene->drawFrame());

    // A refresh prepares the background again and registers that one name once more, so the list
    // grows from six entries to seven.
    scene->call(hostkit::kRefreshBackground);
    EXPECT_EQ(picture("bg").mPrepareCount, 2);
    std::vector<std::string> refreshed = kRegistered;
    refreshed.push_back("bg");
    EXPECT_EQ(registeredNames(), refreshed);

    // Reinitialising starts the list afresh: appending to the seven entries would have given
    // thirteen.
    scene->call(hostkit::kOnReinit);
    EXPECT_EQ(picture("bg").mPrepareCount, 3);
    EXPECT_EQ(registeredNames(), kRegistered);
    EXPECT_TRUE(scene->drawFrame());  // a new component: background first
}

TEST_F(SceneSlots, DrawAndTouchSlotsCarryTheirActions) {
    ready();
    // Which touch slots leave paint (so that the host is asked for more
    // frames) and which do not; a reset clears it for the next one.
    struct Case {
        Slot slot;
        const char* name;
        bool paints;
    };
    // The rows run in order on one scene. The two move rows come after a touch up and a reset, so
    // no touch is down when they are sent, and that is why they leave nothing to draw.
    const Case cases[] = {
        {hostkit::kOnTouchDown, "touch down", true},
        {hostkit::kOnTouchUp, "touch up", true},
        {hostkit::kOnTouchMove, "move without a touch", false},
        {hostkit::kOnHoverEnter, "hover enter", false},
        {hostkit::kOnHoverExit, "hover exit", false},
        {hostkit::kOnHoverMove, "hover move", true},
        {hostkit::kOnAltTouchDown, "alt touch down", true},
        {hostkit::kOnAltTouchUp, "alt touch up", true},
        {hostkit::kOnAltTouchMove, "alt move without a touch", false},
    };
    for (const Case& c : cases) {
        // One touch, one frame, one reset, one more frame: the first frame tells whether paint was
        // left, the second that the reset removed it. Without the reset, paint from one row would
        // make the next row's frame return true.
        scene->callTouch(c.slot, 0.5f, 0.5f);
        EXPECT_EQ(scene->drawFrame(), c.paints) << c.name;
        scene->call(hostkit::kOnReset);
        EXPECT_FALSE(scene->drawFrame()) << "after the reset following " << c.name;
    }
}

TEST_F(SceneSlots, ComponentIsReachedThroughTheEngineInterface) {
    EXPECT_EQ(scene->component(), nullptr);  // made by the initialisation
    // Frame counts are what it checks, and they do not follow the size: a
    // small surface keeps the emulated 32-bit run, which draws every pixel
    // in software, from spending minutes here.
    scene->fields().width = 48;
    scene->fields().height = 32;
    ready();
    Lumora::LMISceneComponent* component = scene->component();
    ASSERT_NE(component, nullptr);
    // The engine's slots reach the scene's own component: what it answers
    // is what the scene's frame answers.
    EXPECT_TRUE(component->isSceneEmpty());
    // The touch goes in through the scene's slot and the answer is read from the component
    // directly, so the two agree only if both lead to the same object.
    scene->callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
    EXPECT_FALSE(component->isSceneEmpty());
    EXPECT_TRUE(scene->drawFrame());
    // A fade delay of 4 s through parameter 0: the scene stays awake until
    // the fade level has fallen, 80 frames and 17 steps after the fade-out
    // begins, longer than its drops live.
    component->setParameter(0, 4.0f);
    // With a delay of 80 frames for 4 s, one frame stands for 50 ms. The cap of 400 in the loop
    // below ends the test even if the scene never comes to rest.
    scene->call(hostkit::kOnFadeOut);
    int frames = 0;
    while (scene->drawFrame() && frames < 400) ++frames;
    // A second scene goes through the same touch and fade-out without the parameter. It shows that
    // the longer run comes from the 4 s and not from the drops.
    hostkit::HostScene other(Plugin::instance().createScene());
    other.fields().width = 48;
    other.fields().height = 32;
    other.call(hostkit::kOnInit);
    ASSERT_TRUE(other.drawFrame());
    ASSERT_FALSE(other.drawFrame());
    other.callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
    other.call(hostkit::kOnFadeOut);
    int otherFrames = 0;
    while (other.drawFrame() && otherFrames < 400) ++otherFrames;
    other.destroy();
    // With the scene's own delay of 30 frames its drops outlive the fade.
    EXPECT_NEAR(frames, 80 + 17, 2);
    // At 97 frames for the first scene this one has to stop by frame 76.
    EXPECT_LT(otherFrames + 20, frames) << otherFrames;
    scene->call(hostkit::kOnReinit);
    EXPECT_NE(scene->component(), nullptr);
}

TEST_F(SceneSlots, FadeOutSlotHoldsBackNewPaint) {
    ready();
    scene->call(hostkit::kOnFadeOut);
    // The touch comes after the fade-out has begun, which is the moment when new paint must be
    // refused.
    scene->callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
    // The fade runs its 47 frames; a drop from the touch would have kept the
    // host drawing for 71.
    int frames = 1;
    while (frames < 200 && scene->drawFrame()) ++frames;
    EXPECT_EQ(frames, 47);
    // The reset lifts the hold. The frame after it is drawn only to move the scene on, so its
    // answer is ignored, and the next touch has to paint again.
    scene->call(hostkit::kOnReset);
    scene->drawFrame();
    scene->callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
    EXPECT_TRUE(scene->drawFrame());
}

TEST_F(SceneSlots, ContextChangedSlotNotifiesTheRegistry) {
    ready();
    // Resolved before the change, so that the empty upload list afterwards does not merely
    // describe a texture nobody had used.
    ASSERT_NE(Lumora::resolveTexture("Tube", nullptr, nullptr), 0u);
    scene->call(hostkit::kOnContextChanged);
    // Only the uploads are dropped; the registration itself has to survive, since the result of
    // the lookup is dereferenced directly.
    EXPECT_TRUE(Lumora::findTextureRegistration("Tube")->uploads.empty());
    // The component brings its objects back and goes on.
    scene->callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
    EXPECT_TRUE(scene->drawFrame());
}

TEST_F(SceneSlots, HostOnlySlotsLeaveTheSceneAlone) {
    ready();
    // Gives the scene a drop to lose, so that the last check can notice a slot that quietly clears
    // the paint.
    scene->callTouch(hostkit::kOnTouchDown, 0.5f, 0.5f);
    // A raw copy of the field block. It catches a changed value, pointer or container header, but
    // not a change inside memory that a field points to, which is why the registered names are
    // compared separately.
    const std::vector<unsigned char> before(
        static_cast<unsigned char*>(scene->object()),
        static_cast<unsigned char*>(scene->object()) + sizeof(hostkit::SceneFields));
    const std::vector<std::string> registered = registeredNames();
    platform::LogCapture log;
    for (Slot slot : {hostkit::kHostOp1, hostkit::kHostOp16, hostkit::kHostOp17, hostkit::kHostOp18,
                      hostkit::kHostOp19}) {
        scene->call(slot);
    }
    const std::vector<unsigned char> after(
        static_cast<unsigned char*>(scene->object()),
        static_cast<unsigned char*>(scene->object()) + sizeof(hostkit::SceneFields));
    EXPECT_EQ(after, before);
    EXPECT_EQ(registeredNames(), registered);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(scene->drawFrame());  // the drop is still there
}

TEST_F(SceneSlots, ProjectionSlotsWriteTheEngineMatrices) {
    // The matrices are static members shared by the whole process, so the test puts them back at
    // the end. It uses EXPECT throughout, as a failing ASSERT would leave before the restore.
    float savedProjection[16], savedView[16];
    std::memcpy(savedProjection, zo::Drawable::mProjectionMatrix, sizeof savedProjection);
    std::memcpy(savedView, zo::Drawable::mViewMatrix, sizeof savedView);
    // Filled with a value no identity matrix contains, so the comparison below can pass only if
    // the slot really wrote the view matrix.
    for (float& v : zo::Drawable::mViewMatrix) v = 42.0f;

    scene->fields().width = 800;
    scene->fields().height = 600;
    scene->call(hostkit::kSetOrthoProjection);
    const float* p = zo::Drawable::mProjectionMatrix;
    // 2 / 800 = 0.0025 across and 2 / 600 = 0.0033333 down. With the offset of -1 below, x = 0
    // lands on -1 and x = 800 on 800 * 0.0025 - 1 = 1.
    EXPECT_EQ(bits(p[0]), bits(0.0025f));
    EXPECT_EQ(bits(p[5]), 0x3b5a740eu);  // 0.0033333
    EXPECT_EQ(p[10], -0.001f);
    EXPECT_EQ(p[12], -1.0f);
    EXPECT_EQ(p[13], -1.0f);
    EXPECT_EQ(p[14], 0.0f);
    EXPECT_EQ(p[15], 1.0f);
    EXPECT_EQ(
        std::memcmp(zo::Drawable::mViewMatrix, zo::Drawable::mIdentityMatrix, sizeof savedView), 0);

    // Filled again, because the first call left the identity behind and the second check would
    // otherwise pass without any write.
    for (float& v : zo::Drawable::mViewMatrix) v = 42.0f;
    // Width and height stay at 800 and 600. The equal scales in p[0] and p[5] therefore show that
    // the projection follows this field and not the ratio of the size.
    scene->fields().aspect = 1.0f;
    scene->call(hostkit::kSetPerspectiveProjection);
    EXPECT_EQ(bits(p[0]), 0x3fe5739fu);
    EXPECT_EQ(bits(p[5]), 0x3fe5739fu);
    EXPECT_EQ(bits(p[10]), 0xbf80068eu);
    // With -1 here and 0 in p[15], w becomes -z, which is what makes distant points shrink in the
    // perspective divide.
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_EQ(bits(p[14]), 0xc0000347u);
    EXPECT_EQ(p[15], 0.0f);
    EXPECT_EQ(
        std::memcmp(zo::Drawable::mViewMatrix, zo::Drawable::mIdentityMatrix, sizeof savedView), 0);

    std::memcpy(zo::Drawable::mProjectionMatrix, savedProjection, sizeof savedProjection);
    std::memcpy(zo::Drawable::mViewMatrix, savedView, sizeof savedView);
}

TEST_F(SceneSlots, AnimationManagerAnswersAtItsPositions) {
    hostkit::HostAnimationManager manager(scene->fields().animationManager);
    HostAnimation a, b, c;
    b.active = true;
    manager.fields().animations = {&a, &b, &c};

    // The search ends at the first active animation: a says no, b says yes, and c is never asked.
    EXPECT_TRUE(manager.anyActive());
    EXPECT_EQ(a.activeCalls, 1);
    EXPECT_EQ(b.activeCalls, 1);
    EXPECT_EQ(c.activeCalls, 0);

    // A paused timer reports its paused time, which gives update a known moment of 3.5 instead of
    // the running clock. Both values are shared state and are put back afterwards.
    const bool paused = zo::Timer::mIsPaused;
    const float pausedTime = zo::Timer::mPausedTime;
    zo::Timer::mIsPaused = true;
    zo::Timer::mPausedTime = 3.5f;
    manager.update();
    EXPECT_EQ(zo::IAnimationManager::mNow, 3.5f);
    EXPECT_EQ(c.advanced, std::vector<float>{3.5f});
    zo::Timer::mIsPaused = paused;
    zo::Timer::mPausedTime = pausedTime;

    manager.stopAll();
    EXPECT_EQ(a.stopCalls + b.stopCalls + c.stopCalls, 3);
    // The manager is shared by the library's scenes and outlives this test, so it must not keep
    // pointers to these local animations.
    manager.fields().animations.clear();
}

TEST_F(SceneSlots, DeletingDestructorSlotReleasesWhatTheSceneHeld) {
    ready();
    int deletions = 0;
    // The scene takes ownership: its destructor has to delete this texture exactly once.
    scene->fields().defaultTexture = new TrackedTexture(&deletions);
    hostkit::HostAnimationManager manager(scene->fields().animationManager);
    HostAnimation animation;
    manager.fields().animations = {&animation};
    // The address of a local variable is enough to make the renderer list non-empty. The scene may
    // report such an entry but must not try to free it.
    int handle = 0;
    scene->fields().renderers.push_back(&handle);
    // Opened after the set-up, so that it holds only what destruction logs.
    platform::LogCapture log;

    scene->destroy();

    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(animation.stopCalls, 1);
    EXPECT_EQ(Lumora::currentTextureRegistry(), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"E/kiv.zo: WARNING: Renderer leaked!!!!!!!"});
    manager.fields().animations.clear();
}

// This slot runs the destructor but leaves the memory allocated, unlike the deleting one. The
// scene was never initialised here, so destruction has to cope with a missing component too.
TEST_F(SceneSlots, CompleteDestructorSlotDestroysWithoutFreeing) {
    int deletions = 0;
    scene->fields().defaultTexture = new TrackedTexture(&deletions);
    scene->fields().shaders.push_back(&deletions);
    // Captures the real error stream instead of the log hook, so the line is checked as it is
    // printed, newline included.
    testing::internal::CaptureStderr();
    // Fetched beforehand, because the test itself has to free this memory once the destructor has
    // run.
    void* object = scene->object();
    scene->call(hostkit::kDestructor);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(err, "E/kiv.zo: WARNING: Shader leaked!!!!!!!\n");
    ::operator delete(object);
    // Leaves scene null, so that TearDown does not destroy the same object a second time.
    scene.reset();
}

// The defined symbols of one ELF class's dynamic symbol table, as
// `nm -D --defined-only` lists them. The file is the plug-in of this very
// build, so its byte order is the machine's.
template <typename Ehdr, typename Shdr, typename Sym, unsigned char (*bindOf)(unsigned char)>
std::set<std::string> definedDynamicSymbols(const std::vector<char>& file, std::string* error) {
    std::set<std::string> names;
    if (file.size() < sizeof(Ehdr)) {
        *error = "ELF header cut short";
        return names;
    }
    Ehdr header;
    // Copied out, since a position in a byte buffer need not be aligned for the header type.
    std::memcpy(&header, file.data(), sizeof header);
    // Steps by the entry size stated in the header: with 64-byte entries, section 3 starts 192
    // bytes after e_shoff. An entry that would run past the end of the file comes back zeroed, and
    // its type 0 makes the loop below pass over it.
    auto section = [&](size_t index) {
        Shdr s{};
        const size_t at = header.e_shoff + index * header.e_shentsize;
        if (at + sizeof s <= file.size()) std::memcpy(&s, file.data() + at, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Shdr dynsym = section(i);
        if (dynsym.sh_type != SHT_DYNSYM) continue;
        // For a symbol table, sh_link is the index of the section holding its names.
        const Shdr strings = section(dynsym.sh_link);
        for (size_t at = dynsym.sh_offset; at + sizeof(Sym) <= dynsym.sh_offset + dynsym.sh_size;
             at += sizeof(Sym)) {
            if (at + sizeof(Sym) > file.size()) break;
            Sym sym;
            std::memcpy(&sym, file.data() + at, sizeof sym);
            // Undefined symbols are imports, and a name offset of 0 means no name.
            if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0) continue;
            // The binding sits in the upper four bits of st_info: 0x12 gives 1, a global symbol.
            // Weak symbols pass as well, so a stray template instantiation would show up.
            if (bindOf(sym.st_info) == STB_LOCAL) continue;
            if (strings.sh_offset + sym.st_name >= file.size()) continue;
            names.insert(file.data() + strings.sh_offset + sym.st_name);
        }
        // Reached even when the table has no defined names. The error stays empty then, which
        // tells an empty table from a missing one.
        return names;
    }
    *error = "no dynamic symbol table";
    return names;
}

// ELF32_ST_BIND and its 64-bit twin are macros, which cannot be template arguments; these two
// functions can.
unsigned char bind32(unsigned char info) { return ELF32_ST_BIND(info); }
unsigned char bind64(unsigned char info) { return ELF64_ST_BIND(info); }

// Picks the structure sizes by the class byte of the file. A file that cannot be opened reads as
// empty and is reported as not being ELF.
std::set<std::string> exportedSymbols(const char* path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    // The length is checked first, so that both the magic bytes and the class byte read below lie
    // inside the buffer.
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
        *error = "not an ELF file";
        return {};
    }
    switch (file[EI_CLASS]) {
        case ELFCLASS32:
            return definedDynamicSymbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym, bind32>(file, error);
        case ELFCLASS64:
            return definedDynamicSymbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym, bind64>(file, error);
        default:
            *error = "neither a 32-bit nor a 64-bit ELF file";
            return {};
    }
}

TEST(PluginSymbols, OnlyCreateSceneIsExported) {
    std::string error;
    std::set<std::string> names = exportedSymbols(WATERCOLOR_PLUGIN_PATH, &error);
    ASSERT_TRUE(error.empty()) << error;
    // Markers that some linkers define in every shared object.
    for (const char* marker : {"_init", "_fini", "_edata", "_end", "__bss_start"})
        names.erase(marker);
    // The plain name also shows that the function has C linkage; a mangled C++ name would not
    // match.
    EXPECT_EQ(names, std::set<std::string>{"createScene"});
}

}  // namespace
