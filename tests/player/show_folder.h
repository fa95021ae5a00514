// A working folder of its own for one run of the player (a testsupport::TemporaryFolder): an `assets` folder
// whose files link to the fixture content of the build folder (fixture/assets), minus any the test leaves
// out. Removed on destruction.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "temporary_folder.h"

class ShowFolder {
  public:
    explicit ShowFolder(const std::string& label, const std::set<std::string>& leftOut = {},
                        bool withAssets = true)
        : folder("show-" + label), path(folder.path()) {
        if (!withAssets) {
            return;
        }
        const std::filesystem::path source = std::filesystem::path(QUILLFEN_FIXTURE_DIR) / "assets";
        std::filesystem::create_directories(path / "assets");
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            if (leftOut.count(name) == 0) {
                std::filesystem::create_symlink(entry.path(), path / "assets" / name);
            }
        }
    }
    std::string string() const { return path.string(); }

  private:
    testsupport::TemporaryFolder folder;
    std::filesystem::path path;
};
