// Stand-ins until the show's own pictures are painted: the fixture's pattern of an entry as an RGB picture.
#pragma once

#include "fixture_images.h"
#include "fixture_manifest.h"
#include "show_images.h"

// The picture takes its size from the fixture's own drawing, not from the size in `declared`,
// which is used only for its name.
inline RgbImage fixtureStandIn(PackImage const& declared) {
    for (const fixture::ImageEntry& entry : fixture::imageEntries()) {
        if (entry.name == declared.name) {
            const fixture::BlockImage blocks = fixture::drawImage(entry);
            RgbImage image{
                blocks.width, blocks.height,
                std::vector<std::uint8_t>(std::size_t(blocks.width) * std::size_t(blocks.height) * 3)};
            for (int y = 0; y < blocks.height; ++y) {
                for (int x = 0; x < blocks.width; ++x) {
                    // One palette entry covers a square of 4 by 4 pixels: pixel (5, 9) reads block
                    // column 1, row 2, at index 2 * blocksWide() + 1.
                    const auto& colour =
                        blocks.palette[blocks.blocks[std::size_t(y / 4) * std::size_t(blocks.blocksWide()) +
                                                     std::size_t(x / 4)]];
                    std::copy(colour.begin(), colour.end(),
                              image.rgb.begin() + (std::ptrdiff_t(y) * blocks.width + x) * 3);
                }
            }
            return image;
        }
    }
    // A name the fixture does not list gives a default RgbImage, not an error.
    return {};
}
