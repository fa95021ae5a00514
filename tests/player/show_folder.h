// A working folder of its own for one run of the player: an `assets` folder whose files link to the fixture
// content of the build folder (fixture/assets), minus any the test leaves out. Removed on destruction.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

class ShowFolder {
  public:
    explicit ShowFolder(const std::string& label, const std::set<std::string>& leftOut = {},
                        bool withAssets = true) {
        path = std::filesystem::temp_directory_path() /
               ("quillfen-show-" + label + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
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
    ~ShowFolder() { std::filesystem::remove_all(path); }
    ShowFolder(const ShowFolder&) = delete;
    ShowFolder& operator=(const ShowFolder&) = delete;

    std::string string() const { return path.string(); }

  private:
    std::filesystem::path path;
};
