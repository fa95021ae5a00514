// The edit overlay's pictures of the show's time: the track view (the current scene's tracks as curves over
// a window of bars around the playhead, their keys marked by interpolation, bar and beat ticks, the
// section lines, the playhead and the music's waveform) and the strip of the whole show's sections with the
// waveform under their names. Drawn on the CPU into an overlay::TextCanvas; no GL, no SDL, no sync device:
// the caller hands over each track as a function of the row and its keys, so it is tested as plain data.
//
// Rows are the show's own (show_clock.h), counted from the start of the show. The window holds
// `windowBars` bars and keeps the playhead at its middle, so the curves scroll under a still playhead and
// the keys ahead are as visible as those behind.
//
// Call order: lay the view out for the canvas and the frame (layoutTrackView), draw it, and keep the layout
// to answer where a click fell (rowAt, laneAt) until the next frame lays it out again. The strip is the
// same: layoutSectionStrip, drawSectionStrip, rowAt.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "music_envelope.h"
#include "text_canvas.h"
#include "track.h"
#include "transport.h"

// The zoom steps of the view, in bars; a wheel step moves one step.
inline constexpr int trackViewBars[] = {1, 2, 4, 8, 16, 32};
inline constexpr int trackViewDefaultBars = 4;

// One track as the view shows it.
struct TrackLane {
    std::string name;
    std::string label;                         // what follows the name: its value at the playhead
    std::function<float(double row)> valueAt;  // the track as it plays
    std::vector<sync_key> keys;                // the keys that make it, rows from the show's start, in order
};

// A horizontal span of the canvas that maps rows to pixels.
struct RowAxis {
    int left = 0;
    int width = 1;
    double firstRow = 0.0;
    double lastRow = 1.0;

    int xOf(double row) const;
    // The row under the pixel column x (its left edge).
    double rowAt(int x) const;
};

struct TrackViewLayout {
    int x = 0, y = 0, width = 0, height = 0;  // the whole view on the canvas
    int labelWidth = 0;                       // the column of track names on the left
    int rulerHeight = 0;                      // the bar numbers along the top
    RowAxis axis;                             // the curves' span
    struct Lane {
        int top = 0;
        int height = 0;
    };
    std::vector<Lane> lanes;  // one per track, then the waveform's
    int selected = -1;

    // The track lane at canvas row y, or -1 (the ruler, the waveform, outside).
    int laneAt(int y) const;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// The view's place on a canvas of canvasWidth x canvasHeight whose bottom `bottom` pixels are taken (the
// strip), for `tracks` tracks with `selected` drawn taller, around playRow. Text metrics come from canvas.
TrackViewLayout layoutTrackView(const overlay::TextCanvas& canvas, int bottom, double playRow, int windowBars,
                                int tracks, int selected);

void drawTrackView(overlay::TextCanvas& canvas, const TrackViewLayout& layout,
                   const std::vector<TrackLane>& lanes, double playRow,
                   const std::vector<ShowSection>& sections, const MusicEnvelope& music);

// The strip of the whole show along the canvas's bottom: sections as wide as they are long.
struct SectionStripLayout {
    int top = 0;
    int height = 0;
    RowAxis axis;

    bool contains(int py) const { return py >= top && py < top + height; }
};

SectionStripLayout layoutSectionStrip(const overlay::TextCanvas& canvas, int endRow);
// Names that do not fit their section are cut to what fits, so every section keeps a mark of its name.
void drawSectionStrip(overlay::TextCanvas& canvas, const SectionStripLayout& layout,
                      const std::vector<ShowSection>& sections, double playRow, const MusicEnvelope& music);

// The colour keys of each interpolation are drawn in (step, linear, smooth, ramp), for a legend.
overlay::Colour keyColour(int type);
