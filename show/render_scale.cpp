#include "render_scale.h"

#include <algorithm>
#include <cstdio>

RenderScaleChoice chooseRenderScale(const std::function<std::vector<SceneDrawTime>(double scale)>& timeAt,
                                    double budgetMs) {
    RenderScaleChoice choice;
    for (const double scale : renderScaleSteps) {
        choice.scale = scale;
        choice.times = timeAt(scale);
        choice.fits = std::all_of(choice.times.begin(), choice.times.end(),
                                  [&](const SceneDrawTime& time) { return time.medianMs <= budgetMs; });
        if (choice.fits) {
            break;
        }
    }
    return choice;
}

std::string describeRenderScale(const RenderScaleChoice& choice, double budgetMs) {
    const auto slowest = std::max_element(
        choice.times.begin(), choice.times.end(),
        [](const SceneDrawTime& a, const SceneDrawTime& b) { return a.medianMs < b.medianMs; });
    char text[256];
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
    return times[times.size() / 2];
}
