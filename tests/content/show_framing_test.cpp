// The show's framing, seen as a viewer at 1920x1080 sees it: every section's subjects inside the letterbox's
// 64:27 picture at every row of the
// track clock (16 a beat).
//
// Each scene is built over the generated show (build/assets) with the recording renderer, animated at the
// time and drawn; the vertices each draw uploaded are then projected through the draw's own projection and
// model-to-view matrices, so the camera tracks, the scene's node tables and its motion code all count, and
// nothing is approximated by a bounding box. A part is a node's whole model, or the vertices of a person's
// head or feet. The rules, per section:
//   inside   the part is wholly inside the picture (and in front of the camera);
//   uncut    the part is wholly inside or wholly outside it: a head or a hat is never cut by a bar or edge;
//   most     at least half of the parts are wholly inside (a close shot of the dancing bottles);
//   seen     the part is wholly inside, with the camera in front of its model's +z face, for at least a bar
//            without a break (the television's screen).
// A failure names the section, its scene, the time and the part, with how far it leaves the picture in
// pixels; each section prints its tightest frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "arrangement_text.h"
#include "file_bytes.h"
#include "packfile.h"
#include "people_shapes.h"
#include "recording_renderer.h"
#include "scene_table.h"
#include "show_clock.h"
#include "syncdevice.h"

namespace {

namespace fs = std::filesystem;

constexpr int windowWidth = 1920;
constexpr int windowHeight = 1080;
// Half the height of the letterbox's picture in normalised device coordinates: 64:27 inside 16:9.
constexpr float bandHalfHeight = 27.0f / 64.0f * windowWidth / windowHeight;
// Every row of the track clock: the cheapest check is also the strictest, since nothing moves between rows.
constexpr int rowsPerCheck = 1;

enum class Piece { Whole, Head, Feet };

struct Part {
    std::string node;  // its path from the root, "box/boxt"
    Piece piece = Piece::Whole;
};

std::string describe(const Part& part) {
    switch (part.piece) {
        case Piece::Head:
            return part.node + " (head)";
        case Piece::Feet:
            return part.node + " (feet)";
        case Piece::Whole:
            break;
    }
    return part.node;
}

struct SectionFraming {
    std::string section;
    std::vector<Part> inside = {};
    std::vector<Part> uncut = {};
    std::vector<Part> most = {};
    std::vector<Part> seen = {};
};

// Names a case by its section in the test's output.
void PrintTo(const SectionFraming& framing, std::ostream* out) {
    *out << framing.section;
}

Part head(const std::string& node) {
    return {node, Piece::Head};
}
Part feet(const std::string& node) {
    return {node, Piece::Feet};
}

const std::vector<SectionFraming>& showFraming() {
    static const std::vector<SectionFraming> framing = [] {
        const std::vector<Part> roomPeople = {head("ukko1"), head("ukko2"), {"ukko1_hat"}, {"ukko2_glasses"}};
        std::vector<Part> bottles;
        for (int i = 0; i < 10; ++i) {
            bottles.push_back({"beer" + std::to_string(i) + "/bottle"});
        }
        std::vector<Part> burger = {{"box/boxb"}, {"box/boxt"}};
        for (const char* layer : {"burger_top", "burger_bottom", "burger_steak1", "burger_cheese1",
                                  "burger_middle", "burger_steak2", "burger_cheese2"}) {
            burger.push_back({std::string("box/") + layer});
        }
        return std::vector<SectionFraming>{
            {.section = "intro", .inside = roomPeople},
            {.section = "groove_a", .uncut = roomPeople, .seen = {{"tv"}}},
            {.section = "drop_1", .most = bottles},
            {.section = "breakdown", .inside = {{"toilet/bowl"}, {"toilet/bowl/lid"}}},
            {.section = "build_and_drop_2", .inside = burger},
            {.section = "groove_b",
             .inside = {head("ukko1"), head("ukko2"), {"ukko1_hat/hat"}, {"ukko2_glasses"}},
             .uncut = {feet("ukko1"), feet("ukko2")}},
        };
    }();
    return framing;
}

// Whether a vertex of the person model belongs to the piece: the head's ellipsoid (a little grown, for the
// ears and the hat's rim), or the lowest tenth of the seated figure's height.
bool inPiece(Piece piece, glm::vec3 p, float lowest, float highest) {
    switch (piece) {
        case Piece::Head: {
            const glm::vec3 d = (p - people::headCentre) / (people::headRadii * 1.15f);
            return glm::dot(d, d) <= 1.0f;
        }
        case Piece::Feet:
            return p.y <= lowest + 0.1f * (highest - lowest);
        case Piece::Whole:
            break;
    }
    return true;
}

// One drawn node of a frame: its model's vertices and the matrices of its draw.
struct DrawnNode {
    const std::vector<float>* positions = nullptr;
    glm::mat4 modelToView{1.0f};
    glm::mat4 projection{1.0f};
};

// Where a part is in the picture: the pixels by which its worst vertex stays inside (negative: leaves it),
// whether some vertex is inside, and the side it leaves by.
struct Placement {
    float margin = std::numeric_limits<float>::infinity();
    bool anyInside = false;
    bool behind = false;
    std::string side;
    bool wholly() const { return margin >= 0.0f && !behind; }
};

Placement place(const DrawnNode& drawn, Piece piece) {
    const std::vector<float>& positions = *drawn.positions;
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -lowest;
    for (std::size_t i = 1; i < positions.size(); i += 3) {
        lowest = std::min(lowest, positions[i]);
        highest = std::max(highest, positions[i]);
    }
    const glm::mat4 toClip = drawn.projection * drawn.modelToView;
    Placement placement;
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
        const glm::vec3 p(positions[i], positions[i + 1], positions[i + 2]);
        if (!inPiece(piece, p, lowest, highest)) {
            continue;
        }
        const glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
        if (clip.w <= 1e-4f) {
            placement.behind = true;
            placement.margin = -std::numeric_limits<float>::infinity();
            placement.side = "behind the camera";
            continue;
        }
        const float x = clip.x / clip.w;
        const float y = clip.y / clip.w;
        const struct {
            float pixels;
            const char* side;
        } edges[] = {
            {(1.0f - x) * windowWidth / 2.0f, "right"},
            {(1.0f + x) * windowWidth / 2.0f, "left"},
            {(bandHalfHeight - y) * windowHeight / 2.0f, "top bar"},
            {(bandHalfHeight + y) * windowHeight / 2.0f, "bottom bar"},
        };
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

// The camera in the node model's own coordinates.
glm::vec3 cameraInModel(const DrawnNode& drawn) {
    return glm::vec3(glm::inverse(drawn.modelToView) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

const rendo::UniformValue* uniformNamed(const testsupport::RecordingRenderer& renderer,
                                        const rendo::DrawCommand& command, const std::string& name) {
    for (const auto& [uniform, value] : command.uniforms) {
        if (renderer.uniformName(uniform) == name) {
            return &value;
        }
    }
    return nullptr;
}

// The drawn nodes of one frame by path. The frame's item commands come after one clear per post pass and the
// backdrop, one per named visible node in the graph's walk order, which the same walk here pairs with paths.
std::map<std::string, DrawnNode> drawnNodes(testsupport::RecordingRenderer& renderer, sceno::Scene& scene,
                                            const std::vector<rendo::DrawCommand>& frame) {
    std::map<std::string, DrawnNode> nodes;
    std::map<const sceno::Node*, std::string> paths;
    std::size_t next = scene.getPostPasses().size() + 1;
    scene.getGraph().visit([&](sceno::Node* parent, sceno::Node* node) {
        if (parent == nullptr) {
            return;
        }
        std::string name;
        for (const auto& [childName, child] : parent->children) {
            if (child.get() == node) {
                name = childName;
            }
        }
        const auto parentPath = paths.find(parent);
        const std::string path = parentPath == paths.end() ? name : parentPath->second + "/" + name;
        paths[node] = path;
        if (node->value.name.empty() || !node->value.visible) {
            return;
        }
        const rendo::DrawCommand& command = frame.at(next++);
        const rendo::UniformValue* modelToView = uniformNamed(renderer, command, "modelToView");
        const rendo::UniformValue* projection = uniformNamed(renderer, command, "projection");
        if (modelToView == nullptr || projection == nullptr || !command.vertexArray.isValid()) {
            return;  // a full-screen text or banner, not a model
        }
        nodes[path] = {&renderer.geometry.at(command.vertexArray.get()).positions,
                       std::get<glm::mat4>(*modelToView), std::get<glm::mat4>(*projection)};
    });
    return nodes;
}

class ShowFraming : public testing::TestWithParam<SectionFraming> {};

TEST_P(ShowFraming, SubjectsStayInsideTheLetterboxAtEveryRow) {
    const SectionFraming& framing = GetParam();
    const fs::path previous = fs::current_path();
    fs::current_path(QUILLFEN_BINARY_DIR);
    ASSERT_TRUE(fs::exists("assets/assets.pack")) << "build the show_assets target";
    const fs::path arrangementFile =
        fs::path(QUILLFEN_SOURCE_DIR) / "content" / "choreography" / "arrangement.txt";
    const Arrangement arrangement =
        parseArrangement(bytes::readText(arrangementFile.string()), "arrangement.txt");
    const auto section =
        std::find_if(arrangement.sections.begin(), arrangement.sections.end(),
                     [&](const ArrangementSection& candidate) { return candidate.name == framing.section; });
    ASSERT_NE(section, arrangement.sections.end()) << framing.section;
    {
        testsupport::RecordingRenderer renderer;
        const pack::Packfile pack("assets/assets.pack");
        const orvo::SyncDevice sync("assets/sync");
        const SceneRow* row = findScene(sceneTable(), section->code);
        ASSERT_NE(row, nullptr);
        BuiltScene built = row->build({renderer, pack, sync, {windowWidth, windowHeight}});

        std::vector<std::string> faults;
        const auto fault = [&](double seconds, const Part& part, const std::string& what) {
            std::ostringstream text;
            text.precision(2);
            text << std::fixed << "section " << framing.section << " (scene " << row->name << ") at "
                 << seconds << " s: " << describe(part) << " " << what;
            faults.push_back(text.str());
        };
        struct Tightest {
            float margin = std::numeric_limits<float>::infinity();
            double seconds = 0.0;
            std::string part;
        } tightest;
        std::map<std::string, int> seenRun, seenBest;

        const int checks = section->bars * showclock::rowsPerBar / rowsPerCheck;
        for (int check = 0; check < checks; ++check) {
            const int rowAt = section->firstRow + check * rowsPerCheck;
            const double seconds = showclock::rowToTime(rowAt);
            renderer.frames.clear();
            built.show(renderer, seconds, sync);
            const std::map<std::string, DrawnNode> nodes =
                drawnNodes(renderer, built.scene(), renderer.frames.at(0));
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
            std::printf("framing %s: tightest %.0f px, %s at %.2f s\n", framing.section.c_str(),
                        tightest.margin, tightest.part.c_str(), tightest.seconds);
        }
        for (std::size_t i = 0; i < faults.size() && i < 12; ++i) {
            ADD_FAILURE() << faults[i];
        }
        if (faults.size() > 12) {
            ADD_FAILURE() << "... and " << faults.size() - 12 << " more in section " << framing.section;
        }
    }
    fs::current_path(previous);
}

INSTANTIATE_TEST_SUITE_P(Sections, ShowFraming, testing::ValuesIn(showFraming()),
                         [](const testing::TestParamInfo<SectionFraming>& info) {
                             return info.param.section;
                         });

}  // namespace
