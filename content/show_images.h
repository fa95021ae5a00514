// The show's pack images: one painter per pack entry that the scenes declare, each a pure function from the
// entry's declaration to an 8-bit RGB picture of the declared size, deterministic. makeShowImage encodes the
// picture as the DXT1 DDS file the pack holds, keeping exact black where the declaration says black is empty.
//
// The painters live in content/images by group (materials.cpp: the models' textures and normal maps;
// texts.cpp: the text and title images set in a real font); this table names them. Where each model maps its
// texture is texture_layout.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "scene_content.h"

// Rows top to bottom (row 0 is v = 0), three bytes a pixel, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

struct ShowImage {
    std::string_view name;  // the pack entry, such as "room_diff.dds"
    RgbImage (*paint)(PackImage const& declared);
};

// Every image of the show, each once.
std::span<const ShowImage> showImages();

// The DDS file of the declared entry; throws std::invalid_argument "no show image named NAME" for a name not
// in the table, and std::logic_error when the painter's picture is not of the declared size.
std::vector<std::uint8_t> makeShowImage(PackImage const& declared);

// The models' painted materials (content/images/materials.cpp).
RgbImage paintRoom(PackImage const& declared);
RgbImage paintSofaColour(PackImage const& declared);
RgbImage paintSofaNormals(PackImage const& declared);
RgbImage paintTableColour(PackImage const& declared);
RgbImage paintTableNormals(PackImage const& declared);
RgbImage paintBeerLabel(PackImage const& declared);
RgbImage paintTvPicture(PackImage const& declared);
RgbImage paintPlywoodColour(PackImage const& declared);
RgbImage paintPlywoodNormals(PackImage const& declared);
RgbImage paintPlantLeaves(PackImage const& declared);
RgbImage paintBoxLid(PackImage const& declared);

// The text and title images (content/images/texts.cpp).
RgbImage paintTitle(PackImage const& declared);
RgbImage paintBottleScroller(PackImage const& declared);
RgbImage paintBurgerText(PackImage const& declared);
RgbImage paintQueueText(PackImage const& declared);
RgbImage paintQueueBorder(PackImage const& declared);
RgbImage paintPeopleBanner(PackImage const& declared);
