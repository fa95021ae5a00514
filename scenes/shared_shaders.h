// Shader sources shared by several scenes.
#pragma once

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

// The Credits scene calls the same text by this name.
inline constexpr const char* credits_vert = scroller_vert;

// Radial background of the Bottle scene: warm yellow in the middle fading to dark blue.
inline constexpr char background_frag[] = R"glsl(#version 450
uniform vec2 resolution;
uniform float time;
out vec4 outputColor;
void main() {
    vec2 p = gl_FragCoord.xy / resolution;
    p = p * 2.0 - 1.0;
    vec3 color = mix(vec3(0.865, 0.728, 0.562), vec3(0.056, 0.072, 0.132), length(p * 0.3));
    outputColor = vec4(pow(color, vec3(2.2)), 1.0);
}
)glsl";

// The same radial background in grey, for the Burger and Toilet scenes.
inline constexpr char background_grey_frag[] = R"glsl(#version 450
uniform vec2 resolution;
uniform float time;
out vec4 outputColor;
void main() {
    vec2 p = gl_FragCoord.xy / resolution;
    p = p * 2.0 - 1.0;
    vec3 color = mix(vec3(0.9, 0.9, 0.9), vec3(0.056, 0.072, 0.132), length(p * 0.3));
    outputColor = vec4(pow(color, vec3(2.2)), 1.0);
}
)glsl";
