// The show's pack images: one painter per pack entry that the scenes declare, each a pure function from the
// entry's declaration to an 8-bit RGB picture of the declared size, deterministic. makeShowImage encodes the
// picture as the DXT1 DDS file the pack holds, keeping exact black where the declaration says black is empty.
//
// Each scene's folder holds the painters of the pictures it brings (NAME_pictures.cpp, declared in
// NAME_makers.h) and names them in its makers (scene_makers.h); this is the table of all of them. Where each
// model maps its texture is its folder's NAME_texture_regions.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "rgb_image.h"
#include "scene_content.h"

struct ShowImage {
    std::string_view name;  // the pack entry, such as "room_diff.dds"
    RgbImage (*paint)(PackImage const& declared);
};

// Every image of the show, each once.
std::span<const ShowImage> showImages();

// The DDS file of the declared entry; throws std::invalid_argument "no show image named NAME" for a name not
// in the table, and std::logic_error when the painter's picture is not of the declared size.
std::vector<std::uint8_t> makeShowImage(PackImage const& declared);
