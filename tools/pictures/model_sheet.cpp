// modelsheet: a contact sheet of every model of the show with its textures, each in a cell of its own, lit
// from three sides (a warm key light front left, a cool fill front right, a rim light from behind), seen
// from the front, a little from the right and above, scaled to fill its cell. For judging the models and
// their textures apart from the scenes' lights and cameras.
//
// It draws the show the player would play (show_layout.h): the working directory's `assets` (the build
// folder's), else the show installed beside it. Each model is dressed as the first scene
// that declares it dresses it (scene_content.h: ModelLook). Needs no display.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "cli.h"
#include "frame_capture.h"
#include "model_loader.h"
#include "offscreen_context.h"
#include "packfile.h"
#include "scene_kit.h"
#include "scene_table.h"
#include "show_layout.h"

namespace {

struct Settings {
    std::string output = "models.png";
    int cellWidth = 480;
    int cellHeight = 360;
    int columns = 6;
};

capture::Image drawCell(rendo::Renderer& renderer, const pack::Packfile& pack, const ModelLook& look,
                        const Settings& settings) {
    sceno::Scene scene;
    scene.init(renderer, {settings.cellWidth, settings.cellHeight});
    useRadialBackdrop(scene, renderer, glm::vec3(0.62f, 0.63f, 0.66f), glm::vec3(0.22f, 0.23f, 0.26f));
    const ModelObject description{"model", look, 0.15f, 1.0f, 0.4f, 24.0f};
    addModelObjects(scene, renderer, pack, {description});

    const auto [low, high] = readModelBounds(ShowLayout{}.model(look.model));
    const float size = std::max({high.x - low.x, high.y - low.y, high.z - low.z, 1e-6f});
    const float scale = 1.0f / size;
    const glm::vec3 centre = (low + high) * 0.5f * scale;
    addNodes(scene.getGraph(), {{"model", "model", -centre, unrotated, glm::vec3(scale)}});
    scene.addLight({{-2.0f, 1.5f, 2.5f}, {0.9f, 0.8f, 0.7f}, {0.6f, 0.6f, 0.6f}});
    scene.addLight({{2.5f, 0.5f, 2.0f}, {0.25f, 0.3f, 0.4f}, {0.1f, 0.1f, 0.1f}});
    scene.addLight({{0.5f, 2.0f, -3.0f}, {0.5f, 0.5f, 0.55f}, {0.5f, 0.5f, 0.5f}});
    // The materials see 45 degrees across: 2.3 units away a unit model fills most of a 4:3 cell.
    scene.lookAt(glm::vec3(0.9f, 0.8f, 2.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    capture::SnapshotSettings snapshot;
    snapshot.clearColor = {0.32f, 0.33f, 0.36f};
    return capture::snapshot(renderer, scene, snapshot);
}

void run(const Settings& settings) {
    orvo::OffscreenContext context;
    auto& renderer = context.getRenderer();
    const ShowLayout layout = readShowLayout();
    const pack::Packfile pack(layout.pack());
    const SceneContent show = showContent(sceneTable());
    const int count = static_cast<int>(show.looks.size());
    const int rows = (count + settings.columns - 1) / settings.columns;
    capture::Image sheet;
    sheet.width = settings.cellWidth * std::min(count, settings.columns);
    sheet.height = settings.cellHeight * rows;
    // Cells left over in the last row stay the backdrop's dark edge colour.
    sheet.rgba.resize(std::size_t(sheet.width) * std::size_t(sheet.height) * 4);
    for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = 56;
        sheet.rgba[i + 1] = 58;
        sheet.rgba[i + 2] = 64;
        sheet.rgba[i + 3] = 255;
    }
    for (int i = 0; i < count; ++i) {
        const capture::Image cell = drawCell(renderer, pack, show.looks[std::size_t(i)], settings);
        const int x0 = (i % settings.columns) * settings.cellWidth;
        const int y0 = (i / settings.columns) * settings.cellHeight;
        for (int y = 0; y < cell.height; ++y) {
            std::copy_n(cell.rgba.begin() + std::ptrdiff_t(y) * cell.width * 4, cell.width * 4,
                        sheet.rgba.begin() + (std::ptrdiff_t(y0 + y) * sheet.width + x0) * 4);
        }
        std::printf("%s\n", show.looks[std::size_t(i)].model.c_str());
    }
    capture::writePng(sheet, settings.output);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Draws every model of the show with its textures, one cell each, lit from three sides, into OUT.png. "
        "The show is the one quillfen would play: ./assets when the working directory holds it, else the "
        "show installed with the tools.",
        "modelsheet");
    Settings settings;
    std::string cell;
    const CLI::Option* cellOption =
        app.add_option("--cell", cell, "Size of each model's cell in pixels (default 480x360)")
            ->type_name("WxH");
    app.add_option("--columns", settings.columns, "Cells to a row (default 6)")->type_name("N");
    app.add_option("OUT.png", settings.output, "The picture to write (default models.png)");
    app.callback([&] {
        if (settings.columns < 1) {
            throw cli::UsageError("--columns " + std::to_string(settings.columns) +
                                  ": at least 1 cell to a row");
        }
        if (cellOption->count() > 0) {
            std::tie(settings.cellWidth, settings.cellHeight) = cli::parseSize("--cell", cell);
        }
        // OUT.png is named from where the tool was started; the show is read from its own folder.
        const std::string folder = findShowFolder("", ".", runningExecutable());
        settings.output = std::filesystem::absolute(settings.output).string();
        if (!folder.empty()) {
            std::filesystem::current_path(folder);
        }
        run(settings);
    });
    return cli::runTool(app, argc, argv);
}
