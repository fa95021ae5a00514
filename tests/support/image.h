// The tests' names for the capture library's picture (capture/rgba_image.h): an RGBA8 image with the top
// row first, its pixels, and its PNG writer; and the pixel comparisons the renderer and scene tests share.
// Plain functions of values; nothing is kept.
#pragma once

#include <cstdlib>
#include <string>

#include "rgba_image.h"

namespace testsupport {

using capture::Image;
using capture::Pixel;
using capture::writePng;

// r, g and b each within `tolerance` levels of the other pixel's (alpha is not compared).
inline bool near(Pixel a, Pixel b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// "(r, g, b)", for failure messages.
inline std::string describe(Pixel p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// r, g and b all 0, whatever the alpha.
inline bool isBlack(Pixel p) {
    return p.r == 0 && p.g == 0 && p.b == 0;
}

}  // namespace testsupport
