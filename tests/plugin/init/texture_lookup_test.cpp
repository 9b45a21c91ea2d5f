// Finding the host's pictures in the scene's texture table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LMTextureManager.h"
#include "kivcommon/MemoryTexture.h"
#include "platform/LogCapture.h"
#include "scene/WaterColorScene.h"
#include "support/HeadlessGL.h"

namespace {

std::string notFound(const std::string& name) {
    return "E/kiv.zo: NATIVE WARNING: Texture '" + name + "' not found";
}

// Builds a scene on a fresh context with an empty table and never initialises it, so the lookups
// are tested without a component or registrations.
class TextureLookupTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        testsupport::GLTest::SetUp();
        scene = new WaterColorScene;
    }
    void TearDown() override {
        // The scene goes first, as it still points at the table that is erased two steps later.
        delete scene;
        Lumora::LMTextureManager::ReleaseInstance();
        gTextureMap.erase(gl->context());
        testsupport::GLTest::TearDown();
    }
    // Uses the scene's own pointer, so a test edits the very table that the lookups search.
    TextureTable& table() { return *scene->mTextures; }

    WaterColorScene* scene = nullptr;
    // No pixels are given because the tests compare addresses alone. As fixture members both
    // records outlive the scene, which TearDown deletes.
    MemoryTexture picture{2, 2, {}};
    MemoryTexture other{2, 2, {}};
};

TEST_F(TextureLookupTest, FindTextureAnswersTheRecordOrTheFallback) {
    struct Case {
        const char* what;
        TextureTable table;
        bool withFallback;
        const char* searched;
        // The fallback is allocated anew for each case, so the table of cases can name the
        // expected answer but not hold its address.
        enum { Picture, Fallback, Null } answer;
        std::vector<std::string> log;
    };
    // Two things vary separately: a null entry is silent while a missing one logs a line, and the
    // fallback, if there is one, is the answer to both. The near-miss keys would be accepted by a
    // comparison of prefixes, or by one that ignored letter case.
    const Case cases[] = {
        {"present", {{"watercolor_noise", &picture}}, true, "watercolor_noise", Case::Picture, {}},
        {"null entry",
         {{"watercolor_noise", nullptr}},
         true,
         "watercolor_noise",
         Case::Fallback,
         {}},
        {"null entry, no fallback",
         {{"watercolor_noise", nullptr}},
         false,
         "watercolor_noise",
         Case::Null,
         {}},
        {"missing",
         {{"bg", &picture}},
         true,
         "watercolor_noise",
         Case::Fallback,
         {notFound("watercolor_noise")}},
        {"missing, no fallback",
         {},
         false,
         "waterbrush_tube",
         Case::Null,
         {notFound("waterbrush_tube")}},
        {"a longer key is not the name",
         {{"watercolor_noiseX", &picture}},
         true,
         "watercolor_noise",
         Case::Fallback,
         {notFound("watercolor_noise")}},
        {"a shorter key is not the name",
         {{"watercolor_nois", &picture}},
         true,
         "watercolor_noise",
         Case::Fallback,
         {notFound("watercolor_noise")}},
        {"letter case matters", {{"bg", &picture}}, true, "BG", Case::Fallback, {notFound("BG")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigns the whole table, so nothing from the previous case remains.
        table() = c.table;
        MemoryTexture* fallback = c.withFallback ? new MemoryTexture(1, 1, {}) : nullptr;
        scene->mDefaultTexture = fallback;
        platform::LogCapture log;

        SharedTexture* found = scene->findTexture(c.searched);

        SharedTexture* expected = c.answer == Case::Picture    ? &picture
                                  : c.answer == Case::Fallback ? fallback
                                                               : nullptr;
        EXPECT_EQ(found, expected);
        EXPECT_EQ(log.lines(), c.log);
        // The field is cleared together with the delete, so neither the next case nor the scene's
        // destructor meets a dead pointer.
        delete fallback;
        scene->mDefaultTexture = nullptr;
    }
}

TEST_F(TextureLookupTest, BackgroundIsRememberedFromItsFirstLookup) {
    table()["bg"] = &picture;
    EXPECT_EQ(scene->getBackgroundTexture(), &picture);
    EXPECT_EQ(scene->mBackgroundTexture, &picture);

    // The host re-points and then removes the entry: the record found first
    // is still the answer, and nothing is searched or logged.
    platform::LogCapture log;
    // A second record rather than a mere removal: a lookup that searched again would answer this
    // one.
    table()["bg"] = &other;
    EXPECT_EQ(scene->getBackgroundTexture(), &picture);
    table().erase("bg");
    EXPECT_EQ(scene->getBackgroundTexture(), &picture);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TextureLookupTest, MissingBackgroundIsSearchedAndReportedOnEveryLookup) {
    scene->mDefaultTexture = new MemoryTexture(1, 1, {});
    platform::LogCapture log;
    // The fallback is answered but not stored as the background. If it were, the second and third
    // lookups would log nothing and the host's later picture would never be found.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->getBackgroundTexture(), scene->mDefaultTexture);
    EXPECT_EQ(log.lines(), std::vector<std::string>(3, notFound("bg")));
    EXPECT_EQ(scene->mBackgroundTexture, nullptr);

    // Once the host supplies it, it is found and kept.
    table()["bg"] = &picture;
    EXPECT_EQ(scene->getBackgroundTexture(), &picture);
    EXPECT_EQ(scene->mBackgroundTexture, &picture);
    // Still the three lines from before; the lookup that succeeded added none.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(TextureLookupTest, NullBackgroundEntryAnswersTheFallbackSilently) {
    table()["bg"] = nullptr;
    scene->mDefaultTexture = new MemoryTexture(1, 1, {});
    platform::LogCapture log;
    EXPECT_EQ(scene->getBackgroundTexture(), scene->mDefaultTexture);
    // Null stays unremembered too, so a record the host fills in later can still be found.
    EXPECT_EQ(scene->mBackgroundTexture, nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TextureLookupTest, WithoutFallbackAMissingBackgroundAnswersNull) {
    platform::LogCapture log;
    EXPECT_EQ(scene->getBackgroundTexture(), nullptr);
    EXPECT_EQ(scene->mBackgroundTexture, nullptr);
    // Having no fallback changes the answer, not the report: one lookup, one line.
    EXPECT_EQ(log.lines(), std::vector<std::string>{notFound("bg")});
}

TEST_F(TextureLookupTest, LooksOnlyInTheTableOfTheContextItWasBuiltOn) {
    {
        // The inner scope ends the second context before the first is made current again.
        testsupport::HeadlessGL second;
        ASSERT_TRUE(second.ok()) << second.error();
        // Both names exist in the second context's table, so a scene that followed the current
        // context would answer this record instead of null.
        gTextureMap[second.context()]["bg"] = &other;
        gTextureMap[second.context()]["watercolor_mask1"] = &other;
        // Switches contexts after the scene was built, the one situation in which the two tables
        // could be confused.
        second.makeCurrent();

        platform::LogCapture log;
        EXPECT_EQ(scene->getBackgroundTexture(), nullptr);
        EXPECT_EQ(scene->findTexture("watercolor_mask1"), nullptr);
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{notFound("bg"), notFound("watercolor_mask1")}));
        // Erased while the second context, whose handle is the key, still exists.
        gTextureMap.erase(second.context());
    }
    // TearDown releases the scene and the registry, and that has to happen on the context they
    // belong to.
    gl->makeCurrent();
}

}  // namespace
