/*
 * Paints into one packed RGB buffer. Text becomes small rectangles for fill, and fill paints
 * through set, whose bounds test clips both pixel by pixel.
 */
#include "plot_canvas.h"

#include <stb_easy_font.h>

PlotCanvas::PlotCanvas(int width, int height, PlotColour fill) : width(width), height(height) {
    rgb.resize(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

void PlotCanvas::set(int x, int y, PlotColour colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) {
        // On a canvas 100 wide, pixel (5, 2) starts at byte (2 * 100 + 5) * 3 = 615.
        std::uint8_t* p = rgb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
    }
}

// A rectangle with x1 <= x0 or y1 <= y0 paints nothing.
void PlotCanvas::fill(int x0, int y0, int x1, int y1, PlotColour colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            set(x, y, colour);
        }
    }
}

void PlotCanvas::text(int x, int y, const std::string& line, PlotColour colour) {
    // stb_easy_font gives quads of four 16-byte vertices; the first and third are opposite corners.
    std::vector<char> buffer(64000);
    // stb_easy_font_print takes a non-const char pointer, hence the copy.
    std::string copy = line;
    unsigned char none[4] = {0, 0, 0, 0};
    const int quads =
        stb_easy_font_print(0, 0, copy.data(), none, buffer.data(), static_cast<int>(buffer.size()));
    for (int q = 0; q < quads; ++q) {
        // Each vertex begins with x and y as floats. Doubling them sets the label's size: a quad
        // from 3 to 4 covers pixels 6 and 7.
        const float* corner = reinterpret_cast<const float*>(buffer.data() + q * 64);
        const float* opposite = reinterpret_cast<const float*>(buffer.data() + q * 64 + 32);
        fill(x + int(corner[0] * 2), y + int(corner[1] * 2), x + int(opposite[0] * 2),
             y + int(opposite[1] * 2), colour);
    }
}
