#include "track_plot.h"

#include "plot_canvas.h"
#include "show_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using showclock::rowsPerBar;

}  // namespace

PlotPicture plotTracks(std::span<const PlottedTrack> tracks, const PlotSettings& settings) {
    int rows = settings.rows;
    if (rows <= 0) {
        for (const PlottedTrack& plotted : tracks) {
            if (plotted.track != nullptr && plotted.track->num_keys > 0) {
                rows = std::max(rows, plotted.track->keys[plotted.track->num_keys - 1].row);
            }
        }
        rows = (rows / rowsPerBar + 2) * rowsPerBar;
    }
    const int height = std::max(1, int(tracks.size()) * settings.stripHeight);
    PlotCanvas canvas(settings.width, height, {24, 26, 32});
    const int plotWidth = std::max(1, settings.width - settings.labelWidth);
    const auto columnOf = [&](double row) { return settings.labelWidth + int(row / rows * plotWidth); };

    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const int top = int(i) * settings.stripHeight;
        const int bottom = top + settings.stripHeight - 1;
        canvas.fill(0, top, settings.width, top + 1, {56, 60, 72});
        for (int bar = 0; bar * rowsPerBar <= rows; ++bar) {
            const PlotColour grid = bar % 8 == 0 ? PlotColour{84, 90, 106} : PlotColour{40, 43, 52};
            canvas.fill(columnOf(bar * rowsPerBar), top + 1, columnOf(bar * rowsPerBar) + 1, bottom, grid);
        }
        const sync_track* track = tracks[i].track;
        float low = 0.0f;
        float high = 0.0f;
        if (track != nullptr && track->num_keys > 0) {
            low = high = track->keys[0].value;
            for (int column = 0; column < plotWidth; ++column) {
                const float value = float(sync_get_val(track, double(column) / plotWidth * rows));
                low = std::min(low, value);
                high = std::max(high, value);
            }
        }
        char range[64];
        std::snprintf(range, sizeof range, "%.3g .. %.3g", double(low), double(high));
        canvas.text(8, top + 8, tracks[i].name, {230, 232, 238});
        canvas.text(8, top + 30, range, {140, 146, 160});
        const int margin = 6;
        const float span = high > low ? high - low : 1.0f;
        const auto yOf = [&](float value) {
            return bottom - margin -
                   int(std::lround((value - low) / span * float(settings.stripHeight - 2 * margin)));
        };
        int previous = -1;
        for (int column = 0; column < plotWidth; ++column) {
            const float value =
                track == nullptr ? 0.0f : float(sync_get_val(track, double(column) / plotWidth * rows));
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
