/*
 * Turns pixels in memory into PNG bytes and hands them to bytes::writeFile; encoding finishes
 * first, so a refused or failed picture never touches the file at path.
 */
#include "png_file.h"

#include <stb_image_write.h>

#include <stdexcept>
#include <vector>

#include "file_bytes.h"

namespace png {

void writeFile(const std::string& path, int width, int height, int channels,
               std::span<const std::uint8_t> pixels) {
    bytes::writeFile(path, encode(path, width, height, channels, pixels));
}

std::vector<std::uint8_t> encode(const std::string& path, int width, int height, int channels,
                                 std::span<const std::uint8_t> pixels) {
    if (channels != 3 && channels != 4) {
        throw std::invalid_argument("cannot write " + path + ": a PNG of " + std::to_string(channels) +
                                    " channels");
    }
    // Negative sizes are refused before the product is compared, as the casts would let them wrap:
    // -2 by -2 comes out as 4 pixels. Multiplying in size_t also keeps a large picture from
    // overflowing int.
    if (width < 0 || height < 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels) {
        throw std::invalid_argument("cannot write " + path + ": " + std::to_string(pixels.size()) +
                                    " bytes are no " + std::to_string(width) + "x" + std::to_string(height) +
                                    " picture of " + std::to_string(channels) + " channels");
    }
    std::vector<std::uint8_t> png;
    // Captures nothing, so that it converts to the plain function pointer stb expects; the vector
    // arrives through context instead. The bytes are copied because data belongs to the encoder.
    const auto append = [](void* context, void* data, int size) {
        auto* encoded = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* first = static_cast<const std::uint8_t*>(data);
        encoded->insert(encoded->end(), first, first + size);
    };
    // stbi_write_png to a file would encode the same bytes, but it ignores the result of its fwrite and
    // fclose: a full disk would pass for a written picture.
    if (stbi_write_png_to_func(append, &png, width, height, channels, pixels.data(), width * channels) == 0) {
        throw std::runtime_error("cannot write " + path + ": the PNG encoder failed");
    }
    return png;
}

}  // namespace png
