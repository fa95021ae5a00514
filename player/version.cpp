#include "version.h"

#include <filesystem>
#include <system_error>

#include "content_hash.h"
#include "file_bytes.h"
#include "show_layout.h"

std::string playerVersion() {
    return QUILLFEN_VERSION;
}

std::string versionText() {
    const std::string first = "quillfen " + playerVersion() + "\n";
    std::error_code ignored;
    if (!std::filesystem::is_directory(assetsFolderName, ignored)) {
        return first + "show: no show found\n";
    }
    const std::string folder = std::filesystem::current_path().string();
    const ShowLayout layout;
    if (!std::filesystem::is_regular_file(layout.buildStamp(), ignored)) {
        return first + "show " + folder + ": no build stamp\n";
    }
    return first + "show " + folder + ": build " +
           bytes::contentHash(bytes::readFile(layout.buildStamp(), bytes::buildStampLimit)).substr(0, 12) +
           "\n";
}
