/*
 * Turns a line of text into antialiased coverage in two stages: HarfBuzz chooses glyphs and pen
 * positions, then FreeType scan-converts each outline and hands its spans to a callback that
 * merges them into the canvas. Measuring and drawing share the shaping step, so a measured width
 * is the pen travel that drawing uses. Shaping also sets the size of the setter's face, and glyphs
 * are loaded at that size afterwards, so it has to come first for each line. Blurring is separate
 * and works on a finished canvas.
 */
#include "text_setter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

namespace {

const char* const displayFace = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf";

// Where a glyph's spans land: the canvas and the image row of FreeType's scanline 0.
struct SpanTarget {
    Coverage* canvas;
    int baselineRow;
};

// FreeType calls this back with spans of one scanline; `user` is the SpanTarget that render() put
// in the raster parameters. Scanline 0 lies just above the baseline: with baselineRow 100 it lands
// in row 99.
void addSpans(int y, int count, const FT_Span* spans, void* user) {
    const SpanTarget& target = *static_cast<SpanTarget*>(user);
    Coverage& canvas = *target.canvas;
    // FreeType's scanlines count upwards from the baseline, the canvas's rows downwards.
    int row = target.baselineRow - 1 - y;
    if (canvas.wrap) {
        // C++'s % keeps the sign of a negative row, hence the second step: row -3 of 100 becomes
        // -3, then 97.
        row = ((row % canvas.height) + canvas.height) % canvas.height;
    } else if (row < 0 || row >= canvas.height) {
        return;
    }
    std::uint8_t* line = canvas.value.data() + std::size_t(row) * std::size_t(canvas.width);
    for (int s = 0; s < count; ++s) {
        for (int i = 0; i < spans[s].len; ++i) {
            int x = spans[s].x + i;
            if (canvas.wrap) {
                x = ((x % canvas.width) + canvas.width) % canvas.width;
            } else if (x < 0 || x >= canvas.width) {
                continue;
            }
            // The larger value stays within a byte and does not depend on drawing order, where a
            // sum could pass 255.
            line[x] = std::max(line[x], spans[s].coverage);
        }
    }
}

struct GlyphDeleter {
    void operator()(FT_GlyphRec_* glyph) const { FT_Done_Glyph(glyph); }
};
using GlyphHandle = std::unique_ptr<FT_GlyphRec_, GlyphDeleter>;

// A line shaped at one size: the glyphs with their pen positions in 26.6 pixels.
struct ShapedLine {
    struct Glyph {
        // A glyph index in the face, not a character code.
        unsigned index;
        FT_Pos x;
        FT_Pos y;
    };
    std::vector<Glyph> glyphs;
    FT_Pos advance = 0;
};

// Sizes the face so that its capital letters are `capHeight` pixels tall.
void sizeFace(FT_Face face, float capHeight) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const double capUnits =
        os2 != nullptr && os2->sCapHeight > 0 ? os2->sCapHeight : 0.7 * face->units_per_EM;
    // Scales the em so that the capitals come out right: 100 pixels with 700 of 1000 units gives
    // an em of 142.86 pixels, 9143 in 26.6 units. At 72 dpi a point is a pixel.
    const double em = double(capHeight) * face->units_per_EM / capUnits;
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64.0)), 72, 72) != 0) {
        throw std::runtime_error("cannot size the display face at " + std::to_string(capHeight) + " pixels");
    }
}

// Leaves the face sized for `style`, which draw() relies on when it loads the glyphs. The sizing
// has to precede the HarfBuzz font, which takes its scale from the face when it is created.
ShapedLine shape(FT_Face face, std::string_view line, TextStyle const& style) {
    sizeFace(face, style.capHeight);
    hb_font_t* font = hb_ft_font_create_referenced(face);
    // The same flags as in draw(), so that the advances belong to the outlines that are drawn.
    hb_ft_font_set_load_flags(font, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, line.data(), int(line.size()), 0, int(line.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    ShapedLine shaped;
    const FT_Pos tracking = FT_Pos(std::lround(style.tracking * 64.0f));
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, `codepoint` holds a glyph index, and 0 is the face's missing-glyph entry.
        // The throw skips the clean-up below, so both HarfBuzz objects are released here.
        if (infos[i].codepoint == 0) {
            hb_buffer_destroy(buffer);
            hb_font_destroy(font);
            throw std::invalid_argument("the display face has no glyph for " + std::string(line));
        }
        // The offsets move this glyph alone; only the advance and the tracking move the pen for
        // the next one.
        shaped.glyphs.push_back(
            {infos[i].codepoint, shaped.advance + positions[i].x_offset, positions[i].y_offset});
        shaped.advance += positions[i].x_advance + tracking;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return shaped;
}

// Stretches the outline vertically, moves it to its place and adds its coverage to the canvas.
void render(FT_Library library, FT_Outline& outline, float stretch, FT_Pos x, FT_Pos y, int baselineRow,
            Coverage& canvas) {
    // 16.16 fixed point: 0x10000 is 1, a stretch of 1.5 is 98304. The translation follows the
    // transform, so x and y are not stretched here.
    FT_Matrix matrix{0x10000, 0, 0, FT_Fixed(std::lround(stretch * 65536.0f))};
    FT_Outline_Transform(&outline, &matrix);
    FT_Outline_Translate(&outline, x, y);
    SpanTarget target{&canvas, baselineRow};
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    params.gray_spans = addSpans;
    params.user = &target;
    FT_Outline_Render(library, &outline, &params);
}

}  // namespace

namespace {

// One box pass along a line of `count` values `stride` apart, in place; `scratch` holds a copy.
void boxLine(std::uint8_t* line, int count, std::ptrdiff_t stride, int halfWidth, bool wrap,
             std::vector<int>& scratch) {
    // The window still needs values that the loop below has already overwritten in `line`, so it
    // reads them from the copy.
    scratch.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        scratch[std::size_t(i)] = line[std::ptrdiff_t(i) * stride];
    }
    auto at = [&](int i) {
        if (wrap) {
            return scratch[std::size_t(((i % count) + count) % count)];
        }
        return i < 0 || i >= count ? 0 : scratch[std::size_t(i)];
    };
    const int span = 2 * halfWidth + 1;
    int sum = 0;
    for (int i = -halfWidth; i <= halfWidth; ++i) {
        sum += at(i);
    }
    for (int i = 0; i < count; ++i) {
        // Adding half the span rounds to nearest. With halfWidth 1, the values 0 0 255 255 without
        // wrapping become 0 85 170 170: the last one averages in a zero from beyond the end.
        line[std::ptrdiff_t(i) * stride] = std::uint8_t((sum + span / 2) / span);
        // Slides the window by one value, so the cost per value does not grow with halfWidth.
        sum += at(i + halfWidth + 1) - at(i - halfWidth);
    }
}

}  // namespace

Coverage softened(Coverage const& coverage, int halfWidth) {
    Coverage result = coverage;
    if (halfWidth <= 0) {
        return result;
    }
    std::vector<int> scratch;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < result.height; ++y) {
            boxLine(result.value.data() + std::size_t(y) * std::size_t(result.width), result.width, 1,
                    halfWidth, result.wrap, scratch);
        }
        // A column is a line whose neighbours lie one row's width apart.
        for (int x = 0; x < result.width; ++x) {
            boxLine(result.value.data() + x, result.height, result.width, halfWidth, result.wrap, scratch);
        }
    }
    return result;
}

Coverage::Coverage(int width, int height, bool wrap)
    : width(width), height(height), wrap(wrap), value(std::size_t(width) * std::size_t(height), 0) {}

TextSetter::TextSetter() {
    if (FT_Init_FreeType(&library) != 0) {
        throw std::runtime_error(std::string("cannot open the display face ") + displayFace);
    }
    // A constructor that throws gets no destructor call, so the library is released by hand.
    if (FT_New_Face(library, displayFace, 0, &face) != 0) {
        FT_Done_FreeType(library);
        throw std::runtime_error(std::string("cannot open the display face ") + displayFace);
    }
}

TextSetter::~TextSetter() {
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

float TextSetter::measure(std::string_view line, TextStyle const& style) const {
    return float(shape(face, line, style).advance) / 64.0f;
}

void TextSetter::draw(std::string_view line, TextStyle const& style, float x, float baseline, Coverage& fill,
                      Coverage* outline) const {
    const ShapedLine shaped = shape(face, line, style);
    const int baselineRow = int(std::floor(baseline));
    // The fraction of the baseline below its row moves the letters, so that rows stay whole.
    const FT_Pos shiftY = -FT_Pos(std::lround((baseline - float(baselineRow)) * 64.0f));
    const FT_Pos originX = FT_Pos(std::lround(x * 64.0f));
    FT_Stroker stroker = nullptr;
    if (outline != nullptr && style.outline > 0.0f) {
        FT_Stroker_New(library, &stroker);
        // The stroker takes a radius: an outline of 2 pixels is 128 here and makes a band 4 pixels
        // across.
        FT_Stroker_Set(stroker, FT_Fixed(std::lround(style.outline * 64.0f)), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    for (const ShapedLine::Glyph& glyph : shaped.glyphs) {
        // Skipping a glyph moves no other letter, since shape() has already fixed the pen
        // positions.
        if (FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            continue;
        }
        const FT_Pos penX = originX + glyph.x;
        const FT_Pos penY = shiftY + FT_Pos(std::lround(float(glyph.y) * style.stretch));
        if (stroker != nullptr) {
            FT_Glyph ring = nullptr;
            // Takes a copy, so stroking and stretching the ring leave the slot's outline untouched
            // for the fill.
            if (FT_Get_Glyph(face->glyph, &ring) == 0) {
                // Stroke before the stretch, so that the outline is as wide across as up on screen. The
                // stroke replaces the glyph on success and leaves it on failure: either way one is left.
                const bool stroked = FT_Glyph_Stroke(&ring, stroker, 1) == 0;
                const GlyphHandle held(ring);
                if (stroked) {
                    render(library, reinterpret_cast<FT_OutlineGlyph>(ring)->outline, style.stretch, penX,
                           penY, baselineRow, *outline);
                }
            }
        }
        // This stretches the slot's own outline in place, so it comes after the ring's copy was
        // taken; the next load replaces it.
        render(library, face->glyph->outline, style.stretch, penX, penY, baselineRow, fill);
    }
    if (stroker != nullptr) {
        FT_Stroker_Done(stroker);
    }
}
