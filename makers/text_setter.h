// Sets lines of the show's words in its one display face, Bebas Neue Bold: HarfBuzz shapes the line (with
// the face's kerning), FreeType rasterises each glyph, antialiased, as coverage (0 to 255) into a caller's
// canvas, optionally with a stroked outline into a second canvas. Colours and the picture itself are the
// painters' business (text_pictures.h); this unit only knows where the ink of the letters falls.
//
// Make one TextSetter per painter call (it owns a FreeType library and the face, and is not shared between
// threads), then measure and draw lines in any order. Canvases are the caller's. Results depend only on the
// arguments: no hinting, no cache, no threads. A missing face file throws std::runtime_error
// "cannot open the display face PATH"; a character the face lacks throws std::invalid_argument
// "the display face has no glyph for LINE".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// FreeType's handles, kept opaque here so that users of the setter need not see FreeType.
struct FT_LibraryRec_;
struct FT_FaceRec_;

// One channel of coverage, rows top to bottom. A wrapping canvas takes ink that falls off one edge in at
// the opposite one, for pictures that a shader samples repeated (a scroller band).
struct Coverage {
    int width = 0;
    int height = 0;
    bool wrap = false;
    std::vector<std::uint8_t> value;  // width x height

    Coverage(int width, int height, bool wrap = false);
    std::uint8_t at(int x, int y) const {
        return value[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// The coverage blurred by two box passes each way, `halfWidth` texels either side of each texel: a hard edge
// becomes a ramp about 2 x halfWidth texels wide whose middle stays where the edge was. A wrapping canvas
// blurs across its edges; one that does not wrap takes nothing from beyond them.
Coverage softened(Coverage const& coverage, int halfWidth);

struct TextStyle {
    // Height of the capital letters, in canvas pixels (before the stretch).
    float capHeight = 100.0f;
    // Vertical scale applied to the set letters, for pictures a shader shows squeezed (the scroller's
    // square image across a wide screen): 1 keeps the face's proportions.
    float stretch = 1.0f;
    // Extra space after every letter, in pixels.
    float tracking = 0.0f;
    // Width of the outline around each letter, in pixels before the stretch (0: no outline).
    float outline = 0.0f;
};

class TextSetter {
  public:
    TextSetter();
    ~TextSetter();
    TextSetter(TextSetter const&) = delete;
    TextSetter& operator=(TextSetter const&) = delete;

    // The advance width of the line, in pixels (the pen's travel, tracking included).
    float measure(std::string_view line, TextStyle const& style) const;

    // Draws the line with the left end of its baseline at (x, baseline) in canvas pixels. Letter ink goes
    // into `fill` (the larger coverage wins where letters overlap); with an outline in the style and an
    // `outline` canvas, the outline ring, a band of the outline's width on both sides of each letter's
    // edge, goes there. Ink outside a canvas that does not wrap is dropped.
    void draw(std::string_view line, TextStyle const& style, float x, float baseline, Coverage& fill,
              Coverage* outline = nullptr) const;

  private:
    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
};
