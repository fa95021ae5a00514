// The player's command line: no arguments play, each mode has its option, and anything else is refused with
// one message.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"

namespace {

// Puts the program name in front, as argv[0], so the tests list just the arguments a user would
// type. The vector is taken by value, so the insertion changes a copy and the tables of cases
// below stay as they are. No null follows the last pointer: the count alone tells the parser where
// the arguments end.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quillfen");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, EachModeHasItsOption) {
    EXPECT_EQ(parse({}).mode, CommandLine::Mode::Play);
    EXPECT_EQ(parse({"--check-assets"}).mode, CommandLine::Mode::CheckAssets);
    EXPECT_EQ(parse({"--bench"}).mode, CommandLine::Mode::Bench);
    // Help is a mode of its own rather than an error: the parser returns normally for both
    // spellings, with the text in helpText, and leaves the printing to its caller.
    for (const char* help : {"--help", "-h"}) {
        const CommandLine line = parse({help});
        EXPECT_EQ(line.mode, CommandLine::Mode::Help);
        // Each name is only looked for somewhere in the text, so a new option is not covered until
        // it is added here; --show has its own check in ShowNamesTheFolderOfEveryMode.
        for (const char* option :
             {"--check-assets", "--capture", "--frames", "--shot", "--size", "--fps", "--from", "--to",
              "--jobs", "--part", "--join", "--bench", "--render-scale"}) {
            EXPECT_NE(line.helpText.find(option), std::string::npos) << option << "\n" << line.helpText;
        }
        // Grouped by mode, in this order, and without CLI11's own notes on what excludes what.
        std::size_t previous = 0;
        // The newlines around each heading make it match only as a line of its own, not as a word
        // within a description. As previous starts at 0 and the position must be greater, some
        // text has to come before the first heading.
        for (const char* heading :
             {"\nPlay:\n", "\nExport:\n", "\nBench:\n", "\nCheck assets:\n", "\nGeneral:\n"}) {
            const std::size_t at = line.helpText.find(heading);
            // A missing heading gives npos, the largest size_t, which would pass the order check
            // below, so it needs this check of its own. The headings after it then fail as well,
            // as nothing is greater than npos.
            EXPECT_NE(at, std::string::npos) << heading << line.helpText;
            EXPECT_GT(at, previous) << heading;
            previous = at;
        }
        // The search covers the whole help text and minds case, so an option's own description
        // must not use these words either. CLI11 writes " x 2" after an option that takes two
        // values, as --shot does with its time and its file.
        for (const char* noise : {"Excludes", "Needs", " x 2", "REQUIRED"}) {
            EXPECT_EQ(line.helpText.find(noise), std::string::npos) << noise << "\n" << line.helpText;
        }
    }
}

TEST(CommandLine, TheBenchmarkAndTheRenderScaleTakeTheirValues) {
    const CommandLine defaults = parse({"--bench"});
    EXPECT_EQ(defaults.benchSize, std::make_pair(1920, 1080));
    EXPECT_EQ(defaults.renderScale, (RenderScale{false, 1.0}));
    // --frames means two things: with --bench it is a count of frames, while without it, it is the
    // export mode that names the folder for the pictures. --size is shared too, but here it lands
    // in benchSize and not in exportSettings.
    EXPECT_EQ(defaults.benchFrames, 60);
    const CommandLine bench =
        parse({"--bench", "--size", "640x360", "--render-scale", "0.5", "--frames", "7"});
    EXPECT_EQ(bench.benchSize, std::make_pair(640, 360));
    EXPECT_EQ(bench.renderScale, (RenderScale{false, 0.5}));
    EXPECT_EQ(bench.benchFrames, 7);
    const CommandLine play = parse({"--render-scale", "0.25"});
    EXPECT_EQ(play.mode, CommandLine::Mode::Play);
    EXPECT_EQ(play.renderScale, (RenderScale{false, 0.25}));
    // With auto the factor stays 1.0, the same as the default, so only the flag tells the two
    // apart; code that reads the factor must look at the flag first.
    EXPECT_EQ(parse({"--render-scale", "auto"}).renderScale, (RenderScale{true, 1.0}));
    EXPECT_FALSE(play.silent);
    // Silence is an option of the two modes with a window, playing and editing;
    // AnythingElseIsOneUsageError has it refused with --capture and --bench.
    EXPECT_TRUE(parse({"--silent"}).silent);
    EXPECT_TRUE(parse({"--edit", "--silent"}).silent);
    EXPECT_EQ(parse({"--bench", "--render-scale", "auto"}).renderScale, (RenderScale{true, 1.0}));
}

TEST(CommandLine, TheRenderScaleGoesUpToTwoInEveryModeThatDraws) {
    // 2 is the top of the range and is accepted here in several modes; the refusals just past it
    // (2.01 and 3) and below 0.25 (0.2 and 0) are in the last test.
    const struct {
        std::vector<const char*> args;
        CommandLine::Mode mode;
        double scale;
    } cases[] = {
        {{"--render-scale", "2"}, CommandLine::Mode::Play, 2.0},
        {{"--edit", "--render-scale", "1.5"}, CommandLine::Mode::Edit, 1.5},
        {{"--bench", "--render-scale", "2"}, CommandLine::Mode::Bench, 2.0},
        {{"--capture", "show.mp4", "--render-scale", "2"}, CommandLine::Mode::Capture, 2.0},
        {{"--frames", "frames", "--render-scale", "1.25"}, CommandLine::Mode::Frames, 1.25},
        {{"--shot", "39.4", "hat.png", "--size", "960x540", "--render-scale", "2"},
         CommandLine::Mode::Shot,
         2.0},
        {{"--capture", "show.mp4", "--render-scale", "0.5"}, CommandLine::Mode::Capture, 0.5},
        {{"--shot", "1", "a.png"}, CommandLine::Mode::Shot, 1.0},
    };
    for (const auto& c : cases) {
        const CommandLine line = parse(c.args);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.renderScale, (RenderScale{false, c.scale}));
        // The scale is kept twice, in the command line itself and in the export settings, and both
        // must hold the same figure even in the modes that export nothing. Exact comparison works
        // as each factor in the table, such as 1.25, is a sum of powers of two.
        EXPECT_EQ(line.exportSettings.renderScale, c.scale);
    }
}

TEST(CommandLine, ExportModesTakeTheirSettingsWithDocumentedDefaults) {
    const CommandLine capture = parse({"--capture", "show.mp4"});
    EXPECT_EQ(capture.mode, CommandLine::Mode::Capture);
    EXPECT_EQ(capture.exportSettings.output, ExportSettings::Output::Video);
    EXPECT_EQ(capture.exportSettings.path, "show.mp4");
    EXPECT_EQ(capture.exportSettings.width, 1920);
    EXPECT_EQ(capture.exportSettings.height, 1080);
    EXPECT_EQ(capture.exportSettings.fps, 60);
    EXPECT_EQ(capture.exportSettings.from, 0.0);
    EXPECT_FALSE(capture.exportSettings.to.has_value());
    // The default depends on the cores this process may use, so it is compared with the same
    // calculation; a fixed figure would hold on some machines only.
    EXPECT_EQ(capture.exportSettings.jobs, defaultExportJobs(usableCores()));
    // 16 and 1 are the two ends of the accepted range: the last test has 17 and 0 refused.
    EXPECT_EQ(parse({"--capture", "show.mp4", "--jobs", "16"}).exportSettings.jobs, 16);
    EXPECT_EQ(parse({"--capture", "show.mp4", "--jobs", "1"}).exportSettings.jobs, 1);

    // The same odd width would be refused for a video: 1921x1080 with --capture is a usage error.
    // 240 is the highest rate accepted, as 241 is refused.
    const CommandLine frames =
        parse({"--frames", "out", "--size", "641x361", "--fps", "240", "--from", "1.5", "--to", "2"});
    EXPECT_EQ(frames.mode, CommandLine::Mode::Frames);
    EXPECT_EQ(frames.exportSettings.output, ExportSettings::Output::Frames);
    EXPECT_EQ(frames.exportSettings.width, 641) << "odd sizes are fine for pictures";
    EXPECT_EQ(frames.exportSettings.height, 361);
    EXPECT_EQ(frames.exportSettings.fps, 240);
    EXPECT_EQ(frames.exportSettings.from, 1.5);
    // An empty optional never equals a number, so this also proves that the end was set.
    EXPECT_EQ(frames.exportSettings.to, 2.0);

    // A shot has no field for its time: the first value goes into from and the second into path.
    // 7680x4320 is the largest size accepted.
    const CommandLine shot = parse({"--shot", "12.25", "room.png", "--size", "7680x4320"});
    EXPECT_EQ(shot.mode, CommandLine::Mode::Shot);
    EXPECT_EQ(shot.exportSettings.output, ExportSettings::Output::Shot);
    EXPECT_EQ(shot.exportSettings.path, "room.png");
    EXPECT_EQ(shot.exportSettings.from, 12.25);
    EXPECT_EQ(shot.exportSettings.width, 7680);
    EXPECT_EQ(parse({"--capture", "show.mkv"}).exportSettings.path, "show.mkv");

    // A part is counted from 1 and drawn in one process; a whole export has none.
    EXPECT_EQ(capture.exportSettings.parts, 0);
    // 3/3 is the last part and valid because parts count from 1; 0/3 and 4/3 are refused. The
    // single job replaces the machine's default, and asking for --jobs 2 beside --part is an
    // error.
    const CommandLine part = parse({"--capture", "part.mp4", "--part", "3/3", "--size", "640x360"});
    EXPECT_EQ(part.mode, CommandLine::Mode::Capture);
    EXPECT_EQ(part.exportSettings.part, 3);
    EXPECT_EQ(part.exportSettings.parts, 3);
    EXPECT_EQ(part.exportSettings.jobs, 1);
    EXPECT_EQ(part.exportSettings.width, 640);

    // The first value is the file to write and the rest are the parts. They are given out of
    // alphabetical order to show that the parser keeps the order typed and does not sort them. The
    // output may be .mkv though the parts are .mp4.
    const CommandLine join = parse({"--join", "show.mkv", "b.mp4", "a.mp4"});
    EXPECT_EQ(join.mode, CommandLine::Mode::Join);
    EXPECT_EQ(join.exportSettings.output, ExportSettings::Output::Video);
    EXPECT_EQ(join.exportSettings.path, "show.mkv");
    EXPECT_EQ(join.exportSettings.joinedParts, (std::vector<std::string>{"b.mp4", "a.mp4"}));
}

// --show names the folder to play, check, export or time from; it is empty without it.
TEST(CommandLine, ShowNamesTheFolderOfEveryMode) {
    // The option may stand before or after the mode's own and may be joined to its value with an
    // equals sign. An empty folder here can only mean that --show was not given, as an explicit
    // empty value is refused in the last test.
    const struct {
        std::vector<const char*> args;
        CommandLine::Mode mode;
        const char* folder;
    } cases[] = {
        {{}, CommandLine::Mode::Play, ""},
        {{"--show", "my show"}, CommandLine::Mode::Play, "my show"},
        {{"--show=../other"}, CommandLine::Mode::Play, "../other"},
        {{"--check-assets", "--show", "/abs/show"}, CommandLine::Mode::CheckAssets, "/abs/show"},
        {{"--show", "dir", "--check-assets"}, CommandLine::Mode::CheckAssets, "dir"},
        {{"--show", "dir", "--capture", "show.mp4"}, CommandLine::Mode::Capture, "dir"},
        {{"--bench", "--show", "dir"}, CommandLine::Mode::Bench, "dir"},
    };
    for (const auto& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.mode, c.mode) << c.folder;
        EXPECT_EQ(line.showFolder, c.folder);
    }
    EXPECT_NE(parse({"--help"}).helpText.find("--show"), std::string::npos);
}

TEST(CommandLine, TheWindowAndTheEditModeTakeTheirValues) {
    const CommandLine edit = parse({"--edit"});
    EXPECT_EQ(edit.mode, CommandLine::Mode::Edit);
    // Editing has a window size even when none is asked for, while plain playing leaves it unset,
    // so nullopt tells the two cases apart.
    EXPECT_EQ(edit.window, std::make_optional(std::make_pair(1280, 720)));
    EXPECT_EQ(edit.editFrom, "");
    const CommandLine tuned = parse(
        {"--edit", "--window", "640x360", "--from", "drop_1", "--source", "mine", "--render-scale", "0.5"});
    EXPECT_EQ(tuned.window, std::make_optional(std::make_pair(640, 360)));
    // In edit mode --from takes a name and is kept as text in editFrom; for an export the same
    // option is a number in exportSettings.from. Without either mode it is refused.
    EXPECT_EQ(tuned.editFrom, "drop_1");
    EXPECT_EQ(tuned.sourceFolder, "mine");
    EXPECT_EQ(tuned.renderScale, (RenderScale{false, 0.5}));
    const CommandLine windowed = parse({"--window", "800x450"});
    EXPECT_EQ(windowed.mode, CommandLine::Mode::Play);
    EXPECT_EQ(windowed.window, std::make_optional(std::make_pair(800, 450)));
    EXPECT_EQ(parse({}).window, std::nullopt);
}

TEST(CommandLine, AnythingElseIsOneUsageError) {
    // Many cases sit one step outside a limit and keep the other rules, so that only one can
    // refuse them: 7682x4320 is even both ways and fails on width alone, and 7680x4321 is tried
    // with --frames, where odd sizes are allowed, so it fails on height alone. Keep to this when
    // adding cases.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"},
        {"show"},
        {"--check-assets", "extra"},
        {"--check-assets=maybe"},
        {"-x"},
        {"--capture", "show.avi"},
        {"--capture", "show"},
        {"--capture", "show.mp4", "--size", "0x1080"},
        {"--capture", "show.mp4", "--size", "-2x1080"},
        {"--capture", "show.mp4", "--size", "1921x1080"},
        {"--capture", "show.mp4", "--size", "7682x4320"},
        {"--frames", "out", "--size", "7680x4321"},
        {"--capture", "show.mp4", "--size", "1920"},
        {"--capture", "show.mp4", "--fps", "0"},
        {"--capture", "show.mp4", "--fps", "241"},
        {"--capture", "show.mp4", "--fps", "twenty"},
        {"--capture", "show.mp4", "--from", "3", "--to", "3"},
        {"--capture", "show.mp4", "--from", "-1"},
        {"--capture", "show.mp4", "--frames", "out"},
        {"--capture", "show.mp4", "--check-assets"},
        {"--capture", "show.mp4", "--jobs", "0"},
        {"--capture", "show.mp4", "--jobs", "17"},
        {"--capture", "show.mp4", "--jobs", "two"},
        {"--capture", "show.mp4", "--jobs", "-2"},
        {"--capture", "show.mp4", "--jobs"},
        {"--frames", "out", "--jobs", "2"},
        {"--shot", "1", "room.png", "--jobs", "2"},
        {"--capture", "show.mp4", "--part", "0/3"},
        {"--capture", "show.mp4", "--part", "4/3"},
        {"--capture", "show.mp4", "--part", "3"},
        {"--capture", "show.mp4", "--part", "1/0"},
        {"--capture", "show.mp4", "--part", "1/3", "--jobs", "2"},
        {"--capture", "show.mkv", "--part", "1/3"},
        {"--frames", "out", "--part", "1/3"},
        {"--part", "1/3"},
        {"--join", "show.mp4"},
        {"--join", "show.avi", "a.mp4"},
        {"--join", "show.mp4", "a.mp4", "--size", "640x360"},
        {"--join", "show.mp4", "a.mp4", "--from", "1"},
        {"--join", "show.mp4", "a.mp4", "--render-scale", "2"},
        {"--join", "show.mp4", "a.mp4", "--capture", "b.mp4"},
        {"--join", "show.mp4", "a.mp4", "--edit"},
        {"--jobs", "2"},
        {"--capture"},
        {"--shot", "1", "room.jpg"},
        {"--shot", "soon", "room.png"},
        {"--shot", "1"},
        {"--shot", "1", "room.png", "--fps", "30"},
        {"--size", "640x360"},
        {"--to", "5"},
        {"--check-assets", "--bench"},
        {"--bench", "--size", "640"},
        {"--bench", "--size", "640x0"},
        {"--bench", "--size", "640x360x2"},
        {"--bench", "--frames", "0"},
        {"--bench", "--frames", "ten"},
        {"--bench", "--fps", "30"},
        {"--edit", "--capture", "show.mp4"},
        {"--edit", "--bench"},
        {"--edit", "--fps", "30"},
        {"--edit", "--size", "640x360"},
        {"--window", "640x360", "--capture", "show.mp4"},
        {"--window", "10x10"},
        {"--window", "wide"},
        {"--source", "mine"},
        {"--from", "drop_1"},
        {"--bench", "--capture", "show.mp4"},
        {"--render-scale", "0.2"},
        {"--bench", "--render-scale", "2.01"},
        {"--render-scale", "3"},
        {"--render-scale", "0"},
        {"--shot", "1", "a.png", "--render-scale", "auto"},
        {"--frames", "frames", "--render-scale", "auto"},
        {"--render-scale", "fast"},
        {"--capture", "show.mp4", "--silent"},
        {"--bench", "--silent"},
        {"--render-scale", "0.5x"},
        {"--check-assets", "--render-scale", "0.5"},
        {"--capture", "show.mp4", "--render-scale", "auto"},
        {"--show"},
        {"--show", "a", "--show", "b"},
        {"--show", ""}};
    for (const auto& args : cases) {
        std::string line;
        for (const char* arg : args) {
            line += std::string(line.empty() ? "" : " ") + arg;
        }
        // Set before the parser runs, so that a failure of any check below names the arguments it
        // came from.
        SCOPED_TRACE(line);
        try {
            parse(args);
            // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the
            // loop go on, where FAIL would return and leave the remaining cases untried. An
            // exception of another type is not caught here and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const cli::UsageError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_NE(message.find("see quillfen --help"), std::string::npos) << message;
        }
    }
}

}  // namespace
