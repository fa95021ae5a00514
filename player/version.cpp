#include "version.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "file_bytes.h"
#include "show_layout.h"

namespace {

std::string shortHash(std::string const& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text, 12);
}

}  // namespace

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
    return first + "show " + folder + ": build " + shortHash(bytes::readText(layout.buildStamp())) + "\n";
}
