/*
 * Turns an area given as fractions of a target into a pixel rectangle, by rounding and clamping
 * its four edges first and taking the size from them.
 */
#include "target-area.h"

#include <algorithm>
#include <cmath>

namespace rendo {

PixelRect pixelsOf(TargetArea const& area, int width, int height) {
    const auto low = [](float fraction, int size) {
        return std::clamp(static_cast<int>(std::floor(static_cast<double>(fraction) * size)), 0, size);
    };
    const auto high = [](float fraction, int size) {
        return std::clamp(static_cast<int>(std::ceil(static_cast<double>(fraction) * size)), 0, size);
    };
    const int left = low(area.left, width);
    const int bottom = low(area.bottom, height);
    // An area whose right or top lies before its left or bottom gets size 0, not a negative one.
    const int right = std::max(left, high(area.right, width));
    const int top = std::max(bottom, high(area.top, height));
    return {left, bottom, right - left, top - bottom};
}

}  // namespace rendo
