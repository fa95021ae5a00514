// The player's command line: no arguments play, each mode has its option, and anything else is refused with
// one message.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "command_line.h"

namespace {

CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "quillfen");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, EachModeHasItsOption) {
    EXPECT_EQ(parse({}).mode, CommandLine::Mode::Play);
    EXPECT_EQ(parse({"--check-assets"}).mode, CommandLine::Mode::CheckAssets);
    EXPECT_EQ(parse({"--bench"}).mode, CommandLine::Mode::Bench);
    for (const char* help : {"--help", "-h"}) {
        const CommandLine line = parse({help});
        EXPECT_EQ(line.mode, CommandLine::Mode::Help);
        for (const char* option : {"--check-assets", "--bench", "--size", "--render-scale", "--frames"}) {
            EXPECT_NE(line.helpText.find(option), std::string::npos) << option << " in " << line.helpText;
        }
    }
}

TEST(CommandLine, TheBenchmarkAndTheRenderScaleTakeTheirValues) {
    const CommandLine defaults = parse({"--bench"});
    EXPECT_EQ(defaults.benchSize, std::make_pair(1920, 1080));
    EXPECT_EQ(defaults.renderScale, 1.0);
    EXPECT_EQ(defaults.benchFrames, 60);
    const CommandLine bench =
        parse({"--bench", "--size", "640x360", "--render-scale", "0.5", "--frames", "7"});
    EXPECT_EQ(bench.benchSize, std::make_pair(640, 360));
    EXPECT_EQ(bench.renderScale, 0.5);
    EXPECT_EQ(bench.benchFrames, 7);
    const CommandLine play = parse({"--render-scale", "0.25"});
    EXPECT_EQ(play.mode, CommandLine::Mode::Play);
    EXPECT_EQ(play.renderScale, 0.25);
}

TEST(CommandLine, AnythingElseIsOneUsageError) {
    const std::vector<std::vector<const char*>> cases = {{"--bogus"},
                                                         {"show"},
                                                         {"--check-assets", "extra"},
                                                         {"--check-assets=maybe"},
                                                         {"-x"},
                                                         {"--check-assets", "--bench"},
                                                         {"--size", "640x360"},
                                                         {"--frames", "10"},
                                                         {"--bench", "--size", "640"},
                                                         {"--bench", "--size", "640x0"},
                                                         {"--bench", "--size", "640x360x2"},
                                                         {"--bench", "--frames", "0"},
                                                         {"--render-scale", "0.2"},
                                                         {"--bench", "--render-scale", "1.5"},
                                                         {"--check-assets", "--render-scale", "0.5"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        try {
            parse(args);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_NE(message.find("see quillfen --help"), std::string::npos) << message;
        }
    }
}

}  // namespace
