// Hostile hosts: any sequence of the plug-in's slots, in any order, with any
// floats and any surface size, driven through the loaded library exactly as
// the host program drives it. Built with AddressSanitizer and
// UndefinedBehaviorSanitizer, so a bad read, a leak or an undefined
// conversion anywhere in the plug-in or its engine is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzInput.h"
#include "hostdriver/SceneDriver.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/HeadlessEGL.h"
#include "hostkit/Plugin.h"

namespace {

// One input's work stays within a few hundred milliseconds.
constexpr int kMaxOperations = 96;
constexpr int kMaxFrames = 48;

struct Host {
    hostkit::HeadlessContext context{64, 64};
    hostkit::GeneratedPictures pictures;
};

Host& theHost() {
    static Host* h = [] {
        Host* made = new Host;
        if (!made->context.ok()) {
            std::fprintf(stderr, "%s\n", made->context.error().c_str());
            fuzz::fail("a headless context");
        }
        if (!hostkit::Plugin::instance().ok()) {
            std::fprintf(stderr, "%s\n", hostkit::Plugin::instance().error().c_str());
            fuzz::fail("the plug-in loads");
        }
        return made;
    }();
    return *h;
}

// Any size a host may write. Sides of any value, one at a time: the other
// side stays small, so that no input needs render targets of more than a
// few megabytes (the targets follow the surface up to the GL limits).
void anySize(fuzz::Input& in, int& width, int& height) {
    static const int32_t kEdges[] = {0,     1,     -1,    2,        39,       40,        16384,
                                     16385, 27307, 27308, 33554432, 56000000, INT32_MAX, INT32_MIN};
    const uint8_t how = in.byte();
    auto small = [&] { return int(in.byte() % 160) - 16; };
    auto any = [&] {
        return (how & 4) ? kEdges[in.byte() % (sizeof kEdges / sizeof kEdges[0])] : in.anyInt();
    };
    switch (how % 3) {
        case 0:
            width = small();
            height = small();
            break;
        case 1:
            width = any();
            height = small();
            break;
        default:
            width = small();
            height = any();
            break;
    }
}

bool start(Host& h, hostkit::SceneDriver& driver, fuzz::Input& in) {
    static const unsigned kSeed = 1;
    const int width = 48 + 16 * (in.byte() % 3);
    const int height = 48 + 16 * (in.byte() % 3);
    std::string error;
    if (!driver.start(hostkit::Plugin::instance(), h.pictures, width, height, &kSeed, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        fuzz::fail("the scene starts");
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host& h = theHost();
    fuzz::Input in(data, size);
    hostkit::SceneDriver driver;
    start(h, driver, in);

    int frames = 0;
    for (int op = 0; op < kMaxOperations && !in.empty(); ++op) {
        const uint8_t code = in.byte() % 16;
        if (code < 9) {
            hostkit::GestureEvent event;
            event.kind = hostkit::GestureKind(int(hostkit::GestureKind::Down) + code);
            event.x = in.anyFloat();
            event.y = in.anyFloat();
            driver.deliver(event);
            continue;
        }
        hostkit::HostScene& scene = driver.scene();
        switch (code) {
            case 9: {
                const int n = 1 + in.byte() % 4;
                for (int i = 0; i < n && frames < kMaxFrames; ++i, ++frames) driver.drawFrame();
                break;
            }
            case 10:
                scene.call(hostkit::kOnReset);
                break;
            case 11:
                scene.call(hostkit::kOnFadeOut);
                break;
            case 12:
                scene.call(hostkit::kRefreshBackground);
                break;
            case 13: {
                int width = 0, height = 0;
                anySize(in, width, height);
                scene.setSize(width, height);
                scene.call(hostkit::kSetOrthoProjection);
                scene.call(hostkit::kOnReinit);
                break;
            }
            case 14: {
                if (!h.context.replaceContext()) {
                    std::fprintf(stderr, "%s\n", h.context.error().c_str());
                    fuzz::fail("a fresh context");
                }
                driver.contextReplaced();
                break;
            }
            default:
                driver.stop();
                start(h, driver, in);
                break;
        }
    }
    driver.stop();
    return 0;
}
