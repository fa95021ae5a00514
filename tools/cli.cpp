/*
 * Runs a tool's command on the arguments after the program name and maps its outcome to an exit
 * status, printing a caught error to stderr.
 */
#include "cli.h"

#include <cstdio>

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
