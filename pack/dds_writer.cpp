/*
 * Builds DXT1 textures in memory and checks stored ones before use. encodeDxt1Dds writes the
 * header from ddsHeaderDxt1, then walks the image block by block, gathering 16 pixels as RGBA and
 * picking one of three ways to code them by how many are exactly black. ddsDxt1Problem goes the
 * other way, comparing the fields of a finished file with what its reader expects. Both sides rely
 * on the same fixed header offsets, so a change to one must be made in the other.
 */
#include "dds_writer.h"

#include <stb_dxt.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "little_endian.h"

namespace pack {

namespace {

// DDS_HEADER flags and capabilities (from the DirectDraw surface format).
constexpr std::uint32_t ddsdCaps = 0x1;
constexpr std::uint32_t ddsdHeight = 0x2;
constexpr std::uint32_t ddsdWidth = 0x4;
constexpr std::uint32_t ddsdPixelFormat = 0x1000;
constexpr std::uint32_t ddsdLinearSize = 0x80000;
constexpr std::uint32_t ddpfFourCc = 0x4;
constexpr std::uint32_t ddsCapsTexture = 0x1000;
// Each structure starts with its own size; the 124 here and the 4 magic bytes make up
// ddsHeaderSize.
constexpr std::uint32_t headerStructSize = 124;
constexpr std::uint32_t pixelFormatStructSize = 32;

// Eight bytes per 4x4 block, so 64x32 gives 16 * 8 * 8 = 1024. The divisions drop any remainder,
// hence the need for multiples of 4.
std::size_t blockBytes(int width, int height) {
    return std::size_t(width / 4) * std::size_t(height / 4) * 8;
}

struct Rgb {
    int r, g, b;
};

// Widens each channel to 8 bits by repeating its top bits at the bottom, so that full scale stays
// full: 31 becomes 248 | 7 = 255, where a plain shift would stop at 248.
Rgb decode565(std::uint16_t c) {
    const int r = (c >> 11) & 31;
    const int g = (c >> 5) & 63;
    const int b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Squared distance is enough, since results are only compared with each other.
int distance(Rgb a, const std::uint8_t* p) {
    const int dr = a.r - p[0];
    const int dg = a.g - p[1];
    const int db = a.b - p[2];
    return dr * dr + dg * dg + db * db;
}

bool isBlack(const std::uint8_t* p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// A block with some exactly black pixels: the endpoints are fitted to the other pixels alone, then the block
// is written in three-colour mode (first endpoint not above the second), black pixels taking code 3.
void compressKeepingBlack(std::uint8_t* out, std::uint8_t (&pixels)[16 * 4]) {
    // At least one pixel must not be black, or the mean below divides by zero; the caller sends
    // all-black blocks elsewhere.
    int sum[3] = {0, 0, 0};
    int count = 0;
    for (int p = 0; p < 16; ++p) {
        if (!isBlack(pixels + 4 * p)) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += pixels[4 * p + c];
            }
            ++count;
        }
    }
    // Black pixels get the mean of the others in a copy, so they don't pull the fitted endpoints
    // towards black. The original pixels are still needed to choose the codes.
    std::uint8_t fitted[16 * 4];
    std::memcpy(fitted, pixels, sizeof fitted);
    for (int p = 0; p < 16; ++p) {
        if (isBlack(fitted + 4 * p)) {
            for (int c = 0; c < 3; ++c) {
                fitted[4 * p + c] = std::uint8_t(sum[c] / count);
            }
        }
    }
    std::uint8_t block[8];
    // Only the endpoints in the first four bytes are used; the indices are worked out again below
    // for the three-colour palette.
    stb_compress_dxt_block(block, fitted, 0, STB_DXT_HIGHQUAL);
    std::uint16_t c0 = std::uint16_t(block[0] | block[1] << 8);
    std::uint16_t c1 = std::uint16_t(block[2] | block[3] << 8);
    // Swapping is harmless here because no index has been chosen yet. Equal endpoints already
    // select three-colour mode.
    if (c0 > c1) {
        std::swap(c0, c1);
    }
    const Rgb palette[3] = {decode565(c0),
                            decode565(c1),
                            {(decode565(c0).r + decode565(c1).r) / 2, (decode565(c0).g + decode565(c1).g) / 2,
                             (decode565(c0).b + decode565(c1).b) / 2}};
    std::uint32_t indices = 0;
    for (int p = 0; p < 16; ++p) {
        const std::uint8_t* pixel = pixels + 4 * p;
        std::uint32_t code = 3;
        if (!isBlack(pixel)) {
            code = 0;
            // Code 3 is not a candidate, so a drawn pixel never turns into the empty one. On a tie
            // the lower code stays.
            for (std::uint32_t candidate = 1; candidate < 3; ++candidate) {
                if (distance(palette[candidate], pixel) < distance(palette[code], pixel)) {
                    code = candidate;
                }
            }
        }
        // Two bits per pixel, the first pixel lowest: code 3 at pixel 5 sets bits 10 and 11.
        indices |= code << (2 * p);
    }
    out[0] = std::uint8_t(c0);
    out[1] = std::uint8_t(c0 >> 8);
    out[2] = std::uint8_t(c1);
    out[3] = std::uint8_t(c1 >> 8);
    bytes::putLittleEndian32(out + 4, indices);
}

}  // namespace

std::array<std::uint8_t, ddsHeaderSize> ddsHeaderDxt1(int width, int height) {
    std::array<std::uint8_t, ddsHeaderSize> header{};
    std::memcpy(header.data(), "DDS ", 4);
    // Offsets from here on leave out the magic, so h + 72 is byte 76 of the file.
    std::uint8_t* h = header.data() + 4;
    bytes::putLittleEndian32(h + 0, headerStructSize);
    bytes::putLittleEndian32(h + 4, ddsdCaps | ddsdHeight | ddsdWidth | ddsdPixelFormat | ddsdLinearSize);
    bytes::putLittleEndian32(h + 8, std::uint32_t(height));
    bytes::putLittleEndian32(h + 12, std::uint32_t(width));
    bytes::putLittleEndian32(h + 16, std::uint32_t(blockBytes(width, height)));
    // depth, mipmap count and the eleven reserved words stay 0; the pixel format starts at 72.
    bytes::putLittleEndian32(h + 72, pixelFormatStructSize);
    bytes::putLittleEndian32(h + 76, ddpfFourCc);
    std::memcpy(h + 80, "DXT1", 4);
    bytes::putLittleEndian32(h + 104, ddsCapsTexture);
    return header;
}

std::string ddsDxt1Problem(const std::uint8_t* entry, std::uint64_t length, int width, int height,
                           std::uint64_t texelBytes) {
    // Offsets in the file, the magic's four bytes included.
    constexpr std::size_t heightOffset = 4 + 8;
    constexpr std::size_t widthOffset = 4 + 12;
    constexpr std::size_t fourCcOffset = 4 + 80;
    // The length is tested first, which keeps every fixed-offset read below inside the entry.
    if (length < ddsHeaderSize || std::memcmp(entry, "DDS ", 4) != 0) {
        return "is not a DDS file";
    }
    if (std::memcmp(entry + fourCcOffset, "DXT1", 4) != 0) {
        return "is not DXT1-compressed";
    }
    const std::uint32_t storedWidth = bytes::readLittleEndian32(entry + widthOffset);
    const std::uint32_t storedHeight = bytes::readLittleEndian32(entry + heightOffset);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (storedWidth != static_cast<std::uint32_t>(width) ||
        storedHeight != static_cast<std::uint32_t>(height)) {
        return "is " + std::to_string(storedWidth) + "x" + std::to_string(storedHeight) + ", not the " +
               size + " it is read at";
    }
    // Extra bytes after the blocks are accepted. A 256x256 surface with 32768 texel bytes needs
    // 32896.
    const std::uint64_t needed = ddsHeaderSize + texelBytes;
    if (length < needed) {
        return "is too short: " + std::to_string(length) + " bytes, a " + size + " DXT1 file needs " +
               std::to_string(needed);
    }
    return {};
}

std::vector<std::uint8_t> encodeDxt1Dds(int width, int height, const std::uint8_t* rgb, bool blackIsEmpty) {
    if (width <= 0 || height <= 0 || width % 4 != 0 || height % 4 != 0) {
        throw std::invalid_argument("DXT1 image sizes must be positive multiples of 4");
    }
    const auto header = ddsHeaderDxt1(width, height);
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.resize(ddsHeaderSize + blockBytes(width, height));
    std::uint8_t* out = file.data() + ddsHeaderSize;
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx, out += 8) {
            std::uint8_t pixels[16 * 4];
            int black = 0;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    // Computed in std::size_t so that large images don't overflow int. With width
                    // 8, bx 1, y 2 and x 3 the pixel starts at (2 * 8 + 7) * 3 = 69.
                    const std::uint8_t* source =
                        rgb + (std::size_t(by * 4 + y) * std::size_t(width) + std::size_t(bx * 4 + x)) * 3;
                    std::uint8_t* pixel = pixels + 4 * (y * 4 + x);
                    std::memcpy(pixel, source, 3);
                    pixel[3] = 255;
                    black += isBlack(pixel) ? 1 : 0;
                }
            }
            // Eight zero bytes are two equal black endpoints with every index 0, which decodes to
            // black throughout.
            if (blackIsEmpty && black == 16) {
                std::memset(out, 0, 8);
            } else if (blackIsEmpty && black > 0) {
                compressKeepingBlack(out, pixels);
            } else {
                stb_compress_dxt_block(out, pixels, 0, STB_DXT_HIGHQUAL);
            }
        }
    }
    return file;
}

}  // namespace pack
