/*
 * Turns a scene's tables into loaded models, textures, graph nodes, lights and camera moves, and
 * into the declaration of what the scene reads. Textures go from a pack entry through size and
 * header checks to the renderer, directly or by way of the textures that scenes share. Loading and
 * declaring walk the same model descriptions and use the same texture size, which keeps them in
 * step. Full-screen effects are drawn on one oversized triangle, and the camera's track handles
 * must be fetched before its first update.
 */
#include "scene_kit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "dds_writer.h"
#include "model_loader.h"
#include "shared_shaders.h"
#include "show_layout.h"
#include "textureformat.h"

// Builds the quaternion from the half angle: 1.57 about y gives sin 0.785 = 0.7068 for y and cos
// 0.785 = 0.7074 for w. The axis must have length 1, or the result is not a unit quaternion and no
// longer a pure rotation.
glm::quat turn(float angle, glm::vec3 const& axis) {
    const float s = std::sin(angle / 2.0f);
    return quatXYZW(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0f));
}

rendo::Texture loadPackTexture(rendo::Renderer& renderer, pack::Packfile const& pack, std::string const& name,
                               int width, int height) {
    const std::uint8_t* payload = pack.getFile(name, true);
    // DXT1 packs each block of 4 x 4 texels into 8 bytes, so 2048 x 2048 texels take 512 * 512 * 8
    // = 2,097,152 bytes.
    const std::size_t needed = rendo::dxt1ImageSize(width, height);
    const std::uint64_t available = pack.getBytesAvailable(name, true);
    // The upload below receives a bare pointer and no length, so the payload has to be proved long
    // enough first. Extra bytes are accepted.
    if (available < needed) {
        throw std::runtime_error("pack entry too short for its texture: " + name + " holds " +
                                 std::to_string(available) + " bytes of DXT1 data, " + std::to_string(width) +
                                 "x" + std::to_string(height) + " needs " + std::to_string(needed));
    }
    // The blocks are uploaded as they are: a header that says they are something else (another size, another
    // compression, no DDS file at all) would draw noise.
    const std::string problem = pack::ddsDxt1Problem(
        pack.getFile(name, false), pack.getBytesAvailable(name, false), width, height, needed);
    if (!problem.empty()) {
        throw std::runtime_error("pack entry " + name + " " + problem);
    }
    return renderer.loadTextureDXT(width, height, payload);
}

rendo::Texture loadPackTexture(rendo::Renderer& renderer, pack::Packfile const& pack,
                               PackImage const& image) {
    return loadPackTexture(renderer, pack, image.name, image.width, image.height);
}

rendo::Texture loadPackTexture(sceno::Scene const& scene, rendo::Renderer& renderer,
                               pack::Packfile const& pack, std::string const& name, int width, int height) {
    const auto upload = [&] { return loadPackTexture(renderer, pack, name, width, height); };
    const std::shared_ptr<sceno::SharedTextures>& shared = scene.getSharedTextures();
    if (!shared) {
        return upload();
    }
    // The size is part of the key: an entry read at another size is another texture.
    return shared->get(name + " " + std::to_string(width) + "x" + std::to_string(height), upload);
}

rendo::Texture loadPackTexture(sceno::Scene const& scene, rendo::Renderer& renderer,
                               pack::Packfile const& pack, PackImage const& image) {
    return loadPackTexture(scene, renderer, pack, image.name, image.width, image.height);
}

// Finds the part of the picture's height that holds anything but black, as fractions from its
// first row, without decoding texels. The result is exact only to a block: in a picture 64 high,
// ink in block rows 3 to 5 gives 12/64 = 0.1875 to 24/64 = 0.375.
std::optional<std::pair<float, float>> inkRows(pack::Packfile const& pack, PackImage const& image) {
    const std::uint8_t* payload = pack.getFile(image.name, true);
    const int columns = (image.width + 3) / 4;
    const int rows = (image.height + 3) / 4;
    if (pack.getBytesAvailable(image.name, true) < rendo::dxt1ImageSize(image.width, image.height)) {
        throw std::runtime_error("pack entry too short for its texture: " + image.name);
    }
    // Starting values that mean no ink yet: the first inked row always lowers first, and last
    // stays at -1 for an entirely black picture.
    int first = rows;
    int last = -1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // A block's two endpoint colours (RGB 5:6:5) come first; every texel is one of them or a mix, so
            // a block with two black endpoints is black throughout.
            const std::uint8_t* block = payload + (static_cast<std::size_t>(row) * columns + column) * 8;
            // Only the endpoints are read, not the texel indices, so a block whose texels all pick
            // black can still count as ink. The range may therefore be a little too tall, but it
            // never cuts off a coloured texel.
            if (block[0] != 0 || block[1] != 0 || block[2] != 0 || block[3] != 0) {
                first = std::min(first, row);
                last = row;
                break;
            }
        }
    }
    // Also catches a picture of height 0, which has no block rows, before the division by the
    // height.
    if (last < 0) {
        return std::nullopt;
    }
    const float height = static_cast<float>(image.height);
    // The last block row can reach past a height that is not a multiple of 4: 10 texels take 3
    // block rows, and 12/10 is cut to 1.
    return std::make_pair(static_cast<float>(first * 4) / height,
                          std::min(1.0f, static_cast<float>((last + 1) * 4) / height));
}

PackImage screenImage(std::string name, bool blackIsEmpty) {
    return {std::move(name), screenImageWidth, screenImageHeight, ImageRole::Image, blackIsEmpty};
}

void declareModelObjects(SceneContent& content, std::vector<ModelObject> const& descriptions) {
    for (const auto& description : descriptions) {
        const ModelLook& look = description.look;
        // Has to run before addModel, which would put the model in the list and make this test
        // fail for its first look too. Later objects with the same model add no look, but their
        // textures are still declared below.
        if (std::find(content.models.begin(), content.models.end(), look.model) == content.models.end()) {
            content.looks.push_back(look);
        }
        content.addModel(look.model);
        const auto texture = [&](std::string const& name, ImageRole role, bool blackIsEmpty) {
            if (!name.empty()) {
                content.addImage({name, modelTextureSize, modelTextureSize, role, blackIsEmpty});
            }
        };
        texture(look.colorTexture, ImageRole::Colour, look.transparent);
        texture(look.normalTexture, ImageRole::NormalMap, false);
        texture(look.emissiveTexture, ImageRole::Emissive, false);
    }
}

namespace {

// The model object of `description`, each of its textures given by `load` for its pack entry name.
sceno::DisplayObject dressModelObject(rendo::Renderer& renderer, ModelObject const& description,
                                      std::function<rendo::Texture(std::string const&)> const& load) {
    // Both loadModelObject overloads end here and differ only in `load`, so an object is dressed
    // alike whether or not its textures are shared.
    const ModelLook& look = description.look;
    sceno::DisplayObject object = loadModel(renderer, ShowLayout{}.model(look.model), false);
    // An empty name never reaches `load`; the object gets a default-constructed texture for that
    // unit instead.
    const auto texture = [&](std::string const& name) {
        return name.empty() ? rendo::Texture() : load(name);
    };
    object.colorTexture = texture(look.colorTexture);
    object.normalTexture = texture(look.normalTexture);
    object.emissivityTexture = texture(look.emissiveTexture);
    object.color = look.color;
    object.ambient = description.ambient;
    object.diffuse = description.diffuse;
    object.specular = description.specular;
    object.shininess = description.shininess;
    object.transparent = look.transparent;
    return object;
}

}  // namespace

// Uploads its own textures at each call; the overload that takes a scene can reuse shared ones.
sceno::DisplayObject loadModelObject(rendo::Renderer& renderer, pack::Packfile const& pack,
                                     ModelObject const& description) {
    return dressModelObject(renderer, description, [&](std::string const& name) {
        return loadPackTexture(renderer, pack, name, modelTextureSize, modelTextureSize);
    });
}

sceno::DisplayObject loadModelObject(sceno::Scene const& scene, rendo::Renderer& renderer,
                                     pack::Packfile const& pack, ModelObject const& description) {
    return dressModelObject(renderer, description, [&](std::string const& name) {
        return loadPackTexture(scene, renderer, pack, name, modelTextureSize, modelTextureSize);
    });
}

void addModelObjects(sceno::Scene& scene, rendo::Renderer& renderer, pack::Packfile const& pack,
                     std::vector<ModelObject> const& descriptions) {
    // Each object is handed over as loaded. A scene that must change one first, as the room does
    // to give its television another material, runs this loop itself.
    for (const auto& description : descriptions) {
        scene.addObject(description.object, loadModelObject(scene, renderer, pack, description));
    }
}

rendo::VertexArray createScreenTriangle(rendo::Renderer& renderer, float z) {
    // One triangle covers the whole square from -1 to 1, with no diagonal seam: its long edge runs
    // along x + y = 2 and just touches the corner (1, 1).
    const float positions[] = {-1.0f, -1.0f, z, 3.0f, -1.0f, z, -1.0f, 3.0f, z};
    const unsigned indices[] = {0, 1, 2};
    // The coordinates reach 1 at the far corners, outside the square, so u = (x + 1) / 4 and the
    // visible part spans only 0 to 0.5 each way.
    const float uvs[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    // The counts are of single values, not vertices: 9 floats for three positions, 6 for three uv
    // pairs.
    return renderer.createIndexedBuffer(positions, 9, indices, 3, uvs, 6, nullptr, 0, nullptr, 0, nullptr, 0);
}

// All nodes become direct children of `parent`. Placements refer to objects by name, so several
// can show one object, as the room's three bottles do.
void addNodes(sceno::Node& parent, std::vector<NodePlacement> const& placements) {
    for (const auto& placement : placements) {
        parent.addNode(placement.node, sceno::DisplayListItem(placement.object, placement.position,
                                                              placement.orientation, placement.scale));
    }
}

// The room calls this after scene.init with its resolution, from which the visible rows are worked
// out below.
void useLetterboxChain(sceno::Scene& scene, rendo::Renderer& renderer) {
    // The default chain's targets are never drawn again: freed, they no longer hold memory.
    scene.resetPostPasses(renderer);
    // Passes are added in the order they run, so gamma encoding comes last and the letterbox still
    // works on unencoded colours.
    scene.addPostPass(renderer, sceno::shader_letterbox, {});
    scene.addPostPass(renderer, sceno::shader_gamma_encode, {});
    // The bars are black whatever is drawn there, so nothing is drawn there.
    if (const auto rows = sceno::letterboxRows(scene.getResolution())) {
        scene.setPictureRows(*rows);
    }
}

void useRadialBackdrop(sceno::Scene& scene, rendo::Renderer& renderer, glm::vec3 const& inner,
                       glm::vec3 const& outer) {
    // The uniform names must match those background_frag declares.
    scene.setBackground(renderer, background_frag, {{"inner_color", inner}, {"outer_color", outer}});
}

void addLights(sceno::Scene& scene, std::vector<sceno::Light> const& lights) {
    for (const auto& light : lights) {
        scene.addLight(light);
    }
}

// Only builds the object, with a triangle of its own, and takes over the material. The caller
// still has to add it to the scene and place a node for it, as addScroller does.
sceno::DisplayObject createEffectObject(rendo::Renderer& renderer, float z, rendo::Texture colorTexture,
                                        rendo::Texture normalTexture,
                                        std::unique_ptr<sceno::Material> material, rendo::TargetArea area) {
    sceno::DisplayObject effect{};
    effect.screenArea = area;
    effect.vertexArray = createScreenTriangle(renderer, z);
    effect.colorTexture = colorTexture;
    effect.normalTexture = normalTexture;
    effect.material = std::move(material);
    return effect;
}

void addScroller(sceno::Scene& scene, rendo::Renderer& renderer, std::string const& object, float z,
                 rendo::Texture colorTexture, rendo::Texture normalTexture,
                 std::unique_ptr<sceno::Material> material, glm::vec3 const& position,
                 rendo::TargetArea area) {
    scene.addObject(object,
                    createEffectObject(renderer, z, colorTexture, normalTexture, std::move(material), area));
    // The node finds its object by the name registered just above. The node's own name is fixed,
    // whatever the object is called.
    scene.getGraph().addNode("scroller",
                             sceno::DisplayListItem(object, position, unrotated, glm::vec3(1.0f)));
}

// Declares in the order of `names`, which is also the order fetch asks for them.
void CameraTracks::declare(SceneContent& content) {
    for (const char* name : names) {
        content.addTrack(name);
    }
}

// Ties handles to positions in `names`: the first three are the eye's x, y and z, the last three
// the target's. Reordering that array would swap axes without any error.
void CameraTracks::fetch(orvo::SyncDevice const& sync) {
    posX = sync.getTrack(names[0]);
    posY = sync.getTrack(names[1]);
    posZ = sync.getTrack(names[2]);
    tgtX = sync.getTrack(names[3]);
    tgtY = sync.getTrack(names[4]);
    tgtZ = sync.getTrack(names[5]);
}

glm::vec3 CameraTracks::eye(orvo::SyncDevice const& sync, double row) const {
    return {sync.getValue(posX, row), sync.getValue(posY, row), sync.getValue(posZ, row)};
}

glm::vec3 CameraTracks::target(orvo::SyncDevice const& sync, double row) const {
    return {sync.getValue(tgtX, row), sync.getValue(tgtY, row), sync.getValue(tgtZ, row)};
}

// With up fixed at +y, the tracks must keep eye and target apart and never look straight up or
// down, where a look-at view has no defined sideways direction.
void CameraTracks::update(sceno::Scene& scene, orvo::SyncDevice const& sync, double row) const {
    scene.lookAt(eye(sync, row), target(sync, row), glm::vec3(0.0f, 1.0f, 0.0f));
}
