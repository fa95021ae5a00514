#include "bench.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "frame_loop.h"
#include "offscreen_context.h"
#include "raw_replay.h"
#include "show_runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

// Draws of each scene timed to choose the render scale: an odd number, so the median is one of them.
constexpr int autoScaleDraws = 5;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The value below which `fraction` of the sorted times lie (nearest rank).
double percentile(std::vector<double> times, double fraction) {
    std::sort(times.begin(), times.end());
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(times.size() - 1) + 0.5);
    return times[std::min(rank, times.size() - 1)];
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
            target.draw(commands, showClearColor);
            renderer.finish();
            result.engine.push_back(millisecondsSince(start));
        };
        const auto rawFrame = [&] {
            // Preparing stands for what a hand-written program settles before its frame loop.
            const rendo::RawReplay replay(commands, target.getFrameBuffer(), size, showClearColor);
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
    ShowRuntime show;
    const orvo::SyncDevice& sync = show.files().sync;
    double renderScale = settings.renderScale.scale;
    std::optional<capture::FrameCapture> target;
    // The scenes and their target at a scale, in place of any built before.
    const auto buildAt = [&](double scale) {
        show.deleteScenes(renderer);
        target.reset();
        target.emplace(renderer, settings.size, scale);
        show.buildScenes(renderer, settings.size, scale);
        show.drawEachOnce(renderer, target->getFrameBuffer());
        renderScale = scale;
    };
    buildAt(renderScale);
    if (settings.renderScale.automatic) {
        const RenderScaleChoice choice = chooseRenderScale(
            [&](double scale) {
                if (scale != renderScale) {
                    buildAt(scale);
                }
                return show.timeEach(renderer, autoScaleDraws, target->getFrameBuffer());
            },
            frameBudgetMs);
        std::printf("bench render_scale=auto chosen=%g fits=%s  # %s\n", choice.scale,
                    choice.fits ? "yes" : "no", describeRenderScale(choice, frameBudgetMs).c_str());
        std::fflush(stdout);
    }
    SceneSet& scenes = show.sceneSet();
    const double startupMs = millisecondsSince(start);

    // Where the player starts the music: its first frame, at music time 0.
    const Clock::time_point musicStart = Clock::now();
    target->draw({}, showClearColor);
    show.draw(show.frameAt(0.0), renderer, target->getFrameBuffer());
    renderer.finish();
    const double firstFrameLateMs = millisecondsSince(musicStart);

    char scale[32];
    std::snprintf(scale, sizeof scale, "%g", renderScale);
    const auto table = sceneTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::vector<SceneSpan> spans = findSceneSpans(sync, show.sceneTrack(), table[i].code);
        if (spans.empty()) {
            spans.push_back({0.0, 1.0});
        }
        // One frame of each kind first, untimed, so that neither pays for a first use.
        timeScene(renderer, scenes.scene(i), sync, *target, settings.size, spreadOverSpans(spans, 2));
        const SceneTimes times = timeScene(renderer, scenes.scene(i), sync, *target, settings.size,
                                           spreadOverSpans(spans, settings.frames));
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
