#include "cli.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "file_error.h"
#include "help_layout.h"

namespace cli {
namespace {

// Subcommands copy their parent's formatter when they are added, and a tool may add them before its app
// reaches this unit.
void useHelpLayout(CLI::App& app, const std::shared_ptr<HelpLayout>& layout) {
    app.formatter(layout);
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        useHelpLayout(*sub, layout);
    }
}

// The whole number that is text[from, to), with nothing before or after it.
bool readWhole(const std::string& text, std::size_t from, std::size_t to, int& value) {
    const char* first = text.data() + from;
    const char* last = text.data() + to;
    const auto parsed = std::from_chars(first, last, value);
    return parsed.ec == std::errc() && parsed.ptr == last;
}

// " (see tracktool get --help)": the help of the command being parsed, where the answer is.
std::string seeHelp(const CLI::App& app) {
    std::string name = app.get_name();
    for (const CLI::App* command = &app; !command->get_subcommands().empty();) {
        command = command->get_subcommands().front();
        name += " " + command->get_name();
    }
    return " (see " + name + " --help)";
}

enum class Parsed { Run, Help, Version };

Parsed parse(CLI::App& app, int argc, const char* const* argv) {
    useHelpLayout(app, std::make_shared<HelpLayout>());
    try {
        app.parse(argc, argv);
        return Parsed::Run;
    } catch (const CLI::CallForHelp&) {
        // CLI11 answers --help before it looks at what is left over.
        if (!app.remaining(true).empty()) {
            throw UsageError(CLI::ExtrasError(app.remaining(true)).what() + seeHelp(app));
        }
        return Parsed::Help;
    } catch (const CLI::CallForVersion&) {
        return Parsed::Version;
    } catch (const CLI::ParseError& error) {
        // CLI11 checks what is required before what is left over, but the argument left over is the one the
        // user got wrong: "tracktool frobnicate" is an unknown command more than a missing one.
        const std::vector<std::string> extras = app.remaining(true);
        throw UsageError((extras.empty() ? error.what() : CLI::ExtrasError(extras).what()) + seeHelp(app));
    }
}

}  // namespace

std::string projectVersion() {
    return QUILLFEN_VERSION;
}

std::string versionLine(const std::string& program) {
    return program + " " + projectVersion();
}

std::pair<int, int> parseSize(const std::string& option, const std::string& text) {
    const std::size_t x = text.find('x');
    int width = 0;
    int height = 0;
    if (x == std::string::npos || !readWhole(text, 0, x, width) ||
        !readWhole(text, x + 1, text.size(), height)) {
        throw UsageError(option + " '" + text + "': expected WIDTHxHEIGHT, for example 1920x1080");
    }
    if (width < 1 || height < 1) {
        throw UsageError(option + " " + text + ": the width and the height must be at least 1");
    }
    return {width, height};
}

bool parseArguments(CLI::App& app, int argc, const char* const* argv) {
    return parse(app, argc, argv) != Parsed::Help;
}

void refuseOutputAmongInputs(const std::string& what, const std::string& output,
                             const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code error;
        if (std::filesystem::equivalent(output, input, error) && !error) {
            throw UsageError(what + " " + output + " is also an input; name another file to write");
        }
    }
}

void flushStandardOutput() {
    std::cout.flush();
    const bool streamFailed = std::cout.fail();
    errno = 0;
    const bool flushFailed = std::fflush(stdout) != 0;
    const int error = errno;
    // The error flag also keeps a write that failed earlier, when the buffer was full, whose errno is gone.
    if (flushFailed || std::ferror(stdout) || streamFailed) {
        throw std::runtime_error(std::string("cannot write standard output: ") +
                                 (flushFailed && error != 0 ? std::strerror(error) : "a write to it failed"));
    }
}

int runTool(CLI::App& app, int argc, const char* const* argv) {
    try {
        // Before parsing, so that a tool's callbacks never run for it.
        app.set_version_flag("--version", versionLine(app.get_name()), "Print the version, then end");
        switch (parse(app, argc, argv)) {
            case Parsed::Help:
                std::fputs(app.help().c_str(), stdout);
                break;
            case Parsed::Version:
                std::fputs((app.version() + "\n").c_str(), stdout);
                break;
            case Parsed::Run:
                break;
        }
        flushStandardOutput();
        return 0;
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), bytes::describeError(error).c_str());
        return 1;
    }
}

}  // namespace cli
