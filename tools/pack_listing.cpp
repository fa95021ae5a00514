#include "pack_listing.h"

#include <algorithm>
#include <unordered_set>

std::vector<PackListing> listPack(const pack::Packfile& pack) {
    std::vector<PackListing> entries;
    std::unordered_set<std::string> seen;
    for (const auto& chunk : pack::Packfile::readHeaders(pack.getData(), pack.getSize())) {
        if (seen.insert(chunk.name).second) {
            entries.push_back({chunk.name, chunk.offset, chunk.size, 0});
        }
    }
    // Entries sharing a start (empty ones among them) follow each other in header order, as the writer
    // placed them, so only the last of such a run holds the bytes.
    std::vector<std::size_t> byStart(entries.size());
    for (std::size_t i = 0; i < byStart.size(); ++i) {
        byStart[i] = i;
    }
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].offset < entries[b].offset; });
    for (std::size_t i = 0; i < byStart.size(); ++i) {
        const std::uint64_t start = pack.getDataOffset() + entries[byStart[i]].offset;
        const std::uint64_t end =
            i + 1 < byStart.size() ? pack.getDataOffset() + entries[byStart[i + 1]].offset : pack.getSize();
        PackListing& entry = entries[byStart[i]];
        if (entry.bytes == 0) {
            entry.bytes = std::min(end, pack.getSize()) > start ? std::min(end, pack.getSize()) - start : 0;
        }
        entry.held = start < pack.getSize() ? std::min(entry.bytes, pack.getSize() - start) : 0;
    }
    return entries;
}
