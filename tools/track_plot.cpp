#include "track_plot.h"

#include "plot_canvas.h"
#include "show_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

using showclock::rowsPerBar;

}  // namespace

PlotPicture plotTracks(std::span<const PlottedTrack> tracks, const PlotSettings& settings) {
    // 64-bit: two bars past a key near the end of the 32-bit rows do not fit an int.
    std::int64_t rows = settings.rows;
    if (rows <= 0) {
        rows = 0;
        for (const PlottedTrack& plotted : tracks) {
            if (plotted.track != nullptr && plotted.track->num_keys > 0) {
                rows = std::max<std::int64_t>(rows, plotted.track->keys[plotted.track->num_keys - 1].row);
            }
        }
        rows = (rows / rowsPerBar + 2) * rowsPerBar;
    }
    const int height = std::max(1, int(tracks.size()) * settings.stripHeight);
    PlotCanvas canvas(settings.width, height, {24, 26, 32});
    const int plotWidth = std::max(1, settings.width - settings.labelWidth);
    const auto columnOf = [&](double row) {
        return settings.labelWidth + int(row / double(rows) * plotWidth);
    };
    const auto rowOfColumn = [&](int column) { return double(column) / plotWidth * double(rows); };
    // Every bar while bars lie 4 pixels apart or more; beyond that every 8th, 64th, ..., so the grid stays a
    // grid (and its drawing stays short) however many bars the picture spans. The stronger lines are every
    // eighth of those drawn.
    std::int64_t barsApart = 1;
    while (double(barsApart * rowsPerBar) / double(rows) * plotWidth < 4.0) {
        barsApart *= 8;
    }

    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const int top = int(i) * settings.stripHeight;
        const int bottom = top + settings.stripHeight - 1;
        canvas.fill(0, top, settings.width, top + 1, {56, 60, 72});
        for (std::int64_t bar = 0; bar * rowsPerBar <= rows; bar += barsApart) {
            const PlotColour grid =
                bar % (8 * barsApart) == 0 ? PlotColour{84, 90, 106} : PlotColour{40, 43, 52};
            const int column = columnOf(double(bar * rowsPerBar));
            canvas.fill(column, top + 1, column + 1, bottom, grid);
        }
        const sync_track* track = tracks[i].track;
        float low = 0.0f;
        float high = 0.0f;
        if (track != nullptr && track->num_keys > 0) {
            // The range of what is drawn: a key before row 0 counts only where its value reaches row 0.
            low = high = float(sync_get_val(track, 0.0));
            for (int column = 0; column < plotWidth; ++column) {
                const float value = float(sync_get_val(track, rowOfColumn(column)));
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
        char range[64];
        std::snprintf(range, sizeof range, "%.3g .. %.3g", double(low), double(high));
        canvas.text(8, top + 8, tracks[i].name, {230, 232, 238});
        canvas.text(8, top + 30, range, {140, 146, 160});
        const int margin = 6;
        // In double: the span between keys near the float limits does not fit a float.
        const double span = high > low ? double(high) - double(low) : 1.0;
        const auto yOf = [&](float value) {
            return bottom - margin -
                   int(std::lround((double(value) - low) / span * double(settings.stripHeight - 2 * margin)));
        };
        int previous = -1;
        for (int column = 0; column < plotWidth; ++column) {
            const float value = track == nullptr ? 0.0f : float(sync_get_val(track, rowOfColumn(column)));
            const int y = yOf(value);
            const int from = previous < 0 ? y : std::min(previous, y);
            const int to = previous < 0 ? y : std::max(previous, y);
            canvas.fill(settings.labelWidth + column, from, settings.labelWidth + column + 1, to + 1,
                        {255, 94, 77});
            previous = y;
        }
    }
    return {canvas.width, canvas.height, std::move(canvas.rgb)};
}
