// Where each entry of an opened pack lies, for packtool's list and extract. An entry holds the size its
// writer stored in its header; a pack whose writer stored none (0) records where an entry starts, not where
// it ends, and packs store entries back to back in header order, so such an entry is taken to run up to the
// next entry's start, or to the end of the file for the last one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packfile.h"

struct PackListing {
    std::string name;
    std::uint32_t offset;  // from the start of the data area, as in the header
    std::uint64_t bytes;   // its stored size; without one, up to the next entry or the end of the file
    std::uint64_t held;    // of those, the bytes the file holds: fewer for an entry cut short
};

// The distinct entries in header order (the first header of a repeated name), each with its extent.
std::vector<PackListing> listPack(const pack::Packfile& pack);
