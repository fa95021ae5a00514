// The edit overlay's picture: an RGBA8 image the size of the window, on which the edit mode lays translucent
// panels, lines of text and the strip of sections with its playhead, all on the CPU. overlay::OverlayPass
// uploads it and lays it over the scene; nothing here needs a GL context, so it is tested as plain data.
//
// Pixels hold straight (not premultiplied) alpha: 0 is transparent, where the scene shows through unchanged.
// Every draw blends "over" what is there already, so text drawn on a panel sits on the panel. Coordinates
// are pixels with (0, 0) the top-left corner and y counting down; whatever falls outside is clipped.
//
// Call order: make one at the window's size with the atlas; when the text changes, clear and draw it all
// again (panels first, then text); resize when the window does (that clears too). The revision counts the
// changes, so the pass uploads only a picture it has not uploaded yet.
//
// Ownership: the canvas borrows the atlas, which must outlive it, and owns its pixels.
#pragma once

#include <cstdint>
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

    // Blends colour over the rectangle whose top-left corner is (x, y).
    void fillRect(int x, int y, int width, int height, Colour colour);
    // Blends the glyphs of text in colour, each pixel's alpha scaled by the glyph's coverage, the line's top
    // at y and its first pen position at x; '\n' starts a new line at x, one line height down. A character
    // outside printable ASCII shows as '?'. Returns the pen's x after the last character.
    int drawText(int x, int y, std::string_view text, Colour colour);

    // The width in pixels of the longest line of text, and one line's height, for laying out panels.
    int textWidth(std::string_view text) const;
    int getLineHeight() const { return atlas.getLineHeight(); }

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

    const GlyphAtlas& atlas;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint64_t revision = 0;
};

}  // namespace overlay
