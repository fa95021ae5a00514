#include "sceno.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "full-screen-pass.h"

namespace sceno {

namespace {

// T(position) * S(scale) * R(orientation): a vertex is rotated first, then scaled along the parent's axes.
// mat4_cast does not normalise, so the zero quaternion gives the identity rotation.
glm::mat4 placement(glm::vec3 const& position, glm::quat const& orientation, glm::vec3 const& scale) {
    glm::mat4 matrix = glm::translate(glm::mat4(1.0f), position);
    matrix = glm::scale(matrix, scale);
    return matrix * glm::mat4_cast(orientation);
}

struct Decomposed {
    // Defaults stand in when glm::decompose gives up (a matrix whose m[3][3] is zero) and writes nothing.
    glm::vec3 scale{1.0f};
    glm::quat orientation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 translation{0.0f};
};

Decomposed decompose(glm::mat4 const& matrix) {
    Decomposed parts;
    glm::vec3 skew;
    glm::vec4 perspective;
    glm::decompose(matrix, parts.scale, parts.orientation, parts.translation, skew, perspective);
    return parts;
}

// The stages of one program, deleted once it is linked (or has failed to): the GL keeps a shader attached
// to a program until the program is deleted, so the program is the one object left to delete.
struct StageShaders {
    rendo::Renderer& renderer;
    rendo::Shader vertex, fragment, geometry;

    explicit StageShaders(rendo::Renderer& renderer) : renderer(renderer) {}
    StageShaders(const StageShaders&) = delete;
    StageShaders& operator=(const StageShaders&) = delete;
    ~StageShaders() {
        for (rendo::Shader* shader : {&vertex, &fragment, &geometry}) {
            if (shader->isValid()) {
                renderer.deleteShader(*shader);
            }
        }
    }
};

rendo::ShaderProgram buildProgram(rendo::Renderer& renderer, char const* vertexSource,
                                  char const* fragmentSource, char const* geometrySource) {
    StageShaders stages(renderer);
    stages.vertex = renderer.createShader(rendo::Shader::Vertex, vertexSource);
    stages.fragment = renderer.createShader(rendo::Shader::Fragment, fragmentSource);
    if (geometrySource != nullptr) {
        stages.geometry = renderer.createShader(rendo::Shader::Geometry, geometrySource);
        return renderer.createProgram(stages.vertex, stages.fragment, &stages.geometry);
    }
    return renderer.createProgram(stages.vertex, stages.fragment, nullptr);
}

// Each distinct valid handle once: copies of one handle (a texture that two objects show) reach the
// renderer's delete operation once.
template <typename Handle>
class DistinctHandles {
  public:
    void add(Handle const& handle) {
        const auto same = [&](Handle const& held) { return held.get() == handle.get(); };
        if (handle.isValid() && std::none_of(handles.begin(), handles.end(), same)) {
            handles.push_back(handle);
        }
    }
    void deleteEach(rendo::Renderer& renderer, void (rendo::Renderer::*deleteOne)(Handle&)) {
        for (Handle& handle : handles) {
            (renderer.*deleteOne)(handle);
        }
        handles.clear();
    }

  private:
    std::vector<Handle> handles;
};

// The cube of the skybox, half size 2, every triangle counter-clockwise seen from inside.
constexpr float skyboxPositions[] = {2,  2, 2, 2,  2, -2, 2,  -2, 2, 2,  -2, -2,
                                     -2, 2, 2, -2, 2, -2, -2, -2, 2, -2, -2, -2};
constexpr unsigned skyboxIndices[] = {7, 3, 1, 1, 5, 7, 6, 7, 5, 5, 4, 6, 3, 2, 0, 0, 1, 3,
                                      2, 6, 4, 4, 0, 2, 6, 2, 3, 3, 7, 6, 5, 1, 0, 0, 4, 5};

// A pass drawing through `target`: its handles, and the program of post_vert_src with fragmentSource. On a
// build error the target is left as it was, to whoever made or lent it.
PostProcessing::Pass postPassOn(rendo::Renderer& renderer, RenderTarget const& target,
                                char const* fragmentSource) {
    PostProcessing::Pass pass;
    pass.texture = target.texture;
    pass.renderBuffer = target.depth;
    pass.frameBuffer = target.frameBuffer;
    pass.program = buildProgram(renderer, post_vert_src, fragmentSource, nullptr);
    pass.resolutionUniform = renderer.getUniform(pass.program, "resolution");
    return pass;
}

RenderTarget targetOf(PostProcessing::Pass const& pass) {
    return {pass.texture, pass.renderBuffer, pass.frameBuffer};
}

glm::vec2 toVec2(std::pair<int, int> const& size) {
    return glm::vec2(static_cast<float>(size.first), static_cast<float>(size.second));
}

}  // namespace

// ---- display list items

DisplayListItem::DisplayListItem(std::string name, glm::vec3 const& position, glm::quat const& orientation,
                                 glm::vec3 const& scale)
    : name(std::move(name)), transform(placement(position, orientation, scale)) {}

void DisplayListItem::setPosition(glm::vec3 const& position) {
    const Decomposed parts = decompose(transform);
    transform = placement(position, parts.orientation, parts.scale);
}

void DisplayListItem::setOrientation(glm::quat const& orientation) {
    const Decomposed parts = decompose(transform);
    transform = placement(parts.translation, orientation, parts.scale);
}

void DisplayListItem::setVisible(bool visible) {
    this->visible = visible;
}

// ---- materials

Material::Material(rendo::Renderer& renderer, char const* vertexSource, char const* fragmentSource,
                   char const* geometrySource)
    : program(buildProgram(renderer, vertexSource, fragmentSource, geometrySource)) {}

std::optional<std::pair<int, int>> letterboxRows(std::pair<int, int> resolution) {
    // In single precision, as the shader: row y is kept when bar <= y + 0.5 <= height - bar.
    const float width = static_cast<float>(resolution.first);
    const float height = static_cast<float>(resolution.second);
    const float bar = (height - width * (27.0f / 64.0f)) * 0.5f;
    if (bar <= 0.0f) {
        return std::nullopt;
    }
    const int first = static_cast<int>(std::ceil(bar - 0.5f));
    const int end = static_cast<int>(std::floor(height - bar - 0.5f)) + 1;
    return std::make_pair(first, std::max(first, end));
}

std::pair<int, int> scaledResolution(std::pair<int, int> drawable, double scale) {
    const auto side = [scale](int pixels) {
        return std::max(1, static_cast<int>(std::lround(pixels * scale)));
    };
    return {side(drawable.first), side(drawable.second)};
}

glm::mat4 matPerspective(float fov, float aspect, float near, float far) {
    const float t = static_cast<float>(std::tan(static_cast<double>(fov) * 0.5));
    glm::mat4 m(0.0f);
    m[0][0] = 1.0f / t;
    m[1][1] = (1.0f / t) * aspect;
    m[2][2] = -(far + near) / (far - near);
    m[2][3] = -1.0f;
    m[3][2] = (far * -2.0f) * near / (far - near);
    return m;
}

LitUniforms::LitUniforms(rendo::Renderer& renderer, rendo::ShaderProgram const& program) {
    rendo::Uniform* handles[] = {&modelToView,    &worldToView,     &projection,   &texColor,
                                 &texNormal,      &texEmissivity,   &matShaded,    &matTextured,
                                 &matTransparent, &matNormalmapped, &matColor,     &matAmbient,
                                 &matDiffuse,     &matSpecular,     &matShininess, &lightPosition,
                                 &lightDiffuse,   &lightSpecular,   &lightCount};
    const char* names[] = {"modelToView",     "worldToView",      "projection",    "tex_color",
                           "tex_normal",      "tex_emissivity",   "mat_shaded",    "mat_textured",
                           "mat_transparent", "mat_normalmapped", "mat_color",     "mat_ambient",
                           "mat_diffuse",     "mat_specular",     "mat_shininess", "light_position",
                           "light_diffuse",   "light_specular",   "light_count"};
    static_assert(std::size(handles) == std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        *handles[i] = renderer.getUniform(program, names[i]);
    }
}

rendo::UniformList LitUniforms::commands(glm::mat4 const& worldToViewMatrix, DisplayObject const& object,
                                         DisplayListItem const& item, float aspect) const {
    return {
        {modelToView, item.worldTransform * object.modelTransform},
        {worldToView, worldToViewMatrix},
        {projection, matPerspective(0.7853982f, aspect, 0.5f, 20.0f)},
        {texColor, 0},
        {texNormal, 1},
        {texEmissivity, 2},
        {matShaded, true},
        {matTextured, object.colorTexture.isValid()},
        {matNormalmapped, object.normalTexture.isValid()},
        {matColor, object.color},
        {matAmbient, object.ambient},
        {matDiffuse, object.diffuse},
        {matSpecular, object.specular},
        {matShininess, object.shininess},
        {matTransparent, object.transparent},
    };
}

rendo::UniformArrayList LitUniforms::lightCommands(std::vector<Light> const& lights) const {
    // Always full length: the slots past the scene's lights carry zero colours and add nothing.
    std::vector<glm::vec3> positions(lightsMax, glm::vec3(0.0f));
    std::vector<glm::vec3> diffuses(lightsMax, glm::vec3(0.0f));
    std::vector<glm::vec3> speculars(lightsMax, glm::vec3(0.0f));
    for (std::size_t i = 0; i < lightsMax && i < lights.size(); ++i) {
        positions[i] = lights[i].position;
        diffuses[i] = lights[i].diffuse;
        speculars[i] = lights[i].specular;
    }
    return {
        {lightPosition, std::move(positions)},
        {lightDiffuse, std::move(diffuses)},
        {lightSpecular, std::move(speculars)},
    };
}

DefaultMaterial::DefaultMaterial(rendo::Renderer& renderer, float aspect)
    : Material(renderer, Scene::material_vert, Scene::material_frag, nullptr),
      aspect(aspect),
      uniforms(renderer, program) {
    lightCount = uniforms.lightCount;
}

rendo::UniformList DefaultMaterial::getUniformCommands(glm::mat4 const& worldToViewMatrix,
                                                       DisplayObject const& object,
                                                       DisplayListItem const& item, std::vector<Light> const&,
                                                       double) {
    return uniforms.commands(worldToViewMatrix, object, item, aspect);
}

rendo::UniformArrayList DefaultMaterial::getUniformArrayCommands(DisplayObject const&, DisplayListItem const&,
                                                                 std::vector<Light> const& lights, double) {
    return uniforms.lightCommands(lights);
}

// ---- scene set-up and camera

Scene::Scene()
    : graph(DisplayListItem("", glm::vec3(0.0f), glm::quat(0.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f))) {}

void Scene::init(rendo::Renderer& renderer, std::pair<int, int> size) {
    resolution = size;
    aspect = static_cast<float>(size.first) / static_cast<float>(size.second);
    defaultMaterial = std::make_unique<DefaultMaterial>(renderer, aspect);
    screenTriangle = renderer.createIndexedBuffer(
        rendo::fullScreenTrianglePositions, std::size(rendo::fullScreenTrianglePositions),
        rendo::fullScreenTriangleIndices, std::size(rendo::fullScreenTriangleIndices), nullptr, 0, nullptr, 0,
        nullptr, 0, nullptr, 0);
    addPostPass(renderer, post_pass0_frag_src, PostProcessing::Inputs{});
    addPostPass(renderer, post_pass1_frag_src, PostProcessing::Inputs{});
    initSkybox(renderer);
}

void Scene::lookAt(glm::vec3 const& eye, glm::vec3 const& target, glm::vec3 const& up) {
    const glm::vec3 f = glm::normalize(target - eye);
    const glm::vec3 s = glm::normalize(glm::cross(f, up));
    const glm::vec3 u = glm::cross(s, f);
    glm::mat4 view(1.0f);
    view[0][0] = s.x;
    view[1][0] = s.y;
    view[2][0] = s.z;
    view[0][1] = u.x;
    view[1][1] = u.y;
    view[2][1] = u.z;
    view[0][2] = -f.x;
    view[1][2] = -f.y;
    view[2][2] = -f.z;
    view[3][0] = -glm::dot(s, eye);
    view[3][1] = -glm::dot(u, eye);
    view[3][2] = glm::dot(f, eye);
    graph.value.transform = view;
}

bool Scene::addObject(std::string name, DisplayObject object) {
    return objects.try_emplace(std::move(name), std::move(object)).second;
}

void Scene::addLight(Light light) {
    lights.push_back(light);
}

// ---- the frame

void Scene::draw(rendo::Renderer& renderer, double time) {
    renderer.render(drawFrame(time));
}

std::vector<rendo::DrawCommand> Scene::drawFrame(double time) {
    const rendo::FrameBuffer target = firstPassFrameBuffer();
    const bool seenOnly = frameStyle == FrameStyle::SeenPixels;
    std::vector<rendo::DrawCommand> commands;
    // Drawing only what is seen, the later passes' targets are not cleared: each is covered by its pass
    // (within the picture's rows) before anything reads it.
    const std::size_t cleared = seenOnly ? 1 : postPasses.size();
    for (std::size_t i = 0; i < cleared; ++i) {
        rendo::DrawCommand clear;
        clear.clear = true;
        clear.frameBuffer = postPasses[i].frameBuffer;
        clear.area = drawArea();
        commands.push_back(std::move(clear));
    }
    const auto backdrop = [&] { commands.push_back(background ? drawBackground(time) : drawSkybox()); };
    if (!seenOnly) {
        backdrop();
    }

    // The items keep the walk's order: sorted nearest first, two items whose surfaces touch (a burger's
    // stacked layers) can swap which of them a pixel at exactly equal depth shows.
    const glm::mat4 view = graph.value.transform;
    graph.visit([&](Node* parent, Node* node) {
        DisplayListItem& item = node->value;
        // The walk reports a parent before its children, so the parent's world transform is already current.
        item.worldTransform =
            parent != nullptr ? parent->value.worldTransform * item.transform : item.transform;
        if (!item.name.empty() && item.visible) {
            commands.push_back(drawDisplayItem(view, item, target, time));
        }
    });
    // At the far plane, after the items: only what none of them covered is shaded.
    if (seenOnly) {
        backdrop();
    }

    // Drawing only what is seen, the window is cleared only where the last pass leaves it, the letterbox's
    // bars, and only its colour: the passes test depth with GL_ALWAYS, so nothing reads the window's depth.
    if (!seenOnly || pictureRows) {
        rendo::DrawCommand clearWindow;
        clearWindow.clear = true;
        clearWindow.clearDepth = !seenOnly;
        if (seenOnly) {
            // The last pass covers the picture's rows only; the letterbox's bars are black.
            clearWindow.clearColor = glm::vec3(0.0f);
        }
        commands.push_back(std::move(clearWindow));
    }
    for (auto& command : drawPostprocess()) {
        commands.push_back(std::move(command));
    }
    return commands;
}

void Scene::setPictureRows(std::pair<int, int> rows) {
    pictureRows = rows;
}

void Scene::setFrameStyle(rendo::Renderer& renderer, FrameStyle style) {
    frameStyle = style;
    // The first pass's target keeps its depth buffer in either style: the items are depth tested there.
    for (std::size_t i = 1; i < postPasses.size(); ++i) {
        PostProcessing::Pass& pass = postPasses[i];
        const bool depth = style == FrameStyle::Complete;
        if (pass.renderBuffer.isValid() == depth) {
            continue;
        }
        if (sharedTargets) {
            // A lent target's depth buffer is other scenes' too: the pass is lent another target instead,
            // before the old one goes back, so that it cannot be the old one.
            const RenderTarget lent =
                sharedTargets->lend(renderer, resolution, rendo::TextureFormat::RGB16F, depth, heldTargets());
            sharedTargets->giveBack(renderer, pass.frameBuffer);
            pass.texture = lent.texture;
            pass.renderBuffer = lent.depth;
            pass.frameBuffer = lent.frameBuffer;
        } else if (!depth) {
            // Detached first: a render buffer deleted while attached to a frame buffer that is not bound
            // lives on as that attachment.
            renderer.framebufferRenderbuffer(pass.frameBuffer, rendo::RenderBuffer());
            renderer.deleteRenderBuffer(pass.renderBuffer);
        } else {
            pass.renderBuffer = renderer.createRenderBuffer2d(resolution.first, resolution.second);
            renderer.framebufferRenderbuffer(pass.frameBuffer, pass.renderBuffer);
        }
    }
}

rendo::TargetArea Scene::drawArea() const {
    // Three rows either side: a pass's linear filtering reads the row next to the ones it keeps, and a
    // sample that falls a little off a texel's centre must find there what it always found.
    return seenRowsArea(3);
}

rendo::TargetArea Scene::windowArea() const {
    // The window may be larger than the picture (a render scale below 1): a window row outside the
    // picture's rows less one on each side samples black rows only, which the black clear matches.
    return seenRowsArea(1);
}

rendo::TargetArea Scene::seenRowsArea(int margin) const {
    rendo::TargetArea area;
    if (frameStyle == FrameStyle::SeenPixels && pictureRows) {
        const int height = resolution.second;
        area.bottom =
            static_cast<float>(std::max(0, pictureRows->first - margin)) / static_cast<float>(height);
        area.top =
            static_cast<float>(std::min(height, pictureRows->second + margin)) / static_cast<float>(height);
    }
    return area;
}

rendo::DrawCommand Scene::drawDisplayItem(glm::mat4 const& worldToView, DisplayListItem const& item,
                                          rendo::FrameBuffer const& target, double time) {
    const DisplayObject& object = objects.at(item.name);
    Material* material = object.material ? object.material.get() : defaultMaterial.get();
    if (material == nullptr) {
        throw std::logic_error("sceno: scene drawn before init");
    }
    rendo::DrawCommand command;
    command.clear = false;
    command.depthWrite = true;
    command.textures[0] = object.colorTexture;
    command.textures[1] = object.normalTexture;
    command.textures[2] = object.emissivityTexture;
    command.vertexArray = object.vertexArray;
    command.frameBuffer = target;
    command.program = material->program;
    command.uniforms = material->getUniformCommands(worldToView, object, item, lights, time);
    command.uniformArrays = material->getUniformArrayCommands(object, item, lights, time);
    if (frameStyle != FrameStyle::SeenPixels) {
        return command;
    }
    if (material->lightCount.isValid()) {
        command.uniforms.emplace_back(material->lightCount,
                                      static_cast<int>(std::min(lights.size(), LitUniforms::lightsMax)));
    }
    // A mirroring transform turns the winding over, and its front faces would be culled: such a placement
    // is drawn whole.
    command.cullBackFaces =
        object.closed && glm::determinant(glm::mat3(item.worldTransform * object.modelTransform)) > 0.0f;
    const rendo::TargetArea picture = drawArea();
    const rendo::TargetArea& own = object.screenArea;
    command.area = {std::max(picture.left, own.left), std::max(picture.bottom, own.bottom),
                    std::min(picture.right, own.right), std::min(picture.top, own.top)};
    return command;
}

rendo::FrameBuffer const& Scene::firstPassFrameBuffer() const {
    // Everything before the chain is drawn into the first pass's target; without one there is nowhere to
    // draw.
    if (postPasses.empty()) {
        throw std::logic_error("sceno: scene drawn without a post-processing pass");
    }
    return postPasses.front().frameBuffer;
}

// ---- post-processing

PostProcessing::Pass Scene::createPostPass(rendo::Renderer& renderer, std::pair<int, int> const& size,
                                           char const* fragmentSource, bool depthBuffer) {
    return postPassOn(renderer, createRenderTarget(renderer, size, rendo::TextureFormat::RGB16F, depthBuffer),
                      fragmentSource);
}

PostProcessing::Pass Scene::makePostPass(rendo::Renderer& renderer, char const* fragmentSource, bool depth) {
    if (!sharedTargets) {
        return createPostPass(renderer, resolution, fragmentSource, depth);
    }
    const RenderTarget lent =
        sharedTargets->lend(renderer, resolution, rendo::TextureFormat::RGB16F, depth, heldTargets());
    try {
        return postPassOn(renderer, lent, fragmentSource);
    } catch (...) {
        sharedTargets->giveBack(renderer, lent.frameBuffer);
        throw;
    }
}

void Scene::releaseTarget(rendo::Renderer& renderer, PostProcessing::Pass& pass) {
    if (sharedTargets) {
        sharedTargets->giveBack(renderer, pass.frameBuffer);
    } else {
        RenderTarget own = targetOf(pass);
        deleteRenderTarget(renderer, own);
    }
    pass.texture = rendo::Texture();
    pass.renderBuffer = rendo::RenderBuffer();
    pass.frameBuffer = rendo::FrameBuffer();
}

std::vector<rendo::FrameBuffer> Scene::heldTargets() const {
    std::vector<rendo::FrameBuffer> held;
    for (const PostProcessing::Pass& pass : postPasses) {
        held.push_back(pass.frameBuffer);
    }
    if (downsample.program.isValid()) {
        held.push_back(downsample.frameBuffer);
    }
    return held;
}

void Scene::setSettings(rendo::Renderer& renderer, SceneSettings const& settings) {
    if (settings.targets != sharedTargets && !heldTargets().empty()) {
        throw std::logic_error("sceno: render targets given to a scene that holds passes");
    }
    sharedTargets = settings.targets;
    sharedTextures = settings.textures;
    setFrameStyle(renderer, settings.frameStyle);
}

void Scene::addPostPass(rendo::Renderer& renderer, char const* fragmentSource,
                        PostProcessing::Inputs inputs) {
    // The scene draws into the first pass's target with depth; the passes themselves write none.
    PostProcessing::Pass pass =
        makePostPass(renderer, fragmentSource, postPasses.empty() || frameStyle == FrameStyle::Complete);
    pass.fboUniform = renderer.getUniform(pass.program, "fbo");
    pass.firstPassUniform = renderer.getUniform(pass.program, "fbo_original");
    for (std::size_t slot = 0; slot < inputs.size(); ++slot) {
        pass.inputs[slot].first = renderer.getUniform(pass.program, inputs[slot].first);
        pass.inputs[slot].second = inputs[slot].second;
    }
    postPasses.push_back(std::move(pass));
}

void Scene::resetPostPasses() {
    postPasses.clear();
}

void Scene::resetPostPasses(rendo::Renderer& renderer) {
    // Extra inputs are the caller's textures, not the chain's: they stay.
    for (PostProcessing::Pass& pass : postPasses) {
        releaseTarget(renderer, pass);
        renderer.deleteProgram(pass.program);
    }
    postPasses.clear();
}

std::vector<rendo::DrawCommand> Scene::drawPostprocess() {
    std::vector<rendo::DrawCommand> commands;
    for (std::size_t i = 0; i < postPasses.size(); ++i) {
        const PostProcessing::Pass& pass = postPasses[i];
        rendo::DrawCommand command;
        command.uniforms.emplace_back(pass.resolutionUniform, toVec2(resolution));
        command.uniforms.emplace_back(pass.fboUniform, 0);
        command.uniforms.emplace_back(pass.firstPassUniform, 1);
        for (std::size_t slot = 0; slot < pass.inputs.size(); ++slot) {
            if (pass.inputs[slot].first.isValid()) {
                command.uniforms.emplace_back(pass.inputs[slot].first, static_cast<int>(slot) + 2);
            }
        }
        command.vertexArray = screenTriangle;
        command.program = pass.program;
        if (frameStyle == FrameStyle::SeenPixels) {
            command.depthTest = rendo::DepthTest::Always;
        }
        command.area = i + 1 < postPasses.size() ? drawArea() : windowArea();
        command.textures[0] = pass.texture;
        command.textures[1] = postPasses.front().texture;
        for (std::size_t slot = 0; slot < pass.inputs.size(); ++slot) {
            command.textures[2 + slot] = pass.inputs[slot].second;
        }
        // The last pass leaves the frame buffer invalid: it writes the window, unless a downsample does.
        if (i + 1 < postPasses.size()) {
            command.frameBuffer = postPasses[i + 1].frameBuffer;
        } else if (downsample.program.isValid()) {
            command.frameBuffer = downsample.frameBuffer;
            command.area = drawArea();
        }
        commands.push_back(std::move(command));
    }
    if (downsample.program.isValid()) {
        rendo::DrawCommand command;
        command.uniforms.emplace_back(downsample.resolutionUniform, toVec2(resolution));
        command.uniforms.emplace_back(downsampleOutputUniform, toVec2(outputResolution));
        command.uniforms.emplace_back(downsample.fboUniform, 0);
        command.vertexArray = screenTriangle;
        command.program = downsample.program;
        if (frameStyle == FrameStyle::SeenPixels) {
            command.depthTest = rendo::DepthTest::Always;
        }
        // The window's rows that read the picture's: an output row on the edge of that area reads at most
        // two source rows beyond it (a footprint is at most two rows high), within the three that drawArea
        // keeps either side.
        command.area = windowArea();
        command.textures[0] = downsample.texture;
        commands.push_back(std::move(command));
    }
    return commands;
}

void Scene::setOutputResolution(rendo::Renderer& renderer, std::pair<int, int> output) {
    deleteDownsample(renderer);
    if (output.first >= resolution.first || output.second >= resolution.second) {
        return;
    }
    outputResolution = output;
    downsample = makePostPass(renderer, shader_downsample, false);
    downsample.fboUniform = renderer.getUniform(downsample.program, "fbo");
    downsampleOutputUniform = renderer.getUniform(downsample.program, "output_resolution");
}

std::optional<std::pair<int, int>> Scene::getDownsampleResolution() const {
    if (!downsample.program.isValid()) {
        return std::nullopt;
    }
    return outputResolution;
}

void Scene::deleteDownsample(rendo::Renderer& renderer) {
    if (!downsample.program.isValid()) {
        return;
    }
    releaseTarget(renderer, downsample);
    renderer.deleteProgram(downsample.program);
    downsample = PostProcessing::Pass();
    downsampleOutputUniform = rendo::Uniform();
    outputResolution = {0, 0};
}

// ---- giving the GL objects back

void Scene::deleteGpuObjects(rendo::Renderer& renderer) {
    DistinctHandles<rendo::ShaderProgram> programs;
    DistinctHandles<rendo::VertexArray> vertexArrays;
    DistinctHandles<rendo::Texture> textures;
    DistinctHandles<rendo::RenderBuffer> renderBuffers;
    DistinctHandles<rendo::FrameBuffer> frameBuffers;
    // Not the scene's to delete: the targets lent to it, which go back to their set, and the textures a
    // shared set holds.
    std::vector<PostProcessing::Pass*> lent;
    if (sharedTargets) {
        for (PostProcessing::Pass& pass : postPasses) {
            lent.push_back(&pass);
        }
        if (downsample.program.isValid()) {
            lent.push_back(&downsample);
        }
    }
    const auto addOwnTexture = [&](rendo::Texture const& texture) {
        const auto isLent = [&](PostProcessing::Pass const* pass) {
            return pass->texture.get() == texture.get();
        };
        if (!(sharedTextures && sharedTextures->holds(texture)) &&
            std::none_of(lent.begin(), lent.end(), isLent)) {
            textures.add(texture);
        }
    };
    // Everything is gathered before anything is deleted, so that a handle held in two places (an object
    // showing a pass's texture, say) is deleted once.
    for (const auto& entry : objects) {
        const DisplayObject& object = entry.second;
        vertexArrays.add(object.vertexArray);
        addOwnTexture(object.colorTexture);
        addOwnTexture(object.normalTexture);
        addOwnTexture(object.emissivityTexture);
        if (object.material) {
            programs.add(object.material->program);
        }
    }
    if (defaultMaterial) {
        programs.add(defaultMaterial->program);
    }
    if (background) {
        programs.add(background->program);
    }
    programs.add(skyboxProgram);
    addOwnTexture(skyboxTexture);
    vertexArrays.add(screenTriangle);
    vertexArrays.add(skyboxVertexArray);
    // Extra inputs are the caller's textures, as for resetPostPasses.
    const auto addPass = [&](PostProcessing::Pass const& pass) {
        programs.add(pass.program);
        if (!sharedTargets) {
            textures.add(pass.texture);
            renderBuffers.add(pass.renderBuffer);
            frameBuffers.add(pass.frameBuffer);
        }
    };
    for (const PostProcessing::Pass& pass : postPasses) {
        addPass(pass);
    }
    if (downsample.program.isValid()) {
        addPass(downsample);
    }
    for (PostProcessing::Pass* pass : lent) {
        sharedTargets->giveBack(renderer, pass->frameBuffer);
    }

    // Frame buffers before what is attached to them, so no deleted attachment is ever left on a live one.
    frameBuffers.deleteEach(renderer, &rendo::Renderer::deleteFrameBuffer);
    renderBuffers.deleteEach(renderer, &rendo::Renderer::deleteRenderBuffer);
    textures.deleteEach(renderer, &rendo::Renderer::deleteTexture);
    vertexArrays.deleteEach(renderer, &rendo::Renderer::deleteVertexArray);
    programs.deleteEach(renderer, &rendo::Renderer::deleteProgram);

    objects.clear();
    postPasses.clear();
    downsample = PostProcessing::Pass();
    downsampleOutputUniform = rendo::Uniform();
    background.reset();
    defaultMaterial.reset();
    screenTriangle = rendo::VertexArray();
    skyboxVertexArray = rendo::VertexArray();
    skyboxTexture = rendo::Texture();
    skyboxProgram = rendo::ShaderProgram();
}

// ---- skybox and background

void Scene::initSkybox(rendo::Renderer& renderer) {
    skyboxVertexArray = renderer.createIndexedBuffer(skyboxPositions, std::size(skyboxPositions),
                                                     skyboxIndices, std::size(skyboxIndices), nullptr, 0,
                                                     nullptr, 0, nullptr, 0, nullptr, 0);
    skyboxProgram = buildProgram(renderer, skybox_vert_src, skybox_frag_src, nullptr);
    skyboxProjection = renderer.getUniform(skyboxProgram, "projection");
    skyboxTextured = renderer.getUniform(skyboxProgram, "textured");
    skyboxBackgroundColor = renderer.getUniform(skyboxProgram, "background_color");
}

void Scene::setSkyboxColor(glm::vec3 color) {
    skyboxColor = color;
}

void Scene::setSkyboxTexture(rendo::Texture cubemap) {
    skyboxTexture = cubemap;
}

rendo::DrawCommand Scene::drawSkybox() {
    const glm::mat4 projectionMatrix = matPerspective(2.0943952f, aspect, 1.0f, 20.0f);
    // Only the view's rotation: the camera stays at the cube's centre, so the sky turns but never comes
    // nearer.
    const glm::mat4 rotation = glm::mat4_cast(decompose(graph.value.transform).orientation);
    rendo::DrawCommand command;
    command.clear = false;
    command.depthWrite = false;
    command.vertexArray = skyboxVertexArray;
    command.program = skyboxProgram;
    command.textures[0] = skyboxTexture;
    command.frameBuffer = firstPassFrameBuffer();
    if (frameStyle == FrameStyle::SeenPixels) {
        command.depthTest = rendo::DepthTest::Far;
    }
    command.area = drawArea();
    command.uniforms.emplace_back(skyboxProjection, projectionMatrix * rotation);
    command.uniforms.emplace_back(skyboxTextured, skyboxTexture.isValid());
    command.uniforms.emplace_back(skyboxBackgroundColor, skyboxColor);
    return command;
}

void Scene::setBackground(rendo::Renderer& renderer, char const* fragmentSource) {
    setBackground(renderer, fragmentSource, {});
}

void Scene::setBackground(rendo::Renderer& renderer, char const* fragmentSource,
                          NamedUniformValues const& values) {
    // Built aside and swapped in only once linked, so a failed build keeps the previous background.
    auto replacement = std::make_unique<Background>();
    replacement->program = buildProgram(renderer, post_vert_src, fragmentSource, nullptr);
    replacement->resolutionUniform = renderer.getUniform(replacement->program, "resolution");
    replacement->timeUniform = renderer.getUniform(replacement->program, "time");
    for (const auto& [name, value] : values) {
        replacement->values.emplace_back(renderer.getUniform(replacement->program, name), value);
    }
    if (background) {
        renderer.deleteProgram(background->program);
    }
    background = std::move(replacement);
}

rendo::DrawCommand Scene::drawBackground(double time) {
    if (!background) {
        throw std::logic_error("sceno: scene has no background");
    }
    rendo::DrawCommand command;
    command.clear = false;
    command.depthWrite = false;
    command.vertexArray = screenTriangle;
    command.program = background->program;
    command.frameBuffer = firstPassFrameBuffer();
    if (frameStyle == FrameStyle::SeenPixels) {
        command.depthTest = rendo::DepthTest::Far;
    }
    command.area = drawArea();
    command.uniforms.emplace_back(background->resolutionUniform, toVec2(resolution));
    command.uniforms.emplace_back(background->timeUniform, static_cast<float>(time));
    command.uniforms.insert(command.uniforms.end(), background->values.begin(), background->values.end());
    return command;
}

}  // namespace sceno
