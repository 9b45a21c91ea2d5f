/*
 * Checks how the two field classes take a new set-up through set: which arguments they refuse, the
 * exact text they print, and what state is left after a refusal. callSet captures standard output
 * around one call, and prepare gives a template field known non-zero values, so that kept and
 * cleared samples can be told apart. Resolution and dimension are checked before anything changes,
 * while the location is judged after the grid has taken the new sizes. The remaining tests cover
 * the sample and node counts, reset, the pair form of set and the flushing of messages.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fields/LMField2DBase.h"
#include "fields/LMField2DTemplate.h"
#include "fields/Vec2f.h"

namespace {

// Compared byte for byte, line end included. A location refused by the template gives the base
// line first and the template line after it.
const char* const kBaseResolution = "Error@LMField2DBase::set(): Invalid resolution.\n";
const char* const kBaseDimension = "Error@LMField2DBase::set(): Invalid dimension.\n";
const char* const kBaseLocation = "Error@LMField2DBase::set(): Invalid m_Location.\n";
const char* const kResolution = "Error@LMField2DTemplate::set(): Invalid resolution.\n";
const char* const kDimension = "Error@LMField2DTemplate::set(): Invalid dimension.\n";
const char* const kLocation = "Error@LMField2DTemplate::set(): Invalid m_Location.\n";

struct SetResult {
    bool ok;
    std::string output;
};

// Takes the base type by reference, so the virtual set of the actual field runs. The capture must
// be fetched before another one starts, so callers may not wrap this in a capture of their own.
SetResult callSet(LMField2DBase& field, int nx, int ny, double dx, double dy, int location) {
    testing::internal::CaptureStdout();
    const bool ok = field.set(nx, ny, dx, dy, location);
    return {ok, testing::internal::GetCapturedStdout()};
}

// Reads the node counts the grid was set up with. The virtual resolution() is no substitute,
// because for a template field it gives the sample counts of the chosen location.
Lumora::LMInt2 gridResolution(const Lumora::LMGrid2D& grid) {
    Lumora::LMInt2 r;
    grid.getResolution(r.x, r.y);
    return r;
}

// A field set up to 3 x 2 nodes with recognisable values.
void prepare(LMField2DTemplate<float>& field) {
    ASSERT_TRUE(field.set(3, 2, 1.0, 1.0, 1014));
    // Gives the values 1 to 6. None is zero, so a cleared sample cannot pass for one that was
    // kept.
    for (size_t k = 0; k < field.values().size(); ++k) field.values()[k] = 1.0f + k;
}

}  // namespace

TEST(FieldSet, RefusesBadResolutionOrDimensionBeforeChangingAnything) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 70000 x 70000 is 4,900,000,000, above the int limit of 2,147,483,647, although each factor
    // fits. NaN compares false with every number, so a test of the form dx <= 0 would not catch
    // it.
    const struct {
        int nx, ny;
        double dx, dy;
        const char* templateOutput;
        const char* baseOutput;
    } cases[] = {
        {0, 5, 1.0, 1.0, kResolution, kBaseResolution},
        {5, -1, 1.0, 1.0, kResolution, kBaseResolution},
        {0, 5, 0.0, 1.0, kResolution, kBaseResolution},  // resolution is tested first
        {5, 5, 0.0, 1.0, kDimension, kBaseDimension},
        {5, 5, 1.0, -2.0, kDimension, kBaseDimension},
        {5, 5, nan, 1.0, kDimension, kBaseDimension},
        // Sample counts beyond the int range cannot be stored.
        {70000, 70000, 1.0, 1.0, kResolution, kBaseResolution},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny << " " << c.dx << "x" << c.dy);
        LMField2DTemplate<float> field;
        prepare(field);
        const std::vector<float> values = field.values();
        const SetResult r = callSet(field, c.nx, c.ny, c.dx, c.dy, 1014);
        EXPECT_FALSE(r.ok);
        // Only the template's own line appears, so it refuses these arguments before the base gets
        // to print its message.
        EXPECT_EQ(r.output, c.templateOutput);
        EXPECT_EQ(gridResolution(field).x, 3);
        EXPECT_EQ(gridResolution(field).y, 2);
        EXPECT_EQ(field.count(), 6);
        EXPECT_EQ(field.values(), values);

        LMField2DBase base;
        ASSERT_TRUE(base.set(3, 2, 1.0, 1.0, 1014));
        const SetResult b = callSet(base, c.nx, c.ny, c.dx, c.dy, 1014);
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.output, c.baseOutput);
        EXPECT_EQ(gridResolution(base).x, 3);
        EXPECT_EQ(base.count(), 6);
    }
}

// The codes fall into three groups. 1014 and 1021 are accepted by both classes without a message.
// 1015, 1016, 1018 and 1019 are accepted by the template, although the base still prints its line
// and, used alone, refuses them. The other codes listed are refused by both, with two lines from
// the template.
TEST(FieldSet, LocationCodesDecideCountsAndMessages) {
    const std::string none;
    const struct {
        int location;
        bool templateOk;
        std::string templateOutput;
        bool baseOk;
        std::string baseOutput;
    } cases[] = {
        {1013, false, std::string(kBaseLocation) + kLocation, false, kBaseLocation},
        {1014, true, none, true, none},
        {1015, true, kBaseLocation, false, kBaseLocation},
        {1016, true, kBaseLocation, false, kBaseLocation},
        {1017, false, std::string(kBaseLocation) + kLocation, false, kBaseLocation},
        {1018, true, kBaseLocation, false, kBaseLocation},
        {1019, true, kBaseLocation, false, kBaseLocation},
        {1020, false, std::string(kBaseLocation) + kLocation, false, kBaseLocation},
        {1021, true, none, true, none},
        {1022, false, std::string(kBaseLocation) + kLocation, false, kBaseLocation},
        {0, false, std::string(kBaseLocation) + kLocation, false, kBaseLocation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        LMField2DTemplate<float> field;
        prepare(field);
        const std::vector<float> before = field.values();
        const SetResult r = callSet(field, 5, 4, 2.0, 1.5, c.location);
        EXPECT_EQ(r.ok, c.templateOk);
        EXPECT_EQ(r.output, c.templateOutput);
        // The grid takes the new set-up whatever the location.
        EXPECT_EQ(gridResolution(field).x, 5);
        EXPECT_EQ(gridResolution(field).y, 4);
        if (c.templateOk) {
            // The qualified name asks the grid for the count at a location, while field.count()
            // gives the count the field has stored.
            EXPECT_EQ(field.count(), field.Lumora::LMGrid2D::count(c.location));
            EXPECT_EQ(field.resX(), field.countX(c.location));
            EXPECT_EQ(field.resY(), field.countY(c.location));
            EXPECT_EQ(field.count(), field.resX() * field.resY());
            EXPECT_EQ(field.values(), std::vector<float>(field.count(), 0.0f));
        } else {
            // After a refused location the grid says 5 x 4 but the field still holds its 6 old
            // samples. Code that goes on after a false result must not index the samples by the
            // grid's resolution.
            EXPECT_EQ(field.count(), 6);
            EXPECT_EQ(field.resX(), 3);
            EXPECT_EQ(field.values(), before);
        }

        LMField2DBase base;
        ASSERT_TRUE(base.set(3, 2, 1.0, 1.0, 1014));
        const SetResult b = callSet(base, 5, 4, 2.0, 1.5, c.location);
        EXPECT_EQ(b.ok, c.baseOk);
        EXPECT_EQ(b.output, c.baseOutput);
        EXPECT_EQ(gridResolution(base).x, 5);
        EXPECT_EQ(base.count(), c.baseOk ? base.Lumora::LMGrid2D::count(c.location) : 6);
    }
    // The loop compares the counts with the grid's own formula; this pins them to plain numbers, 5
    // x 4 = 20 for location 1014.
    LMField2DTemplate<float> nodes;
    ASSERT_TRUE(nodes.set(5, 4, 2.0, 1.5, 1014));
    EXPECT_EQ(nodes.count(), 20);
    EXPECT_EQ(nodes.resX(), 5);
    EXPECT_EQ(nodes.resY(), 4);
}

TEST(FieldSet, SuccessfulSetReturnsEveryValueToZero) {
    LMField2DTemplate<float> scalar;
    prepare(scalar);
    // With an unchanged count, resizing the vector would keep the old values, so set has to clear
    // them itself.
    ASSERT_TRUE(scalar.set(3, 2, 1.0, 1.0, 1014));  // same count as before
    EXPECT_EQ(scalar.values(), std::vector<float>(6, 0.0f));

    LMField2DTemplate<Vec2f> vector;
    ASSERT_TRUE(vector.set(4, 4, 1.0, 1.0, 1021));
    for (Vec2f& v : vector.values()) v = {3.0f, -2.0f};
    ASSERT_TRUE(vector.set(4, 4, 1.0, 1.0, 1021));
    ASSERT_EQ(vector.values().size(), static_cast<size_t>(vector.count()));
    for (const Vec2f& v : vector.values()) {
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
    }
    EXPECT_EQ(vector.at(3, 2).x, 0.0f);
}

TEST(FieldResolution, TemplateReportsItsSamplesBaseReportsTheGrid) {
    LMField2DTemplate<float> field;
    LMField2DBase base;
    // Calls through the grid type show that resolution() and reset() are virtual: the same call
    // gives samples for the template and nodes for the base.
    Lumora::LMGrid2D& fieldGrid = field;
    Lumora::LMGrid2D& baseGrid = base;
    EXPECT_EQ(fieldGrid.resolution().x, 0);
    EXPECT_TRUE(field.values().empty());

    ASSERT_TRUE(field.set(5, 4, 1.0, 1.0, 1021));
    ASSERT_TRUE(base.set(5, 4, 1.0, 1.0, 1021));
    EXPECT_EQ(fieldGrid.resolution().x, field.countX(1021));
    EXPECT_EQ(fieldGrid.resolution().y, field.countY(1021));
    EXPECT_EQ(baseGrid.resolution().x, 5);
    EXPECT_EQ(baseGrid.resolution().y, 4);

    // Called on the grid type, reset must still reach the field's part and empty the sample values
    // along with the grid.
    fieldGrid.reset();
    baseGrid.reset();
    EXPECT_EQ(fieldGrid.resolution().x, 0);
    EXPECT_EQ(fieldGrid.resolution().y, 0);
    EXPECT_EQ(field.count(), 0);
    EXPECT_TRUE(field.values().empty());
    EXPECT_EQ(gridResolution(field).x, 0);
    EXPECT_EQ(base.count(), 0);
    EXPECT_EQ(base.resX(), 0);
    EXPECT_EQ(gridResolution(base).x, 0);
}

namespace {

// Records what reaches slot 10.
class RecordingField : public LMField2DTemplate<float> {
public:
    bool set(const int& nx, const int& ny, const double& dx, const double& dy,
             const int& location) override {
        // Noted before the call is passed on, so that a refused set-up is recorded too.
        calls.push_back({nx, ny, dx, dy, location});
        return LMField2DTemplate<float>::set(nx, ny, dx, dy, location);
    }
    using LMField2DTemplate<float>::set;
    struct Call {
        int nx, ny;
        double dx, dy;
        int location;
    };
    std::vector<Call> calls;
};

}  // namespace

TEST(FieldSet, PairFormForwardsThroughTheVirtualSlot) {
    const Lumora::LMInt2 res{4, 3};
    const Lumora::LMDouble2 dim{2.0, 1.5};
    RecordingField recording;
    // The pair form is called on the base type, and exactly one recorded call shows that it goes
    // through the virtual five-argument set. A derived field therefore needs to override only that
    // one to see both forms.
    LMField2DBase& asBase = recording;
    EXPECT_TRUE(asBase.set(res, dim, 1014));
    ASSERT_EQ(recording.calls.size(), 1u);
    EXPECT_EQ(recording.calls[0].nx, 4);
    EXPECT_EQ(recording.calls[0].ny, 3);
    EXPECT_EQ(recording.calls[0].dx, 2.0);
    EXPECT_EQ(recording.calls[0].dy, 1.5);
    EXPECT_EQ(recording.calls[0].location, 1014);

    // One code for each outcome: accepted silently, accepted with the base's line, and refused
    // with both lines.
    for (int location : {1014, 1015, 1017}) {
        SCOPED_TRACE(location);
        LMField2DTemplate<float> bySlot10, bySlot11;
        const SetResult a = callSet(bySlot10, 4, 3, 2.0, 1.5, location);
        testing::internal::CaptureStdout();
        const bool ok = bySlot11.set(res, dim, location);
        EXPECT_EQ(ok, a.ok);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), a.output);
        EXPECT_EQ(bySlot11.count(), bySlot10.count());
        EXPECT_EQ(bySlot11.values(), bySlot10.values());
        double dx = 0, dy = 0;
        // Holds for 1017 as well: the grid keeps the new dimension even when the location is
        // refused.
        bySlot11.getDimension(dx, dy);
        EXPECT_EQ(dx, 2.0);
        EXPECT_EQ(dy, 1.5);

        LMField2DBase base10, base11;
        const SetResult b = callSet(base10, 4, 3, 2.0, 1.5, location);
        testing::internal::CaptureStdout();
        EXPECT_EQ(base11.set(res, dim, location), b.ok);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), b.output);
        EXPECT_EQ(base11.count(), base10.count());
    }
}

TEST(FieldMessages, EachLineReachesStandardOutputAtOnce) {
    // A child with fully buffered standard output that ends without flushing
    // it: only what set flushed itself reaches the file.
    char path[] = "/tmp/fields_flush_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Text still waiting in the buffer would be copied into the child by fork and end up in the
    // file with the first flush there.
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(fd, STDOUT_FILENO);
        // With full buffering a line end does not cause a write, so a missing flush in set cannot
        // go unnoticed.
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
        LMField2DTemplate<float> field;
        field.set(5, 5, 1.0, 1.0, 1017);
        LMField2DBase base;
        base.set(0, 1, 1.0, 1.0, 1014);
        // Unlike exit, _exit does not flush the stdio buffers. With exit the file would hold the
        // messages even if set had never flushed them.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    std::string text;
    char buffer[256];
    ssize_t n;
    // The child wrote through a copy of this descriptor, and both share one file offset, which now
    // stands at the end of the text.
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    unlink(path);
    EXPECT_EQ(text, std::string(kBaseLocation) + kLocation + kBaseResolution);
}
