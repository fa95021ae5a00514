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

TEST(CommandLine, AnythingElseIsOneUsageError) {
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"}, {"show"}, {"--check-assets", "extra"}, {"--check-assets=maybe"}, {"-x"}};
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
