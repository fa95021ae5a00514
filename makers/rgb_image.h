// A picture as the show's painters make it, before it is compressed for the pack.
#pragma once

#include <cstdint>
#include <vector>

// Rows top to bottom (row 0 is v = 0), three bytes a pixel, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};
