// The built show frame by frame, as the tests of its camera work see it: a section's scene built over the
// generated show (build/assets) with the recording renderer, animated and drawn at a row, and each drawn
// model's own vertices projected through its draw's projection and model-to-view matrices into the pixels of
// a 1920x1080 window. Nothing is approximated by a bounding box, and the camera tracks, the scene's node
// tables and its motion code all count.
//
// ShowFrames changes the working directory to the build folder for its lifetime (the scenes read
// "assets/..."), and puts it back when destroyed. One instance per test; not thread-safe.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "arrangement_text.h"
#include "packfile.h"
#include "recording_renderer.h"
#include "scene_table.h"
#include "syncdevice.h"

namespace showframes {

inline constexpr int windowWidth = 1920;
inline constexpr int windowHeight = 1080;
// Half the height of the letterbox's picture in normalised device coordinates: 64:27 inside 16:9.
inline constexpr float bandHalfHeight = 27.0f / 64.0f * windowWidth / windowHeight;

// What of a node's model a part is: all of it, or the vertices of a person's head or feet.
enum class Piece { Whole, Head, Feet };

struct Part {
    std::string node;  // its path from the root, "box/boxt"
    Piece piece = Piece::Whole;
};

Part head(const std::string& node);
Part feet(const std::string& node);
// "ukko1 (head)", or the path of a whole model.
std::string describe(const Part& part);

// One drawn node of a frame: its model's vertices and the matrices of its draw.
struct DrawnNode {
    const std::vector<float>* positions = nullptr;
    glm::mat4 modelToView{1.0f};
    glm::mat4 projection{1.0f};
};

// The piece's vertices in window pixels (x right, y up, origin at the window's centre); a vertex behind the
// camera gives nullopt.
std::vector<std::optional<glm::vec2>> projectPiece(const DrawnNode& drawn, Piece piece);

// The camera in the node model's own coordinates.
glm::vec3 cameraInModel(const DrawnNode& drawn);

class ShowFrames {
  public:
    ShowFrames();
    ~ShowFrames();
    ShowFrames(const ShowFrames&) = delete;
    ShowFrames& operator=(const ShowFrames&) = delete;

    // The section of the show's arrangement by name; fails the test (and returns null) when there is none.
    const ArrangementSection* section(const std::string& name) const;
    // Builds the scene that plays the section, replacing the last one built.
    void buildScene(const ArrangementSection& section);
    std::string_view sceneName() const { return row->name; }

    // The models drawn at `row` of the show, by node path; full-screen texts and banners are left out.
    std::map<std::string, DrawnNode> drawAt(int row);
    // The camera's view matrix (world to view) of the last drawAt.
    glm::mat4 view();
    // The paths of the full-screen texts and banners the last drawAt drew.
    const std::vector<std::string>& texts() const { return drawnTexts; }

  private:
    std::filesystem::path previous;
    testsupport::RecordingRenderer renderer;
    std::optional<pack::Packfile> pack;
    std::optional<orvo::SyncDevice> sync;
    Arrangement arrangement;
    const SceneRow* row = nullptr;
    std::optional<BuiltScene> built;
    std::vector<std::string> drawnTexts;
};

}  // namespace showframes
