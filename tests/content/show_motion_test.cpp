// The camera answers the beat in every drop and groove: a push on the downbeats and a change of angle every
// two to four bars, measured in the picture a viewer sees (show_frames.h).
//
// The camera's own motion at a row is how far the section's subjects, held where they are, move in the
// 1920x1080 picture from this row's camera to the next row's: the subjects' own dance is left out, so only
// the choreography of the camera counts. A row where they jump by more than a sixth of the picture's width
// is a cut. Over each bar, the motion in its first half beat is compared with the motion over its last three
// beats and over the beat before the downbeat: a push on the downbeat makes the first the larger by far.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "show_clock.h"
#include "show_frames.h"

namespace {

using namespace showframes;
using showclock::rowsPerBar;
using showclock::rowsPerBeat;

struct SectionBeat {
    std::string section;
    int fromBar = 0;  // the bars of the section where the groove plays, counted from its start
    int toBar = 0;
    std::vector<Part> subjects;
};

void PrintTo(const SectionBeat& beat, std::ostream* out) {
    *out << beat.section;
}

const std::vector<SectionBeat>& showBeats() {
    static const std::vector<SectionBeat> beats = [] {
        const std::vector<Part> people = {head("ukko1"), head("ukko2"), {"ukko2_glasses"}};
        std::vector<Part> bottles;
        for (int i = 0; i < 10; ++i) {
            bottles.push_back({"beer" + std::to_string(i) + "/bottle"});
        }
        return std::vector<SectionBeat>{
            {"groove_a", 0, 8, people},
            {"drop_1", 0, 16, bottles},
            {"build_and_drop_2", 8, 16, {{"box/boxb"}, {"box/boxt"}}},
            {"groove_b", 0, 8, people},
        };
    }();
    return beats;
}

constexpr float cutPixels = windowWidth / 6.0f;
// How much more the camera moves in a bar's first half beat than over its last three beats, on a push.
constexpr float pushRatio = 2.0f;

// The subjects' vertices in world space (every fourth one is plenty), from the last frame drawn.
std::vector<glm::vec3> subjectPoints(const std::map<std::string, DrawnNode>& nodes,
                                     const std::vector<Part>& subjects, const glm::mat4& view) {
    const glm::mat4 viewToWorld = glm::inverse(view);
    std::vector<glm::vec3> points;
    for (const Part& part : subjects) {
        const auto drawn = nodes.find(part.node);
        if (drawn == nodes.end()) {
            continue;
        }
        const std::vector<float>& positions = *drawn->second.positions;
        for (std::size_t i = 0; i + 2 < positions.size(); i += 12) {
            const glm::vec4 p(positions[i], positions[i + 1], positions[i + 2], 1.0f);
            points.emplace_back(viewToWorld * drawn->second.modelToView * p);
        }
    }
    return points;
}

// The mean distance in pixels the points move from one camera to the other; points behind either camera are
// left out.
float cameraMotion(const std::vector<glm::vec3>& points, const glm::mat4& projection, const glm::mat4& from,
                   const glm::mat4& to) {
    double total = 0.0;
    int counted = 0;
    for (const glm::vec3& point : points) {
        const glm::vec4 a = projection * from * glm::vec4(point, 1.0f);
        const glm::vec4 b = projection * to * glm::vec4(point, 1.0f);
        if (a.w <= 1e-4f || b.w <= 1e-4f) {
            continue;
        }
        const glm::vec2 scale(windowWidth / 2.0f, windowHeight / 2.0f);
        total += glm::length((glm::vec2(b) / b.w - glm::vec2(a) / a.w) * scale);
        ++counted;
    }
    return counted == 0 ? 0.0f : static_cast<float>(total / counted);
}

class ShowMotion : public testing::TestWithParam<SectionBeat> {};

TEST_P(ShowMotion, TheCameraPushesOnTheDownbeatsAndChangesAngleEveryTwoToFourBars) {
    const SectionBeat& beat = GetParam();
    ShowFrames show;
    const ArrangementSection* section = show.section(beat.section);
    ASSERT_NE(section, nullptr);
    show.buildScene(*section);

    const int first = section->firstRow + beat.fromBar * rowsPerBar;
    const int last = section->firstRow + beat.toBar * rowsPerBar;
    std::vector<float> motion;
    std::vector<int> cuts = {first};
    glm::mat4 projection(1.0f);
    std::map<std::string, DrawnNode> nodes = show.drawAt(first);
    glm::mat4 view = show.view();
    // The motion of row `last - 1` would cross into the next section and its own camera.
    for (int row = first; row + 1 < last; ++row) {
        if (!nodes.empty()) {
            projection = nodes.begin()->second.projection;
        }
        const std::vector<glm::vec3> points = subjectPoints(nodes, beat.subjects, view);
        std::map<std::string, DrawnNode> next = show.drawAt(row + 1);
        const glm::mat4 nextView = show.view();
        const float moved = cameraMotion(points, projection, view, nextView);
        if (moved > cutPixels) {
            cuts.push_back(row + 1);
        }
        motion.push_back(moved > cutPixels ? 0.0f : moved);
        nodes = std::move(next);
        view = nextView;
    }
    cuts.push_back(last);

    // The push: per bar, the first half beat against the last three beats.
    int pushed = 0;
    const int bars = beat.toBar - beat.fromBar;
    std::vector<double> profile(16, 0.0);  // the mean motion per quarter beat of the bar, for the log
    std::string ratios;
    for (int bar = 0; bar < bars; ++bar) {
        const auto mean = [&](int from, int to) {
            double total = 0.0;
            for (int row = from; row < to; ++row) {
                total += motion[static_cast<std::size_t>(bar * rowsPerBar + row)];
            }
            return total / (to - from);
        };
        const double early = mean(0, rowsPerBeat / 2);
        const double rest =
            mean(rowsPerBeat, std::min(rowsPerBar, static_cast<int>(motion.size()) - bar * rowsPerBar));
        // A move that only slows down into the bar is no push: the half beat must also outrun the last beat
        // before the downbeat.
        const double before = bar == 0 ? 0.0 : mean(rowsPerBeat - rowsPerBar, 0);
        pushed += early >= pushRatio * std::max(rest, before) && early > 0.5 ? 1 : 0;
        char text[32];
        std::snprintf(text, sizeof text, " %.1f", rest > 0.0 ? early / rest : 99.0);
        ratios += text;
        for (int quarter = 0; quarter < 16; ++quarter) {
            profile[static_cast<std::size_t>(quarter)] +=
                mean(quarter * rowsPerBeat / 4, (quarter + 1) * rowsPerBeat / 4) / bars;
        }
    }
    std::printf("motion %s: pushes in %d of %d bars, early/rest per bar:%s\n", beat.section.c_str(), pushed,
                bars, ratios.c_str());
    std::printf("motion %s: px a row by quarter beat of the bar:", beat.section.c_str());
    for (double value : profile) {
        std::printf(" %.1f", value);
    }
    std::printf("\n");
    EXPECT_GE(4 * pushed, 3 * bars) << beat.section << ": the camera pushes on too few downbeats";

    std::string cutText;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const double gapBars = static_cast<double>(cuts[i] - cuts[i - 1]) / rowsPerBar;
        if (i + 1 < cuts.size()) {
            cutText += " " + std::to_string((cuts[i] - section->firstRow) / rowsPerBar);
        }
        EXPECT_LE(gapBars, 4.0) << beat.section << ": one angle from bar "
                                << (cuts[i - 1] - section->firstRow) / rowsPerBar << " for " << gapBars
                                << " bars";
    }
    std::printf("motion %s: cuts at bars%s\n", beat.section.c_str(),
                cutText.empty() ? " none" : cutText.c_str());
}

// The whole picture's answer to the kick, the subjects' own dance included: how far the subjects' vertices
// move on screen from each row to the next, each frame through its own draws, in the first sixteenth of
// every beat against the rest of the beat.
TEST(ShowBeat, TheBottlesPictureMovesMostInTheFirstSixteenthOfEveryBeat) {
    ShowFrames show;
    const ArrangementSection* section = show.section("drop_1");
    ASSERT_NE(section, nullptr);
    show.buildScene(*section);
    std::vector<Part> bottles;
    for (int i = 0; i < 10; ++i) {
        bottles.push_back({"beer" + std::to_string(i) + "/bottle"});
    }
    const auto onScreen = [&](int row) {
        std::vector<std::optional<glm::vec2>> points;
        const std::map<std::string, DrawnNode> nodes = show.drawAt(row);
        for (const Part& part : bottles) {
            const auto drawn = nodes.find(part.node);
            if (drawn != nodes.end()) {
                const auto projected = projectPiece(drawn->second, part.piece);
                points.insert(points.end(), projected.begin(), projected.end());
            }
        }
        return points;
    };
    double first = 0.0;
    double rest = 0.0;
    int beats = 0;
    const int rows = section->bars * rowsPerBar;
    std::vector<std::optional<glm::vec2>> before = onScreen(section->firstRow);
    for (int row = 0; row + 1 < rows; ++row) {
        std::vector<std::optional<glm::vec2>> after = onScreen(section->firstRow + row + 1);
        double total = 0.0;
        int counted = 0;
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
            if (before[i] && after[i]) {
                total += glm::length(*after[i] - *before[i]);
                ++counted;
            }
        }
        const double moved = counted == 0 ? 0.0 : total / counted;
        // A cut between shots is no motion of the picture's own.
        if (moved < cutPixels) {
            if (row % rowsPerBeat == 0) {
                first += moved;
                ++beats;
            } else {
                rest += moved / (rowsPerBeat - 1);
            }
        }
        before = std::move(after);
    }
    const double ratio = first / std::max(rest, 1e-9);
    std::printf("beat drop_1: px a row in a beat's first sixteenth %.1f, over the rest %.1f, ratio %.2f\n",
                first / beats, rest / beats, ratio);
    EXPECT_GE(ratio, 1.5) << "drop_1's picture hardly answers the kick";
}

INSTANTIATE_TEST_SUITE_P(Sections, ShowMotion, testing::ValuesIn(showBeats()),
                         [](const testing::TestParamInfo<SectionBeat>& info) { return info.param.section; });

}  // namespace
