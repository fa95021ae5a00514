// The content generator as a whole: the folder it writes holds everything the show reads, the same bytes on
// one thread as on many, every scene within its triangle budget, a choreography that keys every track of
// each section's scene, and a bad choreography line refused by file and line with the old folder untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "arrangement_text.h"
#include "asset_check.h"
#include "file_bytes.h"
#include "ogg_writer.h"
#include "packfile.h"
#include "recording_renderer.h"
#include "scene_table.h"
#include "show_assets.h"
#include "show_clock.h"
#include "show_layout.h"
#include "temporary_folder.h"
#include "textureformat.h"

namespace {

namespace fs = std::filesystem;

const fs::path arrangementFile =
    fs::path(QUILLFEN_SOURCE_DIR) / "content" / "choreography" / "arrangement.txt";

std::map<std::string, std::vector<std::uint8_t>> filesIn(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = bytes::readFile(entry.path().string());
    }
    return files;
}

class ShowAssets : public testsupport::ScratchDirectoryTest {};

// The show without synthesising its score: the fixture's beat, as an Ogg file, stands in for the music.
ShowSettings quickShow(const fs::path& arrangement = arrangementFile) {
    ShowSettings settings;
    settings.arrangement = arrangement;
    settings.music = fs::path(QUILLFEN_FIXTURE_DIR) / "assets" / "house99.ogg";
    settings.progress = nullptr;
    return settings;
}

// A song as long as the arrangement's show and a second, "song.ogg" in the working folder: music the asset
// check passes (the fixture's is shorter than the real show).
fs::path songAsLongAs(const fs::path& arrangement) {
    const Arrangement sections = parseArrangement(bytes::readText(arrangement.string()), "arrangement.txt");
    writeOggVorbis("song.ogg", showclock::rowToTime(sections.endRow) + 1.0);
    return "song.ogg";
}

TEST_F(ShowAssets, TheFolderIsCompleteAndTheSameOnOneThreadAsOnMany) {
    ShowSettings settings = quickShow();
    settings.music = songAsLongAs(settings.arrangement);
    settings.threads = 1;
    writeShowAssets("one/assets", settings);
    settings.threads = 8;
    writeShowAssets("many/assets", settings);
    EXPECT_EQ(checkAssets("one", sceneTable()), std::vector<std::string>{});
    const auto one = filesIn("one/assets");
    const auto many = filesIn("many/assets");
    ASSERT_EQ(one.size(), many.size());
    for (const auto& [name, content] : one) {
        EXPECT_TRUE(many.at(name) == content) << name << " differs";
    }
    EXPECT_FALSE(fs::exists("one/assets.partial"));
}

TEST_F(ShowAssets, ABadChoreographyLineIsNamedAndLeavesTheOldFolderAlone) {
    fs::create_directories("source");
    fs::copy(arrangementFile.parent_path(), "source", fs::copy_options::recursive);
    std::ofstream("source/bottle.timeline", std::ios::app) << "track camera_pos_x\n";
    fs::create_directories("show/assets");
    std::ofstream("show/assets/keep.txt") << "the previous show";

    const ShowSettings settings = quickShow("source/arrangement.txt");
    try {
        writeShowAssets("show/assets", settings);
        FAIL() << "accepted";
    } catch (const TimelineError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("bottle.timeline:", 0), 0u) << error.what();
    }
    EXPECT_EQ(filesIn("show/assets").size(), 1u);
    EXPECT_FALSE(fs::exists("show/assets.partial"));
}

// What the player could not show is refused as the author wrote it: a track no scene reads (a misspelt name)
// and a section whose code is no scene's, each at its line, with nothing written.
TEST_F(ShowAssets, ATrackNoSceneReadsAndACodeOfNoSceneAreRefusedAtTheirLines) {
    const struct {
        const char* file;
        const char* appended;
        const char* error;
    } cases[] = {
        {"bottle.timeline", "track camera_pos_xx\n0 1 step\n",
         "unknown track camera_pos_xx: no scene reads it"},
        {"arrangement.txt", "coda 1 3 -\n", "section coda: scene code 3 is no scene's (4, 5, 6, 7, 8, 9)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all("source");
        fs::create_directories("source");
        fs::copy(arrangementFile.parent_path(), "source", fs::copy_options::recursive);
        std::ofstream(fs::path("source") / c.file, std::ios::app) << c.appended;
        try {
            writeShowAssets("show/assets", quickShow("source/arrangement.txt"));
            ADD_FAILURE() << "accepted";
        } catch (const TimelineError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(c.file), std::string::npos) << text;
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
        }
        EXPECT_FALSE(fs::exists("show/assets"));
    }
}

// A show with a song of its own is an arrangement line: the build writes the music under that name with the
// manifest, the player's layout and the asset check find it there, and house99.ogg is not written.
TEST_F(ShowAssets, AnArrangementNamesItsOwnMusicFile) {
    fs::create_directories("source");
    fs::copy(arrangementFile.parent_path(), "source", fs::copy_options::recursive);
    std::ofstream("source/arrangement.txt", std::ios::app) << "music  our_song.ogg  # the song\n";
    ShowSettings settings = quickShow("source/arrangement.txt");
    settings.music = songAsLongAs(settings.arrangement);
    writeShowAssets("show/assets", settings);

    EXPECT_EQ(readShowLayout("show/assets").music(), "show/assets/our_song.ogg");
    EXPECT_TRUE(bytes::readFile("show/assets/our_song.ogg") == bytes::readFile(settings.music.string()));
    EXPECT_FALSE(fs::exists("show/assets/house99.ogg"));
    EXPECT_EQ(checkAssets("show", sceneTable()), std::vector<std::string>{});
    fs::remove("show/assets/our_song.ogg");
    EXPECT_EQ(checkAssets("show", sceneTable()),
              std::vector<std::string>{"assets/our_song.ogg: missing music"});
}

std::string readAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

// An author who drops a file into the build's folder, or puts a picture pack of their own in the place of the
// build's, keeps it through the next build, and the build says so; what the build wrote it replaces.
TEST_F(ShowAssets, ABuildLeavesFilesItDidNotWriteAndSaysSo) {
    ShowSettings settings = quickShow();
    EXPECT_EQ(writeShowAssets("show/assets", settings), std::vector<std::string>{});
    const auto built = filesIn("show/assets");

    std::ofstream("show/assets/mine.glb") << "the author's model";
    std::ofstream("show/assets/assets.pack") << "the author's pack";
    std::ofstream("show/assets/house99.ogg", std::ios::app) << "";  // touched, not changed: still the build's
    std::FILE* progress = std::tmpfile();
    ASSERT_NE(progress, nullptr);
    settings.progress = progress;
    const std::vector<std::string> left = writeShowAssets("show/assets", settings);
    const std::string said = readAll(progress);
    std::fclose(progress);

    EXPECT_EQ(left, (std::vector<std::string>{"assets.pack", "mine.glb"}));
    for (const std::string& name : left) {
        EXPECT_NE(said.find("show/assets/" + name + ": not written by the build, left as it is"),
                  std::string::npos)
            << said;
    }
    const auto rebuilt = filesIn("show/assets");
    EXPECT_EQ(std::string(rebuilt.at("mine.glb").begin(), rebuilt.at("mine.glb").end()),
              "the author's model");
    EXPECT_EQ(std::string(rebuilt.at("assets.pack").begin(), rebuilt.at("assets.pack").end()),
              "the author's pack");
    for (const auto& [name, content] : built) {
        if (name != "assets.pack" && name != showAssetsStamp) {
            EXPECT_TRUE(rebuilt.at(name) == content) << name << " is not the build's";
        }
    }
    EXPECT_FALSE(fs::exists("show/assets.partial"));
}

// The build's own folder is all it touches: a stamp that names files elsewhere (edited, or written by
// something else) removes nothing there; OUTDIR with a trailing slash or as a link is the same folder; an
// OUTDIR that is a file is refused before the show is made.
TEST_F(ShowAssets, TheBuildTouchesOnlyPlainNamesInsideItsFolder) {
    const ShowSettings settings = quickShow();
    writeShowAssets("show/assets/", settings);
    EXPECT_FALSE(fs::exists("show/assets/.partial"));
    EXPECT_TRUE(fs::exists("show/assets/assets.pack"));

    std::ofstream("victim.txt") << "not the build's";
    const fs::path absoluteVictim = fs::absolute("elsewhere.txt");
    std::ofstream(absoluteVictim) << "not the build's either";
    std::ofstream("show/assets/mine.txt") << "the author's";  // so that the build replaces file by file
    std::ofstream("show/assets/build-stamp.txt", std::ios::app)
        << "0123456789abcdef ../../victim.txt\n0123456789abcdef " << absoluteVictim.string() << "\n";
    fs::create_symlink("show", "linked");
    writeShowAssets("linked/assets", settings);
    EXPECT_TRUE(fs::exists("victim.txt"));
    EXPECT_TRUE(fs::exists(absoluteVictim));
    EXPECT_TRUE(fs::is_symlink("linked"));
    EXPECT_TRUE(fs::exists("show/assets/mine.txt"));
    EXPECT_FALSE(fs::exists("show/assets.partial"));

    std::ofstream("a-file") << "in the way";
    try {
        writeShowAssets("a-file", settings);
        FAIL() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write the show into a-file: it is a file, not a folder");
    }
    EXPECT_FALSE(fs::exists("a-file.partial"));
}

TEST(ShowChoreography, EverySectionKeysEveryTrackItsSceneReads) {
    const Arrangement arrangement =
        parseArrangement(bytes::readText(arrangementFile.string()), "arrangement.txt");
    const Timeline show = compileArrangement(arrangement, [](const std::string& file) {
        return bytes::readText((arrangementFile.parent_path() / file).string());
    });
    for (const ArrangementSection& section : arrangement.sections) {
        const SceneRow* scene = findScene(sceneTable(), section.code);
        ASSERT_NE(scene, nullptr) << section.name;
        for (const std::string& name : scene->content().tracks) {
            bool keyed = false;
            for (const TimelineTrack& track : show.tracks) {
                for (const sync_key& key : track.keys) {
                    keyed |= track.name == name && key.row >= section.firstRow &&
                             key.row < section.firstRow + section.bars * rowsPerBar;
                }
            }
            EXPECT_TRUE(keyed) << "section " << section.name << " does not key " << name;
        }
    }
}

// Every scene of the built show, drawn once on a recording renderer: the triangles of its frame.
TEST(ShowBudget, NoSceneDrawsMoreThanTwentyThousandTriangles) {
    const fs::path previous = fs::current_path();
    fs::current_path(QUILLFEN_BINARY_DIR);
    ASSERT_TRUE(fs::exists("assets/assets.pack")) << "build the show_assets target";
    {
        testsupport::RecordingRenderer renderer;
        const pack::Packfile pack("assets/assets.pack");
        const orvo::SyncDevice sync("assets/sync");
        for (const SceneRow& row : sceneTable()) {
            BuiltScene built = row.build({renderer, pack, sync, {1920, 1080}});
            renderer.frames.clear();
            built.show(renderer, 1.0, sync);
            std::size_t triangles = 0;
            for (const rendo::DrawCommand& command : renderer.frames.at(0)) {
                if (command.vertexArray.isValid()) {
                    triangles += renderer.geometry.at(command.vertexArray.get()).indexCount / 3;
                }
            }
            std::printf("scene %s: %zu triangles\n", std::string(row.name).c_str(), triangles);
            EXPECT_LE(triangles, 20000u) << row.name;
        }
    }
    fs::current_path(previous);
}

// The show is ours: no file of the built show, and no picture in its pack, is the fixture's.
TEST(ShowAssetsAreOurOwn, NoFileOrPackEntryEqualsItsFixtureCounterpart) {
    const fs::path show = fs::path(QUILLFEN_BINARY_DIR) / "assets";
    const fs::path stand = fs::path(QUILLFEN_FIXTURE_DIR) / "assets";
    ASSERT_TRUE(fs::exists(show / "assets.pack") && fs::exists(stand / "assets.pack"));
    for (const auto& [name, content] : filesIn(show)) {
        if (fs::exists(stand / name)) {
            EXPECT_FALSE(bytes::readFile((stand / name).string()) == content) << name << " is the fixture's";
        }
    }
    const pack::Packfile ours((show / "assets.pack").string());
    const pack::Packfile theirs((stand / "assets.pack").string());
    for (const PackImage& image : showContent(sceneTable()).images) {
        const std::size_t size =
            pack::Packfile::skippedHeaderSize + rendo::dxt1ImageSize(image.width, image.height);
        EXPECT_NE(std::memcmp(ours.getFile(image.name, false), theirs.getFile(image.name, false), size), 0)
            << image.name << " is the fixture's";
    }
}

// The geometry of one drawn object and where its frame puts the camera.
struct DrawnObject {
    glm::vec3 low{1e30f};
    glm::vec3 high{-1e30f};
    glm::mat4 modelToView{1.0f};
};

std::vector<DrawnObject> litObjects(const testsupport::RecordingRenderer& renderer,
                                    const std::vector<rendo::DrawCommand>& frame) {
    std::vector<DrawnObject> objects;
    for (const rendo::DrawCommand& command : frame) {
        for (const auto& [uniform, value] : command.uniforms) {
            if (renderer.uniformName(uniform) != "modelToView") {
                continue;
            }
            DrawnObject object;
            object.modelToView = std::get<glm::mat4>(value);
            const auto& positions = renderer.geometry.at(command.vertexArray.get()).positions;
            for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
                const glm::vec3 p(positions[i], positions[i + 1], positions[i + 2]);
                object.low = glm::min(object.low, p);
                object.high = glm::max(object.high, p);
            }
            objects.push_back(object);
        }
    }
    return objects;
}

// How far the camera is from the object's own bounding box, in view units (0 inside it).
float cameraDistance(const DrawnObject& object) {
    const glm::mat4 viewToModel = glm::inverse(object.modelToView);
    const glm::vec3 camera(viewToModel * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const glm::vec3 closest = glm::clamp(camera, object.low, object.high);
    return glm::length(glm::vec3(object.modelToView * glm::vec4(closest, 1.0f)));
}

// Through every section of the show, sixteen times each: the camera stays further than the near plane (0.5)
// from every object's bounding box, and in the Room inside the room (the largest object) and as far from
// its walls.
TEST(ShowCameras, StayClearOfEveryObjectAndInsideTheRoom) {
    const Arrangement arrangement =
        parseArrangement(bytes::readText(arrangementFile.string()), "arrangement.txt");
    const fs::path previous = fs::current_path();
    fs::current_path(QUILLFEN_BINARY_DIR);
    {
        testsupport::RecordingRenderer renderer;
        const pack::Packfile pack("assets/assets.pack");
        const orvo::SyncDevice sync("assets/sync");
        for (const ArrangementSection& section : arrangement.sections) {
            const SceneRow* row = findScene(sceneTable(), section.code);
            BuiltScene built = row->build({renderer, pack, sync, {1920, 1080}});
            for (int step = 0; step < 16; ++step) {
                const double rowAt = section.firstRow + (step + 0.5) / 16.0 * section.bars * rowsPerBar;
                const double seconds = rowAt * 60.0 / 2048.0;
                renderer.frames.clear();
                built.show(renderer, seconds, sync);
                std::vector<DrawnObject> objects = litObjects(renderer, renderer.frames.at(0));
                if (objects.empty()) {
                    continue;
                }
                const auto size = [](const DrawnObject& o) {
                    return glm::length(glm::vec3(o.modelToView * glm::vec4(o.high - o.low, 0.0f)));
                };
                const auto room =
                    std::max_element(objects.begin(), objects.end(),
                                     [&](const auto& a, const auto& b) { return size(a) < size(b); });
                for (auto object = objects.begin(); object != objects.end(); ++object) {
                    if (row->name == "room" && object == room) {
                        const glm::vec3 camera(glm::inverse(room->modelToView) * glm::vec4(0, 0, 0, 1));
                        const glm::vec3 inset = (room->high - room->low) * 0.05f;
                        EXPECT_TRUE(glm::all(glm::greaterThan(camera, room->low + inset)) &&
                                    glm::all(glm::lessThan(camera, room->high - inset)))
                            << "section " << section.name << " at " << seconds
                            << " s: the camera leaves the room";
                        continue;
                    }
                    EXPECT_GT(cameraDistance(*object), 0.5f)
                        << "section " << section.name << " at " << seconds << " s: object "
                        << (object - objects.begin()) << " is nearer than the near plane";
                }
            }
        }
    }
    fs::current_path(previous);
}

}  // namespace
