// Every text of the show beside its subject: for each section, at four frames a beat, the text's ink as the
// scene draws it (the frame drawn for real on llvmpipe with the text and again without it, the pixels that
// differ) against the section's subjects, their own vertices projected through the scene's draws
// (show_frames.h). A subject vertex deeper inside the ink than a small margin is an overlap; a section fails
// on any frame where more than a sliver of a subject's vertices overlap. Each section prints its tightest
// frame: the least distance from a subject vertex to the ink (negative: how deep inside it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "frame_capture.h"
#include "gl_context.h"
#include "packfile.h"
#include "scene_table.h"
#include "show_clock.h"
#include "show_frames.h"
#include "syncdevice.h"

namespace {

using namespace showframes;

// The ink is found at a quarter of the 1920x1080 frame in each direction; distances are in full-size pixels.
constexpr int scaleDown = 4;
constexpr int width = windowWidth / scaleDown;
constexpr int height = windowHeight / scaleDown;
constexpr int rowsPerCheck = showclock::rowsPerBeat / 4;
// A vertex this close inside the ink's edge is the outline's soft edge meeting a silhouette, not an overlap.
constexpr float marginPixels = 8.0f;
// The share of a subject's vertices that may overlap the ink in one frame: a hat's brim tip, a fingertip.
constexpr float sliver = 0.01f;

struct SectionSubjects {
    std::string section;
    std::vector<Part> subjects;
    // Words whose new place is still being made: measured and reported in full, then skipped, not failed.
    bool textsBeingMoved = false;
};

void PrintTo(const SectionSubjects& subjects, std::ostream* out) {
    *out << subjects.section;
}

const std::vector<SectionSubjects>& showSubjects() {
    static const std::vector<SectionSubjects> table = [] {
        const std::vector<Part> people = {head("ukko1"), head("ukko2"), {"ukko1_hat"}, {"ukko2_glasses"}};
        std::vector<Part> bottles;
        for (int i = 0; i < 10; ++i) {
            bottles.push_back({"beer" + std::to_string(i) + "/bottle"});
        }
        std::vector<Part> burger = {{"box/boxb"}, {"box/boxt"}};
        for (const char* layer : {"burger_top", "burger_bottom", "burger_steak1", "burger_cheese1",
                                  "burger_middle", "burger_steak2", "burger_cheese2"}) {
            burger.push_back({std::string("box/") + layer});
        }
        return std::vector<SectionSubjects>{
            {"intro", people},
            {"groove_a", people},
            {"drop_1", bottles},
            {"breakdown", {{"toilet/bowl"}, {"toilet/bowl/lid"}}},
            {"build_and_drop_2", burger},
            {"groove_b", {head("ukko1"), head("ukko2"), {"ukko1_hat/hat"}, {"ukko2_glasses"}}},
        };
    }();
    return table;
}

// Signed distance in full-size pixels from each pixel to the ink's edge: positive outside, negative inside
// (a two-pass chamfer, close enough to Euclidean for a margin of a few pixels).
std::vector<float> signedDistance(const std::vector<bool>& ink) {
    const float far = 1e6f;
    const auto pass = [&](bool inside) {
        std::vector<float> d(ink.size());
        for (std::size_t i = 0; i < ink.size(); ++i) {
            d[i] = ink[i] == inside ? 0.0f : far;
        }
        const float diagonal = std::sqrt(2.0f);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float& here = d[std::size_t(y * width + x)];
                if (x > 0)
                    here = std::min(here, d[std::size_t(y * width + x - 1)] + 1.0f);
                if (y > 0)
                    here = std::min(here, d[std::size_t((y - 1) * width + x)] + 1.0f);
                if (x > 0 && y > 0)
                    here = std::min(here, d[std::size_t((y - 1) * width + x - 1)] + diagonal);
                if (x + 1 < width && y > 0)
                    here = std::min(here, d[std::size_t((y - 1) * width + x + 1)] + diagonal);
            }
        }
        for (int y = height - 1; y >= 0; --y) {
            for (int x = width - 1; x >= 0; --x) {
                float& here = d[std::size_t(y * width + x)];
                if (x + 1 < width)
                    here = std::min(here, d[std::size_t(y * width + x + 1)] + 1.0f);
                if (y + 1 < height)
                    here = std::min(here, d[std::size_t((y + 1) * width + x)] + 1.0f);
                if (x + 1 < width && y + 1 < height)
                    here = std::min(here, d[std::size_t((y + 1) * width + x + 1)] + diagonal);
                if (x > 0 && y + 1 < height)
                    here = std::min(here, d[std::size_t((y + 1) * width + x - 1)] + diagonal);
            }
        }
        return d;
    };
    // Outside the ink: the distance to it; inside: minus the distance to the nearest empty pixel.
    const std::vector<float> toInk = pass(true);
    const std::vector<float> toEmpty = pass(false);
    std::vector<float> result(ink.size());
    for (std::size_t i = 0; i < ink.size(); ++i) {
        result[i] = (ink[i] ? -toEmpty[i] : toInk[i]) * scaleDown;
    }
    return result;
}

sceno::Node* nodeAt(sceno::Node& root, const std::string& path) {
    sceno::Node* node = &root;
    std::size_t start = 0;
    while (node != nullptr && start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        node = node->getNode(path.substr(start, end - start));
        start = end + 1;
    }
    return node;
}

class ShowTexts : public testing::TestWithParam<SectionSubjects> {};

TEST_P(ShowTexts, EveryTextStaysBesideTheSubjectsForAllItsTimeOnScreen) {
    const SectionSubjects& subjects = GetParam();
    ShowFrames show;
    const ArrangementSection* section = show.section(subjects.section);
    ASSERT_NE(section, nullptr);
    show.buildScene(*section);
    // ShowFrames has entered the build folder, where the show's assets are.
    const pack::Packfile pack("assets/assets.pack");
    const orvo::SyncDevice sync("assets/sync");
    rendo::Renderer& renderer = testsupport::GLContext::get().renderer();
    BuiltScene drawn = findScene(sceneTable(), section->code)
                           ->build({renderer, pack, sync, {width, height}, sceno::FrameStyle::SeenPixels});
    capture::FrameCapture capture(renderer, {width, height});

    struct Tightest {
        float clearance = std::numeric_limits<float>::infinity();
        double seconds = 0.0;
        std::string part;
    } tightest;
    std::vector<std::string> faults;
    int framesWithText = 0;
    const int checks = section->bars * showclock::rowsPerBar / rowsPerCheck;
    for (int check = 0; check < checks; ++check) {
        const int row = section->firstRow + check * rowsPerCheck;
        const double seconds = showclock::rowToTime(row);
        const std::map<std::string, DrawnNode> nodes = show.drawAt(row);
        if (show.texts().empty()) {
            continue;
        }
        drawn.update(renderer, seconds, sync);
        capture::SnapshotSettings settings;
        settings.time = seconds;
        const capture::Image with = capture.capture(drawn.scene(), settings);
        for (const std::string& text : show.texts()) {
            nodeAt(drawn.scene().getGraph(), text)->value.visible = false;
        }
        const capture::Image without = capture.capture(drawn.scene(), settings);
        for (const std::string& text : show.texts()) {
            nodeAt(drawn.scene().getGraph(), text)->value.visible = true;
        }
        std::vector<bool> ink(std::size_t(width * height));
        bool inked = false;
        for (std::size_t i = 0; i < ink.size(); ++i) {
            int difference = 0;
            for (int channel = 0; channel < 3; ++channel) {
                difference = std::max(difference, std::abs(int(with.rgba[i * 4 + std::size_t(channel)]) -
                                                           int(without.rgba[i * 4 + std::size_t(channel)])));
            }
            ink[i] = difference > 8;
            inked = inked || ink[i];
        }
        if (!inked) {
            continue;
        }
        ++framesWithText;
        const std::vector<float> distance = signedDistance(ink);
        for (const Part& part : subjects.subjects) {
            const auto node = nodes.find(part.node);
            if (node == nodes.end()) {
                continue;
            }
            int counted = 0;
            int overlapping = 0;
            float nearest = std::numeric_limits<float>::infinity();
            for (const std::optional<glm::vec2>& point : projectPiece(node->second, part.piece)) {
                if (!point) {
                    continue;
                }
                const int x = int(std::floor((point->x + windowWidth / 2.0f) / scaleDown));
                const int y = int(std::floor((windowHeight / 2.0f - point->y) / scaleDown));
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    continue;
                }
                ++counted;
                const float d = distance[std::size_t(y * width + x)];
                nearest = std::min(nearest, d);
                overlapping += d < -marginPixels ? 1 : 0;
            }
            if (counted > 0 && nearest < tightest.clearance) {
                tightest = {nearest, seconds, describe(part)};
            }
            if (float(overlapping) > sliver * float(std::max(counted, 1))) {
                std::ostringstream fault;
                fault.precision(2);
                fault << std::fixed << "section " << subjects.section << " at " << seconds
                      << " s: " << describe(part) << " under the text, " << overlapping << " of " << counted
                      << " vertices up to " << -nearest << " px inside its ink";
                faults.push_back(fault.str());
            }
        }
    }
    if (framesWithText == 0) {
        std::printf("texts %s: no text on screen\n", subjects.section.c_str());
    } else {
        std::printf("texts %s: text in %d of %d frames, tightest %.0f px, %s at %.2f s\n",
                    subjects.section.c_str(), framesWithText, checks, tightest.clearance,
                    tightest.part.c_str(), tightest.seconds);
    }
    drawn.deleteGpuObjects(renderer);
    if (subjects.textsBeingMoved && !faults.empty()) {
        for (std::size_t i = 0; i < faults.size() && i < 12; ++i) {
            std::printf("texts %s: %s\n", subjects.section.c_str(), faults[i].c_str());
        }
        GTEST_SKIP() << subjects.section << ": " << faults.size() << " overlaps while its texts are moved";
    }
    for (std::size_t i = 0; i < faults.size() && i < 12; ++i) {
        ADD_FAILURE() << faults[i];
    }
    if (faults.size() > 12) {
        ADD_FAILURE() << "... and " << faults.size() - 12 << " more in section " << subjects.section;
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, ShowTexts, testing::ValuesIn(showSubjects()),
                         [](const testing::TestParamInfo<SectionSubjects>& info) {
                             return info.param.section;
                         });

}  // namespace
