// The small RGB canvas the author tools draw their plots on (track curves, the music's picture): filled
// rectangles, single pixels and labels in stb_easy_font's built-in face at twice its size. Drawing outside
// the canvas is clipped. The caller owns the canvas; writePlotPng writes it (or any picture of the same
// layout) out as a PNG file.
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

// Writes rows of RGB pixels (top to bottom, no padding) as a PNG file at `path`, as the file writers of
// file_bytes.h do: complete or not at all. Throws std::runtime_error "cannot write PATH..." on failure.
void writePlotPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);
