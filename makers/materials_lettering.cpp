#include "materials_lettering.h"

#include <cmath>

#include "text_setter.h"

namespace paint {

namespace {

// Bebas Neue's capitals stand 0.7 of its em: the painters size their lines by the em.
constexpr float capitalsPerEm = 0.7f;

::TextStyle setterStyle(TextStyle const& style) {
    ::TextStyle set;
    set.capHeight = style.size * capitalsPerEm;
    set.tracking = style.tracking;
    set.outline = style.outline;
    return set;
}

}  // namespace

struct Lettering::Font {
    TextSetter setter;
};

Lettering::Lettering() : font(std::make_unique<Font>()) {}

Lettering::~Lettering() = default;

float Lettering::width(std::string_view text, TextStyle const& style) {
    return font->setter.measure(text, setterStyle(style));
}

void Lettering::draw(Canvas& canvas, std::string_view text, glm::vec2 centre, TextStyle const& style) {
    const ::TextStyle set = setterStyle(style);
    Coverage fill(canvas.width, canvas.height);
    Coverage ring(canvas.width, canvas.height);
    const bool outlined = style.outline > 0.0f;
    font->setter.draw(text, set, centre.x - font->setter.measure(text, set) * 0.5f, centre.y, fill,
                      outlined ? &ring : nullptr);
    // The outline first, the letters over it, each blended by its coverage.
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        Colour& pixel = canvas.pixels[i];
        if (outlined && ring.value[i] > 0) {
            pixel = glm::mix(pixel, style.outlineColour, float(ring.value[i]) / 255.0f);
        }
        if (fill.value[i] > 0) {
            pixel = glm::mix(pixel, style.colour, float(fill.value[i]) / 255.0f);
        }
    }
}

}  // namespace paint
