// quillfen: with no arguments, opens the fullscreen window, builds the show, plays the music and runs the
// frame loop until the "scene" track reaches its end code or the user quits. Options (command_line.h) choose
// other modes: --check-assets reports what ./assets lacks, --capture, --frames and --shot draw the show off
// screen into files (export.h; status 1 there when a signal stopped the export), --bench times the scenes'
// frames off screen (bench.h), --help lists the modes; --render-scale renders the scenes below the window's
// size, and --show DIR plays or checks the show in DIR.
//
// Exit status of the show: 0 when the show ended; 1 when the user quit (Escape released or the window
// closed); 2 when an exception ended the run, after its message was printed as "quillfen: <message>" (with
// the file it concerns beside it, bytes::describeError) and everything built so far was destroyed (in
// reverse order: the show's objects, then the display). A command line that cannot be understood is one
// "quillfen: ..." line and status 2.

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "asset_check.h"
#include "bench.h"
#include "cli.h"
#include "command_line.h"
#include "display.h"
#include "edit.h"
#include "exception.h"
#include "export.h"
#include "file_error.h"
#include "frame_loop.h"
#include "gl-wrapper.h"
#include "renderer.h"
#include "scene_table.h"
#include "sceno.h"
#include "show_layout.h"
#include "timeline.h"
#include "version.h"

namespace {

// One line per problem, then a summary; status 0 when nothing is missing.
int checkAssetsHere() {
    const std::vector<std::string> problems = checkAssets(".", sceneTable());
    for (const std::string& problem : problems) {
        std::printf("%s\n", problem.c_str());
    }
    if (!problems.empty()) {
        std::printf("assets: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
        return 2;
    }
    const SceneContent show = showContent(sceneTable());
    std::printf("assets: complete (%zu models, %zu pack entries, %zu tracks and the music)\n",
                show.models.size(), show.images.size(), show.tracks.size());
    return 0;
}

// Before anything else, so that every path the show reads stays relative, as when started there.
// A mode that plays or draws the show, started where there is none (the repository's root, say), is told
// where the show is: beside the player when it runs from its build folder, or wherever --show names. Called
// once the show's folder is the working directory.
void refuseMissingShow(const CommandLine& commandLine) {
    using Mode = CommandLine::Mode;
    namespace fs = std::filesystem;
    const Mode mode = commandLine.mode;
    const std::string assets(assetsFolderName);
    if (mode == Mode::Help || mode == Mode::Version || mode == Mode::CheckAssets ||
        fs::is_directory(assets)) {
        return;
    }
    if (!commandLine.showFolder.empty()) {
        throw std::runtime_error("no show in " + commandLine.showFolder + ": it holds no " + assets +
                                 "/ folder; --show names the folder that holds a show's " + assets + "/");
    }
    std::string message = "no show here: ./" + assets + " is missing; ";
    std::error_code error;
    const fs::path folder = runningExecutable().parent_path();
    if (!folder.empty() && fs::is_directory(folder / assets, error)) {
        const fs::path beside = fs::relative(folder, ".", error);
        message += "the show built with this player is beside it: cd " + (error ? folder : beside).string() +
                   " first, or ";
    }
    throw std::runtime_error(message + "name the folder that holds a show's " + assets + "/ with --show DIR");
}

void enterShowFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) != 0) {
        throw std::runtime_error("cannot change into the show folder " + folder + ": " +
                                 std::strerror(errno));
    }
}

// The show fullscreen, or in a desktop window of `window`'s size whose picture follows the window's size.
int play(RenderScale renderScale, std::optional<std::pair<int, int>> window) {
    const bool fullscreen = !window;
    if (fullscreen) {
        // Asked for before SDL exists; some video drivers only honour it once a window is there (checked
        // below).
        SDL_ShowCursor(SDL_DISABLE);
    }
    rendo::GLWrapper gl;
    endOnHangUpAsOnTerminate();

    orvo::Display display = fullscreen ? orvo::Display(gl, "1080p", true, true, true)
                                       : orvo::Display(gl, *window, false, true, true);
    if (fullscreen && SDL_ShowCursor(SDL_QUERY) != SDL_DISABLE) {
        SDL_ShowCursor(SDL_DISABLE);
    }
    rendo::Renderer& renderer = *display.getContext();
    ShowTimeline timeline(display, renderScale);
    ResizeFollow resize;

    for (;;) {
        const Uint32 start = SDL_GetTicks();
        FrameEvents events;
        if (fullscreen) {
            events.quit = !handleEvents();
        } else {
            events = pumpEvents();
        }
        if (events.quit) {
            return 1;
        }
        if (events.resized) {
            resize.changed(start);
        }
        if (!fullscreen && resize.due(start)) {
            timeline.resize(renderer, display.getResolution());
        }
        const bool goesOn = runFrame({
            [&] { renderer.clear(sceno::clearLevel, sceno::clearLevel, sceno::clearLevel); },
            [&] { return timeline.frame(renderer); },
            [&] { display.Swap(); },
            [&] { SDL_Delay(frameDelay(start, SDL_GetTicks())); },
        });
        if (!goesOn) {
            return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The only catch of the program: the objects of a mode are destroyed by the time the handler runs.
    try {
        CommandLine commandLine = parseCommandLine(argc, argv);
        // Started anywhere but in a show's folder, the installed player plays the show installed with it.
        commandLine.showFolder = findShowFolder(commandLine.showFolder, ".", runningExecutable());
        if (!commandLine.showFolder.empty() && commandLine.mode != CommandLine::Mode::Help) {
            // An export's file is named from where the user started, not from the show's folder.
            if (!commandLine.exportSettings.path.empty()) {
                commandLine.exportSettings.path = std::filesystem::absolute(commandLine.exportSettings.path);
            }
            for (std::string& part : commandLine.exportSettings.joinedParts) {
                part = std::filesystem::absolute(part);
            }
            // So is the edit mode's source folder.
            if (!commandLine.sourceFolder.empty()) {
                commandLine.sourceFolder = std::filesystem::absolute(commandLine.sourceFolder);
            }
            enterShowFolder(commandLine.showFolder);
        }
        // With no option at all the player keeps its own first failure, the music's (the sync device, then
        // the music, as it always opened them); any option gets the pointer first.
        if (argc > 1) {
            refuseMissingShow(commandLine);
        }
        if (commandLine.silent) {
            // Before SDL's audio starts: the dummy driver consumes the music at real-time pace, unheard. Over
            // SDL_AUDIODRIVER too, which a user who asked for silence does not mean to keep.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        }
        switch (commandLine.mode) {
            case CommandLine::Mode::Help:
                std::fputs(commandLine.helpText.c_str(), stdout);
                cli::flushStandardOutput();
                return 0;
            case CommandLine::Mode::Version:
                std::fputs(versionText().c_str(), stdout);
                cli::flushStandardOutput();
                return 0;
            case CommandLine::Mode::CheckAssets: {
                const int status = checkAssetsHere();
                cli::flushStandardOutput();
                return status;
            }
            case CommandLine::Mode::Bench: {
                const int status =
                    runBench({commandLine.benchSize, commandLine.renderScale, commandLine.benchFrames});
                cli::flushStandardOutput();
                return status;
            }
            case CommandLine::Mode::Capture:
            case CommandLine::Mode::Frames:
            case CommandLine::Mode::Shot:
            case CommandLine::Mode::Join:
                return runExport(commandLine.exportSettings);
            case CommandLine::Mode::Edit:
                return runEdit({commandLine.window.value_or(std::pair<int, int>{1280, 720}),
                                commandLine.renderScale, commandLine.editFrom, commandLine.sourceFolder,
                                !commandLine.showFolder.empty()});
            case CommandLine::Mode::Play:
                break;
        }
        return play(commandLine.renderScale, commandLine.window);
    } catch (const orvo::NoDisplay& error) {
        // Over ssh or on a server: the show can still be seen, drawn into files.
        std::fprintf(
            stderr,
            "quillfen: %s; --capture FILE.mp4, --frames DIR or --shot SECONDS FILE.png draw the show "
            "without one\n",
            error.what());
        return 2;
    } catch (const std::exception& error) {
        // The message, and beside it the file it concerns where it does not name it itself.
        std::fprintf(stderr, "quillfen: %s\n", bytes::describeError(error).c_str());
        return 2;
    }
}
