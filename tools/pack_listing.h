// Where each entry of an opened pack lies, for packtool's list and extract. The pack format records where an
// entry starts, not where it ends; packs written by pack_writer.h store entries back to back in header order,
// so an entry is taken to run up to the next entry's start, or to the end of the file for the last one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packfile.h"

struct PackListing {
    std::string name;
    std::uint32_t offset;  // from the start of the data area, as in the header
    std::uint64_t bytes;   // up to the next entry or the end of the file; 0 for an entry past the end
};

// The distinct entries in header order (the first header of a repeated name), each with its extent.
std::vector<PackListing> listPack(const pack::Packfile& pack);
