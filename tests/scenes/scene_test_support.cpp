#include "scene_test_support.h"

#include <unistd.h>

#include <filesystem>

#include "device.h"
#include "track_writer.h"

namespace scenetest {

void enterAssetsFolder() {
    std::filesystem::current_path(QUILLFEN_BINARY_DIR);
    ASSERT_TRUE(std::filesystem::exists("assets/assets.pack"))
        << "no fixture content in " << QUILLFEN_BINARY_DIR << "/assets: build the fixture_assets target";
}

OwnTracks::OwnTracks(const std::map<std::string, std::vector<sync_key>>& tracks) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Only letters, digits, "_", "." and "/": the device escapes any other byte of its base path, and would
    // then look for the tracks in another folder than the one written here.
    folder = std::string("test_tracks_") + (info != nullptr ? info->name() : "none") + "_" +
             std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string base = folder + "/sync";
    for (const auto& [name, keys] : tracks) {
        sync_write_track(sync_track_path(base.c_str(), name.c_str()), keys);
    }
    sync = std::make_unique<orvo::SyncDevice>(base, 128.0, 16);
}

OwnTracks::~OwnTracks() {
    sync.reset();
    std::filesystem::remove_all(folder);
}

std::vector<sync_key> constant(float value) {
    return {sync_key{0, value, 0}};
}

}  // namespace scenetest
