// The render scale of the show and the benchmark: a fixed one (--render-scale S), or the one that fits this
// machine (--render-scale auto), found by timing the scenes as they are built.
//
// chooseRenderScale tries the steps 1, 0.75, 0.5 and 0.25 in turn: for each it asks `timeAt` to build the
// scenes at that scale and time them, and takes the first step at which every scene's median draw fits the
// budget; when none does, the last one, 0.25. When 1 fits, it goes on up through the steps above it, 1.5
// and 2 (the scenes drawn larger and averaged down to the window, for clean edges), each tried only when the
// slowest scene's time at the step below, scaled by the ratio of their pixel counts, fits the budget too;
// it keeps the largest step that fits, and when a step above 1 is timed and does not fit, it asks `timeAt`
// once more for the step below. The scenes `timeAt` built last are those at the scale chosen, so the caller
// goes on with them. Nothing is kept between calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct RenderScale {
    bool automatic = false;
    double scale = 1.0;  // 0.25 to largestRenderScale; the first step tried when automatic
    bool operator==(const RenderScale&) const = default;
};

inline constexpr double renderScaleSteps[] = {1.0, 0.75, 0.5, 0.25};
// The steps above 1 that auto goes up through when 1 fits, smallest first.
inline constexpr double renderScaleStepsAbove[] = {1.5, 2.0};
// The bounds of a fixed scale: above 1 the scenes render larger than the window and the last pass averages
// each window pixel over the pixels it covers (sceno::Scene::setOutputResolution); at 2 their targets hold
// four times the pixels.
inline constexpr double smallestRenderScale = 0.25;
inline constexpr double largestRenderScale = 2.0;

// A scene's median draw time at one scale.
struct SceneDrawTime {
    std::string scene;
    double medianMs = 0.0;
};

struct RenderScaleChoice {
    double scale = 1.0;
    std::vector<SceneDrawTime> times;  // at that scale, one per scene
    bool fits = true;                  // every median within the budget
};

RenderScaleChoice chooseRenderScale(const std::function<std::vector<SceneDrawTime>(double scale)>& timeAt,
                                    double budgetMs);

// The choice as one line: "render scale 0.75 (auto): every scene within the 41 ms budget, the slowest, room,
// at 37.2 ms a frame", or "... 0.25 (auto): the slowest scene, room, takes 52.0 ms a frame even so, over the
// 41 ms budget".
std::string describeRenderScale(const RenderScaleChoice& choice, double budgetMs);

// The median of some draw times in milliseconds (the upper middle one of an even count); 0 for none.
double medianMs(std::vector<double> times);
