// The show's framing, seen as a viewer at 1920x1080 sees it: every section's subjects inside the letterbox's
// 64:27 picture at every row of the track clock (16 a beat), each subject's own vertices projected through
// the scene's draws (show_frames.h). The rules, per section (or the bars of it a case names):
//   inside   the part is wholly inside the picture (and in front of the camera);
//   uncut    the part is wholly inside or wholly outside it: a head or a hat is never cut by a bar or edge;
//   most     at least half of the parts are wholly inside (a close shot of the dancing bottles);
//   bars     a part in the picture is never cut by the top or bottom bar: it may leave by the sides, as
//            the bottles' circle carries them out of a close shot, never across the letterbox;
//   seen     the part is wholly inside, with the camera in front of its model's +z face, for at least a bar
//            without a break (the television's screen).
// A failure names the section, its scene, the time and the part, with how far it leaves the picture in
// pixels; each section prints its tightest frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "show_clock.h"
#include "show_frames.h"

namespace {

using namespace showframes;

// Every row of the track clock: the cheapest check is also the strictest, since nothing moves between rows.
constexpr int rowsPerCheck = 1;

struct SectionFraming {
    std::string section;
    // The bars of the section it holds, counted from its start; toBar 0 is the section's end.
    int fromBar = 0;
    int toBar = 0;
    std::vector<Part> inside = {};
    std::vector<Part> uncut = {};
    std::vector<Part> most = {};
    std::vector<Part> bars = {};
    std::vector<Part> seen = {};
};

// Names a case by its section in the test's output.
std::string caseName(const SectionFraming& framing) {
    if (framing.fromBar == 0 && framing.toBar == 0) {
        return framing.section;
    }
    return framing.section + "_bars_" + std::to_string(framing.fromBar) + "_to_" +
           std::to_string(framing.toBar);
}

void PrintTo(const SectionFraming& framing, std::ostream* out) {
    *out << caseName(framing);
}

const std::vector<SectionFraming>& showFraming() {
    static const std::vector<SectionFraming> framing = [] {
        const std::vector<Part> roomPeople = {head("ukko1"), head("ukko2"), {"ukko1_hat"}, {"ukko2_glasses"}};
        std::vector<Part> bottles;
        for (int i = 0; i < 10; ++i) {
            bottles.push_back({"beer" + std::to_string(i) + "/bottle"});
        }
        std::vector<Part> burger;
        for (const char* layer : {"burger_top", "burger_bottom", "burger_steak1", "burger_cheese1",
                                  "burger_middle", "burger_steak2", "burger_cheese2"}) {
            burger.push_back({std::string("box/") + layer});
        }
        std::vector<Part> burgerInBox = burger;
        burgerInBox.push_back({"box/boxb"});
        burgerInBox.push_back({"box/boxt"});
        // The drop's close-ups hold the bursting burger and its tray; the open lid behind them may stand
        // into the top bar.
        std::vector<Part> burgerInTray = burger;
        burgerInTray.push_back({"box/boxb"});
        return std::vector<SectionFraming>{
            {.section = "intro", .inside = roomPeople},
            {.section = "groove_a", .uncut = roomPeople, .seen = {{"tv"}}},
            {.section = "drop_1", .most = bottles, .bars = bottles},
            {.section = "breakdown", .inside = {{"toilet/bowl"}, {"toilet/bowl/lid"}}},
            {.section = "build_and_drop_2", .toBar = 8, .inside = burgerInBox},
            {.section = "build_and_drop_2", .fromBar = 8, .toBar = 16, .inside = burgerInTray},
            // The outro until its camera rises into the night over the beat before the last hit.
            {.section = "outro", .toBar = 2, .inside = burgerInBox},
            {.section = "groove_b",
             .inside = {head("ukko1"), head("ukko2"), {"ukko1_hat/hat"}, {"ukko2_glasses"}},
             .uncut = {feet("ukko1"), feet("ukko2")}},
        };
    }();
    return framing;
}

// Where a part is in the picture: the pixels by which its worst vertex stays inside (negative: leaves it),
// whether some vertex is inside, and the side it leaves by.
struct Placement {
    float margin = std::numeric_limits<float>::infinity();
    bool anyInside = false;
    bool behind = false;
    std::string side;
    // The pixels by which its worst vertex stays inside the bars (negative: beyond one).
    float barMargin = std::numeric_limits<float>::infinity();
    std::string barSide;
    bool wholly() const { return margin >= 0.0f && !behind; }
};

Placement place(const DrawnNode& drawn, Piece piece) {
    Placement placement;
    for (const std::optional<glm::vec2>& point : projectPiece(drawn, piece)) {
        if (!point) {
            placement.behind = true;
            placement.margin = -std::numeric_limits<float>::infinity();
            placement.side = "behind the camera";
            continue;
        }
        const float halfWidth = windowWidth / 2.0f;
        const float halfBand = bandHalfHeight * windowHeight / 2.0f;
        const struct {
            float pixels;
            const char* side;
        } edges[] = {
            {halfWidth - point->x, "right"},
            {halfWidth + point->x, "left"},
            {halfBand - point->y, "top bar"},
            {halfBand + point->y, "bottom bar"},
        };
        for (const auto& edge : {edges[2], edges[3]}) {
            if (edge.pixels < placement.barMargin) {
                placement.barMargin = edge.pixels;
                placement.barSide = edge.side;
            }
        }
        bool inside = true;
        for (const auto& edge : edges) {
            inside = inside && edge.pixels >= 0.0f;
            if (edge.pixels < placement.margin) {
                placement.margin = edge.pixels;
                placement.side = edge.side;
            }
        }
        placement.anyInside = placement.anyInside || inside;
    }
    return placement;
}

class ShowFraming : public testing::TestWithParam<SectionFraming> {};

TEST_P(ShowFraming, SubjectsStayInsideTheLetterboxAtEveryRow) {
    const SectionFraming& framing = GetParam();
    ShowFrames show;
    const ArrangementSection* section = show.section(framing.section);
    ASSERT_NE(section, nullptr);
    show.buildScene(*section);
    {
        std::vector<std::string> faults;
        const auto fault = [&](double seconds, const Part& part, const std::string& what) {
            std::ostringstream text;
            text.precision(2);
            text << std::fixed << "section " << caseName(framing) << " (scene " << show.sceneName() << ") at "
                 << seconds << " s: " << describe(part) << " " << what;
            faults.push_back(text.str());
        };
        struct Tightest {
            float margin = std::numeric_limits<float>::infinity();
            double seconds = 0.0;
            std::string part;
        } tightest;
        std::map<std::string, int> seenRun, seenBest;

        const int toBar = framing.toBar == 0 ? section->bars : framing.toBar;
        const int checks = (toBar - framing.fromBar) * showclock::rowsPerBar / rowsPerCheck;
        for (int check = 0; check < checks; ++check) {
            const int rowAt =
                section->firstRow + framing.fromBar * showclock::rowsPerBar + check * rowsPerCheck;
            const double seconds = showclock::rowToTime(rowAt);
            const std::map<std::string, DrawnNode> nodes = show.drawAt(rowAt);
            const auto placed = [&](const Part& part) -> std::optional<Placement> {
                const auto drawn = nodes.find(part.node);
                if (drawn == nodes.end()) {
                    fault(seconds, part, "is not drawn");
                    return std::nullopt;
                }
                return place(drawn->second, part.piece);
            };
            const auto leaves = [](const Placement& placement) {
                std::ostringstream text;
                text << "leaves the picture";
                if (!placement.behind) {
                    text << " by " << static_cast<int>(std::ceil(-placement.margin)) << " px";
                }
                text << " (" << placement.side << ")";
                return text.str();
            };
            for (const Part& part : framing.inside) {
                const std::optional<Placement> placement = placed(part);
                if (!placement) {
                    continue;
                }
                if (!placement->wholly()) {
                    fault(seconds, part, leaves(*placement));
                } else if (placement->margin < tightest.margin) {
                    tightest = {placement->margin, seconds, describe(part)};
                }
            }
            for (const Part& part : framing.uncut) {
                const std::optional<Placement> placement = placed(part);
                if (placement && placement->anyInside && !placement->wholly()) {
                    fault(seconds, part, "is cut: it " + leaves(*placement));
                }
            }
            for (const Part& part : framing.bars) {
                const std::optional<Placement> placement = placed(part);
                if (placement && placement->anyInside && !placement->behind && placement->barMargin < 0.0f) {
                    fault(seconds, part,
                          "is cut by the " + placement->barSide + ": it leaves the picture by " +
                              std::to_string(static_cast<int>(std::ceil(-placement->barMargin))) + " px");
                }
            }
            if (!framing.most.empty()) {
                int wholly = 0;
                for (const Part& part : framing.most) {
                    const std::optional<Placement> placement = placed(part);
                    wholly += placement && placement->wholly() ? 1 : 0;
                }
                if (2 * wholly < static_cast<int>(framing.most.size())) {
                    fault(seconds, framing.most.front(),
                          "and its kind: only " + std::to_string(wholly) + " of " +
                              std::to_string(framing.most.size()) + " wholly in the picture");
                }
            }
            for (const Part& part : framing.seen) {
                const auto drawn = nodes.find(part.node);
                const bool facing = drawn != nodes.end() && place(drawn->second, part.piece).wholly() &&
                                    cameraInModel(drawn->second).z > 0.0f;
                seenRun[part.node] = facing ? seenRun[part.node] + 1 : 0;
                seenBest[part.node] = std::max(seenBest[part.node], seenRun[part.node]);
            }
        }
        for (const Part& part : framing.seen) {
            const int rows = seenBest[part.node] * rowsPerCheck;
            if (rows < showclock::rowsPerBar) {
                // Reported first: one line about the whole section, ahead of the frame by frame ones.
                fault(
                    showclock::rowToTime(section->firstRow), part,
                    "is seen whole from the front for " + std::to_string(rows) + " rows at most, not a bar");
                std::rotate(faults.begin(), faults.end() - 1, faults.end());
            }
        }
        if (!framing.inside.empty()) {
            std::printf("framing %s: tightest %.0f px, %s at %.2f s\n", caseName(framing).c_str(),
                        tightest.margin, tightest.part.c_str(), tightest.seconds);
        }
        for (std::size_t i = 0; i < faults.size() && i < 12; ++i) {
            ADD_FAILURE() << faults[i];
        }
        if (faults.size() > 12) {
            ADD_FAILURE() << "... and " << faults.size() - 12 << " more in section " << caseName(framing);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, ShowFraming, testing::ValuesIn(showFraming()),
                         [](const testing::TestParamInfo<SectionFraming>& info) {
                             return caseName(info.param);
                         });

}  // namespace
