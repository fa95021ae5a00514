/*
 * Picks the scale to render at by timing the scenes against a frame budget. The caller's timeAt
 * builds and times the scenes at a given scale, and whichever scale is returned is the one it was
 * last called with. The choice carries its measured times, from which describeRenderScale words a
 * one-line report.
 */
#include "render_scale.h"

#include <algorithm>
#include <cstdio>

namespace {

double slowestMs(const std::vector<SceneDrawTime>& times) {
    double slowest = 0.0;
    for (const SceneDrawTime& time : times) {
        slowest = std::max(slowest, time.medianMs);
    }
    return slowest;
}

}  // namespace

RenderScaleChoice chooseRenderScale(const std::function<std::vector<SceneDrawTime>(double scale)>& timeAt,
                                    double budgetMs) {
    const auto timed = [&](double scale) {
        RenderScaleChoice choice;
        choice.scale = scale;
        choice.times = timeAt(scale);
        // With no scenes this is true, so an empty list counts as fitting.
        choice.fits = std::all_of(choice.times.begin(), choice.times.end(),
                                  [&](const SceneDrawTime& time) { return time.medianMs <= budgetMs; });
        return choice;
    };
    RenderScaleChoice choice;
    // The first step that fits wins; if none does, the last one tried is kept with fits false.
    for (const double scale : renderScaleSteps) {
        choice = timed(scale);
        if (choice.fits) {
            break;
        }
    }
    // Larger scales are tried only when the very first step fitted.
    if (!choice.fits || choice.scale != renderScaleSteps[0]) {
        return choice;
    }
    for (const double scale : renderScaleStepsAbove) {
        // Drawing is nearly all fragment work, so a frame costs about its pixel count: a step that the one
        // below says cannot fit is not built at all, which spares the start-up a slow rebuild.
        const double pixels = (scale / choice.scale) * (scale / choice.scale);
        // Going from scale 1 to 1.5 multiplies the cost by 2.25: with a 16 ms budget, 6 ms
        // predicts 13.5 and is tried, 8 ms predicts 18 and stops.
        if (slowestMs(choice.times) * pixels > budgetMs) {
            break;
        }
        RenderScaleChoice larger = timed(scale);
        // The times and fits returned here come from a fresh measurement, not the earlier one.
        if (!larger.fits) {
            // The scenes were built at the larger scale: built again at the one chosen, for the caller.
            return timed(choice.scale);
        }
        choice = std::move(larger);
    }
    return choice;
}

std::string describeRenderScale(const RenderScaleChoice& choice, double budgetMs) {
    const auto slowest = std::max_element(
        choice.times.begin(), choice.times.end(),
        [](const SceneDrawTime& a, const SceneDrawTime& b) { return a.medianMs < b.medianMs; });
    char text[256];
    // An empty list has no slowest scene to dereference, so it is handled first.
    if (slowest == choice.times.end()) {
        std::snprintf(text, sizeof text, "render scale %g (auto): no scene to time", choice.scale);
    } else if (choice.fits) {
        std::snprintf(
            text, sizeof text,
            "render scale %g (auto): every scene within the %g ms budget, the slowest, %s, at %.1f ms "
            "a frame",
            choice.scale, budgetMs, slowest->scene.c_str(), slowest->medianMs);
    } else {
        std::snprintf(
            text, sizeof text,
            "render scale %g (auto): the slowest scene, %s, takes %.1f ms a frame even so, over the "
            "%g ms budget",
            choice.scale, slowest->scene.c_str(), slowest->medianMs, budgetMs);
    }
    return text;
}

double medianMs(std::vector<double> times) {
    if (times.empty()) {
        return 0.0;
    }
    std::sort(times.begin(), times.end());
    // For an even count this is the upper of the two middle values: 1, 2, 3, 9 gives 3.
    return times[times.size() / 2];
}
