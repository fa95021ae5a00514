// The track view and the section strip as pixels on a canvas: the window keeps the playhead in its middle,
// lanes share the height with the selected one taller, a click maps back to the row and the lane it fell
// on, keys are marked in their interpolation's colour where their row and value put them, the playhead
// and the bar lines are drawn, the waveform follows the music, and every section keeps a name at 640x360.
#include <gtest/gtest.h>

#include <cmath>

#include "glyph_atlas.h"
#include "show_clock.h"
#include "text_canvas.h"
#include "track_view.h"

namespace {

using overlay::Colour;
using overlay::TextCanvas;

const overlay::GlyphAtlas& smallAtlas() {
    static const overlay::GlyphAtlas atlas(overlay::GlyphAtlasSettings{.pixelSize = 11});
    return atlas;
}

// Whether any pixel of the rectangle has exactly this colour.
bool holds(const TextCanvas& canvas, int x0, int y0, int x1, int y1, Colour colour) {
    for (int y = std::max(0, y0); y <= std::min(canvas.getHeight() - 1, y1); ++y) {
        for (int x = std::max(0, x0); x <= std::min(canvas.getWidth() - 1, x1); ++x) {
            if (canvas.at(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

const std::vector<ShowSection> sections = {{"intro", 0, 8 * 64},     {"title", 512, 8 * 64},
                                           {"groove_a", 1024, 512},  {"drop_1", 1536, 1024},
                                           {"breakdown", 2560, 512}, {"build_and_drop_2", 3072, 1024},
                                           {"groove_b", 4096, 512},  {"outro", 4608, 256}};

TEST(TrackView, LaysOutTheWindowAroundThePlayheadAndMapsClicksBack) {
    const TextCanvas canvas(smallAtlas(), 640, 360);
    const double play = 1600.0;
    const TrackViewLayout layout = layoutTrackView(canvas, 20, play, 4, 6, 2);
    EXPECT_EQ(layout.y + layout.height, 340);
    EXPECT_DOUBLE_EQ(layout.axis.lastRow - layout.axis.firstRow, 4 * 64);
    EXPECT_NEAR(layout.axis.xOf(play), layout.axis.left + layout.axis.width / 2, 1);
    ASSERT_EQ(layout.lanes.size(), 7u);  // six tracks and the music
    for (std::size_t i = 0; i < layout.lanes.size(); ++i) {
        const auto& lane = layout.lanes[i];
        EXPECT_GE(lane.height, canvas.getLineHeight() - 2) << i;
        if (i > 0) {
            EXPECT_EQ(lane.top, layout.lanes[i - 1].top + layout.lanes[i - 1].height) << i;
        }
        if (i < 6 && i != 2) {
            EXPECT_GT(layout.lanes[2].height, 2 * lane.height) << i;
        }
        if (i < 6) {
            EXPECT_EQ(layout.laneAt(lane.top + lane.height / 2), int(i));
        }
    }
    EXPECT_EQ(layout.lanes.back().top + layout.lanes.back().height, layout.y + layout.height);
    EXPECT_EQ(layout.laneAt(layout.lanes.back().top + 1), -1);  // the music is no track
    EXPECT_EQ(layout.laneAt(layout.y), -1);                     // nor the ruler
    for (const double row : {1472.0, 1536.0, 1600.0, 1727.0}) {
        EXPECT_NEAR(layout.axis.rowAt(layout.axis.xOf(row)), row, 0.5) << row;
    }
}

TEST(TrackView, MarksKeysThePlayheadAndTheBarsAndDrawsTheMusic) {
    TextCanvas canvas(smallAtlas(), 640, 360);
    const double play = 1600.0;  // drop_1, bar 25
    const TrackViewLayout layout = layoutTrackView(canvas, 20, play, 4, 2, 0);
    // A track rising from 0 to 1 between two keys, and a flat one with a ramp key.
    const std::vector<sync_key> rising = {{1536, 0.0f, 1}, {1664, 1.0f, 0}};
    const std::vector<TrackLane> lanes = {
        {"camera_pos_x", "0.5",
         [](double row) { return float(std::clamp((row - 1536.0) / 128.0, 0.0, 1.0)); }, rising},
        {"scroll", "2", [](double) { return 2.0f; }, {{1600, 2.0f, 3}}},
    };
    DecodedAudio audio;
    audio.channels = 1;
    audio.sampleRate = 1000;
    audio.interleaved.assign(std::size_t(showclock::rowToTime(2000) * 1000), 0.0f);
    // A beat of full-scale sound at bar 24 (row 1536), silence elsewhere.
    const std::size_t loud = std::size_t(showclock::rowToTime(1536) * 1000);
    for (std::size_t i = loud; i < loud + 100; ++i) {
        audio.interleaved[i] = 1.0f;
    }
    drawTrackView(canvas, layout, lanes, play, sections, MusicEnvelope(audio, 0.002));

    const auto& first = layout.lanes[0];
    const int low = first.top + first.height - 1;
    // The linear key at the lane's bottom (value 0) at row 1536, the step key at its top at row 1664.
    const int x0 = layout.axis.xOf(1536);
    const int x1 = layout.axis.xOf(1664);
    EXPECT_TRUE(holds(canvas, x0 - 4, (first.top + low) / 2, x0 + 4, low, keyColour(1)));
    EXPECT_FALSE(holds(canvas, x0 - 4, first.top, x0 + 4, (first.top + low) / 2 - 1, keyColour(1)));
    EXPECT_TRUE(holds(canvas, x1 - 4, first.top, x1 + 4, (first.top + low) / 2, keyColour(0)));
    const auto& second = layout.lanes[1];
    const int xr = layout.axis.xOf(1600);
    EXPECT_TRUE(holds(canvas, xr - 6, second.top, xr + 6, second.top + second.height - 1, keyColour(3)));
    // The playhead runs through the whole view, in the middle of the curves' span.
    const Colour playhead{255, 210, 60, 255};
    for (int y = layout.y; y < layout.y + layout.height; y += 7) {
        EXPECT_TRUE(holds(canvas, layout.axis.xOf(play) - 1, y, layout.axis.xOf(play), y, playhead)) << y;
    }
    // The music's beat at bar 24 and nothing a beat later.
    const auto& wave = layout.lanes.back();
    // The waveform's green, blended over the view's panel.
    const auto green = [&](int x) {
        int found = 0;
        for (int y = wave.top; y < wave.top + wave.height; ++y) {
            const Colour pixel = canvas.at(x, y);
            found += pixel.g > pixel.r + 40 && pixel.g > pixel.b + 20;
        }
        return found;
    };
    EXPECT_GE(green(x0 + 2), wave.height / 2);
    EXPECT_EQ(green(layout.axis.xOf(1536 + 32)), 0);
}

TEST(SectionStrip, EverySectionKeepsAMarkOfItsNameAt640Wide) {
    TextCanvas canvas(smallAtlas(), 640, 360);
    const SectionStripLayout strip = layoutSectionStrip(canvas, 4864);
    EXPECT_EQ(strip.top + strip.height, 360);
    EXPECT_TRUE(strip.contains(359));
    EXPECT_FALSE(strip.contains(strip.top - 1));
    drawSectionStrip(canvas, strip, sections, 1600.0, MusicEnvelope());
    for (const ShowSection& section : sections) {
        const int x0 = strip.axis.xOf(section.firstRow);
        const int x1 = strip.axis.xOf(section.endRow());
        EXPECT_FALSE(canvas.fitText(section.name, x1 - x0 - 3).empty()) << section.name;
        bool inked = false;
        for (int y = strip.top; y < strip.top + strip.height && !inked; ++y) {
            for (int x = x0 + 2; x < x1 - 1 && !inked; ++x) {
                const Colour pixel = canvas.at(x, y);
                inked = pixel.r > 200 && pixel.g > 200 && pixel.b > 200;
            }
        }
        EXPECT_TRUE(inked) << section.name;
    }
    EXPECT_NEAR(strip.axis.rowAt(strip.axis.xOf(1600.0)), 1600.0, 8.0);
}

}  // namespace
