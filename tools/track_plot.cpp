#include "track_plot.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int rowsPerBar = 64;

struct Rgb {
    std::uint8_t r, g, b;
};

class Canvas {
  public:
    Canvas(int width, int height, Rgb fill) : picture{width, height, {}} {
        picture.rgb.resize(std::size_t(width) * std::size_t(height) * 3);
        for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
            picture.rgb[i] = fill.r;
            picture.rgb[i + 1] = fill.g;
            picture.rgb[i + 2] = fill.b;
        }
    }
    void set(int x, int y, Rgb colour) {
        if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) {
            std::uint8_t* p =
                picture.rgb.data() + (std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 3;
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
    void fill(int x0, int y0, int x1, int y1, Rgb colour) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                set(x, y, colour);
            }
        }
    }
    // stb_easy_font's quads, at twice their size.
    void text(int x, int y, const std::string& line, Rgb colour) {
        std::vector<char> buffer(64000);
        std::string copy = line;
        unsigned char none[4] = {0, 0, 0, 0};
        const int quads =
            stb_easy_font_print(0, 0, copy.data(), none, buffer.data(), static_cast<int>(buffer.size()));
        for (int q = 0; q < quads; ++q) {
            const float* corner = reinterpret_cast<const float*>(buffer.data() + q * 64);
            const float* opposite = reinterpret_cast<const float*>(buffer.data() + q * 64 + 32);
            fill(x + int(corner[0] * 2), y + int(corner[1] * 2), x + int(opposite[0] * 2),
                 y + int(opposite[1] * 2), colour);
        }
    }
    PlotPicture picture;
};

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
    Canvas canvas(settings.width, height, {24, 26, 32});
    const int plotWidth = std::max(1, settings.width - settings.labelWidth);
    const auto columnOf = [&](double row) { return settings.labelWidth + int(row / rows * plotWidth); };

    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const int top = int(i) * settings.stripHeight;
        const int bottom = top + settings.stripHeight - 1;
        canvas.fill(0, top, settings.width, top + 1, {56, 60, 72});
        for (int bar = 0; bar * rowsPerBar <= rows; ++bar) {
            const Rgb grid = bar % 8 == 0 ? Rgb{84, 90, 106} : Rgb{40, 43, 52};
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
    return canvas.picture;
}
