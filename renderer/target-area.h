// A TargetArea in whole pixels of a target of a given size, as both the renderer and the raw replay scissor
// it. Plain arithmetic: no GL.
#pragma once

#include "draw-command.h"

namespace rendo {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(PixelRect const&) const = default;
};

// Each edge rounded outwards (left and bottom down, right and top up) and clamped to the target, so the
// rectangle holds every pixel the area touches and never one outside the target.
PixelRect pixelsOf(TargetArea const& area, int width, int height);

}  // namespace rendo
