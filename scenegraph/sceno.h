// The scene graph: what one demo scene draws and how one frame of it becomes draw commands.
//
// A sceno::Scene holds a display-list tree of DisplayListItem nodes (placements), named DisplayObjects
// (drawables, each with an optional Material of its own), point lights, the standard lit DefaultMaterial, the
// camera (the root node's transform is the view matrix), a background shader or a skybox (a flat colour or a
// cube map), and a chain of full-screen post-processing passes. Once a frame, draw turns all of it into one
// list of rendo::DrawCommand and hands that list to the renderer in a single render call. The scene never
// calls GL.
//
// Call order: Scene(); optionally setSettings (the frame style and what it shares with other scenes);
// init(renderer, resolution) once; optionally setOutputResolution (a scene drawn larger
// than its window); optionally resetPostPasses + addPostPass,
// setBackground and/or setSkyboxColor (or setSkyboxTexture); addObject, getGraph().addNode, addLight while
// the owning scene is built; optionally setFrameStyle; then every frame lookAt and node setters, followed by
// draw(renderer, time). To give the GL objects back before the scene goes (a scene rebuilt while the program
// runs): deleteGpuObjects(renderer), then only destruction.
//
// Ownership: the scene owns its nodes, objects (with their materials), lights, passes, background record and
// default material, and destroys them with itself. No destructor here deletes a GL object: a scene destroyed
// without deleteGpuObjects leaves its objects to the renderer, which frees programs, shaders and vertex
// arrays when it is destroyed, while textures, render buffers and frame buffers go with the GL context. The
// GL objects a scene owns are those its operations made (the default material's, the skybox's, the
// background's, the passes' programs and targets, the full-screen triangle) and those given to it: the
// objects' vertex arrays (with their buffers), their three textures and their materials' programs, and the
// skybox's cube map, even when the caller made them. Not its own are what it shares (SceneSettings): the
// render targets lent to it from a RenderTargets set, which it gives back to that set instead of deleting
// them, and the textures a SharedTextures set holds, which it leaves to that set. A program's shaders are
// deleted as soon as it is linked, so that the program alone holds them. Passes are never resized; a scene
// that replaces its chain calls resetPostPasses(renderer) so that the chain it drops does not hold memory.
// The extra inputs of passes stay the caller's.
//
// Errors: shader and program build failures throw rendo::Exception out of the operations that build them. A
// visible item naming an object that was never added throws std::out_of_range from draw before anything of
// that frame is rendered. Drawing a scene that init has not prepared, or whose chain is empty, throws
// std::logic_error.
//
// Maths is GLM's: column-major matrices indexed m[column][row], quaternions (x, y, z, w) never normalised,
// child world transform = parent world transform * child local transform.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "render_targets.h"
#include "renderer.h"
#include "sceno_shaders.h"
#include "shared_textures.h"
#include "tree/node.h"

namespace sceno {

class Material;

// A drawable: geometry, up to three textures, an optional material and the surface values of the standard lit
// material. A value-initialised object has every number zero (modelTransform included: it is not the
// identity), invalid handles and no material. Move-only, because it owns its material.
struct DisplayObject {
    // The model's own transform; the standard material places the geometry at item world * modelTransform.
    glm::mat4 modelTransform = glm::mat4(0.0f);
    rendo::Texture colorTexture;       // unit 0
    rendo::Texture normalTexture;      // unit 1, tangent-space normal map
    rendo::Texture emissivityTexture;  // unit 2
    rendo::VertexArray vertexArray;
    // Null: the scene's default material draws the object.
    std::unique_ptr<Material> material;
    glm::vec3 color = glm::vec3(0.0f);  // used when there is no colour texture
    float ambient = 0.0f;
    float diffuse = 0.0f;
    float specular = 0.0f;
    float shininess = 0.0f;
    // Fragments whose colour is exactly black are discarded.
    bool transparent = false;
    // A closed surface wound counter-clockwise seen from outside (a model file that is not double-sided):
    // its back faces are never seen, so they are culled.
    bool closed = false;
    // Where on the target its pixels can fall (a full-screen effect whose picture fills only a band of the
    // screen): it is drawn over this part alone. The whole target by default.
    rendo::TargetArea screenArea;
};

// The payload of a display-list node: which object it shows (by name; empty shows nothing and makes the node
// a pure transform group), where, and whether. The local transform is the only placement state; the setters
// take it apart with glm::decompose and rebuild it, which assumes scale components that are not zero.
struct DisplayListItem {
    std::string name;
    // The local transform composed with every ancestor's; rewritten for every node at each draw.
    glm::mat4 worldTransform = glm::mat4(0.0f);
    // Translate * scale * rotate, relative to the parent node.
    glm::mat4 transform;
    // Not inherited: a hidden node still passes its transform on to its children.
    bool visible = true;

    // transform = T(position) * S(scale) * R(orientation). The quaternion is used as given: (0, 0, 0, 0)
    // yields the identity rotation, which the scenes rely on for every unrotated node.
    DisplayListItem(std::string name, glm::vec3 const& position, glm::quat const& orientation,
                    glm::vec3 const& scale);

    // Replaces the translation, keeping the decomposed scale and rotation.
    void setPosition(glm::vec3 const& position);
    // Replaces the rotation, keeping the decomposed translation and scale.
    void setOrientation(glm::quat const& orientation);
    void setVisible(bool visible);
};

using Node = tree::Node<DisplayListItem>;

// A point light of unlimited range. The position is in world space (before the camera's view matrix).
struct Light {
    glm::vec3 position = glm::vec3(0.0f);
    glm::vec3 diffuse = glm::vec3(0.0f);   // linear colour
    glm::vec3 specular = glm::vec3(0.0f);  // linear colour
};

// How an object is shaded: one linked program and the uniform values of each draw that uses it. The scene
// calls getUniformCommands, then getUniformArrayCommands, once per visible item per frame. Destroying a
// material does not delete its program; the scene that holds it does, in Scene::deleteGpuObjects.
class Material {
  public:
    // Compiles and links the sources; geometrySource may be null. Build errors throw rendo::Exception.
    Material(rendo::Renderer& renderer, char const* vertexSource, char const* fragmentSource,
             char const* geometrySource);
    virtual ~Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // worldToView is the camera's view matrix; time the draw time in seconds.
    virtual rendo::UniformList getUniformCommands(glm::mat4 const& worldToView, DisplayObject const& object,
                                                  DisplayListItem const& item,
                                                  std::vector<Light> const& lights, double time) = 0;
    virtual rendo::UniformArrayList getUniformArrayCommands(DisplayObject const& object,
                                                            DisplayListItem const& item,
                                                            std::vector<Light> const& lights,
                                                            double time) = 0;

    rendo::ShaderProgram program;
    // The program's "light_count", the number of light slots its shading loop visits, for a material whose
    // shader has one (the standard lit shader and those built from it); invalid otherwise. Neither list
    // sends it: unsent, the shader shades all eight slots. A scene drawing only what is seen
    // (FrameStyle::SeenPixels) adds it to the item's command, and the program keeps the value sent last.
    rendo::Uniform lightCount;
};

// The horizontal-field-of-view perspective projection of the materials and the skybox: fov in radians, aspect
// = width / height, which scales y instead of dividing x (unlike glm::perspective).
glm::mat4 matPerspective(float fov, float aspect, float near, float far);

// The rows [first, end) of a picture of `resolution` that the letterbox pass (shader_letterbox) keeps, as its
// shader computes them; none when the picture is not taller than 64:27 and nothing is blacked out.
std::optional<std::pair<int, int>> letterboxRows(std::pair<int, int> resolution);

// The render size of a scene shown at `scale` times a drawable of `drawable` pixels (width, height): each
// side rounded to the nearest pixel and at least 1, so a scale of 1 gives the drawable size itself. The
// scene's passes are made at this size and its last pass stretches the picture over the whole window.
std::pair<int, int> scaledResolution(std::pair<int, int> drawable, double scale);

// The uniforms of the standard lit shader (Scene::material_vert with Scene::material_frag, or a fragment
// stage that declares the same ones) and the commands that feed them: shared by the standard lit material and
// the materials that extend it.
struct LitUniforms {
    static constexpr std::size_t lightsMax = 8;

    // Looks every name up in program; names the program lacks stay invalid (their commands are skipped).
    LitUniforms(rendo::Renderer& renderer, rendo::ShaderProgram const& program);

    // modelToView, worldToView, projection (aspect = width / height), the three sampler units, then the
    // surface flags and values: 15 commands. light_count is not among them (Material::lightCount).
    rendo::UniformList commands(glm::mat4 const& worldToViewMatrix, DisplayObject const& object,
                                DisplayListItem const& item, float aspect) const;
    // light_position, light_diffuse, light_specular: eight entries each, zero beyond the given lights; lights
    // past the eighth are not sent.
    rendo::UniformArrayList lightCommands(std::vector<Light> const& lights) const;

    rendo::Uniform modelToView, worldToView, projection;
    rendo::Uniform texColor, texNormal, texEmissivity;
    rendo::Uniform matShaded, matTextured, matTransparent, matNormalmapped;
    rendo::Uniform matColor, matAmbient, matDiffuse, matSpecular, matShininess;
    rendo::Uniform lightPosition, lightDiffuse, lightSpecular;
    rendo::Uniform lightCount;
};

// The standard lit material (Scene::material_vert and Scene::material_frag): Phong lighting of the first
// eight lights in tangent space, optional colour texture, normal map and emission, black cut-out when the
// object is transparent. Sends 15 single values and 3 arrays of 8 vectors per draw.
class DefaultMaterial : public Material {
  public:
    static constexpr std::size_t lightsMax = LitUniforms::lightsMax;

    // aspect is the render resolution's width / height, used for the projection.
    DefaultMaterial(rendo::Renderer& renderer, float aspect);

    rendo::UniformList getUniformCommands(glm::mat4 const& worldToView, DisplayObject const& object,
                                          DisplayListItem const& item, std::vector<Light> const& lights,
                                          double time) override;
    rendo::UniformArrayList getUniformArrayCommands(DisplayObject const& object, DisplayListItem const& item,
                                                    std::vector<Light> const& lights, double time) override;

  private:
    float aspect;
    LitUniforms uniforms;
};

namespace PostProcessing {

// One full-screen pass: its program, and the render target that the previous stage writes and this pass reads
// (an RGB16F texture of the scene's resolution with a 24-bit depth buffer; in a scene that draws only what is
// seen, only the first pass's target, into which the scene draws, has one: the passes write no depth). A
// plain value of handles; the target's may be lent to the scene (SceneSettings::targets), the program is
// always the scene's own.
struct Pass {
    rendo::ShaderProgram program;
    rendo::Uniform resolutionUniform;  // "resolution"
    rendo::Texture texture;
    rendo::Uniform fboUniform;         // "fbo": this pass's input, unit 0
    rendo::Uniform firstPassUniform;   // "fbo_original": the first pass's texture, unit 1
    rendo::RenderBuffer renderBuffer;  // invalid without a depth buffer
    rendo::FrameBuffer frameBuffer;
    // Extra sampler inputs; slot j is bound to unit j + 2.
    std::array<std::pair<rendo::Uniform, rendo::Texture>, 6> inputs;
};

// Extra inputs of addPostPass: a sampler name and a texture per slot; an empty name with an invalid texture
// is an empty slot.
using Inputs = std::array<std::pair<std::string, rendo::Texture>, 6>;

}  // namespace PostProcessing

// Uniform values by name, for a shader whose uniforms the scene does not know: looked up once in the linked
// program, then sent with every draw of it.
using NamedUniformValues = std::vector<std::pair<std::string, rendo::UniformValue>>;

// A full-screen background shader, drawn with post_vert_src; it receives "resolution" and "time", then the
// values the scene was given for it.
struct Background {
    rendo::ShaderProgram program;
    rendo::Uniform resolutionUniform;
    rendo::Uniform timeUniform;
    // Resolved in the program; a name it lacks keeps an invalid handle, whose value the renderer skips.
    rendo::UniformList values;
};

// How a scene turns itself into a frame's commands. The two draw the same picture, byte for byte; what
// differs is how much work the GL does for it.
enum class FrameStyle {
    // Every draw as it is described: every pass's target cleared and with a depth buffer; the backdrop
    // first, then the items in the walk's order; every draw over its whole target; every light slot of the
    // lit shader shaded; no face culled.
    Complete,
    // Only the pixels that are seen: only the first pass's target is cleared and has a depth buffer (each
    // later one is covered by its pass before anything reads it); the items first, then the backdrop at the
    // far plane, shaded only where no item covered it; the passes depth tested with GL_ALWAYS, so that the
    // window's depth is neither cleared nor read; the lit shader's loop bounded by the scene's own lights;
    // the back faces of closed objects culled; a letterboxed picture (setPictureRows) drawn over its
    // rows only, the bars being the window's black clear; an effect object drawn over its screen area only.
    SeenPixels,
};

// How a scene graph is drawn and what it shares with the other scenes of its set (those drawn in turn, one a
// frame), given to it before init with Scene::setSettings. A frame style alone converts to settings that
// share nothing.
struct SceneSettings {
    FrameStyle frameStyle = FrameStyle::Complete;
    // The set its passes' and its downsample's render targets are lent from; null: it makes its own.
    std::shared_ptr<RenderTargets> targets;
    // The set that holds the textures it shows with other scenes (Scene::getSharedTextures, for whoever loads
    // its objects' textures); null: every texture given to it is its own.
    std::shared_ptr<SharedTextures> textures;

    // Implicit, so that a frame style is still an argument wherever settings are taken.
    SceneSettings(FrameStyle style = FrameStyle::Complete) : frameStyle(style) {}
};

// The grey level, alike in red, green and blue, that every frame of the show is drawn over: the window, or a
// capture's target, is cleared to it before a scene draws, and a pixel no draw covers keeps it.
inline constexpr float clearLevel = 0.01f;

class Scene {
  public:
    // The sources of the standard lit material, which effect materials may reuse.
    static constexpr const char* material_vert = lit_material_vert_src;
    static constexpr const char* material_frag = lit_material_frag_src;

    // Empty, with the camera at the identity. Not drawable before init.
    Scene();

    // Once, right after construction: the default material, the full-screen triangle, the default chain (a
    // copy pass, then gamma encoding) and the skybox, all for this resolution (width, height).
    void init(rendo::Renderer& renderer, std::pair<int, int> resolution);

    // The camera: writes the right-handed look-at view matrix (as glm::lookAt) into the root's transform. The
    // eye must differ from the target and the view direction must not be parallel to up.
    void lookAt(glm::vec3 const& eye, glm::vec3 const& target, glm::vec3 const& up);

    // The root of the display list; its item is unnamed and its transform is the view matrix.
    Node& getGraph() { return graph; }

    // Registers the object under name and returns true; a name already in use keeps its first object, drops
    // this one and returns false.
    bool addObject(std::string name, DisplayObject object);
    // Appends a light; the standard material uses the first eight.
    void addLight(Light light);

    // Draws one frame: drawFrame(time) in one renderer.render call. time is the music time in seconds.
    void draw(rendo::Renderer& renderer, double time);

    // The command list of one frame. In the Complete style, in order: a clear of each pass's frame buffer;
    // the background, or else the skybox; one command per visible named item in traversal order (composing
    // every node's world transform on the way); a clear of the window; the post chain. In the SeenPixels
    // style: a clear of the first pass's frame buffer only; the items; the backdrop at the far plane; for a
    // letterboxed picture a clear of the window's colour to black; the post chain. Throws before returning
    // anything when an item names a missing object.
    std::vector<rendo::DrawCommand> drawFrame(double time);

    // Chooses how the frames are drawn (Complete until set). Switching to SeenPixels frees the depth
    // buffers of every pass target but the first, through renderer; switching back gives them one again.
    // With lent targets, each such pass is lent a target with or without depth in place of its own.
    void setFrameStyle(rendo::Renderer& renderer, FrameStyle style);
    FrameStyle getFrameStyle() const { return frameStyle; }

    // The frame style (setFrameStyle) and the sets of render targets and textures the scene shares. The
    // render targets are taken from the set by the passes made from then on, so they are set before init
    // and before any pass: a scene holding passes or a downsample throws std::logic_error when given other
    // targets.
    void setSettings(rendo::Renderer& renderer, SceneSettings const& settings);
    // The set holding the textures this scene shows with others; null when it shares none.
    std::shared_ptr<SharedTextures> const& getSharedTextures() const { return sharedTextures; }

    // The rows [first, end) of the picture that a letterbox pass keeps. In the SeenPixels style the whole
    // frame is limited to them: the draws into the scene's targets cover those rows and a margin of three on
    // either side (what a pass's filtering reads next to them), the last pass the window's rows that sample
    // them, and the window is cleared to black so the rows outside are black. The Complete style, and a
    // scene without rows (the default), draw every command over its whole target.
    void setPictureRows(std::pair<int, int> rows);

    // The command of one item, drawn by its object's material (or the default one) into target, depth
    // tested and writing depth. In the SeenPixels style also: its back faces culled when its object is
    // closed (and not mirrored), within the picture's rows and the object's screen area, and the material's
    // light count when it has one.
    rendo::DrawCommand drawDisplayItem(glm::mat4 const& worldToView, DisplayListItem const& item,
                                       rendo::FrameBuffer const& target, double time);

    // Makes the target and the program of one pass without adding it; fbo, fbo_original and inputs stay
    // invalid.
    static PostProcessing::Pass createPostPass(rendo::Renderer& renderer,
                                               std::pair<int, int> const& resolution,
                                               char const* fragmentSource, bool depthBuffer = true);
    // Makes a pass at the scene's resolution and appends it to the chain; on a build error the chain is
    // unchanged. In the SeenPixels style only the first pass of a chain gets a depth buffer. With shared
    // targets, the pass's target is lent from that set: one the scene does not hold already.
    void addPostPass(rendo::Renderer& renderer, char const* fragmentSource, PostProcessing::Inputs inputs);
    // Empties the chain (its GL objects stay allocated; lent targets stay counted as lent). Add at least one
    // pass before the next draw.
    void resetPostPasses();
    // Empties the chain and deletes, through renderer, each pass's frame buffer, depth buffer, colour
    // texture and program (not its extra inputs, which belong to the caller); a lent target is given back
    // instead. Copies of those handles, such as the passes returned earlier by getPostPasses, then name dead
    // objects.
    void resetPostPasses(rendo::Renderer& renderer);
    // One full-screen command per pass, depth tested without writing depth (every fragment passes, against
    // a cleared depth or none): pass i reads its own texture and writes pass i + 1's frame buffer; the last
    // one writes the window. With a downsample (setOutputResolution), the last pass writes the downsample's
    // target instead, and one more command, the downsample, writes the window.
    std::vector<rendo::DrawCommand> drawPostprocess();

    // The size of what the last pass writes (the window, or a capture's target) when the scene is drawn
    // larger than that, at a render scale above 1: the chain's last pass then writes a target of the
    // scene's resolution (RGB16F, no depth buffer), and a downsample pass (shader_downsample) averages it
    // over the output in linear light (that target lent, with shared targets). An output at least as large as
    // the scene's resolution on either side removes the downsample (deleting its objects through renderer):
    // the last pass writes the window and stretches the picture over it, as without this call. Call after
    // init, at any time; the chain may be replaced before or after, the downsample stays.
    void setOutputResolution(rendo::Renderer& renderer, std::pair<int, int> output);
    // The output size the downsample averages to; none without one.
    std::optional<std::pair<int, int>> getDownsampleResolution() const;

    // Builds the skybox cube and program; init calls it last.
    void initSkybox(rendo::Renderer& renderer);
    // The flat sky colour (linear after the 2.2 decode of the skybox shader); black until set.
    void setSkyboxColor(glm::vec3 color);
    // A cube map (createCubemap, uploadCubemap) for the skybox to show in place of its flat colour; an
    // invalid texture goes back to the colour. The scene owns it from then on, as it owns its objects'
    // textures (deleteGpuObjects).
    void setSkyboxTexture(rendo::Texture cubemap);
    // The skybox command: the cube around the camera, turned by the view's rotation only, with the cube map
    // on unit 0 ("textured" true) when there is one, else in the flat sky colour; in the SeenPixels style at
    // the far plane.
    rendo::DrawCommand drawSkybox();
    // Installs a background shader (replacing any previous one, whose program it deletes); from then on the
    // skybox is no longer drawn.
    void setBackground(rendo::Renderer& renderer, char const* fragmentSource);
    // The same, with uniform values of the shader's own (its colours, say) that every background command
    // carries after "resolution" and "time", in the order given.
    void setBackground(rendo::Renderer& renderer, char const* fragmentSource,
                       NamedUniformValues const& values);
    // The background command (in the SeenPixels style at the far plane); needs a background.
    rendo::DrawCommand drawBackground(double time);

    // Deletes, through renderer, every GL object the scene owns (see Ownership above), each once although
    // several objects may hold one handle (lent targets are given back, shared textures left to their set),
    // and drops the objects, materials, background and passes that held them; nodes and lights stay.
    // Afterwards the scene holds no GL object, and a draw throws std::logic_error: it is left to be
    // destroyed. Copies of its handles elsewhere name dead objects.
    void deleteGpuObjects(rendo::Renderer& renderer);

    std::pair<int, int> getResolution() const { return resolution; }
    std::vector<PostProcessing::Pass> const& getPostPasses() const { return postPasses; }

  private:
    // The frame buffer that the backdrop and the items are drawn into.
    rendo::FrameBuffer const& firstPassFrameBuffer() const;
    // The part of the scene's own targets that a frame draws, and the part of the window the last pass draws.
    rendo::TargetArea drawArea() const;
    rendo::TargetArea windowArea() const;
    // The rows the seen-pixels style keeps, widened by `margin` rows on each side and clamped to the
    // picture; the whole target in the complete style or before the rows are known.
    rendo::TargetArea seenRowsArea(int margin) const;
    // Deletes the downsample's objects and leaves the scene without one.
    void deleteDownsample(rendo::Renderer& renderer);
    // A pass of the scene's resolution with its target, made or lent; on a build error nothing stays made
    // or lent.
    PostProcessing::Pass makePostPass(rendo::Renderer& renderer, char const* fragmentSource, bool depth);
    // Gives a lent target back, or deletes the scene's own.
    void releaseTarget(rendo::Renderer& renderer, PostProcessing::Pass& pass);
    // The frame buffers of every target the scene holds: its chain's and its downsample's.
    std::vector<rendo::FrameBuffer> heldTargets() const;

    std::unique_ptr<DefaultMaterial> defaultMaterial;
    std::pair<int, int> resolution{0, 0};
    std::vector<PostProcessing::Pass> postPasses;
    // Valid program only with a downsample: its texture is what the chain's last pass writes.
    PostProcessing::Pass downsample;
    rendo::Uniform downsampleOutputUniform;  // "output_resolution"
    std::pair<int, int> outputResolution{0, 0};
    rendo::VertexArray screenTriangle;
    rendo::VertexArray skyboxVertexArray;
    rendo::Texture skyboxTexture;
    rendo::ShaderProgram skyboxProgram;
    rendo::Uniform skyboxProjection, skyboxTextured, skyboxBackgroundColor;
    glm::vec3 skyboxColor{0.0f};
    std::unique_ptr<Background> background;
    float aspect = 1.0f;
    std::unordered_map<std::string, DisplayObject> objects;
    std::vector<Light> lights;
    std::optional<std::pair<int, int>> pictureRows;
    FrameStyle frameStyle = FrameStyle::Complete;
    std::shared_ptr<RenderTargets> sharedTargets;
    std::shared_ptr<SharedTextures> sharedTextures;
    Node graph;
};

}  // namespace sceno
