// DXT1 texture files in the DDS container, the pack entries the scenes upload: the 4-byte magic "DDS ", a
// 124-byte header describing one DXT1 surface without mipmaps, then the 8-byte blocks row by row (row 0 is
// the first row of the image, which the GL samples at texture coordinate v = 0). The player skips those 128
// bytes and uploads the rest as it is.
//
// Plain functions on caller-owned pixels; nothing is kept. Sizes must be positive multiples of 4, else
// std::invalid_argument.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

constexpr std::size_t ddsHeaderSize = 128;  // magic and DDS_HEADER

// The magic and the 124-byte header of a DXT1 surface of width x height pixels, no mipmaps.
std::array<std::uint8_t, ddsHeaderSize> ddsHeaderDxt1(int width, int height);

// What is wrong with `entry` (length bytes from its first byte, its header included) as the DXT1 surface of
// width x height whose blocks take texelBytes after the header, or "" when nothing is: "is not a DDS file",
// "is not DXT1-compressed", "is WxH, not the WxH it is read at" or "is too short: N bytes, a WxH DXT1 file
// needs M". Read before the blocks are, so that an entry that is no such surface is refused, never drawn.
std::string ddsDxt1Problem(const std::uint8_t* entry, std::uint64_t length, int width, int height,
                           std::uint64_t texelBytes);

// The whole DDS file of an 8-bit RGB image, rows top to bottom without padding, each 4x4 block compressed
// with stb_dxt (high quality). With blackIsEmpty, a block holding exactly black pixels keeps them exactly
// black: it is coded in DXT1's three-colour mode, whose fourth code decodes to (0, 0, 0), so a shader that
// treats black as empty sees no fringe of near-black texels around what is drawn.
std::vector<std::uint8_t> encodeDxt1Dds(int width, int height, const std::uint8_t* rgb, bool blackIsEmpty);

}  // namespace pack
