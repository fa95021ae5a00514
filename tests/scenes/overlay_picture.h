// Picture checks shared by the tests of the scenes with a full-screen text overlay (Toilet, People): where
// the 64:27 letterbox bars lie, what an overlay should show at a pixel given the decoded overlay image, and
// which pixels a node covers (found by hiding it and comparing two frames).
//
// Header-only: the scene test binaries are built one per test file on the shared support library.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <glm/mat4x4.hpp>

#include "image.h"
#include "sceno.h"
#include "snapshot.h"

namespace scenetest {

// A frame drawn at `time`, also written to pngPath when that is not empty.
inline testsupport::SnapshotSettings drawnAt(double time, std::string pngPath = "") {
    testsupport::SnapshotSettings settings;
    settings.time = time;
    settings.pngPath = std::move(pngPath);
    return settings;
}

// One frame of `scene` at `time` with the named nodes hidden (nodeByName(name) gives a node by its name),
// which are shown again afterwards.
template <typename NodeByName>
testsupport::Image captureWithout(testsupport::FrameCapture& capture, sceno::Scene& scene, double time,
                                  std::vector<std::string> const& hidden, NodeByName nodeByName) {
    for (const auto& name : hidden) {
        nodeByName(name).value.setVisible(false);
    }
    auto picture = capture.capture(scene, drawnAt(time));
    for (const auto& name : hidden) {
        nodeByName(name).value.setVisible(true);
    }
    return picture;
}

inline void expectMatrixNear(glm::mat4 const& actual, glm::mat4 const& expected, std::string const& what,
                             double tolerance = 1e-5) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], tolerance)
                << what << " [" << column << "][" << row << "]";
        }
    }
}

// Rows (top first) hidden by the letterbox pass, which blacks out fragments whose centre lies below the bar
// height at the bottom or above height - bar at the top.
inline bool inLetterbox(std::pair<int, int> size, int row) {
    const double bar = (size.second - size.first * 27.0 / 64.0) * 0.5;
    const double centreFromBottom = (size.second - 1 - row) + 0.5;
    return centreFromBottom < bar || centreFromBottom > size.second - bar;
}

inline void expectLetterboxBlack(const testsupport::Image& picture) {
    const std::pair size{picture.width, picture.height};
    int barRows = 0;
    for (int y = 0; y < picture.height; ++y) {
        if (!inLetterbox(size, y)) {
            continue;
        }
        ++barRows;
        for (int x = 0; x < picture.width; ++x) {
            const auto pixel = picture.at(x, y);
            ASSERT_EQ(pixel.r + pixel.g + pixel.b, 0) << "letterbox pixel " << x << "," << y;
        }
    }
    EXPECT_GT(barRows, 0);
}

// The clip-space position (-1..1, y up) at the centre of picture pixel (x, y), rows top first.
inline glm::dvec2 clipPosition(std::pair<int, int> size, int x, int y) {
    return {(x + 0.5) / size.first * 2.0 - 1.0, 1.0 - (y + 0.5) / size.second * 2.0};
}

using testsupport::describe;
using testsupport::isBlack;
using testsupport::near;

// What linear filtering of a repeating texture gives at texture coordinate p, when every texel within two of
// it has one colour: returns false (and leaves `colour` alone) near an edge of the image's pattern.
inline bool settledTexel(const testsupport::Image& texture, glm::dvec2 p, testsupport::Pixel& colour) {
    const auto wrap = [](long value, int size) { return static_cast<int>(((value % size) + size) % size); };
    const long u = std::lround(std::floor(p.x * texture.width));
    const long v = std::lround(std::floor(p.y * texture.height));
    const auto centre = texture.at(wrap(u, texture.width), wrap(v, texture.height));
    for (long dv = -2; dv <= 2; ++dv) {
        for (long du = -2; du <= 2; ++du) {
            if (!near(texture.at(wrap(u + du, texture.width), wrap(v + dv, texture.height)), centre, 0)) {
                return false;
            }
        }
    }
    colour = centre;
    return true;
}

// How an overlay draws: the texture coordinate of a clip position, the offset of the neighbour that casts
// the edge, the edge's colour, and the colour of a texel that is not black (its ink).
struct Overlay {
    std::function<glm::dvec2(glm::dvec2 position)> textureCoordinate;
    glm::dvec2 neighbourOffset;
    testsupport::Pixel edgeColour;
    std::function<testsupport::Pixel(testsupport::Pixel texel)> ink;
};

struct OverlayCounts {
    int ink = 0;
    int edge = 0;
    int holes = 0;
};

// Compares every pixel outside the letterbox where the overlay's outcome is certain: ink where the texel is
// not black, the edge colour where it is black and its neighbour is not, and the frame drawn without the
// overlay (`under`) where both are black. Stops at the first pixel that differs, reporting it.
inline OverlayCounts expectOverlay(const testsupport::Image& picture, const testsupport::Image& under,
                                   const testsupport::Image& texture, const Overlay& overlay) {
    const std::pair size{picture.width, picture.height};
    OverlayCounts counts;
    for (int y = 0; y < picture.height; ++y) {
        if (inLetterbox(size, y)) {
            continue;
        }
        for (int x = 0; x < picture.width; ++x) {
            const glm::dvec2 p = overlay.textureCoordinate(clipPosition(size, x, y));
            testsupport::Pixel front{}, neighbour{};
            if (!settledTexel(texture, p, front) ||
                !settledTexel(texture, p + overlay.neighbourOffset, neighbour)) {
                continue;
            }
            const auto shown = picture.at(x, y);
            if (!isBlack(front)) {
                const auto expected = overlay.ink(front);
                if (!near(shown, expected, 3)) {
                    ADD_FAILURE() << "ink at " << x << "," << y << ": " << describe(shown) << ", expected "
                                  << describe(expected);
                    return counts;
                }
                ++counts.ink;
            } else if (!isBlack(neighbour)) {
                if (!near(shown, overlay.edgeColour, 3)) {
                    ADD_FAILURE() << "edge at " << x << "," << y << ": " << describe(shown) << ", expected "
                                  << describe(overlay.edgeColour);
                    return counts;
                }
                ++counts.edge;
            } else {
                if (!near(shown, under.at(x, y), 1)) {
                    ADD_FAILURE() << "hole at " << x << "," << y << ": " << describe(shown) << ", expected "
                                  << describe(under.at(x, y));
                    return counts;
                }
                ++counts.holes;
            }
        }
    }
    return counts;
}

// The radial backdrop of the scenes: `inner` at the middle of the drawable mixed towards `outer` by 0.3 of
// the distance from it in clip units, checked on every third pixel outside the letterbox.
inline void expectRadialBackdrop(const testsupport::Image& picture, glm::dvec3 inner, glm::dvec3 outer) {
    const std::pair size{picture.width, picture.height};
    for (int y = 0; y < picture.height; y += 3) {
        if (inLetterbox(size, y)) {
            continue;
        }
        for (int x = 0; x < picture.width; x += 3) {
            const glm::dvec3 colour =
                glm::mix(inner, outer, glm::length(clipPosition(size, x, y) * 0.3)) * 255.0;
            const testsupport::Pixel expected{static_cast<std::uint8_t>(std::lround(colour.r)),
                                              static_cast<std::uint8_t>(std::lround(colour.g)),
                                              static_cast<std::uint8_t>(std::lround(colour.b)), 255};
            ASSERT_TRUE(near(picture.at(x, y), expected, 3))
                << "backdrop at " << x << "," << y << ": " << describe(picture.at(x, y)) << ", expected "
                << describe(expected);
        }
    }
}

// The pixels that differ between two frames: how many, their centre and their bounding box.
struct Region {
    int count = 0;
    double centreX = 0.0;
    double centreY = 0.0;
    int left = 0, top = 0, right = -1, bottom = -1;

    bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline Region changedRegion(const testsupport::Image& a, const testsupport::Image& b) {
    Region region;
    region.left = a.width;
    region.top = a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (near(a.at(x, y), b.at(x, y), 2)) {
                continue;
            }
            ++region.count;
            region.centreX += x;
            region.centreY += y;
            region.left = std::min(region.left, x);
            region.top = std::min(region.top, y);
            region.right = std::max(region.right, x);
            region.bottom = std::max(region.bottom, y);
        }
    }
    if (region.count > 0) {
        region.centreX /= region.count;
        region.centreY /= region.count;
    }
    return region;
}

}  // namespace scenetest
