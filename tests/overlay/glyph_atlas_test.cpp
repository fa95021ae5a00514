// The glyph atlas: every printable ASCII character in a cell of its own with ink where it should have some,
// the monospace advance, metrics that follow the pixel size, and the errors for a font that is not there.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "glyph_atlas.h"
#include "temporary_folder.h"

namespace {

using overlay::Glyph;
using overlay::GlyphAtlas;

// Two glyphs match only if they share the same place in the atlas as well as the same metrics, so
// look-alike pictures in different cells count as different.
bool sameGlyph(const Glyph& a, const Glyph& b) {
    return a.atlasX == b.atlasX && a.atlasY == b.atlasY && a.width == b.width && a.height == b.height &&
           a.bearingX == b.bearingX && a.bearingY == b.bearingY && a.advance == b.advance;
}

// Counts the pixels of the glyph's rectangle with coverage above zero, however faint; a rectangle
// without width or height gives 0.
int inkIn(const GlyphAtlas& atlas, const Glyph& glyph) {
    int ink = 0;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            ink += atlas.coverageAt(glyph.atlasX + x, glyph.atlasY + y) > 0 ? 1 : 0;
        }
    }
    return ink;
}

TEST(GlyphAtlas, HoldsEveryPrintableCharacterInACellOfItsOwn) {
    const GlyphAtlas atlas;
    EXPECT_EQ(atlas.getPixelSize(), 16);
    int inkTotal = 0;
    for (char c = GlyphAtlas::firstCharacter; c <= GlyphAtlas::lastCharacter; ++c) {
        SCOPED_TRACE(std::string(1, c));
        const Glyph& glyph = atlas.getGlyph(c);
        EXPECT_EQ(glyph.advance, atlas.getAdvance()) << "a monospace font";
        EXPECT_GE(glyph.atlasX, 0);
        EXPECT_GE(glyph.atlasY, 0);
        EXPECT_LE(glyph.atlasX + glyph.width, atlas.getWidth());
        EXPECT_LE(glyph.atlasY + glyph.height, atlas.getHeight());
        if (c == ' ') {
            EXPECT_EQ(inkIn(atlas, glyph), 0);
        } else {
            EXPECT_GT(inkIn(atlas, glyph), 0);
        }
        inkTotal += inkIn(atlas, glyph);
        // Comparing only with earlier characters checks each pair once and never a glyph with
        // itself.
        for (char other = GlyphAtlas::firstCharacter; other < c; ++other) {
            const Glyph& g = atlas.getGlyph(other);
            // Rectangles are apart when one ends at or before the other's start on either axis.
            // The end is exclusive, so cells may touch: x 0 with width 8 and x 8 are apart.
            const bool apart = glyph.atlasX >= g.atlasX + g.width || g.atlasX >= glyph.atlasX + glyph.width ||
                               glyph.atlasY >= g.atlasY + g.height || g.atlasY >= glyph.atlasY + glyph.height;
            EXPECT_TRUE(apart || glyph.width == 0 || g.width == 0) << "overlaps '" << other << "'";
        }
    }
    // Nothing but the glyphs is inked: the cells' margins stay empty.
    int inkAnywhere = 0;
    for (int y = 0; y < atlas.getHeight(); ++y) {
        for (int x = 0; x < atlas.getWidth(); ++x) {
            inkAnywhere += atlas.coverageAt(x, y) > 0 ? 1 : 0;
        }
    }
    // This also depends on the cells being apart: a pixel shared by two glyphs would count twice
    // in inkTotal but once here, while stray ink would raise only inkAnywhere.
    EXPECT_EQ(inkAnywhere, inkTotal);
}

TEST(GlyphAtlas, ShowsCharactersOutsidePrintableAsciiAsAQuestionMark) {
    const GlyphAtlas atlas;
    // 0x1f and 0x7f lie just outside the printable range. Where char is signed, 0xe9 and 0xff are
    // negative, so the lookup has to handle values below the range too.
    for (char c : {'\0', '\t', '\n', '\x1f', '\x7f', '\xe9', '\xff'}) {
        EXPECT_TRUE(sameGlyph(atlas.getGlyph(c), atlas.getGlyph('?'))) << static_cast<int>(c);
    }
    // Without this, an atlas that answered '?' for everything would pass the loop above.
    EXPECT_FALSE(sameGlyph(atlas.getGlyph('~'), atlas.getGlyph('?')));
}

// DejaVu Sans Mono: advance 0.602 em, capital height 0.729 em, line 1.164 em; a hinted glyph can be a pixel
// off each.
TEST(GlyphAtlas, MetricsFollowThePixelSize) {
    for (int size : {8, 12, 16, 24, 32}) {
        SCOPED_TRACE(size);
        overlay::GlyphAtlasSettings settings;
        settings.pixelSize = size;
        const GlyphAtlas atlas(settings);
        EXPECT_EQ(atlas.getPixelSize(), size);
        // At size 16 this expects 9.632, so a whole advance of 9 or 10 passes.
        EXPECT_NEAR(atlas.getAdvance(), 0.602 * size, 1.0);
        EXPECT_NEAR(atlas.getLineHeight(), 1.164 * size, 1.5);
        const Glyph& capital = atlas.getGlyph('H');
        EXPECT_NEAR(capital.height, 0.729 * size, 1.0);
        EXPECT_EQ(capital.bearingY, capital.height) << "'H' stands on the baseline";
        // Text is placed at line top + ascender - bearingY, so a larger bearing would put ink
        // above its line.
        EXPECT_LE(capital.bearingY, atlas.getAscender());
        const Glyph& descender = atlas.getGlyph('g');
        EXPECT_GT(descender.height, descender.bearingY) << "'g' reaches below the baseline";
    }
}

TEST(GlyphAtlas, RefusesAMissingFileAFileThatIsNoFontAndASizeBelowOne) {
    const testsupport::TemporaryFolder folder("glyph-atlas");
    const std::string notAFont = folder.file("not-a-font.ttf");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before an
    // atlas opens the file.
    std::ofstream(notAFont) << "these bytes are no font";
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {folder.file("missing.ttf"), "font not found: " + folder.file("missing.ttf")},
        {folder.path().string(), "font not found: " + folder.path().string()},
        {notAFont, "cannot load font " + notAFont + ": not a font FreeType reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        overlay::GlyphAtlasSettings settings;
        settings.fontPath = c.path;
        try {
            GlyphAtlas atlas(settings);
            // Records the failure and goes on, so a constructor that accepts a bad path cannot
            // pass silently and the later cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // The font path keeps its default here, so the size alone causes the refusal. Its type,
    // invalid_argument, is a logic_error, which a handler for runtime_error does not catch.
    for (int size : {0, -16}) {
        overlay::GlyphAtlasSettings settings;
        settings.pixelSize = size;
        EXPECT_THROW(GlyphAtlas atlas(settings), std::invalid_argument) << size;
    }
}

}  // namespace
