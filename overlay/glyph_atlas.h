// The glyphs of one monospace font at one pixel size, set once by FreeType into an 8-bit coverage atlas, for
// the text of the edit overlay (overlay::TextCanvas draws from it).
//
// It covers the printable ASCII range (' ' to '~') and nothing else: the overlay shows times, scene names,
// key help and error lines, all ASCII. It does no shaping, kerning or line breaking; in a monospace font
// every glyph advances by the same width.
//
// Call order: make one at start-up (FreeType runs only in the constructor, and the font file is closed
// again before it returns); then only read it. It owns its pixels and nothing else; copies are independent.
//
// Errors: a missing font file throws std::runtime_error "font not found: PATH"; a file FreeType cannot read
// as a font, or a size it cannot set, throws std::runtime_error "cannot load font PATH: ..."; a pixel size
// below 1 throws std::invalid_argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace overlay {

struct GlyphAtlasSettings {
    // DejaVu Sans Mono, of Debian's fonts-dejavu-core (scripts/setup installs it).
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // The font's pixel size (its em square in pixels): 16 reads well over a show at window sizes from 640x360
    // to 1920x1080.
    int pixelSize = 16;
};

// Where one glyph's picture lies in the atlas and how it sits on the line, all in whole pixels.
struct Glyph {
    // Its rectangle in the atlas, top-left corner first; 0 x 0 for a glyph without ink (the space).
    int atlasX = 0;
    int atlasY = 0;
    int width = 0;
    int height = 0;
    // From the pen position on the baseline to the picture's left column and up to its top row.
    int bearingX = 0;
    int bearingY = 0;
    // How far the pen moves on.
    int advance = 0;
};

class GlyphAtlas {
  public:
    static constexpr char firstCharacter = ' ';
    static constexpr char lastCharacter = '~';

    explicit GlyphAtlas(const GlyphAtlasSettings& settings = {});

    // The glyph of c; any character outside the printable range gives the glyph of '?'.
    const Glyph& getGlyph(char c) const;

    // Line metrics in pixels: from the top of a line to its baseline, and from one line's top to the next.
    int getAscender() const { return ascender; }
    int getLineHeight() const { return lineHeight; }
    // The advance of every glyph (the font is monospace), so a text of n characters is n times this wide.
    int getAdvance() const { return advance; }
    int getPixelSize() const { return pixelSize; }

    // The atlas: width x height bytes of coverage (0 none, 255 full), rows top to bottom, no padding.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    std::uint8_t coverageAt(int x, int y) const { return coverage[static_cast<std::size_t>(y) * width + x]; }

  private:
    static constexpr int glyphCount = lastCharacter - firstCharacter + 1;

    int pixelSize = 0;
    int ascender = 0;
    int lineHeight = 0;
    int advance = 0;
    int width = 0;
    int height = 0;
    std::vector<Glyph> glyphs;
    std::vector<std::uint8_t> coverage;
};

}  // namespace overlay
