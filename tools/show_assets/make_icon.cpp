// make_icon: the player's icon for desktops, a mark drawn for each size rather than a picture scaled down:
// a warm disc, the record the show's music plays from, on a rounded night-blue square. A text or a scene
// cannot be read at 16 pixels; a disc can. From 32 pixels on the disc has a groove and a hole, from 64 on a
// highlight, as far as the size gives the pixels to draw them. Each pixel is its coverage by the shapes,
// sampled 8 x 8 times, so the edges are smooth at every size and the same size is always the same bytes.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cli.h"
#include "png_file.h"

namespace {

struct Colour {
    float r, g, b, a;
};

Colour over(Colour top, Colour under) {
    const float a = top.a + under.a * (1.0f - top.a);
    if (a <= 0.0f) {
        return {0, 0, 0, 0};
    }
    const auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1.0f - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Where the shapes lie, in units of the icon's side, from its top left corner.
struct Mark {
    float margin;    // around the square, which the desktop's grid expects of larger icons
    float corner;    // the square's corner radius
    float disc;      // the disc's radius
    bool groove;     // a dark ring and the hole in the middle
    bool highlight;  // a pale arc on the disc's upper left
};

Mark markFor(int size) {
    if (size <= 16) {
        return {0.0f, 0.18f, 0.36f, false, false};
    }
    if (size < 64) {
        return {0.03f, 0.2f, 0.33f, true, false};
    }
    return {0.06f, 0.2f, 0.3f, true, true};
}

bool inRoundedSquare(float x, float y, const Mark& mark) {
    const float low = mark.margin + mark.corner;
    const float high = 1.0f - mark.margin - mark.corner;
    const float dx = std::max({low - x, 0.0f, x - high});
    const float dy = std::max({low - y, 0.0f, y - high});
    return x >= mark.margin && x <= 1.0f - mark.margin && y >= mark.margin && y <= 1.0f - mark.margin &&
           dx * dx + dy * dy <= mark.corner * mark.corner;
}

// The colour the shapes give the point (x, y), transparent outside the square.
Colour sample(float x, float y, const Mark& mark) {
    if (!inRoundedSquare(x, y, mark)) {
        return {0, 0, 0, 0};
    }
    // The square: night blue, a little lighter towards the top.
    Colour colour{0.11f + 0.06f * (1.0f - y), 0.13f + 0.05f * (1.0f - y), 0.28f + 0.08f * (1.0f - y), 1.0f};
    const float distance = std::hypot(x - 0.5f, y - 0.5f);
    if (distance > mark.disc) {
        return colour;
    }
    colour = {0.95f, 0.7f, 0.27f, 1.0f};
    if (mark.highlight) {
        // A pale arc on the upper left, a lamp's reflection.
        const float angle = std::atan2(y - 0.5f, x - 0.5f);
        if (distance > mark.disc * 0.72f && distance < mark.disc * 0.86f && angle < -1.75f &&
            angle > -2.95f) {
            colour = over({1.0f, 0.93f, 0.75f, 0.85f}, colour);
        }
    }
    if (mark.groove) {
        if (distance > mark.disc * 0.48f && distance < mark.disc * 0.58f) {
            colour = {0.62f, 0.38f, 0.12f, 1.0f};
        }
        if (distance < mark.disc * 0.16f) {
            colour = {0.11f, 0.13f, 0.28f, 1.0f};
        }
    }
    return colour;
}

std::vector<std::uint8_t> drawIcon(int size) {
    constexpr int samples = 8;
    const Mark mark = markFor(size);
    std::vector<std::uint8_t> pixels(std::size_t(size) * std::size_t(size) * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Premultiplied sums, so that a pixel half outside the square is half as opaque, not darker.
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < samples; ++j) {
                for (int i = 0; i < samples; ++i) {
                    const Colour c = sample((float(x) + (float(i) + 0.5f) / samples) / float(size),
                                            (float(y) + (float(j) + 0.5f) / samples) / float(size), mark);
                    sum[0] += c.r * c.a;
                    sum[1] += c.g * c.a;
                    sum[2] += c.b * c.a;
                    sum[3] += c.a;
                }
            }
            std::uint8_t* pixel = &pixels[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            const float alpha = sum[3] / float(samples * samples);
            for (int channel = 0; channel < 3; ++channel) {
                const float value = sum[3] > 0.0f ? sum[channel] / sum[3] : 0.0f;
                pixel[channel] = std::uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
            }
            pixel[3] = std::uint8_t(std::lround(alpha * 255.0f));
        }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Writes the player's icon, SIZE x SIZE pixels, as OUT.png: the mark drawn for that size.",
                 "make_icon");
    std::string out;
    int size = 256;
    app.add_option("OUT.png", out)->required();
    app.add_option("--size", size, "The icon's width and height in pixels (16 to 1024, default 256)")
        ->type_name("SIZE")
        ->check(CLI::Range(16, 1024));
    app.callback([&] { png::writeFile(out, size, size, 4, drawIcon(size)); });
    return cli::runTool(app, argc, argv);
}
