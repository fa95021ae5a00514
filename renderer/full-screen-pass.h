// What every pass that draws over a whole target starts from (the scene graph's post passes and
// backgrounds, the edit overlay's composite): the one triangle that covers the clip-space square on its own,
// and the vertex stage that draws it and hands the fragment stage `texcoord`, 0 to 1 across the visible
// square with (0, 0) at the bottom-left corner as in the GL. A fragment stage of such a pass reads
// `in vec2 texcoord`.
//
// Plain constants, no GL: the user makes its own vertex array and program from them and deletes them.
#pragma once

namespace rendo {

// Positions (three floats a vertex) and indices for createIndexedBuffer: one triangle over the whole
// viewport, so no diagonal seam runs through the picture.
inline constexpr float fullScreenTrianglePositions[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
inline constexpr unsigned fullScreenTriangleIndices[] = {0, 1, 2};

// The vertex stage of that triangle; it reads the renderer's position attribute, location 0.
inline constexpr char fullScreenVertexSource[] = R"glsl(#version 330
layout(location = 0) in vec3 in_position;
out vec2 texcoord;

void main() {
    gl_Position = vec4(in_position, 1.0);
    texcoord = (in_position.xy + 1.0) * 0.5;
}
)glsl";

}  // namespace rendo
