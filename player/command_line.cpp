/*
 * Turns the program's arguments into one CommandLine: a mode and the settings that go with it.
 * CLI11 first fills local variables and refuses pairs of options declared exclusive. An else-if
 * chain then settles the mode, and the checks after it refuse what does not fit that mode, so they
 * must stay behind the chain. Values whose reading depends on the mode or on a special form stay
 * text until a small parser converts them or throws cli::UsageError. The range checks on the
 * export settings come last, once those values have been filled in.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "show_clock.h"
#include "video_file.h"

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    // The length test comes first because the subtraction is unsigned: for a text shorter than the
    // suffix it would wrap round and compare would throw std::out_of_range. The match is
    // case-sensitive, so "a.PNG" does not end with ".png".
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A stream's default format drops trailing zeros and keeps six significant digits, so a message
// says "1.5" where std::to_string would say "1.500000".
std::string formatSeconds(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// "WIDTHxHEIGHT" (cli::parseSize), within the largest size; even when a video is made of it.
std::pair<int, int> parseSize(const std::string& text, bool video) {
    const auto [width, height] = cli::parseSize("--size", text);
    if (width > largestExportWidth || height > largestExportHeight) {
        throw cli::UsageError("--size " + text + ": larger than " + std::to_string(largestExportWidth) + "x" +
                              std::to_string(largestExportHeight));
    }
    // An odd size such as 101x75 is refused for --capture but accepted for --frames, --shot and
    // --bench, whose calls pass `video` as false.
    if (video && (width % 2 != 0 || height % 2 != 0)) {
        // yuv420p keeps one colour sample for each 2x2 block of pixels.
        throw cli::UsageError("--size " + text + ": a video needs an even width and height");
    }
    return {width, height};
}

// "--window WxH": a window on a desktop, at least 64x36 and at most the largest export size.
std::pair<int, int> parseWindowSize(const std::string& text) {
    const auto [width, height] = cli::parseSize("--window", text);
    if (width < 64 || height < 36 || width > largestExportWidth || height > largestExportHeight) {
        throw cli::UsageError("--window " + text + ": from 64x36 to " + std::to_string(largestExportWidth) +
                              "x" + std::to_string(largestExportHeight));
    }
    return {width, height};
}

// "--from SECONDS" of the export modes: a decimal number, checked for range with the other settings.
double parseSeconds(const std::string& text) {
    // std::stod stops at the first character it cannot use, so the count of characters read tells
    // whether the whole text was a number: "12.5" uses 4 of 4, while "12s" uses 2 of 3 and falls
    // through to the error. What it throws, for no number or for one out of range, is a
    // std::logic_error and leads to the same message. "nan", "inf" and negative numbers come
    // through here and are refused in checkExport.
    try {
        std::size_t used = 0;
        const double seconds = std::stod(text, &used);
        if (used == text.size()) {
            return seconds;
        }
    } catch (const std::logic_error&) {
    }
    throw cli::UsageError("--from '" + text + "': a time in seconds from 0 on");
}

// "--frames N" of the benchmark: a whole number of frames, at least 1.
int parseFrameCount(const std::string& text) {
    // Six digits at most keep std::stoi within an int, so it cannot throw after the match; a sign
    // or a decimal point fails the pattern. "0" matches and is refused by the comparison, which
    // leaves 1 to 999999.
    static const std::regex pattern("[0-9]{1,6}");
    if (!std::regex_match(text, pattern) || std::stoi(text) < 1) {
        throw cli::UsageError("--frames '" + text + "': with --bench, a number of frames from 1 on");
    }
    return std::stoi(text);
}

// "--jobs N" of a video export: a whole number of workers within the largest.
int parseJobs(const std::string& text) {
    static const std::regex pattern("[0-9]{1,3}");
    if (!std::regex_match(text, pattern) || std::stoi(text) < 1 || std::stoi(text) > largestExportJobs) {
        throw cli::UsageError("--jobs '" + text + "': from 1 to " + std::to_string(largestExportJobs) +
                              " workers");
    }
    return std::stoi(text);
}

// "--part K/N" of a video export: part K of N, counted from 1.
std::pair<int, int> parsePart(const std::string& text) {
    static const std::regex pattern("([0-9]{1,3})/([0-9]{1,3})");
    std::smatch parts;
    // "2/4" gives {2, 4}; "0/4", "5/4" and "1/0" match the pattern but fail the range test and
    // fall through to the same error as text that does not match. Since 1 <= part <= count, a
    // returned count is at least 1.
    if (std::regex_match(text, parts, pattern)) {
        const int part = std::stoi(parts[1]);
        const int count = std::stoi(parts[2]);
        if (part >= 1 && part <= count) {
            return {part, count};
        }
    }
    throw cli::UsageError("--part '" + text + "': K/N, part K of N parts, K from 1 to N (N up to 999)");
}

// The export modes' own checks, once CLI11 has parsed the options.
void checkExport(CommandLine::Mode mode, const std::string& size, const CLI::Option& fps,
                 const CLI::Option& from, const CLI::Option& to, ExportSettings& settings) {
    // A join writes a file too but does not count as exporting here: its size, rate and span are
    // those of the parts, so --size, --fps, --from and --to are refused for it as for the show
    // itself.
    const bool exporting = mode == CommandLine::Mode::Capture || mode == CommandLine::Mode::Frames ||
                           mode == CommandLine::Mode::Shot;
    // --shot takes its time as its own first value, so these three are refused with it although it
    // is an export. --size is not in the list because a shot does take one.
    for (const CLI::Option* option : {&fps, &from, &to}) {
        if (option->count() > 0 && (!exporting || mode == CommandLine::Mode::Shot)) {
            throw cli::UsageError(option->get_name() + " goes with --capture or --frames");
        }
    }
    if (!size.empty() && !exporting) {
        throw cli::UsageError("--size goes with --capture, --frames, --shot or --bench");
    }
    if (!exporting) {
        return;
    }
    if (!size.empty()) {
        std::tie(settings.width, settings.height) = parseSize(size, mode == CommandLine::Mode::Capture);
    }
    if (mode == CommandLine::Mode::Capture && !video::isVideoPath(settings.path)) {
        throw cli::UsageError("--capture " + settings.path + ": unknown extension (.mp4 or .mkv)");
    }
    if (mode == CommandLine::Mode::Shot && !endsWith(settings.path, ".png")) {
        throw cli::UsageError("--shot " + settings.path + ": a picture is written as .png");
    }
    if (settings.fps < 1 || settings.fps > 240) {
        throw cli::UsageError("--fps " + std::to_string(settings.fps) + ": from 1 to 240 frames a second");
    }
    // NaN is not below 0, so the sign test alone would let it through; isfinite stops it, and
    // infinity as well. The value comes from --from or, for a shot, from the SECONDS of --shot,
    // hence the two names in the message.
    if (!std::isfinite(settings.from) || settings.from < 0.0) {
        throw cli::UsageError((mode == CommandLine::Mode::Shot ? "--shot " : "--from ") +
                              formatSeconds(settings.from) + ": a time in seconds from 0 on");
    }
    // Written as a negated "greater" so that a NaN end is refused along with one equal to or
    // before the start. --from 10 --to 10 would hold no frame, since the frames stop before --to.
    if (settings.to && !(*settings.to > settings.from)) {
        throw cli::UsageError("--from " + formatSeconds(settings.from) + " is not before --to " +
                              formatSeconds(*settings.to));
    }
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CLI::App app(
        "quillfen: a real-time demo. Run it from the folder that holds its assets/ folder (or name that "
        "folder\nwith --show).",
        "quillfen");
    app.footer(
        "A failure prints 'quillfen: <message>' on standard error and ends with status 2; so does a "
        "command line\n"
        "it cannot use, and an export then leaves no file behind.");
    // One option group per mode, for --help; each option is parsed as one of the app's own.
    app.add_option_group(
        "Play",
        "With no option: the show fullscreen with its music. It ends by itself when the show "
        "is over (status 0); Escape or closing the window ends it early (status 1).");
    CLI::Option_group* editGroup = app.add_option_group(
        "Edit",
        "--edit: the show in a window (1280x720 unless --window says otherwise) for making it: Space or p "
        "pauses, Left/Right step a beat (with Shift a bar), Page Up/Down go to the previous or next section, "
        "Home to the start, l loops the section, r reloads what changed, Tab shows or hides the overlay, v "
        "the track view, h the list of keys, c prints the scene's values as timeline lines; a click on the "
        "strip seeks, the wheel zooms the view. In the track view Up/Down select a track, i inserts a key at "
        "the playhead, Delete deletes it, , and . move it (Shift a beat, Ctrl a bar), + and - change its "
        "value, t its interpolation, Ctrl+Z undoes, Ctrl+Shift+Z redoes; each edit is written to the "
        "timeline. A saved timeline or arrangement shows at once. Escape ends it (status 1).");
    CLI::Option_group* exportGroup = app.add_option_group(
        "Export",
        "--capture, --frames or --shot: the show drawn off screen instead (no window, no display needed), "
        "frame i at --from + i / --fps seconds, whatever the time it takes to draw.");
    CLI::Option_group* benchGroup = app.add_option_group(
        "Bench",
        "The scenes timed off screen; --frames N and --size (above) and --render-scale (below) go with it.");
    CLI::Option_group* checkGroup = app.add_option_group("Check assets", "");
    CLI::Option_group* generalGroup = app.add_option_group("General", "With every mode.");
    app.get_help_ptr()->group(generalGroup->get_group());

    // CLI11 keeps references to the variables bound from here on and writes them during the parse,
    // so they must outlive cli::parseArguments. The Option pointers belong to `app`; their count()
    // tells afterwards whether an option was given at all.
    bool checkAssets = false;
    auto* checkOption = checkGroup->add_flag(
        "--check-assets", checkAssets,
        "Report what ./assets lacks or holds wrong (models, pack entries and their sizes, track files, "
        "the music), one line each; status 0 when all is there, 2 otherwise");
    bool bench = false;
    auto* benchOption = benchGroup->add_flag(
        "--bench", bench,
        std::string("Build the show off screen (no window), draw N frames (--frames, default 60) of each "
                    "scene spread over its time on the \"") +
            showclock::sceneTrackName +
            "\" track at --size, timed against the same draws made with raw OpenGL, and print one "
            "'bench scene=...' line per scene, then one of start-up time, first-frame delay and peak memory");
    // Text rather than a number because "auto" is a value too; the "1" goes through the same
    // conversion below when the option is absent.
    std::string renderScale = "1";
    auto* renderScaleOption = generalGroup->add_option(
        "--render-scale", renderScale,
        "With the show, --edit, --bench, --capture, --frames or --shot: render the scenes at S times the "
        "window (or frame) size, 0.25 to 2, default 1. Below 1 the picture is stretched over the window, for "
        "machines that cannot hold the frame budget at full size; above 1 each window pixel is the mean, in "
        "linear light, of the pixels it covers (at 2 a 2x2 box), for clean edges, with render targets of "
        "S*S times the pixels. 'auto' (not with the exports) times every scene at start-up and takes the "
        "largest of 1, 0.75, 0.5 and 0.25 at which each fits the 41 ms budget, then, when 1 fits, tries 1.5 "
        "and 2 as long as each fits too, and says which");
    renderScaleOption->type_name("S|auto");
    std::string showFolder;
    // The check returns an error text, where an empty one means accepted. An empty folder name is
    // refused because an empty result.showFolder stands for no --show.
    generalGroup
        ->add_option("--show", showFolder,
                     "Play (or check, export or time) the show whose files are in DIR/assets, as if started "
                     "in DIR: every path the show reads stays relative to it; the files an export writes are "
                     "named from where quillfen was started")
        ->type_name("DIR")
        ->check([](const std::string& folder) { return folder.empty() ? "an empty folder name" : ""; });

    bool version = false;
    auto* versionOption = generalGroup->add_flag(
        "--version", version,
        "Print the version and which build of the content the show that would play is (its folder and a "
        "hash of its build stamp), then end");

    bool silent = false;
    auto* silentOption = generalGroup->add_flag(
        "--silent", silent,
        "With the show or --edit: play without sound (no sound device needed), the music's clock running at "
        "its real pace");

    bool edit = false;
    auto* editOption = editGroup->add_flag("--edit", edit, "Play the show for editing (above)");
    std::string window;
    auto* windowOption =
        generalGroup
            ->add_option("--window", window,
                         "With the show or --edit: a resizable desktop window of WxH instead of the "
                         "fullscreen one; the picture follows its size")
            ->type_name("WxH");
    std::string sourceFolder;
    auto* sourceOption =
        editGroup
            ->add_option("--source", sourceFolder,
                         "With --edit: the folder laid out like content/ (its choreography/ and music/) to "
                         "watch and reload from (default: the content/ folder the player was built from)")
            ->type_name("DIR");

    CommandLine result;
    // A reference into `result`, to which --fps is bound directly: the parse writes into the
    // object that is returned, and the default set there stands when the option is absent.
    ExportSettings& settings = result.exportSettings;
    std::string capturePath;
    std::string framesPath;
    std::vector<std::string> shot;
    std::string size;
    double to = 0.0;
    // Kept as text because the mode decides how it is read: seconds for --capture and --frames,
    // while --edit also takes "48:0" or a section's name.
    std::string from;
    auto* captureOption =
        exportGroup
            ->add_option(
                "--capture", capturePath,
                "Write the show as a video file with its music: FILE.mp4 (H.264 and AAC) or FILE.mkv "
                "(H.264 and FLAC). Ctrl-C stops it early with a playable file of the frames done "
                "(status 1)")
            ->type_name("FILE");
    auto* framesOption =
        exportGroup
            ->add_option(
                "--frames", framesPath,
                "Write the frames as numbered PNG files DIR/000000.png, DIR/000001.png, ... (DIR is made "
                "when missing); with --bench, the number of frames drawn per scene")
            ->type_name("DIR|N");
    // expected(2) makes CLI11 refuse another number of values, so shot[0] and shot[1] can be read
    // below without a size test.
    auto* shotOption = exportGroup->add_option("--shot", shot, "Write the one frame at SECONDS as a PNG file")
                           ->expected(2)
                           ->type_name("SECONDS FILE.png");
    exportGroup
        ->add_option("--size", size,
                     "Frame size in pixels for the three options above and for --bench (default " +
                         std::to_string(orvo::showFrameSize.first) + "x" +
                         std::to_string(orvo::showFrameSize.second) + ")")
        ->type_name("WxH");
    auto* fpsOption = exportGroup->add_option("--fps", settings.fps, "Frames a second, 1 to 240 (default 60)")
                          ->type_name("N");
    auto* fromOption =
        exportGroup
            ->add_option("--from", from,
                         "Time of the first frame in seconds (default 0); with --edit, where the playhead "
                         "starts: seconds, BAR:BEAT counted from 0 (48:0) or a section's name (drop_1)")
            ->type_name("POSITION");
    auto* toOption =
        exportGroup
            ->add_option("--to", to, "Time the frames stop before, in seconds (default: the end of the show)")
            ->type_name("SECONDS");
    std::string jobs;
    const int cores = usableCores();
    auto* jobsOption =
        exportGroup
            ->add_option(
                "--jobs", jobs,
                "With --capture: N worker processes (1 to " + std::to_string(largestExportJobs) +
                    ") draw and encode the frames at once, each a contiguous part with its share of "
                    "the cores (LP_NUM_THREADS shared out), joined without encoding again into one "
                    "file with the sound encoded once; 1 draws them all in one process. Default: one "
                    "worker for every 4 cores this process may use, 1 to 8 (here " +
                    std::to_string(cores) + " cores: " + std::to_string(defaultExportJobs(cores)) +
                    "), as measured at 1920x1080")
            ->type_name("N");
    std::string part;
    auto* partOption =
        exportGroup
            ->add_option(
                "--part", part,
                "With --capture: draw only part K of N (counted from 1) of the export, the same "
                "contiguous split --jobs makes, into FILE.mp4: pictures only, labelled with the part, "
                "the show's build, the size, the rate and the span, for --join; each part is a "
                "command of its own for any machine that holds the show")
            ->type_name("K/N");
    // The first value is the file to write and the others are the parts. 2 to 1000 values means at
    // least one part and at most 999, the largest N that --part accepts, and joined.front() exists
    // whenever the option was given.
    std::vector<std::string> joined;
    auto* joinOption =
        exportGroup
            ->add_option("--join", joined,
                         "Join the parts of one export (--capture --part, in any order) into FILE.mp4 or "
                         "FILE.mkv without encoding them again, with the show's music for their span encoded "
                         "once: they must be every part of N, of this show, at one size, rate and span")
            ->expected(2, 1000)
            ->type_name("FILE PARTS...");
    // excludes works both ways in CLI11, so a pair needs stating once, from either side. Options
    // that merely need a certain mode, such as --jobs or --silent, are checked after the parse
    // instead.
    joinOption->excludes(captureOption)
        ->excludes(framesOption)
        ->excludes(shotOption)
        ->excludes(checkOption)
        ->excludes(benchOption)
        ->excludes(versionOption);
    captureOption->excludes(framesOption)->excludes(shotOption)->excludes(checkOption)->excludes(benchOption);
    // --frames does not exclude --bench, because there its value is the number of frames per
    // scene.
    framesOption->excludes(shotOption)->excludes(checkOption);
    shotOption->excludes(checkOption)->excludes(benchOption);
    benchOption->excludes(checkOption);
    editOption->excludes(captureOption)
        ->excludes(joinOption)
        ->excludes(framesOption)
        ->excludes(shotOption)
        ->excludes(checkOption)
        ->excludes(benchOption);
    versionOption->excludes(checkOption)
        ->excludes(benchOption)
        ->excludes(editOption)
        ->excludes(captureOption)
        ->excludes(framesOption)
        ->excludes(shotOption);
    renderScaleOption->excludes(checkOption);

    // CLI11's refusals end in "(see quillfen --help)" already; the checks below add it to their own.
    if (!cli::parseArguments(app, argc, argv)) {
        // Help skips the checks below, so it is answered even when they would refuse the other
        // settings; showFolder is not filled in on this path.
        result.mode = CommandLine::Mode::Help;
        result.helpText = app.help();
        return result;
    }
    try {
        // The first branch that applies wins, and the order matters where two options may stand
        // together: --bench comes before --frames, or "--bench --frames 10" would become an export
        // into a folder named 10. With no branch taken, result.mode keeps its initial value.
        if (version) {
            result.mode = CommandLine::Mode::Version;
        } else if (edit) {
            result.mode = CommandLine::Mode::Edit;
            // The default window for editing; --window, read further down, replaces it, so that
            // step must stay after this one.
            result.window = std::pair<int, int>{1280, 720};
            result.editFrom = from;
            result.sourceFolder = sourceFolder;
        } else if (checkAssets) {
            result.mode = CommandLine::Mode::CheckAssets;
        } else if (bench) {
            result.mode = CommandLine::Mode::Bench;
            if (!size.empty()) {
                result.benchSize = parseSize(size, false);
            }
            if (framesOption->count() > 0) {
                result.benchFrames = parseFrameCount(framesPath);
            }
        } else if (captureOption->count() > 0) {
            result.mode = CommandLine::Mode::Capture;
            settings.output = ExportSettings::Output::Video;
            settings.path = capturePath;
            settings.jobs = jobsOption->count() > 0 ? parseJobs(jobs) : defaultExportJobs(cores);
        } else if (joinOption->count() > 0) {
            result.mode = CommandLine::Mode::Join;
            settings.output = ExportSettings::Output::Video;
            settings.path = joined.front();
            settings.joinedParts.assign(joined.begin() + 1, joined.end());
            // checkExport returns early for a join, so the extension has to be tested here.
            if (!video::isVideoPath(settings.path)) {
                throw cli::UsageError("--join " + settings.path + ": unknown extension (.mp4 or .mkv)");
            }
            // The text is "1" even when the option is absent, so count() has to tell whether it
            // was given.
            if (renderScaleOption->count() > 0) {
                throw cli::UsageError("--render-scale does not go with --join: the parts say theirs");
            }
        } else if (framesOption->count() > 0) {
            result.mode = CommandLine::Mode::Frames;
            settings.output = ExportSettings::Output::Frames;
            settings.path = framesPath;
        } else if (shotOption->count() > 0) {
            result.mode = CommandLine::Mode::Shot;
            settings.output = ExportSettings::Output::Shot;
            // Same whole-text rule as in parseSeconds, with a message of its own: "1.5s" uses 3 of
            // 4 characters, and the exception thrown for it joins those of std::stod in the catch.
            // A negative or infinite time passes here and is refused by checkExport.
            try {
                std::size_t used = 0;
                settings.from = std::stod(shot[0], &used);
                if (used != shot[0].size()) {
                    throw std::invalid_argument(shot[0]);
                }
            } catch (const std::logic_error&) {
                throw cli::UsageError("--shot '" + shot[0] + "': expected a time in seconds");
            }
            settings.path = shot[1];
        }
        // Copied only when given, so that settings.to stays empty for the end of the show and an
        // explicit 0 is not mistaken for it.
        if (toOption->count() > 0) {
            settings.to = to;
        }
        if (jobsOption->count() > 0 && result.mode != CommandLine::Mode::Capture) {
            throw cli::UsageError("--jobs goes with --capture");
        }
        if (partOption->count() > 0) {
            if (result.mode != CommandLine::Mode::Capture) {
                throw cli::UsageError("--part goes with --capture");
            }
            // Tested before settings.jobs is set to 1 below, which would otherwise override a
            // given --jobs without a word.
            if (jobsOption->count() > 0) {
                throw cli::UsageError("--part goes without --jobs: a part is drawn in one process");
            }
            std::tie(settings.part, settings.parts) = parsePart(part);
            // Matroska does not keep how deep H.264 reorders its pictures, which the join needs.
            if (!endsWith(settings.path, ".mp4")) {
                throw cli::UsageError("--capture " + settings.path +
                                      " --part: a part is written as .mp4 (the "
                                      "join makes a .mkv of .mp4 parts)");
            }
            settings.jobs = 1;
        }
        if (sourceOption->count() > 0 && result.mode != CommandLine::Mode::Edit) {
            throw cli::UsageError("--source goes with --edit");
        }
        if (silentOption->count() > 0) {
            if (result.mode != CommandLine::Mode::Play && result.mode != CommandLine::Mode::Edit) {
                throw cli::UsageError("--silent goes with the show or --edit");
            }
            result.silent = true;
        }
        if (windowOption->count() > 0) {
            if (result.mode != CommandLine::Mode::Play && result.mode != CommandLine::Mode::Edit) {
                throw cli::UsageError("--window goes with the show or --edit");
            }
            result.window = parseWindowSize(window);
        }
        // --shot is left out because its time already sits in settings.from; a --from beside it is
        // not parsed here and is refused by checkExport.
        const bool exporting =
            result.mode == CommandLine::Mode::Capture || result.mode == CommandLine::Mode::Frames;
        if (fromOption->count() > 0 && exporting) {
            settings.from = parseSeconds(from);
        }
        const bool anyExport = exporting || result.mode == CommandLine::Mode::Shot;
        if (renderScale == "auto") {
            // An export is not drawn against a clock: there is no budget to fit.
            if (anyExport) {
                throw cli::UsageError(
                    "--render-scale auto goes with the show, --edit or --bench; an export "
                    "takes a number");
            }
            // The scale is a starting value here: the benchmark, for one, builds the show at it
            // before timing the steps and settling on one.
            result.renderScale = {true, renderScaleSteps[0]};
        } else {
            double scale = 0.0;
            const char* end = renderScale.data() + renderScale.size();
            // std::from_chars reports where it stopped, so "0.5x" is refused for the text left
            // over. The range test is negated as a whole so that "nan", which from_chars accepts,
            // fails it too; the two limits themselves pass.
            const auto parsed = std::from_chars(renderScale.data(), end, scale);
            if (parsed.ec != std::errc() || parsed.ptr != end ||
                !(scale >= smallestRenderScale && scale <= largestRenderScale)) {
                throw cli::UsageError("--render-scale must be between 0.25 and 2, or auto");
            }
            result.renderScale = {false, scale};
        }
        // The exports take their scale from their own settings. For them it is a plain number by
        // now, as auto was refused above.
        settings.renderScale = result.renderScale.scale;
        // The three ways differ in what they let through: --edit accepts --from, --bench accepts
        // --size, and the remaining modes go through checkExport, which for the show, a join,
        // --version and --check-assets does nothing but refuse. It has to run here, after the
        // times, the path and the mode have been filled in.
        if (result.mode == CommandLine::Mode::Edit) {
            for (const CLI::Option* option : {fpsOption, toOption}) {
                if (option->count() > 0) {
                    throw cli::UsageError(option->get_name() + " goes with --capture or --frames");
                }
            }
            if (!size.empty()) {
                throw cli::UsageError("--size goes with --capture, --frames, --shot or --bench");
            }
        } else if (result.mode != CommandLine::Mode::Bench) {
            checkExport(result.mode, size, *fpsOption, *fromOption, *toOption, settings);
        } else {
            for (const CLI::Option* option : {fpsOption, fromOption, toOption}) {
                if (option->count() > 0) {
                    throw cli::UsageError(option->get_name() + " goes with --capture or --frames");
                }
            }
        }
    } catch (const cli::UsageError& error) {
        // Adds the hint to what the helpers and checks above threw. Other exception types pass
        // through unchanged, which is why the errors of std::stod are turned into cli::UsageError
        // where they arise.
        throw cli::UsageError(std::string(error.what()) + " (see quillfen --help)");
    }
    result.showFolder = showFolder;
    return result;
}
