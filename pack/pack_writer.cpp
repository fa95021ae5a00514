#include "pack_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "file_bytes.h"
#include "little_endian.h"
#include "packfile.h"

namespace pack {

namespace {

using bytes::putLittleEndian32;

void checkEntries(std::span<const PackEntry> entries) {
    if (entries.empty()) {
        throw std::runtime_error("a pack needs at least one entry");
    }
    std::unordered_set<std::string> names;
    std::uint64_t dataSize = 0;
    for (const PackEntry& entry : entries) {
        if (entry.name.empty()) {
            throw std::runtime_error("pack entry name is empty");
        }
        if (entry.name.find('\0') != std::string::npos) {
            // The message shows the name up to the NUL, as far as it can be printed.
            throw std::runtime_error("pack entry name holds a NUL byte: " + std::string(entry.name.c_str()));
        }
        if (entry.name.size() > Packfile::nameFieldSize - 1) {
            throw std::runtime_error("pack entry name is longer than 255 bytes: " + entry.name);
        }
        if (!names.insert(entry.name).second) {
            throw std::runtime_error("pack entry name repeated: " + entry.name);
        }
        // The offset of every entry, the last one's included, must fit the 32-bit field.
        if (dataSize > std::numeric_limits<std::uint32_t>::max()) {
            throw std::runtime_error("pack data too large for 32-bit offsets at entry: " + entry.name);
        }
        // The reader ends an entry at its stored size: a size that wrapped would cut it short.
        if (entry.bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw std::runtime_error("pack entry too large for its 32-bit size field: " + entry.name);
        }
        dataSize += entry.bytes.size();
    }
}

}  // namespace

std::vector<std::uint8_t> encodePack(std::span<const PackEntry> entries) {
    checkEntries(entries);
    std::uint64_t dataSize = 0;
    for (const PackEntry& entry : entries) {
        dataSize += entry.bytes.size();
    }
    const std::uint64_t headersEnd = Packfile::magicSize + Packfile::headerSize * entries.size();
    std::vector<std::uint8_t> bytes(headersEnd, 0);
    bytes.reserve(headersEnd + dataSize);
    std::memcpy(bytes.data(), "pkf", Packfile::magicSize);
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* header = bytes.data() + Packfile::magicSize + Packfile::headerSize * i;
        std::memcpy(header, entries[i].name.data(), entries[i].name.size());
        // The reader ends the entry here (sizes were checked to fit).
        putLittleEndian32(header + 256, static_cast<std::uint32_t>(entries[i].bytes.size()));
        putLittleEndian32(header + 260, offset);
        header[264] = i + 1 == entries.size() ? 1 : 0;
        offset += static_cast<std::uint32_t>(entries[i].bytes.size());
    }
    for (const PackEntry& entry : entries) {
        bytes.insert(bytes.end(), entry.bytes.begin(), entry.bytes.end());
    }
    return bytes;
}

void writePack(const std::string& path, std::span<const PackEntry> entries) {
    bytes::writeFile(path, encodePack(entries));
}

}  // namespace pack
