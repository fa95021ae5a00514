// The show's climb and landing in the Burger scene, measured in the picture a viewer sees at 1920x1080
// (show_frames.h): the burst of drop 2 lands on the drop's first row, not a row before, in a close-up that
// holds the burger large in the letterbox through the drop's first bar; and the print on the box's lid reads
// upright whenever the camera sees it, in the build, the drop and the outro.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "show_clock.h"
#include "show_frames.h"

namespace {

using namespace showframes;
using showclock::rowsPerBar;

// The drop's first row: bar 8 of the build and the last drop.
constexpr int dropBar = 8;

const char* const layers[] = {"box/burger_top",    "box/burger_cheese2", "box/burger_steak2",
                              "box/burger_middle", "box/burger_cheese1", "box/burger_steak1",
                              "box/burger_bottom"};

// How far the top bun's model stands from the bottom bun's, in world units (the view is rigid).
float burgerSpread(const std::map<std::string, DrawnNode>& nodes) {
    const glm::vec3 top(nodes.at("box/burger_top").modelToView * glm::vec4(0, 0, 0, 1));
    const glm::vec3 bottom(nodes.at("box/burger_bottom").modelToView * glm::vec4(0, 0, 0, 1));
    return glm::length(top - bottom);
}

// The height of the burger's layers in the picture, as a share of the letterbox's height.
float burgerHeightInBand(const std::map<std::string, DrawnNode>& nodes) {
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (const char* layer : layers) {
        for (const auto& point : projectPiece(nodes.at(layer), Piece::Whole)) {
            if (point) {
                low = std::min(low, point->y);
                high = std::max(high, point->y);
            }
        }
    }
    return (high - low) / (bandHalfHeight * windowHeight);
}

TEST(ShowClimax, TheBurgerBurstsOnTheDropsFirstRowInACloseUpHeldABar) {
    ShowFrames show;
    const ArrangementSection* section = show.section("build_and_drop_2");
    ASSERT_NE(section, nullptr);
    show.buildScene(*section);
    const int drop = section->firstRow + dropBar * rowsPerBar;

    // At rest the top bun stands a fixed height above the bottom one; the clap roll only makes it tremble.
    const float rest = burgerSpread(show.drawAt(section->firstRow));
    float before = 0.0f;
    for (int row = section->firstRow; row < drop; ++row) {
        before = std::max(before, burgerSpread(show.drawAt(row)) - rest);
    }
    const float onTheDrop = burgerSpread(show.drawAt(drop)) - rest;
    std::printf("climax: the burger spreads %.4f before the drop, %.4f on its first row (%.3f s)\n", before,
                onTheDrop, showclock::rowToTime(drop));
    EXPECT_LT(before, 0.02f) << "the burger bursts before the drop";
    EXPECT_GT(onTheDrop, 3.0f * before) << "the burst is not on the drop's first row";

    // Through the drop's first bar the burger fills most of the letterbox's height.
    float smallest = std::numeric_limits<float>::infinity();
    double smallestAt = 0.0;
    for (int row = drop; row < drop + rowsPerBar; ++row) {
        const float share = burgerHeightInBand(show.drawAt(row));
        if (share < smallest) {
            smallest = share;
            smallestAt = showclock::rowToTime(row);
        }
    }
    std::printf(
        "climax: the burger at least %.0f %% of the letterbox's height in the drop's first bar "
        "(at %.2f s)\n",
        smallest * 100.0, smallestAt);
    EXPECT_GT(smallest, 0.5f) << "no close-up at " << smallestAt << " s";
}

struct LidSection {
    std::string section;
};

void PrintTo(const LidSection& lid, std::ostream* out) {
    *out << lid.section;
}

class LidPrint : public testing::TestWithParam<LidSection> {};

// The print on the lid's top face (burger_texture_regions.h): its top edge runs along the hinge (model z
// near 0), its bottom along the front (z near -5), its left towards +x. Where the camera sees the top face
// (it stands above the face's plane in the lid's own frame, not edge on, and the print's middle is in the
// picture), the top edge is higher in the picture than the bottom edge, and the left is left of the right.
TEST_P(LidPrint, ReadsUprightWheneverItIsSeen) {
    ShowFrames show;
    const ArrangementSection* section = show.section(GetParam().section);
    ASSERT_NE(section, nullptr);
    show.buildScene(*section);
    const float face = 1.27f;
    const glm::vec3 top(0.0f, face, -0.6f), bottom(0.0f, face, -4.4f);
    const glm::vec3 left(1.9f, face, -2.5f), right(-1.9f, face, -2.5f);
    int seen = 0;
    std::vector<std::string> faults;
    for (int row = section->firstRow; row < section->firstRow + section->bars * rowsPerBar; ++row) {
        const std::map<std::string, DrawnNode> nodes = show.drawAt(row);
        const DrawnNode& lid = nodes.at("box/boxt");
        // Seen, and not edge on: the camera at least 15 degrees above the face's plane.
        const glm::vec3 towardsCamera = glm::normalize(cameraInModel(lid) - glm::vec3(0.0f, face, -2.5f));
        if (towardsCamera.y < 0.26f) {
            continue;
        }
        const auto clipOf = [&](glm::vec3 p) {
            return lid.projection * lid.modelToView * glm::vec4(p, 1.0f);
        };
        const auto screen = [&](glm::vec3 p) { return glm::vec2(clipOf(p)) / clipOf(p).w; };
        const glm::vec2 middle = screen({0.0f, face, -2.5f});
        if (clipOf({0.0f, face, -2.5f}).w <= 0.0f || std::abs(middle.x) > 1.0f ||
            std::abs(middle.y) > bandHalfHeight) {
            continue;
        }
        ++seen;
        if (screen(top).y <= screen(bottom).y || screen(left).x >= screen(right).x) {
            faults.push_back(std::to_string(showclock::rowToTime(row)));
        }
    }
    std::printf("lid print %s: seen at %d rows, upside down or mirrored at %zu\n", GetParam().section.c_str(),
                seen, faults.size());
    EXPECT_GT(seen, 0) << "the print is never seen";
    EXPECT_TRUE(faults.empty()) << "upside down or mirrored from " << faults.front() << " s, "
                                << faults.size() << " rows";
}

INSTANTIATE_TEST_SUITE_P(Sections, LidPrint,
                         testing::Values(LidSection{"build_and_drop_2"}, LidSection{"outro"}),
                         [](const testing::TestParamInfo<LidSection>& info) { return info.param.section; });

}  // namespace
