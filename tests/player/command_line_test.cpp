// The player's command line: no arguments play, each mode has its option, and anything else is refused with
// one message.
#include <gtest/gtest.h>

#include <string>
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
    for (const char* help : {"--help", "-h"}) {
        const CommandLine line = parse({help});
        EXPECT_EQ(line.mode, CommandLine::Mode::Help);
        EXPECT_NE(line.helpText.find("--check-assets"), std::string::npos) << line.helpText;
    }
}

// --show names the folder to play or check from; it goes with either mode and is empty without it.
TEST(CommandLine, ShowNamesTheFolderOfEitherMode) {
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
    };
    for (const auto& c : cases) {
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.mode, c.mode) << c.folder;
        EXPECT_EQ(line.showFolder, c.folder);
    }
    EXPECT_NE(parse({"--help"}).helpText.find("--show"), std::string::npos);
}

TEST(CommandLine, AnythingElseIsOneUsageError) {
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"}, {"show"},   {"--check-assets", "extra"},    {"--check-assets=maybe"},
        {"-x"},      {"--show"}, {"--show", "a", "--show", "b"}, {"--show", ""}};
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
