/*
 * Fetches pixels from OpenGL and looks up or saves them as packed RGBA bytes. Reading needs a
 * current context with GLEW loaded, and takes the framebuffer bound for reading.
 */
#include "image.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <cstring>

namespace testsupport {

// x and y must lie inside the image.
Pixel Image::at(int x, int y) const {
    const std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[offset], rgba[offset + 1], rgba[offset + 2], rgba[offset + 3]};
}

Image readFrameBuffer(int x, int y, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::vector<std::uint8_t> bottomUp(image.rgba.size());
    // Rows must be unpadded for the copy below; the setting stays in the context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL gives the bottom row first; pictures are read top row first.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        std::memcpy(&image.rgba[row * rowBytes], &bottomUp[(height - 1 - row) * rowBytes], rowBytes);
    }
    return image;
}

bool writePng(const Image& image, const std::string& path) {
    // The last argument is the row stride in bytes.
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) !=
           0;
}

}  // namespace testsupport
