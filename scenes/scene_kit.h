// What every demo scene is assembled from: model objects described by a table row, textures from the asset
// pack, the full-screen triangle of effect objects, node placements, the letterbox post chain and the camera
// that follows the six camera tracks.
//
// Everything here is used while a scene is constructed, except CameraTracks::update, which runs once a frame.
// Failures propagate as the exceptions of the parts called (model import, pack lookup, texture upload, shader
// build, track fetch); a pack entry too short for its texture throws std::runtime_error naming the entry.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "packfile.h"
#include "renderer.h"
#include "scene_content.h"
#include "sceno.h"
#include "syncdevice.h"

// Size of every model texture in the pack.
inline constexpr int modelTextureSize = 2048;
// Size of the full-screen text and title images.
inline constexpr int screenImageWidth = 3840;
inline constexpr int screenImageHeight = 2160;

// A quaternion from its components in storage order (x, y, z, w); glm's constructor takes w first.
inline glm::quat quatXYZW(float x, float y, float z, float w) {
    return glm::quat(w, x, y, z);
}
// The orientation of every unrotated node: the zero quaternion, which the item turns into no rotation.
inline const glm::quat unrotated = quatXYZW(0.0f, 0.0f, 0.0f, 0.0f);
// The show's half turn about y: 3.14 rad, a little short of pi, as the Room, Burger and Toilet scenes place
// it.
inline const glm::quat halfTurnAboutY = quatXYZW(0.0f, 0.9999997f, 0.0f, 0.0007962743f);
// The angle-axis quaternion (n sin(a/2), cos(a/2)) of a turn by `angle` radians about the unit `axis`.
glm::quat turn(float angle, glm::vec3 const& axis);

// A DXT1 texture of width x height from the pack entry `name` (its 128-byte DDS header skipped). The entry
// must hold the whole payload: a shorter one (by its stored size, or by the end of the pack) throws, naming
// the entry, before anything reads the next entry's bytes or past the end of the pack.
rendo::Texture loadPackTexture(rendo::Renderer& renderer, pack::Packfile const& pack, std::string const& name,
                               int width, int height);
// The same for a declared pack image, at its declared size.
rendo::Texture loadPackTexture(rendo::Renderer& renderer, pack::Packfile const& pack, PackImage const& image);
// The same for `scene`: when it shares textures (sceno::Scene::getSharedTextures), the one texture of that
// entry and size that its set holds, uploaded by the first scene that asks and owned by the set; else the
// scene's own, as above.
rendo::Texture loadPackTexture(sceno::Scene const& scene, rendo::Renderer& renderer,
                               pack::Packfile const& pack, std::string const& name, int width, int height);
rendo::Texture loadPackTexture(sceno::Scene const& scene, rendo::Renderer& renderer,
                               pack::Packfile const& pack, PackImage const& image);

// The texture rows (t from 0, the first row of the payload, to 1) between the first and the last row of DXT1
// blocks of the pack image that have a colour other than black: where its ink can be. None when every block
// is black. Reads the payload only.
std::optional<std::pair<float, float>> inkRows(pack::Packfile const& pack, PackImage const& image);

// A full-screen picture of 3840 x 2160 (text overlays and the title), declared with what its black means.
PackImage screenImage(std::string name, bool blackIsEmpty);

// One model object of a scene: the name it is registered under, the model dressed (its file, textures,
// colour and cut-out) and the surface values of the standard lit material.
struct ModelObject {
    std::string object;
    ModelLook look;
    float ambient = 0.0f;
    float diffuse = 0.0f;
    float specular = 0.0f;
    float shininess = 0.0f;
};

// Declares each description's model file, its look (the first one of each model) and its textures (2048 x
// 2048 each; a transparent object's colour texture has black holes) in `content`.
void declareModelObjects(SceneContent& content, std::vector<ModelObject> const& descriptions);

// Loads the model and its textures (colour, normal map, emissive, in that order) and sets the surface values;
// the object has no material of its own.
sceno::DisplayObject loadModelObject(rendo::Renderer& renderer, pack::Packfile const& pack,
                                     ModelObject const& description);
// The same for `scene`, its textures loaded with loadPackTexture for the scene (shared where it shares).
sceno::DisplayObject loadModelObject(sceno::Scene const& scene, rendo::Renderer& renderer,
                                     pack::Packfile const& pack, ModelObject const& description);
// loadModelObject for the scene, then Scene::addObject under the description's object name.
void addModelObjects(sceno::Scene& scene, rendo::Renderer& renderer, pack::Packfile const& pack,
                     std::vector<ModelObject> const& descriptions);

// The full-screen triangle (-1,-1), (3,-1), (-1,3) at depth z, with texture coordinates and nothing else.
rendo::VertexArray createScreenTriangle(rendo::Renderer& renderer, float z);

// A node placement: the node's name, the object it draws (empty: a pure transform group), and its transform.
struct NodePlacement {
    std::string node;
    std::string object;
    glm::vec3 position{0.0f};
    glm::quat orientation = unrotated;
    glm::vec3 scale{1.0f};
};

// Adds each placement as a child of `parent`, in order.
void addNodes(sceno::Node& parent, std::vector<NodePlacement> const& placements);

// The letterbox pass followed by gamma encoding, in place of the default chain, whose render targets and
// programs are freed.
void useLetterboxChain(sceno::Scene& scene, rendo::Renderer& renderer);

// The shared radial backdrop (background_frag of shared_shaders.h): `inner` at the middle of the screen,
// fading towards `outer`; both gamma-encoded colours.
void useRadialBackdrop(sceno::Scene& scene, rendo::Renderer& renderer, glm::vec3 const& inner,
                       glm::vec3 const& outer);

// Scene::addLight for each light, in order.
void addLights(sceno::Scene& scene, std::vector<sceno::Light> const& lights);

// The effect object recipe: a value-initialised object with the full-screen triangle at depth z and the given
// textures and material; its surface values stay zero.
// `area` is where on the screen its picture can draw (overlayArea of text_overlay.h), the whole screen by
// default.
sceno::DisplayObject createEffectObject(rendo::Renderer& renderer, float z, rendo::Texture colorTexture,
                                        rendo::Texture normalTexture,
                                        std::unique_ptr<sceno::Material> material,
                                        rendo::TargetArea area = {});
// createEffectObject, registered under `object`, and a node "scroller" on the root at `position` that draws
// it. The full-screen vertex shader ignores the node's transform, so the position never moves the picture.
void addScroller(sceno::Scene& scene, rendo::Renderer& renderer, std::string const& object, float z,
                 rendo::Texture colorTexture, rendo::Texture normalTexture,
                 std::unique_ptr<sceno::Material> material, glm::vec3 const& position = glm::vec3(0.0f),
                 rendo::TargetArea area = {});

// The aspect ratio handed to lit materials for their projection: width / height of the drawable.
inline float aspectOf(std::pair<int, int> resolution) {
    return static_cast<float>(resolution.first) / static_cast<float>(resolution.second);
}

// The six camera tracks every animated scene holds, in their declaration order.
struct CameraTracks {
    // The names in the order fetch asks for them.
    static constexpr const char* names[] = {"camera_pos_x", "camera_pos_y", "camera_pos_z",
                                            "camera_tgt_x", "camera_tgt_y", "camera_tgt_z"};

    orvo::SyncTrack tgtX, tgtY, tgtZ, posX, posY, posZ;

    // Adds the six names to a scene's declaration.
    static void declare(SceneContent& content);

    // Fetches "camera_pos_x", "camera_pos_y", "camera_pos_z", "camera_tgt_x", "camera_tgt_y", "camera_tgt_z".
    void fetch(orvo::SyncDevice const& sync);
    glm::vec3 eye(orvo::SyncDevice const& sync, double row) const;
    glm::vec3 target(orvo::SyncDevice const& sync, double row) const;
    // The camera step of a frame: looks from the eye tracks at the target tracks, up (0, 1, 0).
    void update(sceno::Scene& scene, orvo::SyncDevice const& sync, double row) const;
};
