// Choosing the render scale that fits: the largest step at which every scene's median fits the budget,
// trying the steps from the top and building no further than needed, and the smallest when none fits; above
// 1, only the steps that the one below says can fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "render_scale.h"

namespace {

TEST(ChooseRenderScale, TakesTheLargestStepAtWhichEverySceneFits) {
    const struct {
        const char* what;
        std::map<double, double> slowest;  // the slowest scene's median at each step
        double chosen;
        bool fits;
        int timed;  // steps built and timed
    } cases[] = {
        {"fits at full size", {{1.0, 40.9}, {0.75, 30}, {0.5, 20}, {0.25, 10}}, 1.0, true, 1},
        {"on the budget fits", {{1.0, 41.0}, {0.75, 30}, {0.5, 20}, {0.25, 10}}, 1.0, true, 1},
        {"a step down", {{1.0, 60}, {0.75, 41.5}, {0.5, 30}, {0.25, 10}}, 0.5, true, 3},
        {"never fits", {{1.0, 300}, {0.75, 200}, {0.5, 120}, {0.25, 60}}, 0.25, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> asked;
        const RenderScaleChoice choice = chooseRenderScale(
            [&](double scale) {
                asked.push_back(scale);
                return std::vector<SceneDrawTime>{{"room", c.slowest.at(scale)}, {"credits", 1.0}};
            },
            41.0);
        EXPECT_EQ(choice.scale, c.chosen);
        EXPECT_EQ(choice.fits, c.fits);
        EXPECT_EQ(static_cast<int>(asked.size()), c.timed);
        EXPECT_EQ(asked.front(), 1.0);
        ASSERT_EQ(choice.times.size(), 2u);
        EXPECT_EQ(choice.times[0].medianMs, c.slowest.at(c.chosen));
        const std::string line = describeRenderScale(choice, 41.0);
        EXPECT_EQ(line.rfind("render scale ", 0), 0u) << line;
        EXPECT_NE(line.find("room"), std::string::npos) << line;
        EXPECT_NE(line.find(c.fits ? "within the 41 ms budget" : "over the 41 ms budget"), std::string::npos)
            << line;
    }
}

TEST(ChooseRenderScale, GoesAboveOneOnlyWhereTheStepBelowLeavesRoom) {
    const struct {
        const char* what;
        std::map<double, double> slowest;  // the slowest scene's median at each step
        double chosen;
        std::vector<double> asked;  // in order
    } cases[] = {
        {"room for both", {{1.0, 9}, {1.5, 20}, {2.0, 36}}, 2.0, {1.0, 1.5, 2.0}},
        // 20 ms at 1.5 stands for 35.6 ms at 2: tried, and over the budget, so 1.5 is built again.
        {"2 timed and over", {{1.0, 9}, {1.5, 20}, {2.0, 45}}, 1.5, {1.0, 1.5, 2.0, 1.5}},
        // 25 ms at 1.5 stands for 44 ms at 2: not built.
        {"2 not worth building", {{1.0, 10}, {1.5, 25}}, 1.5, {1.0, 1.5}},
        {"1.5 timed and over", {{1.0, 15}, {1.5, 42}}, 1.0, {1.0, 1.5, 1.0}},
        // 18.3 ms at 1 stands for 41.2 ms at 1.5.
        {"1.5 not worth building", {{1.0, 18.3}}, 1.0, {1.0}},
        {"below 1, never above", {{1.0, 50}, {0.75, 20}}, 0.75, {1.0, 0.75}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> asked;
        const RenderScaleChoice choice = chooseRenderScale(
            [&](double scale) {
                asked.push_back(scale);
                return std::vector<SceneDrawTime>{{"credits", 1.0}, {"room", c.slowest.at(scale)}};
            },
            41.0);
        EXPECT_EQ(choice.scale, c.chosen);
        EXPECT_TRUE(choice.fits);
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(choice.times.size(), 2u);
        EXPECT_EQ(choice.times[1].medianMs, c.slowest.at(c.chosen));
        const std::string line = describeRenderScale(choice, 41.0);
        char start[64];
        std::snprintf(start, sizeof start, "render scale %g (auto): every scene within", c.chosen);
        EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    }
}

TEST(MedianMs, IsTheMiddleDrawOrTheUpperMiddleOne) {
    EXPECT_EQ(medianMs({}), 0.0);
    EXPECT_EQ(medianMs({7.0}), 7.0);
    EXPECT_EQ(medianMs({9.0, 1.0, 5.0}), 5.0);
    EXPECT_EQ(medianMs({4.0, 1.0, 3.0, 2.0}), 3.0);
}

}  // namespace
