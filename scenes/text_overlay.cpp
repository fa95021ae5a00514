#include "text_overlay.h"

#include <charconv>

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
