#include "text_overlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

std::string glslFloat(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string written(text, end);
    // A GLSL float literal needs a point or an exponent; "0" would be an int.
    if (written.find_first_of(".e") == std::string::npos) {
        written += ".0";
    }
    return written;
}

std::string glslVec2(glm::vec2 v) {
    return "vec2(" + glslFloat(v.x) + ", " + glslFloat(v.y) + ")";
}

std::string glslVec3(glm::vec3 v) {
    return "vec3(" + glslFloat(v.x) + ", " + glslFloat(v.y) + ", " + glslFloat(v.z) + ")";
}

}  // namespace

std::string textOverlayFragment(TextOverlay const& overlay) {
    const std::string ink = overlay.inkColor ? glslVec3(*overlay.inkColor) : "front";
    return std::string(R"glsl(#version 450
in vec2 position;
out vec4 outputColor;
uniform sampler2D tex_color;
uniform float time;
vec2 overlayCoordinate() {
)glsl") + overlay.coordinate +
           R"glsl(
}
void main() {
    vec2 p = overlayCoordinate();
    vec3 front = texture(tex_color, p).rgb;
    vec3 neighbour = texture(tex_color, p + )glsl" +
           glslVec2(overlay.edgeOffset) + R"glsl().rgb;
    if (front == vec3(0.0) && neighbour == vec3(0.0)) {
        discard;
    }
    vec3 color = front == vec3(0.0) ? )glsl" +
           glslVec3(overlay.edgeColor) + " : " + ink + R"glsl(;
    outputColor = vec4(pow(color, vec3(2.2)), 1.0);
}
)glsl";
}

rendo::TargetArea overlayArea(TextOverlay const& overlay, std::optional<std::pair<float, float>> inkRows,
                              int textureHeight, int height) {
    if (!overlay.textureRow) {
        return {};
    }
    if (!inkRows) {
        return {0.0f, 0.0f, 1.0f, 0.0f};
    }
    // A linear sample reads the texel row beyond the one it falls in, and the edge looks at its neighbour.
    const float margin = 2.0f / static_cast<float>(textureHeight) + std::abs(overlay.edgeOffset.y);
    const float low = inkRows->first - margin;
    const float high = inkRows->second + margin;
    int first = height;
    int last = -1;
    for (int row = 0; row < height; ++row) {
        // The clip height of the row's centre, where the rasterizer samples it.
        const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
        const float a = overlay.textureRow(y, -1.0f);
        const float b = overlay.textureRow(y, 1.0f);
        // Slack for the shader's own rounding.
        const float from = std::min(a, b) - 1e-3f;
        const float to = std::max(a, b) + 1e-3f;
        // The texture repeats: some copy [low + k, high + k] of the ink meets [from, to].
        if (std::ceil(from - high) + low <= to) {
            first = std::min(first, row);
            last = row;
        }
    }
    if (last < 0) {
        return {0.0f, 0.0f, 1.0f, 0.0f};
    }
    return {0.0f, static_cast<float>(first) / static_cast<float>(height), 1.0f,
            static_cast<float>(last + 1) / static_cast<float>(height)};
}
