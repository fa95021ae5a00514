// The player's export modes as a user runs them: the built player on the fixture show, in a folder of its
// own, with no X server (SDL's offscreen driver), and what the files hold read back with ffprobe and
// compared with the frame capture's own pictures.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "frame_capture.h"
#include "gl_context.h"
#include "packfile.h"
#include "process.h"
#include "scene_set.h"
#include "scene_table.h"
#include "show_clock.h"
#include "show_folder.h"
#include "show_folder_music.h"
#include "syncdevice.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Process;

const std::string player = std::string(QUILLFEN_BINARY_DIR) + "/quillfen";
// No X server to be found, and the offscreen driver named as a machine without one would have it.
const std::vector<std::string> noDisplay = {"DISPLAY=", "SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=4"};

// The whole file as bytes, for comparing two files.
std::string readFile(const fs::path& path) {
    return bytes::readText(path.string());
}

int lines(const std::string& text) {
    int count = 0;
    for (const char c : text) {
        count += c == '\n' ? 1 : 0;
    }
    return count;
}

// Runs the player in folder with args; its status, with standard error on failure.
int runPlayer(const ShowFolder& folder, std::vector<std::string> args, std::string* error = nullptr) {
    args.insert(args.begin(), player);
    Process process(args, noDisplay, folder.string());
    const int status = process.wait(120000);
    if (error != nullptr) {
        *error = process.standardError();
    }
    return status;
}

// ffprobe's view of a file: "video.codec", "video.frames" (counted by decoding), "audio.codec" and
// "duration" (of the container).
std::map<std::string, std::string> probe(const fs::path& path) {
    const std::string output = testsupport::runCommand(
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,nb_read_frames:format=duration "
        "-of default=noprint_wrappers=1 '" +
        path.string() + "'");
    std::map<std::string, std::string> found;
    std::istringstream text(output);
    std::string line;
    std::string type;
    std::map<std::string, std::string> stream;
    while (std::getline(text, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "codec_name") {
            stream["codec"] = value;
        } else if (key == "codec_type") {
            type = value;
            for (const auto& [name, held] : stream) {
                found[type + "." + name] = held;
            }
            stream.clear();
        } else if (key == "nb_read_frames") {
            found[type + ".frames"] = value;
        } else if (key == "duration") {
            found["duration"] = value;
        }
    }
    return found;
}

struct ContainerCase {
    const char* file;
    const char* soundCodec;
};

class Capture : public testing::TestWithParam<ContainerCase> {};

// 2 s at 30 fps from 1 s on: 60 frames, both streams, the container's length that of the pictures.
TEST_P(Capture, WritesAVideoWithTheFramesAndTheSound) {
    ShowFolder folder(std::string("capture-") + GetParam().soundCodec);
    std::string error;
    ASSERT_EQ(runPlayer(folder,
                        {"--capture", GetParam().file, "--size", "320x180", "--fps", "30", "--from", "1",
                         "--to", "3"},
                        &error),
              0)
        << error;
    const fs::path file = fs::path(folder.string()) / GetParam().file;
    const auto found = probe(file);
    EXPECT_EQ(found.count("video.codec") ? found.at("video.codec") : "", "h264");
    EXPECT_EQ(found.count("audio.codec") ? found.at("audio.codec") : "", GetParam().soundCodec);
    EXPECT_EQ(found.count("video.frames") ? found.at("video.frames") : "", "60");
    ASSERT_TRUE(found.count("duration"));
    EXPECT_NEAR(std::stod(found.at("duration")), 2.0, 1.0 / 30);
    EXPECT_FALSE(fs::exists(file.string() + ".partial"));
    // The summary's line at the end.
    EXPECT_NE(error.find(std::string(GetParam().file) + ": 60 frames, 2.00 s, 320x180"), std::string::npos)
        << error;
}

INSTANTIATE_TEST_SUITE_P(Containers, Capture,
                         testing::Values(ContainerCase{"show.mp4", "aac"}, ContainerCase{"show.mkv", "flac"}),
                         [](const auto& info) { return std::string(info.param.soundCodec); });

// Waits while the capture runs until its progress lines report more than (jobs - 1) / jobs of its frames
// done. The count is the workers' together, and each worker draws a segment of its own: past that share the
// first segment holds frames whatever the others did, so a stop leaves a file that begins at the first
// frame. (Stopped earlier, a loaded machine may have drawn the later segments first, and then rightly
// nothing is written.)
void waitUntilTheFirstSegmentHasFrames(Process& process, int jobs) {
    const std::regex progress("([0-9]+)/([0-9]+) frames");
    for (int attempt = 0; attempt < 2400 && process.running(); ++attempt) {
        const std::string error = process.standardError();
        long long done = 0;
        long long total = 0;
        for (auto line = std::sregex_iterator(error.begin(), error.end(), progress);
             line != std::sregex_iterator(); ++line) {
            done = std::stoll((*line)[1]);
            total = std::stoll((*line)[2]);
        }
        if (total > 0 && done * jobs > total * (jobs - 1)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A stopped capture is a playable file of the frames done, whether Ctrl-C, a kill or the terminal closing
// stopped it, said so on standard error, status 1.
class CaptureStoppedBy : public testing::TestWithParam<int> {};

TEST_P(CaptureStoppedBy, TheSignalLeavesAPlayableFileOfTheFramesDone) {
    const int signal = GetParam();
    ShowFolder folder("capture-stopped-" + std::to_string(signal));
    Process process({player, "--capture", "show.mp4", "--size", "320x180", "--jobs", "2"}, noDisplay,
                    folder.string());
    waitUntilTheFirstSegmentHasFrames(process, 2);
    ASSERT_TRUE(process.running()) << process.standardError();
    ::kill(process.pid(), signal);
    EXPECT_EQ(process.wait(60000), 1) << process.standardError();
    const std::string error = process.standardError();
    EXPECT_NE(error.find("quillfen: stopped after "), std::string::npos) << error;
    const fs::path file = fs::path(folder.string()) / "show.mp4";
    const auto found = probe(file);
    ASSERT_TRUE(found.count("video.frames")) << error;
    EXPECT_GT(std::stoi(found.at("video.frames")), 0);
    EXPECT_EQ(found.count("audio.codec") ? found.at("audio.codec") : "", "aac");
    for (const auto& entry : fs::directory_iterator(folder.string())) {
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, CaptureStoppedBy, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Music damaged in the middle is exported on time with silence in the hole, and said so on standard error.
TEST(Capture, OfDamagedMusicSaysSoAndKeepsGoing) {
    ShowFolder folder("damaged-music");
    const fs::path music = fs::path(folder.string()) / "assets" / "house99.ogg";
    std::string bytes = bytes::readText(fs::read_symlink(music).string());
    std::vector<std::size_t> pages;
    for (std::size_t at = bytes.find("OggS"); at != std::string::npos; at = bytes.find("OggS", at + 4)) {
        pages.push_back(at);
    }
    ASSERT_GT(pages.size(), 6u);
    // A page well after the headers': 50 bytes of its body flipped, so its checksum no longer holds.
    for (std::size_t i = 0; i < 50; ++i) {
        bytes[pages[pages.size() / 2] + 40 + i] = static_cast<char>(~bytes[pages[pages.size() / 2] + 40 + i]);
    }
    fs::remove(music);
    std::ofstream(music, std::ios::binary) << bytes;
    std::string error;
    ASSERT_EQ(runPlayer(folder, {"--capture", "show.mp4", "--size", "64x36", "--to", "1"}, &error), 0)
        << error;
    EXPECT_NE(error.find("quillfen: assets/house99.ogg is damaged in "), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(fs::path(folder.string()) / "show.mp4"));
}

// Music of more channels than a sound frame keeps in its first eight planes (AAC takes 16) reaches the file
// whole, from one process and joined from several; music that ends after --to is enough, however short.
TEST(Capture, OfSixteenChannelMusicHoldsEveryChannel) {
    ShowFolder folder("sixteen-channels");
    writeShowMusic(folder.string(), {{1.5, 44100, 16}});
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string(jobs) + " jobs");
        const std::string name = std::string("show-") + jobs + ".mp4";
        std::string error;
        ASSERT_EQ(
            runPlayer(folder, {"--capture", name, "--size", "64x36", "--to", "1", "--jobs", jobs}, &error), 0)
            << error;
        const fs::path file = fs::path(folder.string()) / name;
        EXPECT_EQ(
            testsupport::runCommand("ffprobe -v error -select_streams a -show_entries stream=channels -of "
                                    "default=noprint_wrappers=1:nokey=1 '" +
                                    file.string() + "'"),
            "16\n");
        EXPECT_EQ(probe(file).at("video.frames"), "60");
    }
}

// Stopped, --frames leaves the first frames, each one whole, with no gap and nothing partial: as many as its
// line says, though several frames are encoded at once.
TEST(FramesStopped, LeaveTheFirstFramesWholeWithNoGap) {
    ShowFolder folder("frames-stopped");
    Process process({player, "--frames", "out", "--size", "320x180"}, noDisplay, folder.string());
    // The first progress line: 5 % of the frames handed over.
    for (int attempt = 0; attempt < 2400 && process.running(); ++attempt) {
        if (process.standardError().find(" frames") != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(process.running()) << process.standardError();
    ::kill(process.pid(), SIGINT);
    EXPECT_EQ(process.wait(60000), 1) << process.standardError();
    const std::string error = process.standardError();
    const std::string said = "quillfen: stopped after ";
    const std::size_t at = error.find(said);
    ASSERT_NE(at, std::string::npos) << error;
    const long long kept = std::stoll(error.substr(at + said.size()));
    EXPECT_GT(kept, 0);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(folder.string()) / "out")) {
        names.insert(entry.path().filename().string());
        const std::string bytes = readFile(entry.path());
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n") << entry.path();
        EXPECT_EQ(bytes.size() >= 12 ? bytes.substr(bytes.size() - 8, 4) : "", "IEND") << entry.path();
    }
    std::set<std::string> expected;
    for (long long frame = 0; frame < kept; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "%06lld.png", frame);
        expected.insert(name);
    }
    EXPECT_EQ(names, expected);
}

// A frame that cannot be written (its name is a folder's) ends the export with that frame's line: the frames
// before it are in place, none after it, and nothing partial is left, though later frames were encoded too.
TEST(Frames, AFrameThatCannotBeWrittenEndsWithTheFramesBeforeIt) {
    ShowFolder folder("frames-unwritable");
    const fs::path out = fs::path(folder.string()) / "out";
    fs::create_directories(out / "000004.png");
    std::string error;
    EXPECT_EQ(runPlayer(folder, {"--frames", "out", "--size", "64x36", "--to", "1"}, &error), 2);
    EXPECT_EQ(error.substr(error.rfind("quillfen: ")),
              "quillfen: cannot write out/000004.png: Is a directory\n")
        << error;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names,
              (std::set<std::string>{"000000.png", "000001.png", "000002.png", "000003.png", "000004.png"}));
}

// A shot's file name may be as long as the file system takes: its temporary name is cut to fit; and a file
// of the user's beside it under the old temporary name is left alone.
TEST(Shot, TakesTheLongestFileNameAndLeavesTheFilesBesideIt) {
    ShowFolder folder("shot-long-name");
    const fs::path show = folder.string();
    const std::string longest = std::string(251, 'n') + ".png";
    std::ofstream(show / "short.png.partial") << "the user's";
    for (const std::string& name : {longest, std::string("short.png")}) {
        std::string error;
        ASSERT_EQ(runPlayer(folder, {"--shot", "1", name, "--size", "64x36"}, &error), 0) << error;
        EXPECT_TRUE(fs::exists(show / name));
    }
    EXPECT_EQ(bytes::readText((show / "short.png.partial").string()), "the user's");
    EXPECT_EQ(std::distance(fs::directory_iterator(show), fs::directory_iterator()), 4);  // and assets
}

// Each stream's end in seconds as its packets say (the last one's time and length), "video" and "audio", and
// the pictures decoded: any container, whatever it records of its streams' lengths.
std::map<std::string, double> streamEnds(const fs::path& path) {
    const std::string output = testsupport::runCommand(
        "ffprobe -v error -show_entries packet=codec_type,pts_time,duration_time -of csv=p=0 '" +
        path.string() + "'");
    std::map<std::string, double> ends;
    std::istringstream text(output);
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream fields(line);
        std::string type;
        std::string time;
        std::string length;
        if (std::getline(fields, type, ',') && std::getline(fields, time, ',') &&
            std::getline(fields, length)) {
            ends[type] = std::max(ends[type], std::stod(time) + std::stod(length));
        }
    }
    return ends;
}

std::string decodedSound(const fs::path& path) {
    return testsupport::runCommand("ffmpeg -v error -i '" + path.string() + "' -map 0:a -f s16le - | md5sum");
}

// The lowest of the frames' PSNR in dB between two videos' pictures, frame by frame ("inf" when equal).
double lowestPsnr(const fs::path& first, const fs::path& second) {
    const std::string output = testsupport::runCommand(
        "ffmpeg -v error -i '" + first.string() + "' -i '" + second.string() +
        "' -lavfi '[0:v][1:v]psnr=stats_file=-' -f null - | sed 's/.*psnr_avg:\\([^ ]*\\).*/\\1/'");
    std::istringstream values(output);
    double lowest = 1000.0;
    std::string value;
    while (values >> value) {
        lowest = std::min(lowest, value == "inf" ? 1000.0 : std::stod(value));
    }
    return lowest;
}

class ParallelCapture : public testing::TestWithParam<ContainerCase> {};

// Three workers and one give the same file but for the encoder's choices inside each segment: the same
// frames and sound, each stream as long to the millisecond, the sound the same samples, and every picture
// the one-process export's within x264's own variation (a frame out of place would be far below it).
TEST_P(ParallelCapture, GivesTheFramesAndTheSoundOfOneProcess) {
    ShowFolder folder(std::string("parallel-") + GetParam().soundCodec);
    std::map<std::string, fs::path> files;
    for (const char* jobs : {"1", "3"}) {
        files[jobs] = fs::path(folder.string()) / (std::string("jobs") + jobs + "-" + GetParam().file);
        std::string error;
        ASSERT_EQ(runPlayer(folder,
                            {"--capture", files[jobs].filename().string(), "--size", "320x180", "--fps", "30",
                             "--from", "1", "--to", "3", "--jobs", jobs},
                            &error),
                  0)
            << error;
        EXPECT_NE(error.find(files[jobs].filename().string() + ": 60 frames, 2.00 s, 320x180"),
                  std::string::npos)
            << error;
    }
    std::map<std::string, std::map<std::string, double>> ends;
    for (const auto& [jobs, file] : files) {
        SCOPED_TRACE(jobs + " jobs");
        const auto found = probe(file);
        EXPECT_EQ(found.count("video.frames") ? found.at("video.frames") : "", "60");
        EXPECT_EQ(found.count("audio.codec") ? found.at("audio.codec") : "", GetParam().soundCodec);
        ends[jobs] = streamEnds(file);
        for (const char* stream : {"video", "audio"}) {
            // Matroska keeps its times in whole milliseconds.
            EXPECT_NEAR(ends[jobs][stream], 2.0, 0.0011) << stream;
        }
    }
    for (const char* stream : {"video", "audio"}) {
        EXPECT_NEAR(ends["3"][stream], ends["1"][stream], 0.0005) << stream;
    }
    EXPECT_EQ(decodedSound(files["3"]), decodedSound(files["1"]));
    EXPECT_GT(lowestPsnr(files["1"], files["3"]), 35.0);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.string())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left.size(), 3u) << "assets and the two videos, no segment: " << testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(Containers, ParallelCapture,
                         testing::Values(ContainerCase{"show.mp4", "aac"}, ContainerCase{"show.mkv", "flac"}),
                         [](const auto& info) { return std::string(info.param.soundCodec); });

// Stopped, a parallel capture keeps the frames from the first on, as many as its line says, with their sound.
TEST(CaptureStopped, InParallelLeavesAPlayableFileOfTheFramesDoneInOrder) {
    ShowFolder folder("parallel-stopped");
    Process process({player, "--capture", "show.mp4", "--size", "320x180", "--jobs", "3"}, noDisplay,
                    folder.string());
    waitUntilTheFirstSegmentHasFrames(process, 3);
    ASSERT_TRUE(process.running()) << process.standardError();
    ::kill(process.pid(), SIGINT);
    EXPECT_EQ(process.wait(60000), 1) << process.standardError();
    const std::string error = process.standardError();
    long long kept = 0;
    const std::size_t said = error.find("quillfen: stopped after ");
    ASSERT_NE(said, std::string::npos) << error;
    kept = std::stoll(error.substr(said + std::string("quillfen: stopped after ").size()));
    const fs::path file = fs::path(folder.string()) / "show.mp4";
    const auto found = probe(file);
    ASSERT_TRUE(found.count("video.frames")) << error;
    EXPECT_GT(kept, 0);
    EXPECT_EQ(std::stoll(found.at("video.frames")), kept);
    const auto ends = streamEnds(file);
    EXPECT_NEAR(ends.count("video") ? ends.at("video") : 0.0, kept / 60.0, 0.0005);
    EXPECT_NEAR(ends.count("audio") ? ends.at("audio") : 0.0, kept / 60.0, 1024.0 / 44100);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.string())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left.size(), 2u) << "assets and the video: " << testing::PrintToString(left);
    // The first frames of the show, in order: those of one process that stops where this one's file does.
    std::string oneError;
    ASSERT_EQ(runPlayer(folder,
                        {"--capture", "first.mp4", "--size", "320x180", "--to",
                         std::to_string((kept - 0.5) / 60.0), "--jobs", "1"},
                        &oneError),
              0)
        << oneError;
    EXPECT_EQ(probe(fs::path(folder.string()) / "first.mp4").at("video.frames"), std::to_string(kept));
    EXPECT_GT(lowestPsnr(fs::path(folder.string()) / "first.mp4", file), 35.0);
}

// The files in a show's folder but its assets: what an export left there.
std::vector<std::string> filesLeft(const ShowFolder& folder) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.string())) {
        if (entry.path().filename() != "assets") {
            left.push_back(entry.path().filename().string());
        }
    }
    std::sort(left.begin(), left.end());
    return left;
}

// The processes whose parent is `parent` (from /proc): an export's workers.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "PID (COMM) STATE PPID ...": the name may hold spaces, the last ')' ends it.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) {
            children.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return children;
}

bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    // A zombie has ended; only its parent's wait is left.
    return close != std::string::npos && line.substr(close + 2, 1) != "Z";
}

// Whoever of a parallel export is killed with SIGKILL (as the OOM killer would), what the export wrote
// goes: a worker's part and what it held under a temporary name are removed by the parent, which fails
// naming the worker; a parent's death ends the workers, which remove their own.
struct KillCase {
    const char* name;
    bool parent;  // else worker 1
};

class ParallelCaptureKilled : public testing::TestWithParam<KillCase> {};

TEST_P(ParallelCaptureKilled, LeavesNoFileBehind) {
    ShowFolder folder(std::string("killed-") + GetParam().name);
    Process process({player, "--capture", "show.mp4", "--size", "320x180", "--jobs", "3"}, noDisplay,
                    folder.string());
    // Once the first frames are done every worker has made its files.
    for (int attempt = 0; attempt < 2400 && process.running(); ++attempt) {
        if (std::regex_search(process.standardError(), std::regex("[1-9][0-9]*/[0-9]+ frames"))) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(process.running()) << process.standardError();
    std::vector<pid_t> workers = childrenOf(process.pid());
    std::sort(workers.begin(), workers.end());
    ASSERT_EQ(workers.size(), 3u);
    ::kill(GetParam().parent ? process.pid() : workers[1], SIGKILL);
    const int status = process.wait(60000);
    if (GetParam().parent) {
        EXPECT_EQ(status, 128 + SIGKILL);
        for (int attempt = 0; attempt < 600; ++attempt) {
            if (std::none_of(workers.begin(), workers.end(), alive)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (const pid_t worker : workers) {
            EXPECT_FALSE(alive(worker)) << "worker " << worker << " outlived its parent";
        }
    } else {
        EXPECT_EQ(status, 2);
        EXPECT_NE(process.standardError().find("quillfen: worker 1 was ended by signal 9"), std::string::npos)
            << process.standardError();
    }
    EXPECT_EQ(filesLeft(folder), std::vector<std::string>{}) << process.standardError();
}

INSTANTIATE_TEST_SUITE_P(Kills, ParallelCaptureKilled,
                         testing::Values(KillCase{"worker", false}, KillCase{"parent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name as long as the folder takes is as good in parallel as in one process; one byte longer is refused
// before anything is drawn, however many workers there are.
TEST(ParallelCapture, TakesTheLongestFileNameAndRefusesALongerOneAtOnce) {
    ShowFolder folder("parallel-long-name");
    const std::string longest = std::string(251, 'n') + ".mp4";
    std::string error;
    ASSERT_EQ(
        runPlayer(folder, {"--capture", longest, "--size", "64x36", "--to", "0.5", "--jobs", "2"}, &error), 0)
        << error;
    EXPECT_EQ(filesLeft(folder), std::vector<std::string>{longest});
    for (const char* jobs : {"1", "2"}) {
        const std::string longer = "n" + longest;
        ASSERT_EQ(runPlayer(folder, {"--capture", longer, "--size", "64x36", "--jobs", jobs}, &error), 2);
        EXPECT_EQ(error, "quillfen: cannot write " + longer + ": File name too long\n");
        EXPECT_EQ(filesLeft(folder), std::vector<std::string>{longest});
    }
}

// The same span as a one-process export, for the parts' tests: 40 frames from 1 s at 320x180 and 20 fps.
const std::vector<std::string> partSpan = {"--size", "320x180", "--fps", "20", "--from", "1", "--to", "3"};

std::vector<std::string> withSpan(std::vector<std::string> args,
                                  const std::vector<std::string>& span = partSpan) {
    args.insert(args.end(), span.begin(), span.end());
    return args;
}

// Three parts drawn as commands of their own and joined, given in any order, are the one-process export:
// the frames, the sound to the sample, the pictures within the encoder's variation; into Matroska too.
TEST(Parts, JoinedAreTheExportOfOneProcess) {
    ShowFolder folder("parts-joined");
    const fs::path show = folder.string();
    std::string error;
    ASSERT_EQ(runPlayer(folder, withSpan({"--capture", "one.mp4", "--jobs", "1"}), &error), 0) << error;
    for (const char* part : {"1", "2", "3"}) {
        ASSERT_EQ(runPlayer(folder,
                            withSpan({"--capture", std::string("part-") + part + ".mp4", "--part",
                                      std::string(part) + "/3"}),
                            &error),
                  0)
            << error;
        const auto found = probe(show / (std::string("part-") + part + ".mp4"));
        EXPECT_EQ(found.count("audio.codec"), 0u) << "pictures only";
    }
    ASSERT_EQ(runPlayer(folder, {"--join", "joined.mkv", "part-3.mp4", "part-1.mp4", "part-2.mp4"}, &error),
              0)
        << error;
    const auto matroska = probe(show / "joined.mkv");
    EXPECT_EQ(matroska.count("audio.codec") ? matroska.at("audio.codec") : "", "flac");
    EXPECT_EQ(matroska.count("video.frames") ? matroska.at("video.frames") : "", "40");
    ASSERT_EQ(runPlayer(folder, {"--join", "joined.mp4", "part-2.mp4", "part-3.mp4", "part-1.mp4"}, &error),
              0)
        << error;
    EXPECT_NE(error.find("joined.mp4: 40 frames, 2.00 s, 320x180"), std::string::npos) << error;
    const auto joined = probe(show / "joined.mp4");
    EXPECT_EQ(joined.count("video.frames") ? joined.at("video.frames") : "", "40");
    EXPECT_EQ(joined.count("audio.codec") ? joined.at("audio.codec") : "", "aac");
    const auto ends = streamEnds(show / "joined.mp4");
    const auto oneEnds = streamEnds(show / "one.mp4");
    for (const char* stream : {"video", "audio"}) {
        EXPECT_NEAR(ends.count(stream) ? ends.at(stream) : 0.0, oneEnds.at(stream), 0.0005) << stream;
    }
    EXPECT_EQ(decodedSound(show / "joined.mp4"), decodedSound(show / "one.mp4"));
    EXPECT_GT(lowestPsnr(show / "one.mp4", show / "joined.mp4"), 35.0);
}

// A join takes exactly the parts of one export of the show it runs in, or refuses before writing, naming
// the file or the part at fault.
struct JoinCase {
    const char* name;
    std::vector<std::string> parts;  // of part-1.mp4, part-2.mp4 (of 2, at partSpan) and the odd ones below
    const char* message;
};

class BadJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(BadJoin, IsOneLineStatusTwoAndNoFile) {
    ShowFolder folder(std::string("bad-join-") + GetParam().name);
    const fs::path show = folder.string();
    std::string error;
    const std::vector<std::vector<std::string>> made = {
        withSpan({"--capture", "part-1.mp4", "--part", "1/2"}),
        withSpan({"--capture", "part-2.mp4", "--part", "2/2"}),
        withSpan({"--capture", "small-2.mp4", "--part", "2/2"},
                 {"--size", "160x90", "--fps", "20", "--from", "1", "--to", "3"}),
        withSpan({"--capture", "slow-2.mp4", "--part", "2/2"},
                 {"--size", "320x180", "--fps", "10", "--from", "1", "--to", "3"}),
        withSpan({"--capture", "later-2.mp4", "--part", "2/2"},
                 {"--size", "320x180", "--fps", "20", "--from", "1", "--to", "4"}),
        withSpan({"--capture", "third-2.mp4", "--part", "2/3"}),
        withSpan({"--capture", "whole.mp4", "--jobs", "1"})};
    for (const auto& args : made) {
        const std::string& name = args[1];
        if (std::find(GetParam().parts.begin(), GetParam().parts.end(), name) != GetParam().parts.end()) {
            ASSERT_EQ(runPlayer(folder, args, &error), 0) << error;
        }
    }
    const auto& wanted = GetParam().parts;
    if (std::find(wanted.begin(), wanted.end(), "short-2.mp4") != wanted.end()) {
        // Part 2 cut short, its labels kept, as a stopped run of it leaves it.
        ASSERT_EQ(runPlayer(folder, withSpan({"--capture", "part-2.mp4", "--part", "2/2"}), &error), 0)
            << error;
        testsupport::runCommand(
            "cd '" + show.string() +
            "' && ffmpeg -v error -i part-2.mp4 -map 0 -c copy -frames:v 10 -map_metadata 0 "
            "-movflags use_metadata_tags short-2.mp4");
        fs::remove(show / "part-2.mp4");
    }
    if (std::string(GetParam().name) == "other_show") {
        // The same pictures, labelled as drawn from another build of the content.
        std::ofstream(show / "assets" / "build-stamp.txt") << "another build\n";
    }
    std::vector<std::string> args = {"--join", "joined.mp4"};
    args.insert(args.end(), GetParam().parts.begin(), GetParam().parts.end());
    const std::vector<std::string> before = filesLeft(folder);
    EXPECT_EQ(runPlayer(folder, args, &error), 2);
    EXPECT_EQ(error.rfind(std::string("quillfen: ") + GetParam().message, 0), 0u) << error;
    EXPECT_EQ(lines(error), 1) << error;
    EXPECT_EQ(filesLeft(folder), before);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, BadJoin,
    testing::Values(
        JoinCase{"missing", {"part-2.mp4"}, "part 1/2 is missing"},
        JoinCase{"duplicate",
                 {"part-1.mp4", "part-2.mp4", "part-2.mp4"},
                 "part-2.mp4 is part 2/2 again (as part-2.mp4)"},
        JoinCase{"other_size", {"part-1.mp4", "small-2.mp4"}, "small-2.mp4 is at 160x90, not 320x180"},
        JoinCase{"other_rate", {"part-1.mp4", "slow-2.mp4"}, "slow-2.mp4 is at 10 fps, not 20"},
        JoinCase{"other_span", {"part-1.mp4", "later-2.mp4"}, "later-2.mp4 spans 1 s to 4 s, not"},
        JoinCase{"other_count", {"part-1.mp4", "third-2.mp4"}, "third-2.mp4 is part 2/3, of 3 parts"},
        JoinCase{"not_a_part",
                 {"part-1.mp4", "whole.mp4"},
                 "whole.mp4 is not a part of an export (made with --part)"},
        JoinCase{"other_show", {"part-1.mp4", "part-2.mp4"}, "part-1.mp4 is a part of another show"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Frames, OfTheSameTimesAreTheSameBytes) {
    ShowFolder folder("frames-twice");
    for (const char* run : {"first", "second"}) {
        std::string error;
        ASSERT_EQ(
            runPlayer(folder,
                      {"--frames", run, "--size", "160x90", "--fps", "10", "--from", "2.5", "--to", "3"},
                      &error),
            0)
            << error;
    }
    const fs::path first = fs::path(folder.string()) / "first";
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(first)) {
        const fs::path twin = fs::path(folder.string()) / "second" / entry.path().filename();
        EXPECT_EQ(readFile(entry.path()), readFile(twin)) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 5);
}

// A shot needs no X server, and the frames of a stream are exactly the frame capture's pictures of the same
// scene at the same time: the player writes each frame of an fps 1 stream at a whole second, and the test
// draws those seconds itself with capture::snapshot, through the same scene set, into PNG files whose bytes
// must match (the same picture gives the same file).
TEST(Frames, AreTheFramesTheSnapshotHelperDraws) {
    constexpr int seconds = 15;
    ShowFolder folder("frames-snapshot");
    std::string error;
    ASSERT_EQ(
        runPlayer(folder,
                  {"--frames", "frames", "--size", "320x180", "--fps", "1", "--to", std::to_string(seconds)},
                  &error),
        0)
        << error;
    ASSERT_EQ(runPlayer(folder, {"--shot", "7", "shot.png", "--size", "320x180"}, &error), 0) << error;

    const testsupport::TemporaryFolder snapshots("snapshot");
    const fs::path previous = fs::current_path();
    fs::current_path(QUILLFEN_FIXTURE_DIR);
    {
        auto& renderer = testsupport::GLContext::get().renderer();
        const orvo::SyncDevice sync("assets/sync");
        const pack::Packfile pack("assets/assets.pack");
        SceneSet scenes(sceneTable(), {renderer, pack, sync, {320, 180}});
        const orvo::SyncTrack track = sync.getTrack("scene");
        int drawn = 0;
        for (int second = 0; second < seconds; ++second) {
            char name[32];
            std::snprintf(name, sizeof name, "%06d.png", second);
            const fs::path frame = fs::path(folder.string()) / "frames" / name;
            sceno::Scene* scene =
                scenes.update(sync.getValue(track, timeToRow(second)), renderer, second, sync);
            if (scene == nullptr) {
                continue;
            }
            const fs::path own = snapshots.path() / name;
            capture::SnapshotSettings settings;
            settings.time = second;
            settings.pngPath = own.string();
            capture::snapshot(renderer, *scene, settings);
            EXPECT_EQ(readFile(frame), readFile(own)) << "frame at " << second << " s";
            if (second == 7) {
                EXPECT_EQ(readFile(fs::path(folder.string()) / "shot.png"), readFile(own))
                    << "the shot at 7 s";
            }
            fs::remove(own);
            ++drawn;
        }
        EXPECT_GE(drawn, 3) << "frames with a scene in them";
    }
    fs::current_path(previous);
}

// What the command line alone cannot know: these fail once the assets are read, before a file is made.
struct BadRun {
    const char* name;
    std::vector<std::string> args;
    const char* message;
    // What is in the way before the run, made in the show's folder; the names it made stay, nothing else.
    std::function<void(const fs::path&)> prepare = nullptr;
    std::set<std::string> made = {};
};

// A "scene" track that never reaches the end code: one scene from row 0 to the last row a track can hold.
void endlessSceneTrack(const fs::path& show) {
    const fs::path track = show / "assets" / "sync_scene.track";
    fs::remove(track);
    std::string bytes("\x02\0\0\0", 4);
    for (const std::uint32_t row : {0u, 2147483647u}) {
        const char key[9] = {static_cast<char>(row),
                             static_cast<char>(row >> 8),
                             static_cast<char>(row >> 16),
                             static_cast<char>(row >> 24),
                             0,
                             0,
                             static_cast<char>(0x80),
                             0x40,
                             0};  // 4.0f, step
        bytes.append(key, sizeof key);
    }
    std::ofstream(track, std::ios::binary) << bytes;
}

class BadExport : public testing::TestWithParam<BadRun> {};

TEST_P(BadExport, IsOneLineStatusTwoAndNoFile) {
    ShowFolder folder(std::string("bad-") + GetParam().name);
    if (GetParam().prepare) {
        GetParam().prepare(folder.string());
    }
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_EQ(runPlayer(folder, GetParam().args, &error), 2);
    EXPECT_EQ(error.rfind(std::string("quillfen: ") + GetParam().message, 0), 0u) << error;
    EXPECT_EQ(lines(error), 1) << error;
    // Refused before the long work: well within the time the show's scenes take to build and draw.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << GetParam().name;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.string())) {
        const std::string name = entry.path().filename().string();
        if (name != "assets" && GetParam().made.count(name) == 0) {
            left.push_back(name);
        }
    }
    EXPECT_TRUE(left.empty()) << left.front();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BadExport,
    testing::Values(
        BadRun{"past_the_end", {"--capture", "show.mp4", "--from", "1000"}, "--from 1000 is at or past"},
        BadRun{"unwritable_video", {"--capture", "missing/show.mp4"}, "video: cannot write missing/"},
        BadRun{"shot_past_the_end",
               {"--shot", "500", "late.png"},
               "--shot 500 is at or past the end of the show ("},
        BadRun{"unwritable_shot", {"--shot", "1", "missing/shot.png"}, "cannot write missing/"},
        BadRun{"bad_extension", {"--capture", "show.avi"}, "--capture show.avi: unknown extension"},
        BadRun{"odd_size", {"--capture", "show.mp4", "--size", "321x180"}, "--size 321x180"},
        BadRun{"no_jobs", {"--capture", "show.mp4", "--jobs", "0"}, "--jobs '0': from 1 to 16"},
        BadRun{"jobs_of_frames", {"--frames", "out", "--jobs", "2"}, "--jobs goes with --capture"},
        BadRun{"part_zero", {"--capture", "show.mp4", "--part", "0/3"}, "--part '0/3': K/N"},
        BadRun{"part_past_its_count", {"--capture", "show.mp4", "--part", "4/3"}, "--part '4/3': K/N"},
        BadRun{"part_into_matroska",
               {"--capture", "show.mkv", "--part", "1/3"},
               "--capture show.mkv --part: a part"},
        BadRun{"part_with_jobs",
               {"--capture", "show.mp4", "--part", "1/3", "--jobs", "2"},
               "--part goes without --jobs"},
        BadRun{"more_parts_than_frames",
               {"--capture", "show.mp4", "--part", "1/20", "--to", "0.1"},
               "--part 1/20: the export has only 6 frames, fewer than its 20 parts"},
        BadRun{"join_with_size", {"--join", "show.mp4", "a.mp4", "--size", "64x36"}, "--size goes with"},
        BadRun{"join_of_nothing", {"--join", "show.mp4", "missing.mp4"}, "video: cannot read missing.mp4"},
        BadRun{"unwritable_parallel",
               {"--capture", "missing/show.mp4", "--jobs", "3"},
               "video: cannot write missing/"},
        BadRun{"parallel_past_the_end",
               {"--capture", "show.mp4", "--from", "1000", "--jobs", "3"},
               "--from 1000 is at or past"},
        BadRun{"video_onto_a_folder",
               {"--capture", "show.mp4"},
               "cannot write show.mp4: it is a folder",
               [](const fs::path& show) { fs::create_directory(show / "show.mp4"); },
               {"show.mp4"}},
        BadRun{"frames_over_earlier_frames",
               {"--frames", "out", "--to", "1"},
               "out already holds frames",
               [](const fs::path& show) {
                   fs::create_directory(show / "out");
                   std::ofstream(show / "out" / "000000.png") << "an earlier run's";
               },
               {"out"}},
        BadRun{"endless_show",
               {"--capture", "show.mp4"},
               "the show runs on past two hours from 0 s",
               endlessSceneTrack},
        // Music the video's sound encoder cannot take, named with the encoder's reason alone, and music that
        // ends before the pictures do (the fixture show ends at 15 s).
        BadRun{"music_of_sixteen_channels_in_mkv",
               {"--capture", "show.mkv", "--to", "1", "--jobs", "1"},
               "assets/house99.ogg: the FLAC encoder of a .mkv video cannot take 16 channels at 44100 Hz: ",
               [](const fs::path& show) {
                   writeShowMusic(show, {{2.0, 44100, 16}});
               }},
        BadRun{"music_of_nine_channels_in_parallel",
               {"--capture", "show.mp4", "--to", "1", "--jobs", "2"},
               "assets/house99.ogg: the AAC encoder of a .mp4 video cannot take 9 channels at 44100 Hz: ",
               [](const fs::path& show) {
                   writeShowMusic(show, {{2.0, 44100, 9}});
               }},
        BadRun{"music_at_192_khz_in_mp4",
               {"--capture", "show.mp4", "--to", "1", "--jobs", "1"},
               "assets/house99.ogg: the AAC encoder of a .mp4 video cannot take 2 channels at 192000 Hz: ",
               [](const fs::path& show) {
                   writeShowMusic(show, {{2.0, 192000}});
               }},
        BadRun{"music_ending_early",
               {"--capture", "show.mp4"},
               "assets/house99.ogg: the music ends at 1 s, before the pictures do at 15 s",
               [](const fs::path& show) { writeShowMusic(show, {{1.0}}); }},
        BadRun{"music_ending_before_to",
               {"--capture", "show.mkv", "--to", "3", "--jobs", "1"},
               "assets/house99.ogg: the music ends at 2 s, before the pictures do at 3 s",
               [](const fs::path& show) { writeShowMusic(show, {{2.0}}); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
