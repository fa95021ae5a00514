/*
 * Works out where a track view and a section strip lie on a text canvas, then paints them there.
 * The two layout functions do the arithmetic and touch no pixels; the two draw functions take the
 * finished layout, so a click tested against that layout hits what was painted. A RowAxis in each
 * layout carries the mapping between rows and pixel columns both ways. The view's lanes hold one
 * entry per track in the caller's order, then one more for the waveform, which is why loops over
 * tracks stop one short of the end. Painting runs back to front, with the playhead last.
 */
#include "track_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "show_clock.h"

namespace {

using overlay::Colour;
using showclock::rowsPerBar;
using showclock::rowsPerBeat;

constexpr Colour viewColour{0, 0, 0, 150};
constexpr Colour laneColour{255, 255, 255, 14};
constexpr Colour selectedLaneColour{255, 255, 255, 40};
constexpr Colour beatColour{255, 255, 255, 40};
constexpr Colour barColour{255, 255, 255, 110};
constexpr Colour sectionLineColour{120, 200, 255, 230};
constexpr Colour curveColour{200, 200, 200, 230};
constexpr Colour selectedCurveColour{255, 255, 255, 255};
constexpr Colour textColour{235, 235, 235, 255};
constexpr Colour dimColour{170, 170, 170, 255};
constexpr Colour waveColour{110, 190, 140, 220};
constexpr Colour stripWaveColour{150, 220, 170, 150};
constexpr Colour playheadColour{255, 210, 60, 255};
constexpr Colour stripColour{70, 70, 80, 200};
constexpr Colour stripAltColour{100, 100, 115, 200};

// The share of the canvas's height the view takes: room for a lane per track at 360 lines, and most of the
// picture still in sight above it.
constexpr double viewShare = 0.45;

// Three significant digits keep the text short: -1.3579 reads "-1.36", and 1234 turns to exponent
// form, "1.23e+03".
std::string formatValue(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", double(value));
    return text;
}

// A filled mark of the key's interpolation centred on (x, y): step a square, linear a diamond, smooth a
// disc, ramp a triangle pointing up, each in its own colour, with a dark rim so it reads over a curve.
void drawKey(overlay::TextCanvas& canvas, int x, int y, int size, int type) {
    const Colour colour = keyColour(type);
    const Colour rim{0, 0, 0, 220};
    // The rim is the same shape one pixel larger, painted first; the second pass covers its inside
    // and leaves the edge.
    for (int pass = 0; pass < 2; ++pass) {
        const int r = pass == 0 ? size + 1 : size;
        const Colour paint = pass == 0 ? rim : colour;
        for (int dy = -r; dy <= r; ++dy) {
            // Half the width of the pixel row at height dy. Left at r it gives the square, which
            // is also the shape for a type not listed below.
            int half = r;
            switch (type) {
                case 1:
                    // For r = 2 the five rows are 1, 3, 5, 3 and 1 pixels wide.
                    half = r - std::abs(dy);
                    break;
                case 2:
                    half = int(std::lround(std::sqrt(double(r * r - dy * dy))));
                    break;
                case 3:
                    // For r = 2 the rows are 1, 1, 3, 3 and 5 pixels wide, the point at the top
                    // since y grows downwards. dy + r starts at 0, so the division never meets a
                    // negative number.
                    half = (dy + r) / 2;
                    break;
                default:
                    break;
            }
            canvas.fillRect(x - half, y + dy, 2 * half + 1, 1, paint);
        }
    }
}

// Bars between labels on the ruler, so that labels of `labelWidth` pixels never touch.
int labelEvery(const RowAxis& axis, int labelWidth) {
    // Pixels one bar takes. The span is held to at least one row so that the division cannot be by
    // zero.
    const double barPixels = axis.width * double(rowsPerBar) / std::max(1.0, axis.lastRow - axis.firstRow);
    int every = 1;
    // Doubles until the labels fit: with bars 30 pixels wide and labels of 50, one bar is too
    // narrow and two give 60, so the result is 2. The upper bound ends the loop when a bar is next
    // to no pixels wide, before the int could overflow.
    while (every * barPixels < labelWidth && every < (1 << 20)) {
        every *= 2;
    }
    return every;
}

}  // namespace

// A type outside 0 to 3 comes out red. drawKey gives it the step's square, so the colour is what
// tells the two apart.
Colour keyColour(int type) {
    switch (type) {
        case 0:
            return {240, 240, 240, 255};
        case 1:
            return {90, 200, 255, 255};
        case 2:
            return {110, 230, 120, 255};
        case 3:
            return {255, 150, 60, 255};
        default:
            return {255, 60, 60, 255};
    }
}

// Needs lastRow to differ from firstRow; both layout functions see to that. Nothing is clamped: a
// row outside the span gives a column outside it, and lastRow itself gives left + width, one past
// the last column. With left 100, width 400 and rows 0 to 64, row 16 lands on column 200.
int RowAxis::xOf(double row) const {
    return left + int(std::lround((row - firstRow) / (lastRow - firstRow) * width));
}

// The inverse of xOf without its rounding, so the result is a fractional row: in the same example
// column 200 gives 16.0 and column 201 gives 16.16. Columns outside the span give rows outside it.
double RowAxis::rowAt(int x) const {
    return firstRow + double(x - left) / width * (lastRow - firstRow);
}

// The last entry is the waveform and is passed over. Writing i + 1 < size() rather than i < size()
// - 1 matters for an empty list, where the unsigned subtraction would wrap. A lane owns its top
// row and not the row after its last, so neighbours do not both claim their shared edge.
int TrackViewLayout::laneAt(int py) const {
    for (std::size_t i = 0; i + 1 < lanes.size(); ++i) {
        if (py >= lanes[i].top && py < lanes[i].top + lanes[i].height) {
            return int(i);
        }
    }
    return -1;
}

TrackViewLayout layoutTrackView(const overlay::TextCanvas& canvas, int bottom, double playRow, int windowBars,
                                int tracks, int selected) {
    TrackViewLayout layout;
    const int line = canvas.getLineHeight();
    layout.width = canvas.getWidth();
    // On a canvas 360 pixels high this is 162; a very low canvas still gets three text lines.
    layout.height = std::max(3 * line, int(std::lround(canvas.getHeight() * viewShare)));
    layout.y = canvas.getHeight() - bottom - layout.height;
    // A name and a value: "camera_pos_x -1.36".
    layout.labelWidth = std::min(canvas.getWidth() / 4, 21 * canvas.getAdvance());
    layout.rulerHeight = line;
    // With no tracks the selection is -1, which matches no lane. The test comes first because
    // clamp needs its upper bound not to be below its lower one.
    layout.selected = tracks > 0 ? std::clamp(selected, 0, tracks - 1) : -1;
    // At least one bar, so the axis has a span that xOf and rowAt can divide by. The playhead sits
    // in the middle, so near the show's start firstRow is negative.
    const double rows = double(std::max(1, windowBars) * rowsPerBar);
    layout.axis = {layout.labelWidth, std::max(1, layout.width - layout.labelWidth), playRow - rows / 2,
                   playRow + rows / 2};

    // The selected track three shares, every other one and the waveform one each.
    const int area = layout.height - layout.rulerHeight;
    // Five tracks make 5 + 2 + 1 = 8 shares. In an area of 150 pixels the selected lane gets 450 /
    // 8 = 56 and each other track 18.
    const int shares = tracks + (tracks > 0 ? 2 : 0) + 1;
    int top = layout.y + layout.rulerHeight;
    for (int i = 0; i <= tracks; ++i) {
        const int share = i == layout.selected ? 3 : 1;
        // The waveform, last in the loop, takes what is left instead of its share, so the pixels
        // lost to integer division leave no gap at the bottom: in that example 150 - 128 = 22
        // rather than 18.
        const int height = i == tracks ? layout.y + layout.height - top : area * share / shares;
        layout.lanes.push_back({top, height});
        top += height;
    }
    return layout;
}

void drawTrackView(overlay::TextCanvas& canvas, const TrackViewLayout& layout,
                   const std::vector<TrackLane>& lanes, double playRow,
                   const std::vector<ShowSection>& sections, const MusicEnvelope& music) {
    const RowAxis& axis = layout.axis;
    const int line = canvas.getLineHeight();
    const int right = axis.left + axis.width;
    canvas.fillRect(layout.x, layout.y, layout.width, layout.height, viewColour);
    for (std::size_t i = 0; i + 1 < layout.lanes.size(); ++i) {
        const auto& lane = layout.lanes[i];
        // One pixel short of the lane's height, which leaves a thin line between neighbours.
        canvas.fillRect(layout.x, lane.top, layout.width, lane.height - 1,
                        int(i) == layout.selected ? selectedLaneColour : laneColour);
    }

    // Beat and bar lines, then the sections' starts over them.
    const int tickTop = layout.y + layout.rulerHeight;
    const int tickHeight = layout.height - layout.rulerHeight;
    const double beatPixels = axis.width * double(rowsPerBeat) / (axis.lastRow - axis.firstRow);
    const int every = labelEvery(axis, canvas.textWidth("0000") + canvas.getAdvance());
    // Starts at the first beat on or after the left edge, so no line falls left of the curves.
    for (long long beat = (long long)std::ceil(axis.firstRow / rowsPerBeat);
         beat * rowsPerBeat <= axis.lastRow; ++beat) {
        // When the playhead is near the start, the window's left part lies before row 0 and gets
        // no lines or numbers.
        if (beat < 0) {
            continue;
        }
        const int x = axis.xOf(double(beat * rowsPerBeat));
        const bool bar = beat % showclock::beatsPerBar == 0;
        if (bar) {
            canvas.fillRect(x, tickTop, 1, tickHeight, barColour);
            const long long number = beat / showclock::beatsPerBar;
            // Labels go by the bar's own number, not by its place in the window, so the same bars
            // keep their labels while the view scrolls. The first bar is 0.
            if (number % every == 0) {
                canvas.drawText(x + 2, layout.y, std::to_string(number), dimColour);
            }
        } else if (beatPixels >= 4.0) {
            // Beats closer than four pixels are left out, as they would merge into a solid fill;
            // bar lines stay at any zoom.
            canvas.fillRect(x, tickTop, 1, tickHeight, beatColour);
        }
    }
    for (const ShowSection& section : sections) {
        if (section.firstRow < axis.firstRow || section.firstRow > axis.lastRow) {
            continue;
        }
        const int x = axis.xOf(section.firstRow);
        canvas.fillRect(x - 1, layout.y, 2, layout.height, sectionLineColour);
        const int room = right - x - 4 * canvas.getAdvance();
        // The name starts four character widths in because a bar number may stand at x + 2 on the
        // same ruler line.
        canvas.drawText(x + 4 * canvas.getAdvance(), layout.y, canvas.fitText(section.name, room),
                        sectionLineColour);
    }

    // Each curve fills its lane from the lowest to the highest value it takes in the window.
    const int keySize = std::max(2, line / 5);
    for (std::size_t i = 0; i < lanes.size() && i + 1 < layout.lanes.size(); ++i) {
        const TrackLane& lane = lanes[i];
        const auto& place = layout.lanes[i];
        const bool selected = int(i) == layout.selected;
        // One sample per pixel column, kept because the curve can be scaled only after its whole
        // range is known.
        std::vector<float> values(std::size_t(axis.width));
        float low = INFINITY;
        float high = -INFINITY;
        for (int column = 0; column < axis.width; ++column) {
            // Half a column's worth of rows moves the sample from the column's left edge to its
            // centre.
            values[std::size_t(column)] = lane.valueAt(axis.rowAt(axis.left + column) +
                                                       0.5 * (axis.lastRow - axis.firstRow) / axis.width);
            low = std::min(low, values[std::size_t(column)]);
            high = std::max(high, values[std::size_t(column)]);
        }
        // A key can fall between two samples and lie higher or lower than both. Counting it in the
        // range keeps its mark inside the lane.
        for (const sync_key& key : lane.keys) {
            if (key.row >= axis.firstRow && key.row <= axis.lastRow) {
                low = std::min(low, key.value);
                high = std::max(high, key.value);
            }
        }
        // keySize + 2 is the reach of the largest mark, a selected key of keySize + 1 with its
        // rim. A thin lane gives up at most a quarter of its height at each side. With 12-pixel
        // text a 56-pixel lane has keySize 2, margin 4 and span 47.
        const int margin = std::min(keySize + 2, place.height / 4);
        const int top = place.top + margin;
        const int span = std::max(0, place.height - 1 - 2 * margin);
        const auto yOf = [&](float value) {
            // A flat curve runs along the middle of its lane instead of dividing by next to
            // nothing. The comparison is negated so that a NaN ends up here too.
            if (!(high - low > 1e-6f * std::max(1.0f, std::abs(high)))) {
                return top + span / 2;
            }
            return top + int(std::lround(double(high - value) / double(high - low) * span));
        };
        const Colour colour = selected ? selectedCurveColour : curveColour;
        for (int column = 1; column < axis.width; ++column) {
            canvas.drawLine(axis.left + column - 1, yOf(values[std::size_t(column - 1)]), axis.left + column,
                            yOf(values[std::size_t(column)]), colour, selected ? 2 : 1);
        }
        for (const sync_key& key : lane.keys) {
            if (key.row >= axis.firstRow && key.row <= axis.lastRow) {
                drawKey(canvas, axis.xOf(key.row), yOf(key.value), selected ? keySize + 1 : keySize,
                        key.type);
            }
        }
        // The range is written only where both numbers fit one above the other. low is still
        // infinite when neither a sample nor a key gave a value.
        if (selected && span >= 2 * line && std::isfinite(low)) {
            const std::string highText = formatValue(high);
            const std::string lowText = formatValue(low);
            canvas.drawText(right - canvas.textWidth(highText) - 2, place.top, highText, dimColour);
            canvas.drawText(right - canvas.textWidth(lowText) - 2, place.top + place.height - line, lowText,
                            dimColour);
        }
        const std::string text = canvas.fitText(lane.name + " " + lane.label, layout.labelWidth - 4);
        // Centres the name in the lane's first two text lines at most, so in the tall selected
        // lane it stays near the top: 6 pixels down in a 56-pixel lane with 12-pixel text, 3 in an
        // 18-pixel one.
        canvas.drawText(layout.x + 3, place.top + std::max(0, (std::min(place.height, 2 * line) - line) / 2),
                        text, selected ? textColour : dimColour);
    }

    // The music under the tracks, each column its loudest sample, mirrored about the lane's middle.
    const auto& wave = layout.lanes.back();
    canvas.drawText(layout.x + 3, wave.top + std::max(0, (wave.height - line) / 2), "music", dimColour);
    for (int column = 0; column < axis.width; ++column) {
        const double from = showclock::rowToTime(axis.rowAt(axis.left + column));
        // Each column ends where the next begins, so a short peak is not lost between two columns.
        const double to = showclock::rowToTime(axis.rowAt(axis.left + column + 1));
        // A peak of 1 in a 22-pixel lane gives 10, a bar 20 pixels high with a pixel to spare at
        // each edge. A peak that rounds to 0 draws nothing.
        const int half = int(std::lround(music.peakBetween(from, to) * (wave.height - 2) / 2.0));
        if (half > 0) {
            canvas.fillRect(axis.left + column, wave.top + wave.height / 2 - half, 1, 2 * half, waveColour);
        }
    }

    const int play = axis.xOf(playRow);
    canvas.fillRect(play - 1, layout.y, 2, layout.height, playheadColour);
}

SectionStripLayout layoutSectionStrip(const overlay::TextCanvas& canvas, int endRow) {
    SectionStripLayout layout;
    const int line = canvas.getLineHeight();
    layout.height = line + line / 2;
    layout.top = canvas.getHeight() - layout.height;
    // Column 0 is row 0 and the full width is the show's end; at least one row keeps the axis
    // divisible.
    layout.axis = {0, std::max(1, canvas.getWidth()), 0.0, double(std::max(1, endRow))};
    return layout;
}

void drawSectionStrip(overlay::TextCanvas& canvas, const SectionStripLayout& layout,
                      const std::vector<ShowSection>& sections, double playRow, const MusicEnvelope& music) {
    const RowAxis& axis = layout.axis;
    int index = 0;
    for (const ShowSection& section : sections) {
        const int x0 = axis.xOf(section.firstRow);
        // The end goes through the same xOf as the next section's start, so adjoining sections
        // meet without a gap. The fill is at least one pixel wide, so a very short section still
        // shows.
        const int x1 = axis.xOf(section.endRow());
        canvas.fillRect(x0, layout.top, std::max(1, x1 - x0), layout.height,
                        index % 2 == 0 ? stripColour : stripAltColour);
        ++index;
    }
    for (int column = 0; column < axis.width; ++column) {
        const double from = showclock::rowToTime(axis.rowAt(column));
        const double to = showclock::rowToTime(axis.rowAt(column + 1));
        const int half = int(std::lround(music.peakBetween(from, to) * (layout.height - 2) / 2.0));
        if (half > 0) {
            canvas.fillRect(column, layout.top + layout.height / 2 - half, 1, 2 * half, stripWaveColour);
        }
    }
    const int nameTop = layout.top + (layout.height - canvas.getLineHeight()) / 2;
    // A second pass over the sections, so that the names lie over the waveform and no later
    // section's fill covers them.
    for (const ShowSection& section : sections) {
        const int x0 = axis.xOf(section.firstRow);
        const int x1 = axis.xOf(section.endRow());
        canvas.drawText(x0 + 2, nameTop, canvas.fitText(section.name, x1 - x0 - 3), textColour);
    }
    // At the show's end xOf gives the canvas's width, which is off the canvas; the clamp keeps
    // both pixels of the mark on it.
    canvas.fillRect(std::clamp(axis.xOf(playRow), 0, axis.left + axis.width - 2), layout.top - 2, 2,
                    layout.height + 2, playheadColour);
}
