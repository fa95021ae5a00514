// An RGBA8 picture for pixel assertions, and the ways tests get one: reading the bound frame buffer back from
// the GL, and writing one to PNG to look at it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Pixel {
    std::uint8_t r, g, b, a;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, four bytes a pixel

    Pixel at(int x, int y) const;
};

// Reads the rectangle of the frame buffer bound for reading (the back buffer of the window unless a test
// bound another one) into an image with the top row first. Needs a current GL context.
Image readFrameBuffer(int x, int y, int width, int height);

// Writes the image as PNG; returns false when the file cannot be written.
bool writePng(const Image& image, const std::string& path);

}  // namespace testsupport
