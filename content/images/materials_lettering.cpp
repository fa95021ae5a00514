/*
 * Sets a line of text in a single font and paints it onto a canvas, with an outline if the style
 * asks for one. HarfBuzz turns the string into placed glyphs, FreeType renders each as coverage,
 * and the glyphs merge into one mask that is blended into the canvas over a widened copy of
 * itself. Measuring and drawing share the same shaping, so a measured width is the one drawing
 * centres by. Both work on one face whose size follows the last style used, so the size must be
 * set before shaping and stay put until the glyphs are rendered.
 */
#include "materials_lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace paint {

namespace {

constexpr const char* fontPath = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf";

struct PlacedGlyph {
    // The font's own glyph number, not a character code, so FT_Load_Glyph can take it directly.
    unsigned index;
    float x;  // pen position of the glyph's origin, pixels from the line's start
    float y;  // offset above the baseline
};

}  // namespace

struct Lettering::Font {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    // The size last given to the face. It starts at 0, which setSize never asks for, so the first
    // call sets the face.
    int pixelSize = 0;

    // Sizes go to whole pixels, at least 1: 23.6 becomes 24 and 0.3 becomes 1.
    void setSize(float size) {
        const int pixels = std::max(1, int(std::lround(size)));
        if (pixels != pixelSize) {
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
            // HarfBuzz keeps its own scale for the face; without this call the advances would
            // still belong to the previous size.
            hb_ft_font_changed(shaper);
            pixelSize = pixels;
        }
    }

    std::vector<PlacedGlyph> shape(std::string_view text, TextStyle const& style, float& advance) {
        setSize(style.size);
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(shaper, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        std::vector<PlacedGlyph> glyphs;
        float pen = 0.0f;
        for (unsigned i = 0; i < count; ++i) {
            // After shaping, `codepoint` holds a glyph index. Positions come in 64ths of a pixel,
            // so an advance of 640 moves the pen 10 pixels.
            glyphs.push_back({infos[i].codepoint, pen + float(positions[i].x_offset) / 64.0f,
                              float(positions[i].y_offset) / 64.0f});
            pen += float(positions[i].x_advance) / 64.0f + style.tracking;
        }
        hb_buffer_destroy(buffer);
        // The loop adds tracking after the last glyph too, so one is taken off: three advances of
        // 10 with tracking 2 bring the pen to 36, and the line is 34 wide. An empty line is 0, not
        // minus the tracking.
        advance = count > 0 ? pen - style.tracking : 0.0f;
        return glyphs;
    }
};

Lettering::Lettering() : font(std::make_unique<Font>()) {
    if (FT_Init_FreeType(&font->library) != 0) {
        throw std::runtime_error(std::string("cannot open the font ") + fontPath);
    }
    if (FT_New_Face(font->library, fontPath, 0, &font->face) != 0) {
        // The destructor does not run when the constructor throws, so the library is released by
        // hand here.
        FT_Done_FreeType(font->library);
        throw std::runtime_error(std::string("cannot open the font ") + fontPath);
    }
    font->shaper = hb_ft_font_create_referenced(font->face);
}

Lettering::~Lettering() {
    // The shaper holds a reference to the face, so it goes first.
    hb_font_destroy(font->shaper);
    FT_Done_Face(font->face);
    // The library goes last, because closing it also closes any face still open on it.
    FT_Done_FreeType(font->library);
}

float Lettering::width(std::string_view text, TextStyle const& style) {
    float advance = 0.0f;
    font->shape(text, style, advance);
    return advance;
}

// `centre.x` is the middle of the line's advance, but `centre.y` is the baseline, not the middle
// of the letters' height.
void Lettering::draw(Canvas& canvas, std::string_view text, glm::vec2 centre, TextStyle const& style) {
    float advance = 0.0f;
    const std::vector<PlacedGlyph> glyphs = font->shape(text, style, advance);
    const float startX = centre.x - advance * 0.5f;
    // Rounded up to whole pixels, so an outline of 2.2 grows by 3; 0 means no outline.
    const int radius = int(std::ceil(style.outline));

    // The line's coverage in a mask of its own, with room for the outline on every side.
    struct Coverage {
        int left, top, width, height;
        std::vector<float> values;
    };
    std::vector<Coverage> rendered;
    int x0 = canvas.width, y0 = canvas.height, x1 = 0, y1 = 0;
    for (const PlacedGlyph& glyph : glyphs) {
        if (FT_Load_Glyph(font->face, glyph.index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(font->face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            continue;  // a glyph the font cannot draw leaves a gap, like a space
        }
        const FT_GlyphSlot slot = font->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // FreeType's `bitmap_top` counts upwards from the baseline while canvas rows count
        // downwards, so it is subtracted: a baseline at 100 with a top of 30 starts at row 70. The
        // box may lie partly off the canvas.
        Coverage c{int(std::lround(startX + glyph.x)) + slot->bitmap_left,
                   int(std::lround(centre.y - glyph.y)) - slot->bitmap_top, int(bitmap.width),
                   int(bitmap.rows), std::vector<float>(std::size_t(bitmap.width) * bitmap.rows)};
        for (int row = 0; row < c.height; ++row) {
            for (int column = 0; column < c.width; ++column) {
                c.values[std::size_t(row) * std::size_t(c.width) + std::size_t(column)] =
                    float(bitmap.buffer[std::size_t(row) * std::size_t(std::abs(bitmap.pitch)) +
                                        std::size_t(column)]) /
                    255.0f;
            }
        }
        x0 = std::min(x0, c.left);
        y0 = std::min(y0, c.top);
        x1 = std::max(x1, c.left + c.width);
        y1 = std::max(y1, c.top + c.height);
        rendered.push_back(std::move(c));
    }
    if (rendered.empty()) {
        return;
    }
    x0 -= radius;
    y0 -= radius;
    x1 += radius;
    y1 += radius;
    const int maskWidth = x1 - x0;
    const int maskHeight = y1 - y0;
    std::vector<float> fill(std::size_t(maskWidth) * std::size_t(maskHeight), 0.0f);
    const auto index = [maskWidth](int x, int y) {
        return std::size_t(y) * std::size_t(maskWidth) + std::size_t(x);
    };
    for (const Coverage& c : rendered) {
        for (int row = 0; row < c.height; ++row) {
            for (int column = 0; column < c.width; ++column) {
                float& value = fill[index(c.left - x0 + column, c.top - y0 + row)];
                // The larger value wins where glyph boxes overlap; a sum could pass 1 and push the
                // blend beyond the colour.
                value =
                    std::max(value, c.values[std::size_t(row) * std::size_t(c.width) + std::size_t(column)]);
            }
        }
    }

    const auto composite = [&](std::vector<float> const& mask, Colour colour) {
        for (int y = 0; y < maskHeight; ++y) {
            for (int x = 0; x < maskWidth; ++x) {
                const int cx = x0 + x;
                const int cy = y0 + y;
                const float cover = mask[index(x, y)];
                // Clipping happens only here, so the mask can reach past the canvas and the
                // outline still grows correctly from letters cut by its border.
                if (cover > 0.0f && cx >= 0 && cy >= 0 && cx < canvas.width && cy < canvas.height) {
                    Colour& pixel = canvas.at(cx, cy);
                    pixel = glm::mix(pixel, colour, cover);
                }
            }
        }
    };
    if (radius > 0) {
        // The outline is the coverage grown by an octagon (a square, then a diamond), close enough to a disc
        // at these sizes and linear in the radius rather than quadratic.
        std::vector<float> band = fill;
        std::vector<float> scratch(band.size());
        // The two steps add up to the radius: 5 splits into a square of 3 and a diamond of 2, and
        // 1 into a square of 1 and no diamond.
        const int square = std::max(1, int(std::lround(float(radius) * 0.6f)));
        const int diamond = radius - square;
        // The square: the largest value within `square` texels along one axis, then along the other.
        const auto spread = [&](std::vector<float> const& from, std::vector<float>& to, bool alongRows) {
            for (int y = 0; y < maskHeight; ++y) {
                for (int x = 0; x < maskWidth; ++x) {
                    const int at = alongRows ? x : y;
                    const int last = (alongRows ? maskWidth : maskHeight) - 1;
                    float value = 0.0f;
                    for (int d = std::max(0, at - square); d <= std::min(last, at + square); ++d) {
                        value = std::max(value, from[alongRows ? index(d, y) : index(x, d)]);
                    }
                    to[index(x, y)] = value;
                }
            }
        };
        spread(band, scratch, true);
        spread(scratch, band, false);
        // Each pass grows the shape by one texel in the four straight directions. It reads `band`
        // and writes `scratch`, since growing in place would let a value run on across the row
        // within one pass.
        for (int step = 0; step < diamond; ++step) {
            for (int y = 0; y < maskHeight; ++y) {
                for (int x = 0; x < maskWidth; ++x) {
                    float value = band[index(x, y)];
                    if (x > 0)
                        value = std::max(value, band[index(x - 1, y)]);
                    if (x + 1 < maskWidth)
                        value = std::max(value, band[index(x + 1, y)]);
                    if (y > 0)
                        value = std::max(value, band[index(x, y - 1)]);
                    if (y + 1 < maskHeight)
                        value = std::max(value, band[index(x, y + 1)]);
                    scratch[index(x, y)] = value;
                }
            }
            std::swap(band, scratch);
        }
        composite(band, style.outlineColour);
    }
    // The grown mask also covers the letters' insides, so the fill must be painted after the
    // outline.
    composite(fill, style.colour);
}

}  // namespace paint
