/*
 * Copies rendered pixels out of the GL and turns them into top-row-first pictures, which can then
 * be written or encoded as PNG. getImage reads into a temporary buffer and hands it to
 * imageFromBottomUp, the one place where rows are flipped.
 */
#include "rgba_image.h"

#include <cstring>

#include "png_file.h"

namespace capture {

// There is no range check: x must lie in 0 to width - 1 and y in 0 to height - 1. At width 4,
// pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
Pixel Image::at(int x, int y) const {
    const std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[offset], rgba[offset + 1], rgba[offset + 2], rgba[offset + 3]};
}

Image getImage(rendo::Renderer& renderer, rendo::FrameBuffer frameBuffer, int x, int y, int width,
               int height) {
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
    renderer.getPixels(frameBuffer, x, y, width, height, bottomUp.data());
    return imageFromBottomUp(width, height, bottomUp);
}

Image imageFromBottomUp(int width, int height, const std::vector<std::uint8_t>& bottomUp, Image recycled) {
    Image image = std::move(recycled);
    image.width = width;
    image.height = height;
    image.rgba.resize(bottomUp.size());
    // The renderer gives the bottom row first; pictures are read and written top row first.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // With height 3, rows 0, 1, 2 come from source rows 2, 1, 0.
    for (int row = 0; row < height; ++row) {
        std::memcpy(&image.rgba[row * rowBytes], &bottomUp[(height - 1 - row) * rowBytes], rowBytes);
    }
    return image;
}

void writePng(const Image& image, const std::string& path) {
    png::writeFile(path, image.width, image.height, 4, image.rgba);
}

std::vector<std::uint8_t> encodePng(const Image& image, const std::string& path) {
    return png::encode(path, image.width, image.height, 4, image.rgba);
}

}  // namespace capture
