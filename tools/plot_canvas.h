// The small RGB canvas the author tools draw their plots on (track curves, the music's picture): filled
// rectangles, single pixels and labels in stb_easy_font's built-in face at twice its size. Drawing outside
// the canvas is clipped. The caller owns the canvas; png::writeFile (png_file.h) writes it out as a PNG
// file, three channels a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlotColour {
    std::uint8_t r, g, b;
};

class PlotCanvas {
  public:
    PlotCanvas(int width, int height, PlotColour fill);

    void set(int x, int y, PlotColour colour);
    // The rectangle from (x0, y0) up to (x1, y1) exclusive.
    void fill(int x0, int y0, int x1, int y1, PlotColour colour);
    // A line of text with its top left at (x, y), about 14 pixels high.
    void text(int x, int y, const std::string& line, PlotColour colour);

    int width;
    int height;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, no padding
};
