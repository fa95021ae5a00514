#include "overlay_pass.h"

#include <iterator>

namespace overlay {

namespace {

// One triangle over the whole viewport; the visible square gets window positions 0 to 1, (0, 0) at the
// bottom-left corner as in the GL.
constexpr float trianglePositions[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
constexpr unsigned triangleIndices[] = {0, 1, 2};

constexpr char vertexSource[] = R"glsl(#version 450 core
layout(location = 0) in vec3 in_position;
out vec2 windowPosition;

void main() {
    gl_Position = vec4(in_position, 1.0);
    windowPosition = (in_position.xy + 1.0) * 0.5;
}
)glsl";

// Texel fetches rather than filtered reads: the scene's texels come through to the level whatever filter its
// texture has. A fragment's centre lies half a texel inside its texel, so the truncation never lands on a
// neighbour.
constexpr char fragmentSource[] = R"glsl(#version 450 core
layout(binding = 0) uniform sampler2D scenePicture;
layout(binding = 1) uniform sampler2D overlay;
in vec2 windowPosition;
out vec4 colour;

ivec2 texelAt(sampler2D picture, vec2 position) {
    ivec2 size = textureSize(picture, 0);
    return clamp(ivec2(position * vec2(size)), ivec2(0), size - 1);
}

void main() {
    vec3 scene = texelFetch(scenePicture, texelAt(scenePicture, windowPosition), 0).rgb;
    // The canvas is uploaded top row first, so its row 0 is at t = 0 and must meet the window's top.
    vec4 over = texelFetch(overlay, texelAt(overlay, vec2(windowPosition.x, 1.0 - windowPosition.y)), 0);
    colour = vec4(over.rgb * over.a + scene * (1.0 - over.a), 1.0);
}
)glsl";

constexpr std::uint8_t transparentPixel[4] = {0, 0, 0, 0};

}  // namespace

OverlayPass::OverlayPass(rendo::Renderer& renderer) : renderer(renderer) {
    vertexShader = renderer.createShader(rendo::Shader::Vertex, vertexSource);
    fragmentShader = renderer.createShader(rendo::Shader::Fragment, fragmentSource);
    program = renderer.createProgram(vertexShader, fragmentShader, nullptr);
    triangle = renderer.createIndexedBuffer(trianglePositions, std::size(trianglePositions), triangleIndices,
                                            std::size(triangleIndices), nullptr, 0, nullptr, 0, nullptr, 0,
                                            nullptr, 0);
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
    if (&canvas == lastCanvas && canvas.getRevision() == lastRevision) {
        return false;
    }
    if (canvas.getWidth() == 0 || canvas.getHeight() == 0) {
        renderer.uploadTexture2dRGBA(overlayTexture, 1, 1, transparentPixel);
    } else {
        renderer.uploadTexture2dRGBA(overlayTexture, canvas.getWidth(), canvas.getHeight(),
                                     canvas.getPixels().data());
    }
    lastCanvas = &canvas;
    lastRevision = canvas.getRevision();
    return true;
}

rendo::DrawCommand OverlayPass::composite(rendo::Texture scenePicture) const {
    rendo::DrawCommand command;
    command.vertexArray = triangle;
    command.program = program;
    command.textures[0] = scenePicture;
    command.textures[1] = overlayTexture;
    return command;
}

}  // namespace overlay
