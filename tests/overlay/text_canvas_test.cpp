// The text canvas: text lands where the atlas's metrics put it and nowhere else, in the colour of its call;
// panels are translucent and text on them blends over them; clipping, clearing, resizing and the revision
// that tells the pass when to upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "glyph_atlas.h"
#include "text_canvas.h"

namespace {

using overlay::Colour;
using overlay::GlyphAtlas;
using overlay::TextCanvas;

const GlyphAtlas& atlas() {
    static const GlyphAtlas instance;
    return instance;
}

constexpr Colour white{255, 255, 255, 255};
constexpr Colour red{255, 0, 0, 255};
constexpr Colour transparent{0, 0, 0, 0};

// The coverage each pixel of a width x height canvas should get from text drawn at (x, y): every glyph's
// picture copied to pen + bearing, lines one line height apart, rows top to bottom.
std::vector<int> expectedCoverage(int width, int height, int x, int y, const std::string& text) {
    std::vector<int> coverage(static_cast<std::size_t>(width) * height, 0);
    int penX = x;
    int lineTop = y;
    for (const char c : text) {
        if (c == '\n') {
            penX = x;
            lineTop += atlas().getLineHeight();
            continue;
        }
        const overlay::Glyph& glyph = atlas().getGlyph(c);
        for (int gy = 0; gy < glyph.height; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int column = penX + glyph.bearingX + gx;
                const int row = lineTop + atlas().getAscender() - glyph.bearingY + gy;
                const int value = atlas().coverageAt(glyph.atlasX + gx, glyph.atlasY + gy);
                if (column >= 0 && column < width && row >= 0 && row < height && value > 0) {
                    coverage[static_cast<std::size_t>(row) * width + column] = value;
                }
            }
        }
        penX += glyph.advance;
    }
    return coverage;
}

TEST(TextCanvas, StartsTransparentAtItsSize) {
    const TextCanvas canvas(atlas(), 40, 30);
    EXPECT_EQ(canvas.getWidth(), 40);
    EXPECT_EQ(canvas.getHeight(), 30);
    ASSERT_EQ(canvas.getPixels().size(), 40u * 30u * 4u);
    for (const auto byte : canvas.getPixels()) {
        ASSERT_EQ(byte, 0);
    }
}

// Each case draws one text and compares the whole canvas with the glyphs placed by hand: ink exactly where
// the glyphs have it (alpha = coverage, colour white), transparent everywhere else.
TEST(TextCanvas, DrawnTextCoversItsGlyphsPixelsAndNothingElse) {
    struct Case {
        const char* label;
        std::string text;
        int x;
        int y;
    };
    const Case cases[] = {
        {"a word", "Hi!", 5, 3},
        {"two lines", "ab\ncd", 2, 1},
        {"leading spaces move the pen", "  x", 10, 10},
        {"clipped at the top-left", "W@", -4, -6},
        {"clipped at the bottom-right", "gy", 70, 50},
        {"outside ASCII shows '?'", "\xe9", 20, 20},
    };
    constexpr int width = 80;
    constexpr int height = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TextCanvas canvas(atlas(), width, height);
        const int end = canvas.drawText(c.x, c.y, c.text, white);
        const std::vector<int> expected = expectedCoverage(width, height, c.x, c.y, c.text);
        int inked = 0;
        int mismatches = 0;
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const int coverage = expected[static_cast<std::size_t>(row) * width + column];
                const Colour want =
                    coverage == 0 ? transparent : Colour{255, 255, 255, std::uint8_t(coverage)};
                inked += coverage > 0 ? 1 : 0;
                if (!(canvas.at(column, row) == want) && ++mismatches <= 3) {
                    ADD_FAILURE() << "pixel " << column << "," << row << " alpha "
                                  << int(canvas.at(column, row).a) << ", expected " << coverage;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(inked, 0);
        const std::string lastLine = c.text.substr(c.text.rfind('\n') + 1);
        EXPECT_EQ(end, c.x + static_cast<int>(lastLine.size()) * atlas().getAdvance());
    }
}

// Independently of the atlas's bookkeeping: a capital's ink lies within its line box and its advance, and
// stands on the baseline, one ascender below the line's top.
TEST(TextCanvas, ACapitalSitsInItsLineBoxOnTheBaseline) {
    TextCanvas canvas(atlas(), 64, 64);
    const int x = 12;
    const int y = 20;
    canvas.drawText(x, y, "H", white);
    int top = 64, bottom = -1, left = 64, right = -1;
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            if (canvas.at(column, row).a > 0) {
                top = std::min(top, row);
                bottom = std::max(bottom, row);
                left = std::min(left, column);
                right = std::max(right, column);
            }
        }
    }
    EXPECT_GE(left, x);
    EXPECT_LT(right, x + atlas().getAdvance());
    EXPECT_GE(top, y);
    EXPECT_EQ(bottom, y + atlas().getAscender() - 1) << "the last row of ink is the one above the baseline";
    EXPECT_NEAR(bottom - top + 1, 0.729 * atlas().getPixelSize(), 1.0);
}

TEST(TextCanvas, EachCallDrawsInItsOwnColour) {
    TextCanvas canvas(atlas(), 200, 40);
    canvas.drawText(0, 0, "error: row 12", red);
    const int secondLine = canvas.getLineHeight();
    canvas.drawText(0, secondLine, "12.5 s", white);
    int redInk = 0;
    int whiteInk = 0;
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 200; ++column) {
            const Colour pixel = canvas.at(column, row);
            if (pixel.a == 0) {
                continue;
            }
            if (row < secondLine) {
                ASSERT_EQ(pixel.r, 255);
                ASSERT_EQ(pixel.g, 0) << column << "," << row;
                ASSERT_EQ(pixel.b, 0);
                ++redInk;
            } else {
                ASSERT_EQ(pixel, (Colour{255, 255, 255, pixel.a})) << column << "," << row;
                ++whiteInk;
            }
        }
    }
    EXPECT_GT(redInk, 0);
    EXPECT_GT(whiteInk, 0);
}

// A text colour's own alpha scales the coverage: half-transparent text is half as opaque.
TEST(TextCanvas, TextColourAlphaScalesTheCoverage) {
    TextCanvas full(atlas(), 30, 30);
    TextCanvas half(atlas(), 30, 30);
    full.drawText(4, 4, "#", white);
    half.drawText(4, 4, "#", Colour{255, 255, 255, 128});
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 30; ++column) {
            const int expected = (full.at(column, row).a * 128 + 127) / 255;
            ASSERT_EQ(half.at(column, row).a, expected) << column << "," << row;
        }
    }
}

// Rectangles blend over what is there and are clipped to the canvas. Each case fills on a transparent canvas,
// then checks pixels inside and just outside.
TEST(TextCanvas, RectanglesAreClippedAndKeepTheirAlpha) {
    struct Probe {
        int x, y;
        Colour expected;
    };
    struct Case {
        const char* label;
        int x, y, width, height;
        Colour colour;
        std::vector<Probe> probes;
    };
    const Colour panel{0, 0, 0, 160};
    const std::vector<Case> cases = {
        {"translucent panel",
         2,
         3,
         10,
         5,
         panel,
         {{2, 3, panel}, {11, 7, panel}, {12, 7, transparent}, {11, 8, transparent}, {1, 3, transparent}}},
        {"clipped at the top-left", -5, -5, 8, 8, red, {{0, 0, red}, {2, 2, red}, {3, 3, transparent}}},
        {"clipped at the bottom-right", 30, 20, 100, 100, red, {{39, 29, red}, {29, 29, transparent}}},
        {"empty", 5, 5, 0, 3, red, {{5, 5, transparent}}},
        {"negative size draws nothing", 5, 5, -3, 3, red, {{4, 5, transparent}, {5, 5, transparent}}},
        {"wholly outside", 50, 5, 4, 4, red, {{39, 5, transparent}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TextCanvas canvas(atlas(), 40, 30);
        canvas.fillRect(c.x, c.y, c.width, c.height, c.colour);
        for (const Probe& probe : c.probes) {
            const Colour got = canvas.at(probe.x, probe.y);
            EXPECT_EQ(got, probe.expected) << probe.x << "," << probe.y << " is " << int(got.r) << ","
                                           << int(got.g) << "," << int(got.b) << "," << int(got.a);
        }
    }
}

// Straight-alpha "over": the result's alpha is as + ad (1 - as), its colour the alpha-weighted mix.
TEST(TextCanvas, BlendsOverWhatIsThere) {
    struct Case {
        const char* label;
        Colour below;
        Colour above;
        Colour expected;
    };
    const Case cases[] = {
        {"opaque over opaque replaces", red, Colour{0, 0, 255, 255}, Colour{0, 0, 255, 255}},
        {"half over opaque mixes", red, Colour{0, 0, 255, 128}, Colour{127, 0, 128, 255}},
        {"half over half", Colour{255, 0, 0, 128}, Colour{0, 0, 255, 128}, Colour{85, 0, 170, 192}},
        {"over transparent keeps its own", transparent, Colour{10, 20, 30, 40}, Colour{10, 20, 30, 40}},
        {"transparent changes nothing", Colour{1, 2, 3, 4}, transparent, Colour{1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TextCanvas canvas(atlas(), 4, 4);
        canvas.fillRect(0, 0, 4, 4, c.below);
        canvas.fillRect(1, 1, 2, 2, c.above);
        const Colour got = canvas.at(1, 1);
        EXPECT_NEAR(got.r, c.expected.r, 1);
        EXPECT_NEAR(got.g, c.expected.g, 1);
        EXPECT_NEAR(got.b, c.expected.b, 1);
        EXPECT_NEAR(got.a, c.expected.a, 1);
        EXPECT_EQ(canvas.at(0, 0), c.below) << "outside the upper rectangle";
    }
}

// White text on a dark translucent panel: full coverage is opaque white, the panel elsewhere stays as it was,
// and edge pixels lie between the two.
TEST(TextCanvas, TextOnAPanelBlendsOverThePanel) {
    const Colour panel{0, 0, 0, 160};
    TextCanvas canvas(atlas(), 60, 30);
    canvas.fillRect(0, 0, 60, 30, panel);
    canvas.drawText(2, 2, "MW", white);
    const std::vector<int> coverage = expectedCoverage(60, 30, 2, 2, "MW");
    int full = 0;
    int partial = 0;
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 60; ++column) {
            const int c = coverage[static_cast<std::size_t>(row) * 60 + column];
            const Colour got = canvas.at(column, row);
            if (c == 0) {
                ASSERT_EQ(got, panel) << column << "," << row;
            } else if (c == 255) {
                ASSERT_EQ(got, white) << column << "," << row;
                ++full;
            } else {
                ASSERT_GE(got.a, panel.a);
                ASSERT_LT(got.a, 255);
                ASSERT_EQ(got.r, got.g);
                ASSERT_GT(got.r, 0);
                ++partial;
            }
        }
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
}

// The bottom strip: sections side by side and a playhead drawn over them.
TEST(TextCanvas, AStripOfSectionsWithAPlayhead) {
    TextCanvas canvas(atlas(), 100, 20);
    const Colour sections[] = {{200, 60, 60, 200}, {60, 200, 60, 200}, {60, 60, 200, 200}};
    for (int i = 0; i < 3; ++i) {
        canvas.fillRect(i * 33, 14, 33, 6, sections[i]);
    }
    canvas.fillRect(50, 12, 2, 8, white);
    EXPECT_EQ(canvas.at(10, 16), sections[0]);
    EXPECT_EQ(canvas.at(40, 16), sections[1]);
    EXPECT_EQ(canvas.at(90, 19), sections[2]);
    EXPECT_EQ(canvas.at(50, 12), white);
    EXPECT_EQ(canvas.at(51, 19), white);
    EXPECT_EQ(canvas.at(52, 16), sections[1]);
    EXPECT_EQ(canvas.at(10, 13), transparent);
    EXPECT_EQ(canvas.at(99, 19), transparent) << "three sections of 33 end at 99";
}

TEST(TextCanvas, ClearAndResizeMakeItTransparentAndEveryChangeCounts) {
    TextCanvas canvas(atlas(), 20, 10);
    std::uint64_t revision = canvas.getRevision();
    const auto changed = [&] {
        const bool moved = canvas.getRevision() > revision;
        revision = canvas.getRevision();
        return moved;
    };
    canvas.fillRect(0, 0, 20, 10, red);
    EXPECT_TRUE(changed());
    canvas.drawText(0, 0, "x", white);
    EXPECT_TRUE(changed());
    EXPECT_FALSE(changed()) << "reading changes nothing";
    canvas.clear();
    EXPECT_TRUE(changed());
    EXPECT_EQ(canvas.at(5, 5), transparent);

    canvas.fillRect(0, 0, 20, 10, red);
    canvas.resize(30, 15);
    EXPECT_TRUE(changed());
    EXPECT_EQ(canvas.getWidth(), 30);
    EXPECT_EQ(canvas.getHeight(), 15);
    EXPECT_EQ(canvas.getPixels().size(), 30u * 15u * 4u);
    EXPECT_EQ(canvas.at(5, 5), transparent);
    EXPECT_EQ(canvas.at(29, 14), transparent);

    canvas.resize(-3, 4);
    EXPECT_EQ(canvas.getWidth(), 0);
    EXPECT_TRUE(canvas.getPixels().empty());
    canvas.drawText(0, 0, "nothing to draw on", white);
    canvas.fillRect(0, 0, 5, 5, red);
}

TEST(TextCanvas, TextWidthIsTheLongestLineInAdvances) {
    const TextCanvas canvas(atlas(), 1, 1);
    const int advance = atlas().getAdvance();
    EXPECT_EQ(canvas.textWidth(""), 0);
    EXPECT_EQ(canvas.textWidth("abc"), 3 * advance);
    EXPECT_EQ(canvas.textWidth("ab\nabcde\nc"), 5 * advance);
    EXPECT_EQ(canvas.getLineHeight(), atlas().getLineHeight());
}

}  // namespace

namespace {

// Wrapping breaks at spaces where it can and inside a word where it must; cutting marks what it cut.
TEST(TextCanvasLayout, WrapsAndCutsTextToAWidth) {
    const TextCanvas canvas(atlas(), 10, 10);
    const int advance = atlas().getAdvance();
    struct Case {
        std::string text;
        int characters;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a short line", 20, {"a short line"}},
        {"FILE:12: the key is not after the previous key",
         16,
         {"FILE:12: the key", "is not after the", "previous key"}},
        {"averyveryverylongword", 8, {"averyver", "yverylon", "gword"}},
        {"two\nlines", 20, {"two", "lines"}},
        {"", 5, {""}},
        {"abc", 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canvas.wrapText(c.text, c.characters * advance + advance / 2), c.lines) << c.text;
    }
    EXPECT_EQ(canvas.fitText("groove_a", 8 * advance), "groove_a");
    EXPECT_EQ(canvas.fitText("groove_a", 5 * advance), "groo~");
    EXPECT_EQ(canvas.fitText("groove_a", advance), "~");
    EXPECT_EQ(canvas.fitText("groove_a", advance - 1), "");
}

// A line covers each of its pixels once, so a translucent one has one alpha from end to end, and it is
// clipped at the canvas's edges.
TEST(TextCanvasLayout, DrawsALineOfOneAlphaClippedAtTheEdges) {
    TextCanvas canvas(atlas(), 20, 10);
    canvas.drawLine(-5, 2, 25, 2, Colour{255, 0, 0, 100});
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(canvas.at(x, 2), (Colour{255, 0, 0, 100})) << x;
        EXPECT_EQ(canvas.at(x, 3), transparent) << x;
    }
    canvas.clear();
    canvas.drawLine(0, 0, 9, 9, white, 2);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(canvas.at(i, i), white) << i;
    }
    EXPECT_EQ(canvas.at(9, 0), transparent);
}

}  // namespace
