/*
 * Loads one font through FreeType, renders the printable ASCII range and packs the pictures into a
 * single coverage grid. The constructor works in two passes: the first renders each glyph, copies
 * its picture and finds the largest size, the second places the copies in equal cells. Lookups
 * afterwards only index the glyph table, with no FreeType object left alive.
 */
#include "glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace overlay {

namespace {

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// FreeType's positions are 26.6 fixed point; the size metrics of a hinted face are whole pixels already.
int toPixels(FT_Pos position) {
    // Adding half a pixel (32 of 64 units) before the shift rounds to the nearest pixel: 96 units,
    // or 1.5 pixels, give 128 >> 6 = 2, while 95 give 1.
    return static_cast<int>((position + 32) >> 6);
}

// One glyph's coverage as FreeType rendered it, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rows;
};

Picture copyBitmap(const FT_Bitmap& bitmap) {
    Picture picture;
    picture.width = static_cast<int>(bitmap.width);
    picture.height = static_cast<int>(bitmap.rows);
    picture.rows.resize(static_cast<std::size_t>(picture.width) * picture.height);
    // A negative pitch means the rows are stored bottom to top.
    const int pitch = bitmap.pitch;
    for (int y = 0; y < picture.height; ++y) {
        // The distance between rows may exceed the width because of padding, so rows are found by
        // pitch but only width bytes are copied. With 3 rows and a pitch of -8, y = 0 reads stored
        // row 2, at byte 16.
        const int row = pitch >= 0 ? y : picture.height - 1 - y;
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * std::abs(pitch);
        std::copy(source, source + picture.width,
                  picture.rows.begin() + static_cast<std::ptrdiff_t>(y) * picture.width);
    }
    return picture;
}

}  // namespace

GlyphAtlas::GlyphAtlas(const GlyphAtlasSettings& settings) : pixelSize(settings.pixelSize) {
    if (pixelSize < 1) {
        throw std::invalid_argument("glyph atlas pixel size must be at least 1");
    }
    const std::string& path = settings.fontPath;
    // FreeType reports a missing file as a generic open failure; saying so by name is what the reader needs.
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error("font not found: " + path);
    }
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        throw std::runtime_error("cannot load font " + path + ": FreeType does not start");
    }
    // Declared before the face so that it is destroyed after it: FT_Done_FreeType also frees the
    // library's faces, so the face must be released first. Both owners also clean up when a later
    // step throws.
    const Library library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), 0, &rawFace) != 0) {
        throw std::runtime_error("cannot load font " + path + ": not a font FreeType reads");
    }
    const Face face(rawFace);
    // A width of 0 tells FreeType to use the height for both. The size must be set before the
    // metrics are read or a glyph is rendered.
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        throw std::runtime_error("cannot load font " + path + ": no size of " + std::to_string(pixelSize) +
                                 " pixels");
    }
    ascender = toPixels(face->size->metrics.ascender);
    lineHeight = toPixels(face->size->metrics.height);

    glyphs.resize(glyphCount);
    // The cell size is known only after the last glyph, and FreeType reuses its one glyph slot on
    // each load, so the pictures are kept here until they can be placed.
    std::vector<Picture> pictures(glyphCount);
    int cellWidth = 1;
    int cellHeight = 1;
    for (int i = 0; i < glyphCount; ++i) {
        const auto character = static_cast<FT_ULong>(firstCharacter + i);
        if (FT_Load_Char(face.get(), character, FT_LOAD_RENDER) != 0) {
            throw std::runtime_error("cannot load font " + path + ": no glyph for '" +
                                     std::string(1, static_cast<char>(character)) + "'");
        }
        const FT_GlyphSlot slot = face->glyph;
        pictures[i] = copyBitmap(slot->bitmap);
        Glyph& glyph = glyphs[i];
        glyph.width = pictures[i].width;
        glyph.height = pictures[i].height;
        glyph.bearingX = slot->bitmap_left;
        glyph.bearingY = slot->bitmap_top;
        glyph.advance = toPixels(slot->advance.x);
        cellWidth = std::max(cellWidth, glyph.width + 1);
        cellHeight = std::max(cellHeight, glyph.height + 1);
    }
    advance = glyphs[0].advance;

    // A grid of equal cells, one pixel apart so that no glyph touches another: small and simple to find.
    constexpr int columns = 16;
    // Division rounded up, so a partly filled last row still gets space: 95 glyphs give (95 + 15)
    // / 16 = 6 rows. 'A' has index 65 - 32 = 33 and so lands in column 1, row 2.
    constexpr int rows = (glyphCount + columns - 1) / columns;
    width = columns * cellWidth;
    height = rows * cellHeight;
    coverage.assign(static_cast<std::size_t>(width) * height, 0);
    for (int i = 0; i < glyphCount; ++i) {
        Glyph& glyph = glyphs[i];
        glyph.atlasX = (i % columns) * cellWidth;
        glyph.atlasY = (i / columns) * cellHeight;
        for (int y = 0; y < glyph.height; ++y) {
            const auto source = pictures[i].rows.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width;
            std::copy(
                source, source + glyph.width,
                coverage.begin() + static_cast<std::ptrdiff_t>(glyph.atlasY + y) * width + glyph.atlasX);
        }
    }
}

const Glyph& GlyphAtlas::getGlyph(char c) const {
    // Works whether char is signed or not: a byte above 127 is either negative or beyond '~', and
    // both become '?'.
    if (c < firstCharacter || c > lastCharacter) {
        c = '?';
    }
    return glyphs[static_cast<std::size_t>(c - firstCharacter)];
}

}  // namespace overlay
