// The one fragment shader of the scenes' text overlays (Bottle, Burger, Toilet, People): the object's colour
// texture over the whole screen, placed by a wave of the scene's own. Black texels are holes, ink texels
// draw in the image's own colours or in one colour of the scene's, and a black texel whose neighbour at the
// scene's offset is ink draws the scene's edge colour: a shadow or an edge under the letters, so that they
// read over any backdrop. Every colour is given gamma-encoded and decoded in the shader.
//
// Call textOverlayFragment while a scene builds its overlay material (EffectMaterial, with the scroller
// vertex shader): the text it returns is that material's fragment source and may be dropped once the
// material is built. The shader reads "tex_color" (unit 0, its default) and "time".
#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

struct TextOverlay {
    // The GLSL body of `vec2 overlayCoordinate()`: statements that return the texture coordinate of the
    // fragment from `position` (its clip position, -1..1 with y up) and `time` (the draw time in seconds).
    const char* coordinate = "return position;";
    // From a texel to the neighbour whose ink makes it an edge, in texture units.
    glm::vec2 edgeOffset{0.0f};
    glm::vec3 edgeColor{0.0f};
    // Every ink texel's colour; none: the image's own.
    std::optional<glm::vec3> inkColor;
};

// The fragment shader's source for `overlay`. The numbers are written as the shortest decimal that reads
// back as the same float, so the shader sees exactly the values given.
std::string textOverlayFragment(TextOverlay const& overlay);
