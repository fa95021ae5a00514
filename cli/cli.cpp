#include "cli.h"

#include <cstdio>

std::pair<int, int> parseSize(const std::string& option, const std::string& text) {
    int width = 0;
    int height = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &rest) != 2 || width <= 0 || height <= 0) {
        throw UsageError("bad " + option + " '" + text + "', expected WIDTHxHEIGHT");
    }
    return {width, height};
}

int runTool(const char* tool, int argc, char** argv,
            const std::function<void(const std::vector<std::string>& args)>& command) {
    try {
        command({argv + 1, argv + argc});
        return 0;
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s: %s\n", tool, error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", tool, error.what());
        return 1;
    }
}
