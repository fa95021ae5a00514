// An RGBA8 picture in memory with the top row first, and the two ways one crosses the program's edge: read
// back from a render target (or the window) through the renderer, and written as a PNG file to look at.
//
// Image is a plain value that owns its bytes. getImage needs the renderer's GL context current on the
// calling thread and waits until the GL has drawn what it reads; it keeps nothing. writePng touches nothing
// but its file (png::writeFile, the program's one PNG writer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framebuffer.h"
#include "renderer.h"

namespace capture {

struct Pixel {
    std::uint8_t r, g, b, a;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, four bytes a pixel (R, G, B, A), no padding

    // The pixel in column x of row y, rows counted from the top.
    Pixel at(int x, int y) const;
};

// A read-back as the renderer gives it: four bytes a pixel (R, G, B, A), rows bottom to top, no padding.
// For consumers that take the rows in that order and so need no flip.
struct BottomUpImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The width x height rectangle of frameBuffer (invalid: the window's back buffer) whose bottom-left pixel is
// (x, y) in the GL's coordinates (y counts up from the bottom edge), as an image with the top row first.
Image getImage(rendo::Renderer& renderer, rendo::FrameBuffer frameBuffer, int x, int y, int width,
               int height);

// An image of the bytes of a width x height read-back as the renderer gives them (four bytes a pixel, the
// bottom row first). The image is made in the storage of `recycled` (an image done with, of any size), so
// that a stream of frames of one size allocates nothing once it runs.
Image imageFromBottomUp(int width, int height, const std::vector<std::uint8_t>& bottomUp,
                        Image recycled = {});

// Writes the image as PNG, under a temporary name beside the file and renamed into place once whole, so a
// failed write leaves what was there; throws std::runtime_error "cannot write PATH: REASON" when the file
// cannot be written (a missing folder, a full disk).
void writePng(const Image& image, const std::string& path);
// The PNG file's bytes that writePng writes (png::encode), for a caller that puts the file in place itself;
// `path` is named in the errors only.
std::vector<std::uint8_t> encodePng(const Image& image, const std::string& path);

}  // namespace capture
