// scenepictures: one picture of each scene of the show, drawn off screen from the content in ./assets at the
// middle of the scene's first span on the "scene" track, written as PNG files named after the scenes.
//
// Run it from the folder that holds `assets` (the build folder), like the player. It needs no display: the GL
// context comes from SDL's offscreen EGL driver unless SDL_VIDEODRIVER says otherwise.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "cli.h"
#include "frame_capture.h"
#include "offscreen_context.h"
#include "packfile.h"
#include "scene_table.h"
#include "syncdevice.h"

namespace {

struct Settings {
    std::string outputFolder = "pictures";  // created when missing
    int width = 640;                        // drawable size the scenes are built for
    int height = 360;
    // Rows of the "scene" track searched for the scenes' spans.
    int rowsSearched = sceneRowsSearched;
    // Seconds after the start of a scene's first span, by scene name; a scene not named here is drawn in
    // the middle of its span.
    std::map<std::string, double> times;
};

const char* usage =
    "usage: scenepictures [--size WIDTHxHEIGHT] [--at SCENE=SECONDS ...] [OUTDIR]\n"
    "Draws one frame of each scene of the show (room, bottle, burger, people, toilet, credits) from "
    "./assets,\n"
    "at the middle of the scene's first span on the \"scene\" track, and writes OUTDIR/<scene>.png (OUTDIR:\n"
    "pictures).\n"
    "The default size is 640x360. --at draws SCENE (a name as above) SECONDS after the start of its first\n"
    "span instead.\n";

// Null when the arguments ask for the usage text.
std::optional<Settings> parse(const std::vector<std::string>& args) {
    Settings settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            return std::nullopt;
        }
        if (arg == "--size" && hasValue) {
            std::tie(settings.width, settings.height) = parseSize("size", args[++i]);
        } else if (arg == "--at" && hasValue) {
            const std::string& at = args[++i];
            const auto equals = at.find('=');
            char* end = nullptr;
            const double seconds =
                equals == std::string::npos ? 0.0 : std::strtod(at.c_str() + equals + 1, &end);
            if (equals == std::string::npos || end == at.c_str() + equals + 1 || *end != '\0' ||
                seconds < 0.0) {
                throw UsageError("bad --at '" + at + "', expected SCENE=SECONDS");
            }
            settings.times[at.substr(0, equals)] = seconds;
        } else if (!arg.empty() && arg[0] != '-') {
            settings.outputFolder = arg;
        } else {
            throw UsageError("unknown option '" + arg + "' (see scenepictures --help)");
        }
    }
    return settings;
}

// The music time `after` seconds into the first span on which the "scene" track holds `code`, or in its
// middle when `after` is negative.
double timeInSpan(const orvo::SyncDevice& sync, const orvo::SyncTrack& track, float code, int rows,
                  double after) {
    const std::vector<SceneSpan> spans = findSceneSpans(sync, track, code, rows);
    if (spans.empty()) {
        throw std::runtime_error("the \"scene\" track never holds " + std::to_string(static_cast<int>(code)));
    }
    if (after >= 0.0) {
        return spans[0].start + after;
    }
    return (spans[0].start + spans[0].end) / 2.0;
}

// Builds the scene of `row`, updates it for the middle of its span and writes its picture.
void picture(rendo::Renderer& renderer, const SceneRow& row, const SceneInputs& inputs,
             const Settings& settings) {
    BuiltScene shown = row.build(inputs);
    const auto chosen = settings.times.find(std::string(row.name));
    const double seconds =
        timeInSpan(inputs.sync, inputs.sync.getTrack("scene"), row.code, settings.rowsSearched,
                   chosen == settings.times.end() ? -1.0 : chosen->second);
    shown.update(renderer, seconds, inputs.sync);
    const std::string path = settings.outputFolder + "/" + std::string(row.name) + ".png";
    capture::SnapshotSettings snapshot;
    snapshot.time = seconds;
    snapshot.pngPath = path;
    capture::snapshot(renderer, shown.scene(), snapshot);
    std::printf("%s (scene %d at %.2f s)\n", path.c_str(), static_cast<int>(row.code), seconds);
}

void run(const Settings& settings) {
    for (const auto& [name, seconds] : settings.times) {
        if (std::none_of(sceneTable().begin(), sceneTable().end(),
                         [&](const SceneRow& row) { return row.name == name; })) {
            throw std::runtime_error("no scene named '" + name + "'");
        }
    }
    std::filesystem::create_directories(settings.outputFolder);
    orvo::OffscreenContext context;
    auto& renderer = context.getRenderer();
    const orvo::SyncDevice sync("assets/sync", 128.0, 16);
    const pack::Packfile pack("assets/assets.pack");
    // One scene at a time, so that only one scene's textures and targets exist at once.
    for (const SceneRow& row : sceneTable()) {
        picture(renderer, row, {renderer, pack, sync, {settings.width, settings.height}}, settings);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return runTool("scenepictures", argc, argv, [](const std::vector<std::string>& args) {
        const std::optional<Settings> settings = parse(args);
        if (!settings) {
            std::fputs(usage, stdout);
            return;
        }
        run(*settings);
    });
}
