/*
 * Turns keys into the bytes of a track file, and checks the size of such bytes against their own
 * key count. The encoder builds the whole file in memory before anything is written, and the check
 * uses the same 4 + 9 N rule, so what the encoder makes passes it. Neither judges rows or types.
 */
#include "track_writer.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "file_bytes.h"
#include "little_endian.h"

using bytes::appendLittleEndian32;

std::vector<unsigned char> sync_encode_track(std::span<const sync_key> keys) {
    if (keys.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("too many keys for one track file");
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(4 + 9 * keys.size());
    appendLittleEndian32(bytes, static_cast<std::uint32_t>(keys.size()));
    for (const sync_key& key : keys) {
        appendLittleEndian32(bytes, static_cast<std::uint32_t>(key.row));
        std::uint32_t valueBits;
        // The float's bits go out unchanged, so reading them back gives the same value.
        std::memcpy(&valueBits, &key.value, sizeof valueBits);
        appendLittleEndian32(bytes, valueBits);
        bytes.push_back(static_cast<unsigned char>(static_cast<std::int8_t>(key.type)));
    }
    return bytes;
}

void sync_write_track(const std::string& path, std::span<const sync_key> keys) {
    bytes::writeFile(path, sync_encode_track(keys));
}

std::string sync_track_file_problem(std::span<const std::uint8_t> content) {
    if (content.size() < 4) {
        return std::to_string(content.size()) + " bytes, fewer than its 4-byte key count";
    }
    const auto declared = static_cast<std::int32_t>(bytes::readLittleEndian32(content.data()));
    if (declared < 0) {
        return "negative key count " + std::to_string(declared);
    }
    // Computed in 64 bits, since 9 bytes a key can exceed 32 bits; 2 keys take 22.
    const std::uint64_t expected = 4 + 9 * std::uint64_t(declared);
    if (content.size() != expected) {
        return std::to_string(content.size()) + " bytes where " + std::to_string(declared) + " keys take " +
               std::to_string(expected);
    }
    return {};
}
