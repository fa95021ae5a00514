/*
 * Plays one section of the show into a recording renderer and turns each recorded draw back into
 * geometry that tests can measure. ShowFrames opens the generated assets from the build folder,
 * builds a section's scene, then draws any row and pairs the recorded commands with node paths by
 * walking the scene graph in the same order. The resulting DrawnNode values feed projectPiece and
 * cameraInModel. A scene must be built before a row is drawn or the view is read.
 */
#include "show_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "file_bytes.h"
#include "people_shapes.h"

namespace showframes {

namespace fs = std::filesystem;

namespace {

// Whether a vertex of the person model belongs to the piece: the head's ellipsoid (a little grown, for the
// ears and the hat's rim), or the lowest tenth of the seated figure's height.
bool inPiece(Piece piece, glm::vec3 p, float lowest, float highest) {
    switch (piece) {
        case Piece::Head: {
            // Dividing by the radii turns the ellipsoid into a unit sphere, so one dot product
            // decides; a point on the ungrown surface comes out at length 1 / 1.15, about 0.87,
            // and is kept.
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

// The pointer refers into the command's own uniforms, so it lasts no longer than the recorded
// frame; null means the draw has no such uniform, which drawAt uses to tell a text from a model.
const rendo::UniformValue* uniformNamed(const testsupport::RecordingRenderer& renderer,
                                        const rendo::DrawCommand& command, const std::string& name) {
    for (const auto& [uniform, value] : command.uniforms) {
        if (renderer.uniformName(uniform) == name) {
            return &value;
        }
    }
    return nullptr;
}

}  // namespace

Part head(const std::string& node) {
    return {node, Piece::Head};
}

Part feet(const std::string& node) {
    return {node, Piece::Feet};
}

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

std::vector<std::optional<glm::vec2>> projectPiece(const DrawnNode& drawn, Piece piece) {
    const std::vector<float>& positions = *drawn.positions;
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -lowest;
    // Starts at 1 and steps by 3 to read only the y values; the range spans the whole model, since
    // the feet are a share of its full height.
    for (std::size_t i = 1; i < positions.size(); i += 3) {
        lowest = std::min(lowest, positions[i]);
        highest = std::max(highest, positions[i]);
    }
    const glm::mat4 toClip = drawn.projection * drawn.modelToView;
    std::vector<std::optional<glm::vec2>> points;
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
        const glm::vec3 p(positions[i], positions[i + 1], positions[i + 2]);
        if (!inPiece(piece, p, lowest, highest)) {
            continue;
        }
        const glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
        // Dividing by a w near zero or negative would give a huge or mirrored position, so the
        // vertex is kept as an empty entry that callers can still notice.
        if (clip.w <= 1e-4f) {
            points.emplace_back();
            continue;
        }
        points.emplace_back(
            glm::vec2(clip.x / clip.w * windowWidth / 2.0f, clip.y / clip.w * windowHeight / 2.0f));
    }
    return points;
}

// The camera sits at the origin of view space, so the inverse matrix carries that origin into the
// model's frame.
glm::vec3 cameraInModel(const DrawnNode& drawn) {
    return glm::vec3(glm::inverse(drawn.modelToView) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

ShowFrames::ShowFrames() : previous(fs::current_path()) {
    fs::current_path(QUILLFEN_BINARY_DIR);
    if (!fs::exists("assets/assets.pack")) {
        ADD_FAILURE() << "build the show_assets target";
    }
    const fs::path arrangementFile =
        fs::path(QUILLFEN_SOURCE_DIR) / "content" / "choreography" / "arrangement.txt";
    arrangement = parseArrangement(bytes::readText(arrangementFile.string()), "arrangement.txt");
    // The pack and the sync tracks are optionals so that they can be opened here, after the
    // directory change their relative paths depend on.
    pack.emplace("assets/assets.pack");
    sync.emplace("assets/sync");
}

ShowFrames::~ShowFrames() {
    // Releases the scene while the build folder is still the working directory.
    built.reset();
    fs::current_path(previous);
}

// The result points into this object's arrangement and must not outlive it.
const ArrangementSection* ShowFrames::section(const std::string& name) const {
    for (const ArrangementSection& candidate : arrangement.sections) {
        if (candidate.name == name) {
            return &candidate;
        }
    }
    ADD_FAILURE() << "no section " << name << " in the arrangement";
    return nullptr;
}

void ShowFrames::buildScene(const ArrangementSection& section) {
    row = findScene(sceneTable(), section.code);
    // Without this the old scene would live on until the new one had been built, as emplace
    // evaluates its argument first.
    built.reset();
    // Drawn as the player draws them, whose frame begins with a clear and then the items.
    built.emplace(
        row->build({renderer, *pack, *sync, {windowWidth, windowHeight}, sceno::FrameStyle::SeenPixels}));
}

std::map<std::string, DrawnNode> ShowFrames::drawAt(int at) {
    // Leaves this draw as frame 0, whatever was drawn earlier.
    renderer.frames.clear();
    built->show(renderer, showclock::rowToTime(at), *sync);
    const std::vector<rendo::DrawCommand>& frame = renderer.frames.at(0);
    sceno::Scene& scene = built->scene();
    // The item commands come right after the frame's clear of its target, one per named visible node in the
    // graph's walk order, which the same walk here pairs with paths.
    std::map<std::string, DrawnNode> nodes;
    drawnTexts.clear();
    std::map<const sceno::Node*, std::string> paths;
    std::size_t next = 0;
    while (next < frame.size() && frame[next].clear) {
        ++next;
    }
    scene.getGraph().visit([&](sceno::Node* parent, sceno::Node* node) {
        if (parent == nullptr) {
            return;
        }
        std::string name;
        // A node is identified by address here, because its path uses the key its parent holds it
        // under.
        for (const auto& [childName, child] : parent->children) {
            if (child.get() == node) {
                name = childName;
            }
        }
        // The root has no stored path, so its children start one: "box" under the root, then
        // "box/boxt" below it. This needs parents visited before their children.
        const auto parentPath = paths.find(parent);
        const std::string path = parentPath == paths.end() ? name : parentPath->second + "/" + name;
        paths[node] = path;
        if (node->value.name.empty() || !node->value.visible) {
            return;
        }
        // Advances for texts too, before the matrix check; skipping one would pair every later
        // node with the wrong command.
        const rendo::DrawCommand& command = frame.at(next++);
        const rendo::UniformValue* modelToView = uniformNamed(renderer, command, "modelToView");
        const rendo::UniformValue* projection = uniformNamed(renderer, command, "projection");
        if (modelToView == nullptr || projection == nullptr || !command.vertexArray.isValid()) {
            drawnTexts.push_back(path);  // a full-screen text or banner, not a model
            return;
        }
        // The vertices are borrowed from the renderer while the matrices are copied, so clearing
        // the frames later leaves the matrices intact.
        nodes[path] = {&renderer.geometry.at(command.vertexArray.get()).positions,
                       std::get<glm::mat4>(*modelToView), std::get<glm::mat4>(*projection)};
    });
    return nodes;
}

glm::mat4 ShowFrames::view() {
    return built->scene().getGraph().value.transform;
}

}  // namespace showframes
