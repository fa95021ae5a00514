// Lettering for the painted materials (the beer label, the burger box, the television's test card): a line
// of text in the show's display face, set by the show's one text setter (text_setter.h: HarfBuzz and
// FreeType) and blended in colour onto a paint::Canvas.
//
// Not a layout engine: one line, no wrapping, left-to-right Latin text only.
//
// Use: make a Lettering (it opens the font and owns it until destroyed; one per painter, as painters run on
// several threads), then measure or draw lines.
#pragma once

#include <memory>
#include <string_view>

#include "materials_kit.h"

namespace paint {

struct TextStyle {
    float size = 100.0f;         // the em size in pixels (capitals are about 0.7 of it)
    Colour colour{1.0f};         // the letters
    float outline = 0.0f;        // width in pixels of a band around the letters, 0 for none
    Colour outlineColour{0.0f};  // its colour
    float tracking = 0.0f;       // extra space after each letter, in pixels
};

class Lettering {
  public:
    // Throws as TextSetter does when the face is missing.
    Lettering();
    ~Lettering();
    Lettering(Lettering const&) = delete;
    Lettering& operator=(Lettering const&) = delete;

    // The advance width of the line in pixels.
    float width(std::string_view text, TextStyle const& style);

    // Paints the line centred on `centre.x` with its baseline at `centre.y` (pixels of the canvas), blending
    // by the glyphs' coverage.
    void draw(Canvas& canvas, std::string_view text, glm::vec2 centre, TextStyle const& style);

  private:
    struct Font;
    std::unique_ptr<Font> font;
};

}  // namespace paint
