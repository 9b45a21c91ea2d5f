// Frame pictures written off the drawing thread: what they hold, and that a
// problem with one reaches the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/FrameFiles.h"
#include "host/tests/TempFolder.h"
#include "host/tests/TestLandscape.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own empty folder, which the last test relies on when it checks that nothing
// was written.
class FrameFilesTest : public hosttest::TempFolder {
protected:
    FrameFilesTest() : TempFolder("watercolor-frames-test") {}
};

TEST_F(FrameFilesTest, FramesDecodeToTheirPicturesExactly) {
    host::FrameFiles files;
    std::string error;
    struct Case {
        // Besides an ordinary size, the smallest possible picture and one with two odd sides,
        // where a mistake in row length would show.
        int width, height;
    } const cases[] = {{240, 160}, {1, 1}, {97, 61}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        ASSERT_TRUE(
            files.add(hosttest::landscape(c.width, c.height), (dir / name).string(), name, error))
            << error;
    }
    // A frame that was added may not be on disk yet. Reading the files back is sound only after
    // finish has returned.
    ASSERT_TRUE(files.finish(error)) << error;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        host::Image back;
        ASSERT_TRUE(host::loadPicture((dir / name).string(), back, error)) << error;
        // The landscape comes out the same on each call, so it can be made again here instead of
        // kept. PNG loses nothing, so every byte has to match.
        EXPECT_EQ(back.rgba, hosttest::landscape(c.width, c.height).rgba) << name;
    }
}

TEST_F(FrameFilesTest, AProblemStopsTheFramesAfterItAndIsReportedOnce) {
    host::FrameFiles files;
    std::string error;
    // The folder "missing" does not exist, so the write fails, yet add returns true: the failure
    // comes later than the call.
    ASSERT_TRUE(files.add(hosttest::landscape(16, 16), (dir / "missing" / "a.png").string(),
                          "frames/a.png", error));
    // The frames after it are refused, or dropped if they were waiting.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "b" + std::to_string(i) + ".png";
        if (!files.add(hosttest::landscape(16, 16), (dir / name).string(), name, error)) break;
    }
    // A separate string, because a refused add may already have filled the other one.
    std::string problem;
    EXPECT_FALSE(files.finish(problem));
    // The message uses the name given to add, not the path it tried to open.
    EXPECT_EQ(problem, "cannot write 'frames/a.png': No such file or directory");
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
