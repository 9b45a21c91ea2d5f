// The built watercolor-host against files, names, sizes and streams that
// someone else chose: links planted where it writes, FIFOs where it reads,
// pictures and gesture files made to cost far more than they look, and
// address-space limits that make memory run out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "host/Image.h"
#include "host/Outputs.h"
#include "host/tests/ProgramRun.h"
#include "host/tests/TestPictures.h"

namespace fs = std::filesystem;

namespace {

// The address-space limits below would starve the sanitizers' shadow
// memory; those builds leave them out.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using hosttest::listTree;
using hosttest::Outcome;
using hosttest::quote;
using hosttest::readText;
using hosttest::writeText;

// The hidden entries of folder: where runs keep what they have not
// committed yet.
std::vector<std::string> hiddenEntries(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.') names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class HostileInput : public hosttest::ProgramRun {
protected:
    // A run that hangs is ended, and shows as a status of 124.
    HostileInput()
        : ProgramRun("watercolor-hostile-test", WATERCOLOR_HOST_PROGRAM, "exec timeout -k 5 60 ") {}

    // Starts the program with its output in files of the test's folder.
    pid_t spawn(const std::vector<std::string>& arguments) {
        return ProgramRun::spawn(arguments, dir / "spawned-out.txt", dir / "spawned-err.txt");
    }

    // Waits for a spawned run: its exit status, or -1 when a signal ended it.
    static int finish(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A pid that no process has: a child's, once it has been waited for.
pid_t deadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

TEST_F(HostileInput, PlantedLinksAreNeverWrittenThrough) {
    const fs::path victim = dir / "victim.txt", out = dir / "out";
    writeText(victim, "precious\n");
    fs::create_directory(out);
    const std::vector<std::string> results = {"final.png", "animation.webp", "movie.mp4",
                                              "movie.gif"};
    const pid_t pid =
        spawn({"render", "--quiet", "--size", "96x64", "--frames", "120", "--out", out.string(),
               "--video", (out / "movie.mp4").string(), "--gif", (out / "movie.gif").string()});
    ASSERT_GT(pid, 0);
    // Links at every name a run could write to that someone else can
    // foresee: its results' hidden names with its pid, which is no secret.
    std::vector<fs::path> planted;
    for (const std::string& name : results) {
        for (const char* kind : {"partial", "old"}) {
            planted.push_back(out / ("." + name + "." + kind + "-" + std::to_string(pid)));
            fs::create_symlink(victim, planted.back());
        }
    }
    // While it runs, its own work folder is for its user alone.
    const std::string work = ".watercolor-host-" + std::to_string(pid) + "-";
    auto workFolder = [&]() {
        for (const std::string& name : hiddenEntries(out)) {
            if (name.rfind(work, 0) == 0) return name;
        }
        return std::string();
    };
    for (int i = 0; i < 400 && workFolder().empty(); ++i) usleep(10000);
    if (!workFolder().empty()) {
        EXPECT_EQ(fs::status(out / workFolder()).permissions() & fs::perms::all,
                  fs::perms::owner_all);
    } else {
        ADD_FAILURE() << "no work folder of its own";
    }

    ASSERT_EQ(finish(pid), 0) << readText(dir / "spawned-err.txt");
    EXPECT_TRUE(readText(victim) == "precious\n") << "a render wrote through a planted link";
    for (const std::string& name : results) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / name))) << name;
        EXPECT_GT(fs::file_size(out / name), 100u) << name;
    }
    // Someone else's links are theirs: left as they were.
    for (const fs::path& link : planted) {
        std::error_code missing;
        EXPECT_EQ(fs::read_symlink(link, missing), victim) << link;
    }
    EXPECT_EQ(hiddenEntries(out).size(), planted.size());
}

TEST_F(HostileInput, LeftoversOfRunsThatAreGoneAreSweptOnTheNextCommit) {
    const fs::path out = dir / "out";
    // A run killed while it wrote frames into a folder it made.
    const pid_t killed = spawn({"render", "--quiet", "--size", "96x64", "--frames", "1000000",
                                "--every", "1", "--out", out.string()});
    ASSERT_GT(killed, 0);
    // Frames of the run pid that are not committed yet.
    auto framesOf = [&](pid_t pid) {
        size_t frames = 0;
        for (const std::string& name : listTree(out)) {
            frames += name[0] == '.' && name.find(std::to_string(pid)) != std::string::npos &&
                      name.find("/frame-") != std::string::npos;
        }
        return frames;
    };
    for (int i = 0; i < 600 && framesOf(killed) < 5; ++i) usleep(20000);
    ASSERT_GE(framesOf(killed), 5u);
    kill(killed, SIGKILL);
    ASSERT_EQ(finish(killed), -1);
    const std::vector<std::string> leftover = hiddenEntries(out);
    ASSERT_EQ(leftover.size(), 1u);

    // Look-alikes that are not leftovers of this program: a link to a
    // folder, a plain file, and a folder whose run still lives (this test).
    const pid_t gone = deadPid();
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    writeText(elsewhere / "keep.txt", "mine\n");
    struct LookAlike {
        std::string name;
        const char* kind;
    };
    std::vector<LookAlike> lookAlikes = {
        {".watercolor-host-" + std::to_string(gone) + "-aaaaaa", "link"},
        {".watercolor-host-" + std::to_string(gone) + "-bbbbbb", "file"},
        {".watercolor-host-" + std::to_string(getpid()) + "-cccccc", "live"},
    };
    // Only a superuser can give a folder away.
    if (geteuid() == 0)
        lookAlikes.push_back(
            {".watercolor-host-" + std::to_string(gone) + "-dddddd", "another user's"});
    for (const LookAlike& l : lookAlikes) {
        const std::string kind = l.kind;
        if (kind == "link") fs::create_directory_symlink(elsewhere, out / l.name);
        if (kind == "file") writeText(out / l.name, "mine\n");
        if (kind == "live" || kind == "another user's") {
            fs::create_directory(out / l.name);
            writeText(out / l.name / "keep.txt", "mine\n");
        }
        if (kind == "another user's") {
            ASSERT_EQ(chown((out / l.name).c_str(), 65534, 65534), 0);
        }
    }
    // A run that lives on in the same folder, to commit after the next one.
    const pid_t live = spawn({"render", "--quiet", "--size", "96x64", "--frames", "1000000",
                              "--every", "1", "--out", out.string()});
    ASSERT_GT(live, 0);
    for (int i = 0; i < 600 && framesOf(live) < 2; ++i) usleep(20000);
    ASSERT_GE(framesOf(live), 2u);

    const Outcome next =
        run({"render", "--quiet", "--size", "96x64", "--frames", "3", "--out", out.string()});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(fs::exists(out / leftover[0])) << "the killed run's work folder stays";
    EXPECT_TRUE(fs::exists(out / "final.png"));
    for (const LookAlike& l : lookAlikes)
        EXPECT_TRUE(fs::exists(fs::symlink_status(out / l.name))) << l.kind;
    EXPECT_EQ(readText(elsewhere / "keep.txt"), "mine\n");
    EXPECT_GE(framesOf(live), 2u) << "the live run's work folder was taken";

    kill(live, SIGTERM);
    EXPECT_EQ(finish(live), 143);
    std::vector<std::string> expected;
    for (const LookAlike& l : lookAlikes) expected.push_back(l.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hiddenEntries(out), expected);
}

// What a batch's folder names must be, whatever the photographs are called.
void expectFolderNamesStayInside(const std::vector<std::string>& photographs) {
    const std::vector<std::string> names = host::resultFolderNames(photographs);
    ASSERT_EQ(names.size(), photographs.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        EXPECT_TRUE(host::isPlainName(name)) << "'" << photographs[i] << "' -> '" << name << "'";
        EXPECT_NE(name[0], '.') << "'" << photographs[i] << "' -> '" << name << "'";
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(names[j], name) << photographs[j] << " and " << photographs[i];
    }
}

TEST(ResultFolderNames, NeverLeaveTheBatchFolder) {
    struct Case {
        std::vector<std::string> photographs;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"a/...jpg", "a/..jpg", "a/.jpg", "a/..", "/"},
         {"---jpg", "--jpg", "-jpg", "--", "photograph"}},
        {{"x/harbour.png", "y/harbour.png", "harbour.jpg"},
         {"harbour", "harbour-png", "harbour-jpg"}},
        {{"a.b.png", "a.b.jpg", "a-b-jpg"}, {"a.b", "a-b-jpg", "a-b-jpg-2"}},
        {{"folder/", "folder//"}, {"folder", "folder-2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::resultFolderNames(c.photographs), c.names);
        expectFolderNamesStayInside(c.photographs);
    }
    // Names made of the characters that matter to paths, in every short
    // arrangement, each with a picture's extension and without.
    const char kPieces[] = {'.', '/', 'a', '-'};
    std::vector<std::string> all;
    for (int length = 1; length <= 4; ++length) {
        int count = 1;
        for (int i = 0; i < length; ++i) count *= 4;
        for (int n = 0; n < count; ++n) {
            std::string name;
            for (int i = 0, rest = n; i < length; ++i, rest /= 4) name += kPieces[rest % 4];
            all.push_back("photos/" + name);
            all.push_back("photos/" + name + ".jpg");
        }
    }
    expectFolderNamesStayInside(all);
}

TEST_F(HostileInput, BatchPhotographNamesWriteOnlyInsideOut) {
    const fs::path photos = dir / "photos", out = dir / "photos" / "out";
    fs::create_directory(photos);
    std::string error;
    // Hidden names are skipped in a folder; named one by one, they count.
    std::vector<std::string> arguments = {"render", "--quiet", "--size",     "96x64", "--frames",
                                          "2",      "--out",   out.string(), "--bg"};
    for (const char* name : {"...jpg", "..jpg", "plain.png"}) {
        ASSERT_TRUE(host::savePng((photos / name).string(), hosttest::quadrants(96, 64), error))
            << error;
        arguments.push_back((photos / name).string());
    }
    const Outcome batch = run(arguments);
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_FALSE(fs::exists(photos / "final.png")) << "a render wrote into the folder above --out";
    EXPECT_FALSE(fs::exists(out / "final.png")) << "a render wrote into --out itself";
    EXPECT_EQ(listTree(out),
              (std::vector<std::string>{"---jpg", "---jpg/animation.webp", "---jpg/final.png",
                                        "--jpg", "--jpg/animation.webp", "--jpg/final.png", "plain",
                                        "plain/animation.webp", "plain/final.png"}));

    // A movie's name is joined to each photograph's folder: it must be one.
    for (const char* movie : {"..", "clips/.."}) {
        const Outcome refused =
            run({"render", "--quiet", "--out", (dir / "other").string(), "--video", movie, "--bg",
                 (photos / "plain.png").string(), (photos / "..jpg").string()});
        EXPECT_EQ(refused.status, 2) << movie;
        EXPECT_EQ(refused.err, std::string("watercolor-host: option --video: '") + movie +
                                   "' names no file for each photograph's folder\n");
        EXPECT_FALSE(fs::exists(dir / "other")) << movie;
    }
}

// Runs body in a child process whose address space is held to what it
// already uses plus extraBytes: the child's exit status, 3 when body ran
// out of memory.
int withinAddressSpace(size_t extraBytes, const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extraBytes;
        const rlimit held = {limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &held) != 0) _exit(4);
        try {
            _exit(body() ? 0 : 1);
        } catch (const std::bad_alloc&) {
            _exit(3);
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A picture with a colour of its own in every pixel, to show where each
// part of the result came from.
host::Image gradient(int width, int height) {
    host::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            p[2] = uint8_t((x * 7 + y * 13) & 255);
            p[3] = 255;
        }
    }
    return image;
}

TEST(CoverCrop, IsTheMiddleOfTheWholePictureScaledToCover) {
    struct Case {
        int sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {
        {400, 300, 200, 200}, {300, 400, 200, 120}, {64, 48, 256, 256},
        {37, 211, 100, 30},   {1, 64, 40, 20},
    };
    for (const Case& c : cases) {
        const host::Image source = gradient(c.sourceWidth, c.sourceHeight);
        // The long way: all of it scaled, then the middle cut out.
        const double scale =
            std::max(double(c.width) / c.sourceWidth, double(c.height) / c.sourceHeight);
        const int scaledWidth = std::max(c.width, int(std::lround(c.sourceWidth * scale)));
        const int scaledHeight = std::max(c.height, int(std::lround(c.sourceHeight * scale)));
        const host::Image whole = host::resample(source, scaledWidth, scaledHeight);
        const int x0 = (scaledWidth - c.width) / 2, y0 = (scaledHeight - c.height) / 2;
        const host::Image cropped = host::coverCrop(source, c.width, c.height);
        ASSERT_EQ(cropped.width, c.width);
        ASSERT_EQ(cropped.height, c.height);
        int worst = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                for (int k = 0; k < 4; ++k) {
                    worst = std::max(worst, std::abs(int(cropped.at(x, y)[k]) -
                                                     int(whole.at(x0 + x, y0 + y)[k])));
                }
            }
        }
        EXPECT_LE(worst, 1) << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x"
                            << c.height;
    }
}

TEST(CoverCrop, ExtremeProportionsCostOnlyWhatIsKept) {
    if (kSanitized) GTEST_SKIP() << "an address-space limit starves the sanitizers";
    // A strip of a picture, well within the size limits, covering
    // surfaces of other shapes: scaled whole, it would be gigabytes.
    struct Case {
        int sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {{1, 16384, 256, 64}, {1, 16384, 8192, 64}, {16384, 1, 64, 8192}};
    for (const Case& c : cases) {
        const host::Image strip = gradient(c.sourceWidth, c.sourceHeight);
        const int status = withinAddressSpace(size_t(64) << 20, [&]() {
            const host::Image covered = host::coverCrop(strip, c.width, c.height);
            return covered.width == c.width && covered.height == c.height;
        });
        EXPECT_EQ(status, 0) << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x"
                             << c.height << (status == 3 ? ": out of memory" : "");
    }
}

TEST_F(HostileInput, OutputsTooLargeForTheirFormatAreRefusedBeforeTheFirstFrame) {
    // A surface of 8192x8192 at twice its size: more than WebP's sides, and
    // more than FFmpeg takes. Refused before any drawing, the run fits in
    // far less memory than one such frame.
    const std::string held = kSanitized ? "" : "ulimit -v 1048576";
    struct Case {
        std::vector<std::string> outputs;
        std::string line;
    };
    const std::string gif = (dir / "run.gif").string(), video = (dir / "run.mp4").string();
    const Case cases[] = {
        {{},
         "an animation cannot be 16384x16384: WebP takes at most 16383 pixels a side (lower --scale, or "
         "--no-animation)"},
        {{"--no-animation", "--gif", gif},
         "a GIF cannot be 16384x16384: larger than FFmpeg takes (lower --scale)"},
        {{"--no-animation", "--video", video},
         "a video cannot be 16384x16384: larger than FFmpeg takes (lower --scale)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {
            "render",  "--quiet", "--size", "8192x8192",
            "--scale", "2",       "--out",  (dir / "out").string()};
        arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
        const Outcome refused = run(arguments, "", held);
        EXPECT_EQ(refused.status, 1) << c.line;
        EXPECT_EQ(refused.err, "watercolor-host: " + c.line + "\n");
        EXPECT_FALSE(fs::exists(dir / "out")) << c.line;
        EXPECT_FALSE(fs::exists(gif) || fs::exists(video)) << c.line;
    }
}

// PNG bytes made by hand: all-zero pixels of the given form, each row of
// each Adam7 pass laid out pixel by pixel, and then extraBytes more of
// zeros inside the compressed data, which no pixel needs.
std::string craftPng(uint32_t width, uint32_t height, int depth, int colourType, bool interlaced,
                     size_t extraBytes = 0) {
    const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    const int bits = depth * channels[colourType];
    std::string raw;
    auto addRows = [&](uint32_t x0, uint32_t dx, uint32_t y0, uint32_t dy) {
        uint32_t columns = 0;
        for (uint32_t x = x0; x < width; x += dx) ++columns;
        for (uint32_t y = y0; y < height && columns > 0; y += dy) {
            raw += '\0';  // filter: none
            raw.append((size_t(columns) * bits + 7) / 8, '\0');
        }
    };
    if (interlaced) {
        const uint32_t passes[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                                       {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) addRows(p[0], p[1], p[2], p[3]);
    } else {
        addRows(0, 1, 0, 1);
    }
    raw.append(extraBytes, '\0');
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    packed.resize(packedSize);
    auto chunk = [](const char* type, const std::string& body) {
        std::string c;
        for (int shift = 24; shift >= 0; shift -= 8) c += char((body.size() >> shift) & 0xff);
        const std::string typed = type + body;
        c += typed;
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()));
        for (int shift = 24; shift >= 0; shift -= 8) c += char((crc >> shift) & 0xff);
        return c;
    };
    std::string header;
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) header += char((v >> shift) & 0xff);
    }
    header += {char(depth), char(colourType), '\0', '\0', char(interlaced ? 1 : 0)};
    std::string png = "\x89PNG\r\n\x1a\n" + chunk("IHDR", header);
    if (colourType == 3) png += chunk("PLTE", std::string(3 * 4, '\x40'));
    return png + chunk("IDAT", packed) + chunk("IEND", "");
}

TEST(PictureBounds, PngDataBeyondWhatThePixelsNeedIsRefused) {
    struct Form {
        int depth, colourType;
    };
    const Form forms[] = {{1, 0}, {2, 0}, {4, 0}, {8, 0},  {16, 0}, {8, 2}, {16, 2},
                          {1, 3}, {8, 3}, {8, 4}, {16, 4}, {8, 6},  {16, 6}};
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {3, 5}, {9, 17}, {33, 2}, {2, 33}};
    for (const Form& f : forms) {
        for (const auto& [width, height] : sizes) {
            for (bool interlaced : {false, true}) {
                const std::string what = std::to_string(width) + "x" + std::to_string(height) +
                                         " depth " + std::to_string(f.depth) + " type " +
                                         std::to_string(f.colourType) +
                                         (interlaced ? " interlaced" : "");
                const std::string whole =
                    craftPng(width, height, f.depth, f.colourType, interlaced);
                host::Image image;
                std::string error;
                EXPECT_TRUE(host::decodePicture(reinterpret_cast<const uint8_t*>(whole.data()),
                                                whole.size(), "p.png", image, error))
                    << what << ": " << error;
                EXPECT_EQ(image.width, int(width)) << what;
                // A megabyte more than the pixels need, in a file of about a
                // kilobyte: what makes a picture cost far more than it looks.
                const std::string bomb =
                    craftPng(width, height, f.depth, f.colourType, interlaced, 1 << 20);
                EXPECT_FALSE(host::decodePicture(reinterpret_cast<const uint8_t*>(bomb.data()),
                                                 bomb.size(), "p.png", image, error))
                    << what;
                EXPECT_EQ(error, "picture 'p.png' holds more image data than its " +
                                     std::to_string(width) + "x" + std::to_string(height) +
                                     " pixels need")
                    << what;
            }
        }
    }
}

TEST_F(HostileInput, InputThatWouldCostFarMoreThanItLooksIsRefusedInOneLine) {
    const std::string d = dir.string();
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    writeText(dir / "zero.txt", "bg /dev/zero\n0 down 0.5 0.5\n");
    std::string crowd;
    for (int i = 0; i <= 4096; ++i) crowd += "7 move 0.5 0.5\n";
    writeText(dir / "crowd.txt", crowd);
    std::string turned;
    for (int i = 0; i <= 4096; ++i) turned += "7 brightness 1.5\n";
    writeText(dir / "turned.txt", turned);
    const std::string word(30000, '7');
    writeText(dir / "long-line.txt", word + " down 0.5 0.5\n");
    writeText(dir / "long-word.txt", std::string(10000, 'x') + " down 0.5 0.5\n");
    writeText(dir / "long-size.txt", "size " + std::string(10000, '9') + "x10\n");
    writeText(dir / "bomb.png", craftPng(1, 1, 8, 6, false, size_t(64) << 20));
    // 64 megapixels that fit in a small file, and a run held to less
    // address space than their pixels need.
    writeText(dir / "large.png", craftPng(8192, 8192, 8, 6, false));
    writeText(dir / "small.txt", "not a picture\n");
    const std::string held = "ulimit -v 460800";
    const std::string fortyEight(48, 'x');
    struct Case {
        std::vector<std::string> arguments;
        std::string prefix;
        std::string line;
    };
    std::vector<Case> cases = {
        {{"--bg", d + "/fifo.png"},
         "",
         "cannot read picture '" + d + "/fifo.png': a FIFO, not a regular file"},
        {{"--gestures", d + "/fifo.txt"},
         "",
         "cannot read gesture file '" + d + "/fifo.txt': a FIFO, not a regular file"},
        {{"--gestures", d + "/zero.txt"},
         "",
         "cannot read picture '/dev/zero': a character device, not a regular file"},
        {{"--gestures", d + "/crowd.txt"},
         "",
         d + "/crowd.txt:4097: more than 4096 events in frame 7"},
        {{"--gestures", d + "/turned.txt"},
         "",
         d + "/turned.txt:4097: more than 4096 events in frame 7"},
        {{"--gestures", d + "/long-line.txt"},
         "",
         d + "/long-line.txt:1: the line is longer than 20000 bytes"},
        {{"--gestures", d + "/long-word.txt"},
         "",
         d + "/long-word.txt:1: '" + fortyEight +
             "...' is not a frame number (a whole number from 0 to 10000000)"},
        {{"--gestures", d + "/long-size.txt"},
         "",
         d + "/long-size.txt:1: size '" + std::string(48, '9') +
             "...' is not WIDTHxHEIGHT in pixels, e.g. 960x640"},
        {{"--bg", d + "/bomb.png"},
         "",
         "picture '" + d + "/bomb.png' holds more image data than its 1x1 pixels need"},
    };
    if (!kSanitized) {
        cases.push_back({{"--bg", d + "/large.png"},
                         held,
                         "picture '" + d + "/large.png' is too large for the memory left"});
        // The same limit leaves room for everything else the run does
        // before it decodes.
        cases.push_back({{"--bg", d + "/small.txt"},
                         held,
                         "picture '" + d + "/small.txt' is neither a PNG, a JPEG nor a WebP file"});
    }
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"render", "--quiet", "--size",
                                              "96x64",  "--out",   (dir / "out").string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome refused = run(arguments, "", c.prefix);
        EXPECT_EQ(refused.status, 1) << c.line;
        EXPECT_TRUE(refused.err == "watercolor-host: " + c.line + "\n")
            << "expected: " << c.line << "\n     got: " << refused.err.substr(0, 300);
        EXPECT_FALSE(fs::exists(dir / "out")) << c.line;
    }

    // In a batch, a FIFO among the photographs is refused and the others
    // are rendered: the batch ends.
    const fs::path photos = dir / "photos";
    fs::create_directory(photos);
    std::string error;
    ASSERT_TRUE(host::savePng((photos / "a.png").string(), hosttest::quadrants(96, 64), error))
        << error;
    ASSERT_EQ(mkfifo((photos / "b.png").c_str(), 0600), 0);
    const Outcome batch = run({"render", "--quiet", "--size", "96x64", "--frames", "2", "--bg",
                               photos.string(), "--out", (dir / "batch").string()});
    EXPECT_EQ(batch.status, 1) << batch.err;
    EXPECT_EQ(batch.err, "watercolor-host: " + (photos / "b.png").string() +
                             ": cannot read picture '" + (photos / "b.png").string() +
                             "': a FIFO, not a regular file (skipped)\n");
    EXPECT_TRUE(fs::exists(dir / "batch" / "a" / "final.png"));
}

TEST_F(HostileInput, StandardOutputThatFailsIsReportedOnceForWhatHappened) {
    const std::string out = (dir / "out").string();
    struct Case {
        std::string out;
        std::string redirection;
        std::string line;
        bool committed;
    };
    const Case cases[] = {
        {"-", ">/dev/full", "cannot write the picture to standard output: No space left on device",
         false},
        {"-", ">&-", "cannot write the picture to standard output: Bad file descriptor", false},
        {out, ">/dev/full",
         "the results are in '" + out +
             "', but the summary cannot be written to standard output: No space left on "
             "device",
         true},
        {out, ">&-",
         "the results are in '" + out +
             "', but the summary cannot be written to standard output: Bad file descriptor",
         true},
    };
    for (const Case& c : cases) {
        fs::remove_all(out);
        const Outcome r =
            run({"render", "--quiet", "--size", "96x64", "--frames", "3", "--out", c.out}, "", "",
                c.redirection);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.err, "watercolor-host: " + c.line + "\n");
        EXPECT_EQ(fs::exists(dir / "out" / "final.png"), c.committed) << c.line;
    }
}

TEST_F(HostileInput, PictureToATerminalIsRefused) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string screen = ptsname(terminal);
    const Outcome r = run({"render", "--quiet", "--size", "96x64", "--frames", "3", "--out", "-"},
                          "", "", "> " + quote(screen));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(
        r.err,
        "watercolor-host: option --out: standard output is a terminal; send the picture to a file or a "
        "pipe\n");
    // Nothing reached the screen.
    const int flags = fcntl(terminal, F_GETFL);
    fcntl(terminal, F_SETFL, flags | O_NONBLOCK);
    char shown[4096];
    const ssize_t got = read(terminal, shown, sizeof shown);
    EXPECT_LE(got, 0) << "bytes on the terminal: " << got;
    close(terminal);
}

}  // namespace
