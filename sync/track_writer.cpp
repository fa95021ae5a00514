#include "track_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace {

void appendLittleEndian32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
}

}  // namespace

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
    const std::vector<unsigned char> bytes = sync_encode_track(keys);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
    }
    if (!out) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
}
