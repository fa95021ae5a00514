/*
 * Blends the canvas's picture over the scene's in one full-screen draw. The constructor builds the
 * program, triangle and a placeholder texture; upload replaces the texture's contents when the
 * canvas has changed, and composite only fills in a command with the handles, drawing nothing
 * itself.
 */
#include "overlay_pass.h"

#include <iterator>

#include "full-screen-pass.h"

namespace overlay {

namespace {

// Texel fetches rather than filtered reads: the scene's texels come through to the level whatever filter its
// texture has. A fragment's centre lies half a texel inside its texel, so the truncation never lands on a
// neighbour. texcoord is the window position, 0 to 1 from the bottom-left corner (full-screen-pass.h).
constexpr char fragmentSource[] = R"glsl(#version 450 core
layout(binding = 0) uniform sampler2D scenePicture;
layout(binding = 1) uniform sampler2D overlay;
in vec2 texcoord;
out vec4 colour;

ivec2 texelAt(sampler2D picture, vec2 position) {
    ivec2 size = textureSize(picture, 0);
    return clamp(ivec2(position * vec2(size)), ivec2(0), size - 1);
}

void main() {
    vec3 scene = texelFetch(scenePicture, texelAt(scenePicture, texcoord), 0).rgb;
    // The canvas is uploaded top row first, so its row 0 is at t = 0 and must meet the window's top.
    vec4 over = texelFetch(overlay, texelAt(overlay, vec2(texcoord.x, 1.0 - texcoord.y)), 0);
    colour = vec4(over.rgb * over.a + scene * (1.0 - over.a), 1.0);
}
)glsl";

constexpr std::uint8_t transparentPixel[4] = {0, 0, 0, 0};

}  // namespace

OverlayPass::OverlayPass(rendo::Renderer& renderer) : renderer(renderer) {
    vertexShader = renderer.createShader(rendo::Shader::Vertex, rendo::fullScreenVertexSource);
    fragmentShader = renderer.createShader(rendo::Shader::Fragment, fragmentSource);
    program = renderer.createProgram(vertexShader, fragmentShader, nullptr);
    triangle = renderer.createIndexedBuffer(
        rendo::fullScreenTrianglePositions, std::size(rendo::fullScreenTrianglePositions),
        rendo::fullScreenTriangleIndices, std::size(rendo::fullScreenTriangleIndices), nullptr, 0, nullptr, 0,
        nullptr, 0, nullptr, 0);
    // One transparent pixel stands in until the first upload: with alpha 0 the shader's blend
    // reduces to the scene colour, so composite can be used at once.
    overlayTexture = renderer.createTexture2d(rendo::TextureFormat::RGBA8, 1, 1);
    renderer.uploadTexture2dRGBA(overlayTexture, 1, 1, transparentPixel);
}

OverlayPass::~OverlayPass() {
    renderer.deleteTexture(overlayTexture);
    renderer.deleteVertexArray(triangle);
    renderer.deleteProgram(program);
    renderer.deleteShader(fragmentShader);
    renderer.deleteShader(vertexShader);
}

bool OverlayPass::upload(const TextCanvas& canvas) {
    // Both parts are compared because each canvas counts its own revisions, so two canvases can
    // hold the same number with different pixels. The null initial pointer makes the first call
    // send.
    if (&canvas == lastCanvas && canvas.getRevision() == lastRevision) {
        return false;
    }
    if (canvas.getWidth() == 0 || canvas.getHeight() == 0) {
        // An empty canvas must still replace the picture sent before it, or the old overlay would
        // stay in view.
        renderer.uploadTexture2dRGBA(overlayTexture, 1, 1, transparentPixel);
    } else {
        renderer.uploadTexture2dRGBA(overlayTexture, canvas.getWidth(), canvas.getHeight(),
                                     canvas.getPixels().data());
    }
    // Recorded only after the upload has returned, so if it throws, the next call tries again.
    lastCanvas = &canvas;
    lastRevision = canvas.getRevision();
    return true;
}

rendo::DrawCommand OverlayPass::composite(rendo::Texture scenePicture) const {
    rendo::DrawCommand command;
    command.vertexArray = triangle;
    command.program = program;
    // The slots must match the bindings in the fragment shader: 0 for the scene, 1 for the
    // overlay.
    command.textures[0] = scenePicture;
    command.textures[1] = overlayTexture;
    return command;
}

}  // namespace overlay
