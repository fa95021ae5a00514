/*
 * Draws lines, rectangles and text into a pixel array in memory and measures or breaks text to fit
 * a width. The drawing methods clip to the canvas first and then pass single pixels to blend,
 * which does no bounds check of its own. Each of them raises the revision once per call, even if
 * nothing landed inside, and OverlayPass compares that number to decide whether to upload.
 */
#include "text_canvas.h"

#include <algorithm>
#include <cmath>

namespace overlay {

TextCanvas::TextCanvas(const GlyphAtlas& atlas, int width, int height) : atlas(&atlas) {
    resize(width, height);
}

void TextCanvas::resize(int newWidth, int newHeight) {
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    ++revision;
}

void TextCanvas::clear() {
    std::fill(rgba.begin(), rgba.end(), 0);
    ++revision;
}

void TextCanvas::setAtlas(const GlyphAtlas& newAtlas) {
    // The revision stays as it is because no pixel changes; text already drawn keeps its old size
    // until the canvas is cleared and drawn again.
    atlas = &newAtlas;
}

void TextCanvas::drawLine(int x0, int y0, int x1, int y1, Colour colour, int thickness) {
    // Every pixel once, so a translucent line has one alpha along its length: one pixel a step along the
    // longer axis.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    // From (0, 0) to (4, 2) there are 4 steps, x goes up by one each time and y rounds to 0, 1, 1,
    // 2, 2. When both ends coincide, steps is 0 and the single pass draws one dot.
    for (int step = 0; step <= steps; ++step) {
        const double along = steps == 0 ? 0.0 : double(step) / steps;
        const int x = x0 + int(std::lround(along * (x1 - x0)));
        const int y = y0 + int(std::lround(along * (y1 - y0)));
        for (int dy = 0; dy < thickness; ++dy) {
            for (int dx = 0; dx < thickness; ++dx) {
                if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height) {
                    blend(x + dx, y + dy, colour, colour.a);
                }
            }
        }
    }
    ++revision;
}

void TextCanvas::fillRect(int x, int y, int rectWidth, int rectHeight, Colour colour) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // Clipping both edges up front keeps the loops inside the canvas; a rectangle wholly outside,
    // or with no positive size, leaves right <= left or bottom <= top and draws nothing.
    const int right = std::min(x + rectWidth, width);
    const int bottom = std::min(y + rectHeight, height);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            blend(column, row, colour, colour.a);
        }
    }
    ++revision;
}

int TextCanvas::drawText(int x, int y, std::string_view text, Colour colour) {
    int penX = x;
    int lineTop = y;
    for (const char c : text) {
        if (c == '\n') {
            penX = x;
            lineTop += atlas->getLineHeight();
            continue;
        }
        const Glyph& glyph = atlas->getGlyph(c);
        const int left = penX + glyph.bearingX;
        // The baseline lies one ascender below the line's top, and the glyph's top row bearingY
        // above that: a line at 10 with ascender 15 and bearingY 12 starts the picture at row 13.
        const int top = lineTop + atlas->getAscender() - glyph.bearingY;
        for (int gy = 0; gy < glyph.height; ++gy) {
            const int row = top + gy;
            if (row < 0 || row >= height) {
                continue;
            }
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int column = left + gx;
                if (column < 0 || column >= width) {
                    continue;
                }
                const int coverage = atlas->coverageAt(glyph.atlasX + gx, glyph.atlasY + gy);
                if (coverage != 0) {
                    // Adding 127 rounds the division to nearest, so full coverage gives exactly
                    // colour.a, and coverage 128 with alpha 200 gives 25727 / 255 = 100.
                    blend(column, row, colour, (coverage * colour.a + 127) / 255);
                }
            }
        }
        penX += glyph.advance;
    }
    ++revision;
    return penX;
}

int TextCanvas::textWidth(std::string_view text) const {
    int widest = 0;
    int line = 0;
    for (const char c : text) {
        line = c == '\n' ? 0 : line + atlas->getGlyph(c).advance;
        widest = std::max(widest, line);
    }
    return widest;
}

std::vector<std::string> TextCanvas::wrapText(std::string_view text, int maxWidth) const {
    // Counting characters instead of summing widths relies on the font being monospace. The
    // minimum of 1 guarantees that each cut below removes something from rest.
    const std::size_t fits =
        std::max<std::size_t>(1, std::size_t(std::max(maxWidth, 0) / atlas->getAdvance()));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t newline = text.find('\n', start);
        std::string_view rest =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        do {
            if (rest.size() <= fits) {
                lines.emplace_back(rest);
                break;
            }
            // The search includes index fits, since a space just past a full line is dropped at
            // the break: with fits = 5, "hello world" gives "hello" and "world". With no space, or
            // only one at the very start, which would make an empty line, the text is cut hard
            // after fits characters and none is dropped.
            std::size_t cut = rest.rfind(' ', fits);
            std::size_t next = cut + 1;
            if (cut == std::string_view::npos || cut == 0) {
                cut = fits;
                next = fits;
            }
            lines.emplace_back(rest.substr(0, cut));
            rest.remove_prefix(next);
        } while (!rest.empty());
        if (newline == std::string_view::npos) {
            break;
        }
        start = newline + 1;
    }
    return lines;
}

std::string TextCanvas::fitText(std::string_view text, int maxWidth) const {
    const std::size_t fits = std::size_t(std::max(maxWidth, 0) / atlas->getAdvance());
    if (text.size() <= fits) {
        return std::string(text);
    }
    // Must come before the cut below, where fits - 1 would wrap round to a huge unsigned value.
    if (fits == 0) {
        return {};
    }
    // The '~' takes one of the places: with room for 4 characters, "playhead" becomes "pla~".
    return std::string(text.substr(0, fits - 1)) + "~";
}

Colour TextCanvas::at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return Colour{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Straight-alpha "over": a = as + ad (1 - as), c = (cs as + cd ad (1 - as)) / a. Over a transparent pixel
// that is the source colour with the source alpha exactly, and a full source alpha replaces what was there,
// so text on a clear canvas and opaque panels keep their colours to the level.
void TextCanvas::blend(int x, int y, Colour colour, int alpha) {
    if (alpha <= 0) {
        return;
    }
    std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    const int destinationAlpha = pixel[3];
    if (alpha >= 255 || destinationAlpha == 0) {
        pixel[0] = colour.r;
        pixel[1] = colour.g;
        pixel[2] = colour.b;
        pixel[3] = static_cast<std::uint8_t>(std::min(alpha, 255));
        return;
    }
    // Here alpha is 1 to 254, so out is above 0 and the division is defined. Alpha 128 over alpha
    // 128 gives source 0.502, below 0.250 and out 0.752, stored as 192.
    const float source = static_cast<float>(alpha) / 255.0f;
    const float below = static_cast<float>(destinationAlpha) / 255.0f * (1.0f - source);
    const float out = source + below;
    const std::uint8_t sourceColour[3] = {colour.r, colour.g, colour.b};
    for (int channel = 0; channel < 3; ++channel) {
        const float mixed = (static_cast<float>(sourceColour[channel]) * source +
                             static_cast<float>(pixel[channel]) * below) /
                            out;
        pixel[channel] = static_cast<std::uint8_t>(std::lround(std::clamp(mixed, 0.0f, 255.0f)));
    }
    pixel[3] = static_cast<std::uint8_t>(std::lround(out * 255.0f));
}

}  // namespace overlay
