// The edit overlay's picture: an RGBA8 image the size of the window, on which the edit mode lays translucent
// panels, lines of text and the strip of sections with its playhead, all on the CPU. overlay::OverlayPass
// uploads it and lays it over the scene; nothing here needs a GL context, so it is tested as plain data.
//
// Pixels hold straight (not premultiplied) alpha: 0 is transparent, where the scene shows through unchanged.
// Every draw blends "over" what is there already, so text drawn on a panel sits on the panel. Coordinates
// are pixels with (0, 0) the top-left corner and y counting down; whatever falls outside is clipped.
//
// Call order: make one at the window's size with the atlas; when the text changes, clear and draw it all
// again (panels first, then text); resize when the window does (that clears too), and give it an atlas of
// another size when the text should grow or shrink with the window. The revision counts the changes, so
// the pass uploads only a picture it has not uploaded yet.
//
// Ownership: the canvas borrows the atlas, which must outlive it (or its replacement by setAtlas), and owns
// its pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glyph_atlas.h"

namespace overlay {

// 8-bit colour with straight alpha.
struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Colour&) const = default;
};

class TextCanvas {
  public:
    // width x height pixels, all transparent; a size below 0 counts as 0.
    TextCanvas(const GlyphAtlas& atlas, int width, int height);

    // The new size, all transparent.
    void resize(int width, int height);
    // Every pixel transparent.
    void clear();
    // Draws text from `atlas` from now on (a font size for another window size); the pixels stay.
    void setAtlas(const GlyphAtlas& newAtlas);

    // Blends colour over the rectangle whose top-left corner is (x, y).
    void fillRect(int x, int y, int width, int height, Colour colour);
    // Blends colour over the pixels of the line from (x0, y0) to (x1, y1), both ends included, `thickness`
    // pixels thick (grown down and to the right).
    void drawLine(int x0, int y0, int x1, int y1, Colour colour, int thickness = 1);
    // Blends the glyphs of text in colour, each pixel's alpha scaled by the glyph's coverage, the line's top
    // at y and its first pen position at x; '\n' starts a new line at x, one line height down. A character
    // outside printable ASCII shows as '?'. Returns the pen's x after the last character.
    int drawText(int x, int y, std::string_view text, Colour colour);

    // The width in pixels of the longest line of text, and one line's height, for laying out panels.
    int textWidth(std::string_view text) const;
    int getLineHeight() const { return atlas->getLineHeight(); }
    int getAdvance() const { return atlas->getAdvance(); }
    // `text` broken into lines at most maxWidth pixels wide: at spaces where a line has one, else inside a
    // word; '\n' breaks too. Always at least one character a line, so a very narrow width still makes
    // progress. Empty text gives one empty line.
    std::vector<std::string> wrapText(std::string_view text, int maxWidth) const;
    // `text` cut to at most maxWidth pixels, its last kept character a '~' when anything was cut; empty
    // when not even that fits.
    std::string fitText(std::string_view text, int maxWidth) const;

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The pixel in column x of row y, rows counted from the top.
    Colour at(int x, int y) const;
    // width * height * 4 bytes, R, G, B, A, rows top to bottom, no padding.
    const std::vector<std::uint8_t>& getPixels() const { return rgba; }
    // Goes up by one with every call that changes (or may change) the pixels.
    std::uint64_t getRevision() const { return revision; }

  private:
    void blend(int x, int y, Colour colour, int alpha);

    const GlyphAtlas* atlas;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t revision = 0;
};

}  // namespace overlay
