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
        std::memcpy(&valueBits, &key.value, sizeof valueBits);
        appendLittleEndian32(bytes, valueBits);
        bytes.push_back(static_cast<unsigned char>(static_cast<std::int8_t>(key.type)));
    }
    return bytes;
}

void sync_write_track(const std::string& path, std::span<const sync_key> keys) {
    bytes::writeFile(path, sync_encode_track(keys));
}
