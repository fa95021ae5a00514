// Shader sources shared by several scenes, with the backdrop colours that more than one scene uses.
#pragma once

#include <glm/vec3.hpp>

// The vertex shader of every full-screen effect material: positions pass through unchanged, so the
// full-screen triangle covers the viewport whatever node transform it is drawn with, and fragment shaders
// receive the clip position in -1..1 as `position`.
inline constexpr char scroller_vert[] = R"glsl(#version 330
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec2 in_uv;
out vec2 position;
void main() {
    gl_Position = vec4(in_position, 1.0);
    position = gl_Position.xy;
}
)glsl";

// The radial backdrop of the Bottle, Burger, Toilet and People scenes, installed with setBackground and the
// scene's two colours as named values: "inner_color" at the middle of the screen, mixed towards "outer_color"
// by 0.3 at the middle of each edge. The colours are given gamma-encoded and decoded here.
inline constexpr char background_frag[] = R"glsl(#version 450
uniform vec2 resolution;
uniform float time;
uniform vec3 inner_color;
uniform vec3 outer_color;
out vec4 outputColor;
void main() {
    vec2 p = gl_FragCoord.xy / resolution;
    p = p * 2.0 - 1.0;
    vec3 color = mix(inner_color, outer_color, length(p * 0.3));
    outputColor = vec4(pow(color, vec3(2.2)), 1.0);
}
)glsl";

// The dark blue that the Bottle, Burger and Toilet backdrops fade to, and the grey of the Burger and Toilet
// backdrops' middle.
inline constexpr glm::vec3 backdrop_blue(0.056f, 0.072f, 0.132f);
inline constexpr glm::vec3 backdrop_grey(0.9f, 0.9f, 0.9f);
