// The 64-bit FNV-1a hash of some bytes as 16 lower-case hex digits: the show build's stamp names each file it
// wrote by it, and the player's --version names the build it plays by the stamp's. Not for security: it only
// tells one content from another.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace bytes {

inline std::string contentHash(std::span<const std::uint8_t> content) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t byte : content) {
        hash = (hash ^ byte) * 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace bytes
