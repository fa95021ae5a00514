/*
 * Tells which player and which content build are at hand: versionText joins playerVersion with the
 * hash that showBuildHash takes from the build stamp, looked up on disk afresh at each call.
 */
#include "version.h"

#include <filesystem>
#include <system_error>

#include "cli.h"
#include "content_hash.h"
#include "file_bytes.h"
#include "show_layout.h"

std::string playerVersion() {
    return cli::projectVersion();
}

std::string showBuildHash(const ShowLayout& layout) {
    std::error_code ignored;
    // The error_code overload makes a stamp that cannot be examined count as absent instead of
    // throwing.
    if (!std::filesystem::is_regular_file(layout.buildStamp(), ignored)) {
        return {};
    }
    return bytes::contentHash(bytes::readFile(layout.buildStamp(), bytes::buildStampLimit));
}

std::string versionText() {
    const std::string first = "quillfen " + playerVersion() + "\n";
    std::error_code ignored;
    if (!std::filesystem::is_directory(assetsFolderName, ignored)) {
        return first + "show: no show found\n";
    }
    const std::string folder = std::filesystem::current_path().string();
    const std::string hash = showBuildHash(ShowLayout{});
    if (hash.empty()) {
        return first + "show " + folder + ": no build stamp\n";
    }
    return first + "show " + folder + ": build " + hash.substr(0, 12) + "\n";
}
