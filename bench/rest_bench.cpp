// Rest: once the last drop has gone, how many more frames the scene asks
// for. The scene runs through the dlopen'ed plug-in and only answers
// whether it wants another frame; a twin component gets the same events and
// updates, and its drop list says on which frame the last drop went.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "component/WaterColorComponent.h"
#include "hostdriver/SceneDriver.h"
#include "hostkit/GeneratedPictures.h"
#include "hostkit/Plugin.h"
#include "platform/TouchAction.h"
#include "support/BenchGL.h"
#include "support/LogCheck.h"
#include "support/SteadyGesture.h"

namespace bench {
namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kFrameLimit = 2000;

using Kind = hostkit::GestureKind;
using Event = hostkit::GestureEvent;

std::vector<Event> eventsFor(const std::string& name) {
    std::vector<Event> events;
    if (name == "tap" || name == "fade-out") {
        events.push_back({0, Kind::Down, 0.5f, 0.5f});
        events.push_back({0, Kind::Up, 0.5f, 0.5f});
        if (name == "fade-out") events.push_back({3, Kind::FadeOut, 0.0f, 0.0f});
    } else if (name == "drag") {
        events.push_back({0, Kind::Down, 0.2f, 0.3f});
        for (int k = 1; k <= 12; ++k)
            events.push_back({k, Kind::Move, 0.2f + 0.05f * k, 0.3f + 0.033f * k});
        events.push_back({13, Kind::Up, 0.8f, 0.7f});
    } else if (name == "hover") {
        // The pen stays over the canvas when the drops are gone.
        events.push_back({0, Kind::HoverEnter, 0.3f, 0.5f});
        for (int k = 1; k <= 6; ++k) events.push_back({k, Kind::HoverMove, 0.3f + 0.05f * k, 0.5f});
    }
    return events;
}

int pixel(int extent, float fraction) {
    return static_cast<int>(static_cast<float>(extent) * fraction);
}

void deliverToTwin(WaterColorComponent& twin, const Event& e) {
    int x = pixel(kWidth, e.x);
    int y = pixel(kHeight, e.y);
    int action = 0;
    switch (e.kind) {
        case Kind::Down:
            action = platform::kTouchDown;
            break;
        case Kind::Up:
            action = platform::kTouchUp;
            break;
        case Kind::Move:
            action = platform::kTouchMove;
            break;
        case Kind::HoverEnter:
            action = platform::kHoverEnter;
            break;
        case Kind::HoverMove:
            action = platform::kHoverMove;
            break;
        case Kind::FadeOut:
            twin.startFadeOut();
            return;
        default:
            return;  // the gestures above use no others
    }
    twin.onTouchEvent(0, 1, action, &x, &y);
}

void rest(benchmark::State& state, const char* name) {
    BenchGL gl(kWidth, kHeight);
    if (!gl.ok()) {
        state.SkipWithError(gl.error().c_str());
        return;
    }
    const std::vector<Event> events = eventsFor(name);
    int lastEventFrame = 0;
    for (const Event& e : events)
        lastEventFrame = std::max(lastEventFrame, static_cast<int>(e.frame));

    const hostkit::GeneratedPictures pictures;
    platform::LogCapture log;
    // The host draws while events come and then as long as the scene asks.
    int lastDropFrame = -1, stopFrame = -1;
    for (auto _ : state) {
        hostkit::SceneDriver host;
        std::string error;
        if (!host.start(hostkit::Plugin::instance(), pictures, kWidth, kHeight, nullptr, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        hostkit::HostScene& scene = host.scene();
        // Background only, then the set-up: the canvas is ready and at rest.
        scene.drawFrame();
        scene.drawFrame();

        WaterColorComponent twin(true, 3);
        sizeWithoutGL(twin, kWidth, kHeight);

        lastDropFrame = -1;
        stopFrame = -1;
        size_t next = 0;
        for (int frame = 0; frame < kFrameLimit; ++frame) {
            for (; next < events.size() && events[next].frame == frame; ++next) {
                host.deliver(events[next]);
                deliverToTwin(twin, events[next]);
            }
            if (stopFrame < 0 && !scene.drawFrame() && frame >= lastEventFrame) stopFrame = frame;
            // The twin goes on after the scene stopped, to find its last drop.
            twin.onUpdateScene();
            if (lastDropFrame < 0 && frame >= lastEventFrame && liveDrops(twin) == 0)
                lastDropFrame = frame;
            if (stopFrame >= 0 && lastDropFrame >= 0) break;
        }
        host.stop();
    }
    if (!firstLogLine(log).empty()) {
        state.SkipWithError(firstLogLine(log).c_str());
        return;
    }
    // Frames counted from the first event; -1 where the limit came first.
    state.counters["stop_frame"] = stopFrame;
    state.counters["last_drop_frame"] = lastDropFrame;
    // Negative would mean the scene let the host stop while drops were left.
    state.counters["further_frames"] =
        stopFrame >= 0 && lastDropFrame >= 0 ? stopFrame - lastDropFrame : kFrameLimit;
}

}  // namespace

void registerRestBenchmarks() {
    for (const char* name : kRestCases) {
        benchmark::RegisterBenchmark(restName(name).c_str(), rest, name)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace bench
