// make_title_icon: the player's icon for desktops, made from the show's title picture by the title's own
// painter, so the icon changes with the title and is the same bytes from the same source.
//
// The title is a 16:9 picture whose name spans about two thirds of its width; a square cut of it would cut
// the name. The icon takes the middle three quarters of the width (the name with a margin each side, the
// sky above and the houses below) and squeezes it square, as the Credits scene shows the title in a 4:3
// window, averaging every source pixel that falls in an icon pixel.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli.h"
#include "credits_makers.h"
#include "png_file.h"
#include "scene_table.h"
#include "show_images.h"

namespace {

constexpr const char* titleEntry = "title.dds";
constexpr float widthKept = 0.75f;

PackImage titleDeclaration() {
    for (const PackImage& image : showContent(sceneTable()).images) {
        if (image.name == titleEntry) {
            return image;
        }
    }
    throw std::logic_error(std::string("no scene declares ") + titleEntry);
}

std::vector<std::uint8_t> squeezeSquare(RgbImage const& title, int size) {
    const int kept = int(float(title.width) * widthKept);
    const int left = (title.width - kept) / 2;
    std::vector<std::uint8_t> icon(std::size_t(size) * std::size_t(size) * 3);
    for (int y = 0; y < size; ++y) {
        const int top = y * title.height / size;
        const int bottom = std::max(top + 1, (y + 1) * title.height / size);
        for (int x = 0; x < size; ++x) {
            const int from = left + x * kept / size;
            const int to = std::max(from + 1, left + (x + 1) * kept / size);
            unsigned sum[3] = {0, 0, 0};
            for (int row = top; row < bottom; ++row) {
                for (int column = from; column < to; ++column) {
                    const std::uint8_t* source = &title.rgb[(std::size_t(row) * title.width + column) * 3];
                    for (int channel = 0; channel < 3; ++channel) {
                        sum[channel] += source[channel];
                    }
                }
            }
            const unsigned count = unsigned((bottom - top) * (to - from));
            for (int channel = 0; channel < 3; ++channel) {
                icon[(std::size_t(y) * size + x) * 3 + channel] =
                    std::uint8_t((sum[channel] + count / 2) / count);
            }
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Writes the player's icon, SIZE x SIZE pixels, as OUT.png: the show's title picture, painted as the "
        "build paints it, its middle three quarters squeezed square.",
        "make_title_icon");
    std::string out;
    int size = 256;
    app.add_option("OUT.png", out)->required();
    app.add_option("--size", size, "The icon's width and height in pixels (16 to 1024, default 256)")
        ->type_name("SIZE")
        ->check(CLI::Range(16, 1024));
    app.callback([&] {
        const std::vector<std::uint8_t> icon = squeezeSquare(paintTitle(titleDeclaration()), size);
        png::writeFile(out, size, size, 3, icon);
    });
    return cli::runTool(app, argc, argv);
}
