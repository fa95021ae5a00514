#include "bench.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "offscreen_context.h"
#include "raw_replay.h"
#include "scene_set.h"
#include "show_files.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<float, 3> clearColor{0.01f, 0.01f, 0.01f};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The value below which `fraction` of the sorted times lie (nearest rank).
double percentile(std::vector<double> times, double fraction) {
    std::sort(times.begin(), times.end());
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(times.size() - 1) + 0.5);
    return times[std::min(rank, times.size() - 1)];
}

// `count` music times spread evenly over the spans, each in the middle of its share.
std::vector<double> timesIn(const std::vector<SceneSpan>& spans, int count) {
    double total = 0.0;
    for (const SceneSpan& span : spans) {
        total += span.end - span.start;
    }
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        double along = total * (i + 0.5) / count;
        for (const SceneSpan& span : spans) {
            if (along <= span.end - span.start || &span == &spans.back()) {
                times.push_back(span.start + along);
                break;
            }
            along -= span.end - span.start;
        }
    }
    return times;
}

struct SceneTimes {
    std::vector<double> engine;
    std::vector<double> raw;
};

SceneTimes timeScene(rendo::Renderer& renderer, BuiltScene& scene, orvo::SyncDevice const& sync,
                     capture::FrameCapture& target, std::pair<int, int> size,
                     const std::vector<double>& times) {
    SceneTimes result;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const double seconds = times[i];
        std::vector<rendo::DrawCommand> commands;
        const auto engineFrame = [&] {
            renderer.finish();
            const Clock::time_point start = Clock::now();
            scene.update(renderer, seconds, sync);
            commands = scene.scene().drawFrame(seconds);
            target.draw(commands, clearColor);
            renderer.finish();
            result.engine.push_back(millisecondsSince(start));
        };
        const auto rawFrame = [&] {
            // Preparing stands for what a hand-written program settles before its frame loop.
            const rendo::RawReplay replay(commands, target.getFrameBuffer(), size, clearColor);
            renderer.finish();
            const Clock::time_point start = Clock::now();
            replay.replay();
            renderer.finish();
            result.raw.push_back(millisecondsSince(start));
        };
        if (i % 2 == 0) {
            engineFrame();
            rawFrame();
        } else {
            // The replay goes first: it takes this frame's command list, made untimed beforehand; the engine
            // frame then makes the same list again, timed.
            scene.update(renderer, seconds, sync);
            commands = scene.scene().drawFrame(seconds);
            rawFrame();
            engineFrame();
        }
    }
    return result;
}

}  // namespace

int runBench(const BenchSettings& settings) {
    const Clock::time_point start = Clock::now();
    orvo::OffscreenContext context;
    rendo::Renderer& renderer = context.getRenderer();
    const ShowFiles show;
    const orvo::SyncDevice& sync = show.sync;
    SceneSet scenes(sceneTable(), {renderer, show.pack, sync,
                                   sceno::scaledResolution(settings.size, settings.renderScale)});
    capture::FrameCapture target(renderer, settings.size, settings.renderScale);
    const orvo::SyncTrack sceneTrack = sync.getTrack("scene");
    scenes.drawEachOnce(renderer, sync, sceneTrack, target.getFrameBuffer());
    const double startupMs = millisecondsSince(start);

    // Where the player starts the music: its first frame, at music time 0.
    const Clock::time_point musicStart = Clock::now();
    target.draw({}, clearColor);
    scenes.frame(sync.getValue(sceneTrack, 0.0), renderer, 0.0, sync, target.getFrameBuffer());
    renderer.finish();
    const double firstFrameLateMs = millisecondsSince(musicStart);

    char scale[32];
    std::snprintf(scale, sizeof scale, "%g", settings.renderScale);
    const auto table = sceneTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::vector<SceneSpan> spans = findSceneSpans(sync, sceneTrack, table[i].code);
        if (spans.empty()) {
            spans.push_back({0.0, 1.0});
        }
        // One frame of each kind first, untimed, so that neither pays for a first use.
        timeScene(renderer, scenes.scene(i), sync, target, settings.size, timesIn(spans, 2));
        const SceneTimes times = timeScene(renderer, scenes.scene(i), sync, target, settings.size,
                                           timesIn(spans, settings.frames));
        const double median = percentile(times.engine, 0.5);
        const double raw = percentile(times.raw, 0.5);
        std::printf(
            "bench scene=%s size=%dx%d scale=%s median_ms=%.2f p90_ms=%.2f rawgl_ms=%.2f ratio=%.2f\n",
            std::string(table[i].name).c_str(), settings.size.first, settings.size.second, scale, median,
            percentile(times.engine, 0.9), raw, median / raw);
        std::fflush(stdout);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bench startup_ms=%.0f first_frame_late_ms=%.1f peak_rss_mb=%.0f\n", startupMs,
                firstFrameLateMs, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
