// The asset check on the fixture show and on copies of it with one fault each: every fault is one line that
// names the file and the scenes that read it, and the intact show has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "asset_check.h"
#include "dds_writer.h"
#include "fifo_wait.h"
#include "file_bytes.h"
#include "fixture_images.h"
#include "fixture_manifest.h"
#include "fixtures.h"
#include "pack_writer.h"
#include "show_folder.h"
#include "show_folder_music.h"

namespace {

namespace fs = std::filesystem;

// The fixture's pack entries, with `change` applied to the bytes of each (erasing an entry when it gives
// back an empty file).
void writeFixturePack(const fs::path& path,
                      const std::function<void(const std::string&, std::vector<std::uint8_t>&)>& change) {
    std::vector<pack::PackEntry> entries;
    for (const fixture::ImageEntry& image : fixture::imageEntries()) {
        pack::PackEntry entry{std::string(image.name), fixture::makeImageFile(image)};
        change(entry.name, entry.bytes);
        if (!entry.bytes.empty()) {
            entries.push_back(std::move(entry));
        }
    }
    pack::writePack(path.string(), entries);
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string fixtureFile(const std::string& name) {
    return (fs::path(QUILLFEN_FIXTURE_DIR) / "assets" / name).string();
}

TEST(AssetCheck, TheFixtureShowIsComplete) {
    ShowFolder folder("check-complete");
    EXPECT_EQ(checkAssets(folder.string(), sceneTable()), std::vector<std::string>{});
}

TEST(AssetCheck, EachFaultIsOneLineNamingTheFileAndItsReaders) {
    const struct {
        const char* what;
        std::set<std::string> leftOut;
        std::function<void(const std::string&, std::vector<std::uint8_t>&)> pack;  // null: the fixture's
        const char* line;
        // Writes files of its own in the place of those left out, into the assets folder.
        std::function<void(const fs::path&)> write = nullptr;
    } cases[] = {
        {"missing model", {"tv.glb"}, nullptr, "assets/tv.glb: missing model (room)"},
        {"model of two scenes", {"sofa.glb"}, nullptr, "assets/sofa.glb: missing model (room, people)"},
        {"missing track",
         {"sync_hat_r.track"},
         nullptr,
         "assets/sync_hat_r.track: missing track file of \"hat_r\" (people)"},
        {"missing scene track",
         {"sync_scene.track"},
         nullptr,
         "assets/sync_scene.track: missing track file of \"scene\" (the timeline)"},
        {"missing music", {"house99.ogg"}, nullptr, "assets/house99.ogg: missing music"},
        {"missing entry",
         {},
         [](const std::string& name, std::vector<std::uint8_t>& bytes) {
             if (name == "title.dds") {
                 bytes.clear();
             }
         },
         "assets/assets.pack: missing pack entry title.dds (credits)"},
        {"entry of another size",
         {},
         [](const std::string& name, std::vector<std::uint8_t>& bytes) {
             if (name == "tv_emit.dds") {
                 const auto header = pack::ddsHeaderDxt1(1024, 512);
                 std::copy(header.begin(), header.end(), bytes.begin());
             }
         },
         "assets/assets.pack: pack entry tv_emit.dds is 1024x512, not the 2048x2048 it is read at (room)"},
        // Cut short in the middle of the pack: the entry would take the next entry's bytes.
        {"short entry",
         {},
         [](const std::string& name, std::vector<std::uint8_t>& bytes) {
             if (name == "pisswasser.dds") {
                 bytes.resize(1000);
             }
         },
         "assets/assets.pack: pack entry pisswasser.dds is too short: 1000 bytes, a 2048x2048 DXT1 file "
         "needs "
         "2097280 (room, bottle)"},
        {"not a DDS file",
         {},
         [](const std::string& name, std::vector<std::uint8_t>& bytes) {
             if (name == "sofa_norm.dds") {
                 bytes[0] = 'X';
             }
         },
         "assets/assets.pack: pack entry sofa_norm.dds is not a DDS file (room, people)"},
        {"no pack", {"assets.pack"}, nullptr, "assets/assets.pack: cannot read the pack: "},
        {"entry of another compression",
         {},
         [](const std::string& name, std::vector<std::uint8_t>& bytes) {
             if (name == "tv_emit.dds") {
                 std::copy_n("DXT5", 4, bytes.begin() + 84);
             }
         },
         "assets/assets.pack: pack entry tv_emit.dds is not DXT1-compressed (room)"},
        // What the player would refuse, the check refuses: each file opened by the player's own reader.
        {"empty model",
         {"tv.glb"},
         nullptr,
         "assets/tv.glb: cannot be read: ",
         [](const fs::path& assets) { writeText(assets / "tv.glb", ""); }},
        {"model of random bytes",
         {"tv.glb"},
         nullptr,
         "assets/tv.glb: cannot be read: ",
         [](const fs::path& assets) { writeText(assets / "tv.glb", std::string(4000, '\x5a')); }},
        {"cut model",
         {"tv.glb"},
         nullptr,
         "assets/tv.glb: cannot be read: ",
         [](const fs::path& assets) {
             const std::string whole = bytes::readText(fixtureFile("tv.glb"));
             writeText(assets / "tv.glb", whole.substr(0, whole.size() / 2));
         }},
        // Read as far as the player reads it: a model without uvs imports, and the player refuses it.
        {"model without uvs",
         {"tv.glb"},
         nullptr,
         "assets/tv.glb: cannot be read: unexpected number of uv components: ",
         [](const fs::path& assets) {
             MeshDescription mesh = modeltest::cubeMesh();
             mesh.uvs.clear();
             writeModel((assets / "tv.glb").string(), {{mesh}, glm::mat4(1.0f)});
         }},
        {"model that Assimp would read past its buffers",
         {"tv.glb"},
         nullptr,
         "assets/tv.glb: cannot be read: failed to import model: ",
         [](const fs::path& assets) {
             bytes::writeFile((assets / "tv.glb").string(),
                              modeltest::changedCubeGlb([](modeltest::GlbParts& parts) {
                                  modeltest::setMember(parts, parts.json["accessors"][0], "count", "1000000");
                              }));
         }},
        {"empty music",
         {"house99.ogg"},
         nullptr,
         "assets/house99.ogg: cannot be read: ",
         [](const fs::path& assets) { writeText(assets / "house99.ogg", ""); }},
        // Music the player or an export refuses: the fixture show ends at 15 s, with 17 s of music.
        {"music shorter than the show",
         {"house99.ogg"},
         nullptr,
         "assets/house99.ogg: the music ends at 1 s, before the pictures do at 15 s",
         [](const fs::path& assets) { writeShowMusic(assets.parent_path(), {{1.0}}); }},
        {"music a .mp4 cannot take",
         {"house99.ogg"},
         nullptr,
         "assets/house99.ogg: the AAC encoder of a .mp4 video cannot take 2 channels at 192000 Hz: ",
         [](const fs::path& assets) {
             writeShowMusic(assets.parent_path(), {{16.0, 192000}});
         }},
        {"music a .mkv cannot take",
         {"house99.ogg"},
         nullptr,
         "assets/house99.ogg: the FLAC encoder of a .mkv video cannot take 16 channels at 44100 Hz: ",
         [](const fs::path& assets) {
             writeShowMusic(assets.parent_path(), {{16.0, 44100, 16}});
         }},
        {"chained music whose rate changes",
         {"house99.ogg"},
         nullptr,
         "assets/house99.ogg: part 2 of the chained Ogg has 2 channels at 48000 Hz, the first 2 channels at "
         "44100 Hz; the music must keep one channel count and rate throughout",
         [](const fs::path& assets) {
             writeShowMusic(assets.parent_path(), {{8.0}, {9.0, 48000}});
         }},
        {"empty track",
         {"sync_hat_r.track"},
         nullptr,
         "assets/sync_hat_r.track: damaged track file of \"hat_r\": 0 bytes, fewer than its 4-byte key count "
         "(people)",
         [](const fs::path& assets) { writeText(assets / "sync_hat_r.track", ""); }},
        {"cut track",
         {"sync_hat_r.track"},
         nullptr,
         "assets/sync_hat_r.track: damaged track file of \"hat_r\": 13 bytes where 5 keys take 49 (people)",
         [](const fs::path& assets) {
             writeText(assets / "sync_hat_r.track", std::string("\x05\0\0\0", 4) + std::string(9, '\0'));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> leftOut = c.leftOut;
        if (c.pack) {
            leftOut.insert("assets.pack");
        }
        ShowFolder folder("check-fault", leftOut);
        if (c.pack) {
            writeFixturePack(fs::path(folder.string()) / "assets" / "assets.pack", c.pack);
        }
        if (c.write) {
            c.write(fs::path(folder.string()) / "assets");
        }
        const std::vector<std::string> problems = checkAssets(folder.string(), sceneTable());
        ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
        EXPECT_EQ(problems[0].rfind(c.line, 0), 0u) << problems[0];
    }
}

// Music neither video takes is one line for each, and music that is short as well a third.
TEST(AssetCheck, MusicIsHeldToEveryExportsRules) {
    ShowFolder folder("check-music");
    writeShowMusic(folder.string(), {{2.0, 44100, 9}});
    const std::vector<std::string> problems = checkAssets(folder.string(), sceneTable());
    ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
    EXPECT_EQ(
        problems[0].rfind("assets/house99.ogg: the AAC encoder of a .mp4 video cannot take 9 channels", 0),
        0u);
    EXPECT_EQ(
        problems[1].rfind("assets/house99.ogg: the FLAC encoder of a .mkv video cannot take 9 channels", 0),
        0u);
    EXPECT_EQ(problems[2], "assets/house99.ogg: the music ends at 2 s, before the pictures do at 15 s");
}

// A manifest that names the music outside the assets folder is refused by its line, and no music is looked
// for in its place.
TEST(AssetCheck, ABadManifestIsItsOwnLine) {
    ShowFolder folder("check-manifest");
    std::ofstream(folder.string() + "/assets/show.txt") << "music /a.ogg\n";
    EXPECT_EQ(checkAssets(folder.string(), sceneTable()),
              std::vector<std::string>{"assets/show.txt:1: bad music file name '/a.ogg' (a file name ending "
                                       "in .ogg, without a folder)"});
}

// What the player refuses, the check refuses: a manifest or a track file that is a FIFO (which would hold
// the player until something wrote to it) or a link to a device is a problem of its own, found without
// waiting on the FIFO.
TEST(AssetCheck, AManifestOrTrackFileThatIsNoRegularFileIsAProblem) {
    const struct {
        const char* what;
        const char* file;
        bool fifo;           // else a link to /dev/zero
        const char* before;  // the line: before, the file's path, after
        const char* after;
    } cases[] = {
        {"manifest fifo", "show.txt", true, "cannot read ", ": not a regular file"},
        {"manifest device", "show.txt", false, "cannot read ", ": not a regular file"},
        {"track fifo", "sync_scene.track", true, "assets/sync_scene.track: cannot be read: cannot read ",
         ": not a regular file (the timeline)"},
        {"track device", "sync_scene.track", false, "assets/sync_scene.track: cannot be read: cannot read ",
         ": not a regular file (the timeline)"},
    };
    for (const auto& c : cases) {
        ShowFolder folder(std::string("check-") + (c.fifo ? "fifo" : "device"));
        const fs::path file = fs::path(folder.string()) / "assets" / c.file;
        fs::remove(file);
        if (c.fifo) {
            testsupport::makeFifo(file.string());
        } else {
            fs::create_symlink("/dev/zero", file);
        }
        std::vector<std::string> problems;
        const testsupport::FifoCallOutcome outcome = testsupport::callBesideFifo(
            file.string(), [&] { problems = checkAssets(folder.string(), sceneTable()); });
        EXPECT_TRUE(outcome.returnedInTime) << c.what << ": the check waited";
        EXPECT_EQ(problems, std::vector<std::string>{c.before + file.string() + c.after}) << c.what;
    }
}

}  // namespace
