// Writes asset packs in the layout that packfile.h reads: the magic, one header per entry in the order
// given (the last with its flag set), then the entries' bytes back to back in the same order.
//
// What a pack can hold is checked before anything is written: at least one entry; names that are unique,
// not empty, free of NUL bytes and at most 255 bytes long (the name field's last byte stays NUL); and data
// whose offsets and sizes fit in 32 bits. The header's size field holds the entry's size, where the reader
// ends the entry. A failed check or write throws std::runtime_error; an existing file at the path is
// replaced only on success of the checks. Nothing is kept between calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pack {

struct PackEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The bytes of a pack holding `entries`.
std::vector<std::uint8_t> encodePack(std::span<const PackEntry> entries);

// Writes the pack to `path`.
void writePack(const std::string& path, std::span<const PackEntry> entries);

}  // namespace pack
