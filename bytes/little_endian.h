// The 32-bit little-endian numbers of the project's file formats (track files, asset packs): read from,
// written into and appended to byte buffers, the same on every host whatever its own byte order.
//
// Plain functions on caller-owned bytes: no bounds checks (the caller has made sure that four bytes are
// there), no allocation beyond the growth of an appended vector, nothing kept between calls. Signed and float
// fields are carried as their 32-bit patterns: the caller converts (static_cast, std::memcpy or bit_cast).
#pragma once

#include <cstdint>
#include <vector>

namespace bytes {

// The number whose least significant byte is at[0].
constexpr std::uint32_t readLittleEndian32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Writes value over at[0..3], least significant byte first.
constexpr void putLittleEndian32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Appends value's four bytes, least significant first.
inline void appendLittleEndian32(std::vector<std::uint8_t>& buffer, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        buffer.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace bytes
