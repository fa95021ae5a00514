// tracktool: compiles timeline text into sync track files and inspects track files.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli.h"
#include "device.h"
#include "file_bytes.h"
#include "png_file.h"
#include "show_clock.h"
#include "timeline_text.h"
#include "track_plot.h"
#include "track_writer.h"

namespace {

// After the commands and their options in --help.
// The positions' units come from the show clock, so the help says what the parser counts in.
const std::string timelineHelp =
    "Timeline text:\n"
    "  # a comment, up to the end of the line; blank lines are ignored\n"
    "  track NAME                 starts a track; NAME is one word\n"
    "  POSITION VALUE INTERP      a key of the current track\n"
    "POSITION is a row (a 32-bit integer) or BAR:BEAT:ROW counted from 0 with " +
    std::to_string(showclock::beatsPerBar) + " beats a bar and " + std::to_string(showclock::rowsPerBeat) +
    " rows a beat\n(1:2:8 is row " + std::to_string(showclock::rowOf(1, 2, 8)) +
    "). VALUE is a decimal number. INTERP is how the value moves on to the next key: step,\n"
    "linear, smooth or ramp. Rows must increase strictly within a track, and a track name appears once.\n"
    "Errors name the file and line: TIMELINE:LINE: message.\n"
    "\n"
    "dump and get refuse a file whose length does not match its key count; keys whose row is not after the\n"
    "key before are dropped, as the player drops them.";

// Lets a unique_ptr own a key array that is given back with std::free instead of delete.
// unique_ptr skips the call when it holds null.
struct KeysDeleter {
    void operator()(sync_key* keys) const { std::free(keys); }
};

// The keys of a track file as the player would hold them. The player makes the best of a damaged file; a
// tool that inspects one says it is damaged instead: it must be 4 + 9 N bytes for a count N of 0 or more.
sync_track readTrackFile(const std::string& path, std::unique_ptr<sync_key, KeysDeleter>& owner) {
    // Checked before any key is parsed, so a bad length is reported as damage. With two keys the
    // file must be 4 + 9 * 2 = 22 bytes.
    const std::vector<std::uint8_t> content = bytes::readFile(path, bytes::trackFileLimit);
    const std::string problem = sync_track_file_problem(content);
    if (!problem.empty()) {
        throw std::runtime_error("not a track file: " + path + ": " + problem);
    }
    // The stream reads straight from content's buffer, so content has to outlive it. Mode "rb"
    // never writes through the pointer, which is what makes the const_cast acceptable.
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(content.data()), content.size(), "rb");
    if (file == nullptr) {
        throw std::runtime_error("out of memory reading " + path);
    }
    sync_track track{nullptr, nullptr, 0};
    const int read = sync_read_keys(file, &track.keys, &track.num_keys);
    // Closed before the result is looked at, so the failing path releases the stream too.
    std::fclose(file);
    if (read == 0) {
        throw std::runtime_error("out of memory reading " + path);
    }
    // The returned track holds the same raw pointer, so it is usable only while the caller keeps
    // owner alive and unchanged.
    owner.reset(track.keys);
    return track;
}

void compile(const std::string& timelinePath, const std::string& outBase) {
    // The whole text is parsed before compileTimeline runs, so a syntax error throws before any
    // output is started. The path goes in a second time to name the file in messages.
    const Timeline timeline =
        parseTimeline(bytes::readText(timelinePath, bytes::timelineLimit), timelinePath);
    compileTimeline(timeline, outBase);
}

// A null name leaves out the "track" line and prints the keys alone. The file is read before
// anything is printed, so a damaged one leaves standard output empty.
void dump(const std::string& path, const std::string* name) {
    std::unique_ptr<sync_key, KeysDeleter> owner;
    const sync_track track = readTrackFile(path, owner);
    if (name != nullptr) {
        std::printf("track %s\n", name->c_str());
    }
    std::fputs(formatKeys({track.keys, static_cast<std::size_t>(track.num_keys)}).c_str(), stdout);
}

void get(const std::string& path, const std::string& rowText) {
    double row = 0.0;
    const auto parsed = std::from_chars(rowText.data(), rowText.data() + rowText.size(), row);
    // from_chars stops at the first character that doesn't fit: "12x" yields 12 with ptr at the
    // "x", hence the comparison with the end. It also accepts "inf" and "nan", which isfinite
    // turns away.
    if (parsed.ec != std::errc() || parsed.ptr != rowText.data() + rowText.size() || !std::isfinite(row)) {
        throw cli::UsageError("bad row '" + rowText + "' (a finite decimal number)");
    }
    std::unique_ptr<sync_key, KeysDeleter> owner;
    const sync_track track = readTrackFile(path, owner);
    std::printf("%.9g\n", sync_get_val(&track, row));
}

// The name a track file stands for: its file name after the base's "_" and before ".track", as encoded.
std::string trackName(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    // "out/show_cam_x.track" becomes "show_cam_x.track" here, then "show_cam_x", and finally
    // "cam_x".
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 6 && name.compare(name.size() - 6, 6, ".track") == 0) {
        name.resize(name.size() - 6);
    }
    const auto underscore = name.find('_');
    // Splits at the first underscore, so later ones stay in the name; with none, the whole stem is
    // the name.
    return underscore == std::string::npos ? name : name.substr(underscore + 1);
}

void plot(const std::string& outPath, std::span<const std::string> paths) {
    std::vector<std::unique_ptr<sync_key, KeysDeleter>> owners(paths.size());
    std::vector<sync_track> tracks;
    std::vector<PlottedTrack> plotted;
    tracks.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        tracks.push_back(readTrackFile(paths[i], owners[i]));
    }
    // A separate loop, because each entry points into tracks: the addresses are taken only once
    // that vector has stopped growing. owners keeps the keys alive until the picture is drawn.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        plotted.push_back({trackName(paths[i]), &tracks[i]});
    }
    const PlotPicture picture = plotTracks(plotted);
    png::writeFile(outPath, picture.width, picture.height, 3, picture.rgb);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("", "tracktool");
    app.footer(timelineHelp);
    app.require_subcommand(1);

    std::string timelinePath;
    std::string outBase;
    CLI::App* compileCommand = app.add_subcommand("compile",
                                                  "write one track file per track of TIMELINE, named "
                                                  "OUTBASE_<encoded name>.track as the player looks it up");
    compileCommand->add_option("TIMELINE", timelinePath)->required();
    compileCommand->add_option("OUTBASE", outBase)->required();
    // Captures by reference, since the strings are still empty here and are filled during parsing.
    compileCommand->callback([&] { compile(timelinePath, outBase); });

    std::string trackPath;
    std::string name;
    CLI::App* dumpCommand = app.add_subcommand(
        "dump", "print the keys in timeline syntax (after 'track NAME' when NAME is given)");
    dumpCommand->add_option("FILE.track", trackPath)->required();
    CLI::Option* nameOption = dumpCommand->add_option("NAME", name);
    // count() tells a NAME left out from one given as an empty string.
    dumpCommand->callback([&] { dump(trackPath, nameOption->count() > 0 ? &name : nullptr); });

    // Kept as text so that get does the strict parsing and words the error itself.
    std::string row;
    CLI::App* getCommand =
        app.add_subcommand("get", "print the value at the fractional ROW (9 significant digits)");
    getCommand->add_option("FILE.track", trackPath)->required();
    getCommand->add_option("ROW", row)->required();
    getCommand->callback([&] { get(trackPath, row); });

    std::string plotPath;
    std::vector<std::string> trackPaths;
    CLI::App* plotCommand = app.add_subcommand(
        "plot", "draw every track's curve over its rows, one strip each, on a grid of bars, as PNG");
    plotCommand->add_option("OUT.png", plotPath)->required();
    plotCommand->add_option("FILE.track", trackPaths)->required();
    plotCommand->callback([&] {
        // Has to come before plot, which would otherwise replace one of its own input tracks with
        // the picture.
        cli::refuseOutputAmongInputs("OUT.png", plotPath, trackPaths);
        plot(plotPath, trackPaths);
    });

    // The callbacks refer to the locals above, so parsing must happen while main is still running.
    return cli::runTool(app, argc, argv);
}
