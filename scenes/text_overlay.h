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

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "draw-command.h"

struct TextOverlay {
    // The GLSL body of `vec2 overlayCoordinate()`: statements that return the texture coordinate of the
    // fragment from `position` (its clip position, -1..1 with y up) and `time` (the draw time in seconds).
    const char* coordinate = "return position;";
    // From a texel to the neighbour whose ink makes it an edge, in texture units.
    glm::vec2 edgeOffset{0.0f};
    glm::vec3 edgeColor{0.0f};
    // Every ink texel's colour; none: the image's own.
    std::optional<glm::vec3> inkColor;
    // The texture row (t) that `coordinate` samples at clip height y while the scene's wave (the one sine or
    // cosine of the coordinate) stands at `wave`, from -1 to 1: the same arithmetic, so that the screen rows
    // the picture can reach are known before it is drawn. It must be linear in the wave. Empty: the picture
    // may reach every row.
    std::function<float(float y, float wave)> textureRow;
};

// The part of a picture `height` rows tall where the overlay can draw: the rows whose texture rows, at any
// wave, come within filtering and the edge offset of `inkRows` (texture rows from t = 0 to 1, as inkRows of
// scene_kit.h gives them, of a texture `textureHeight` texels tall, repeated in t). The whole picture when
// the overlay has no textureRow, nothing when the picture has no ink.
rendo::TargetArea overlayArea(TextOverlay const& overlay, std::optional<std::pair<float, float>> inkRows,
                              int textureHeight, int height);

// The fragment shader's source for `overlay`. The numbers are written as the shortest decimal that reads
// back as the same float, so the shader sees exactly the values given.
std::string textOverlayFragment(TextOverlay const& overlay);
