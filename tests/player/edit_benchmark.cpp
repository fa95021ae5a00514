// The edit mode's reload latencies and memory on the real show, printed as figures (run by hand from the
// build folder, which holds assets/): quillfen --edit on a private Xvfb desktop, with a copy of content/ as
// its sources, and for each kind of save the time from the file being complete to the player's line that the
// new version is in (the next frame draws it): a timeline, the score (the music made again and swapped in),
// the models (the scenes built again), a model builder's source (the asset build, then the scenes), and
// each key edit made from the player. The score twice: saved once, and saved ten times in a row (a save
// every SCORE_GAP ms, as an author who saves while listening), timed from the last save, where each save
// stops the music being made for the one before. Then RELOADS timeline saves in a row, with the player's
// peak resident memory after the first and after the last. The machine's cores and load come first, as
// every figure depends on them.
//
//   tests/player/edit_benchmark [RELOADS] [SCORE_GAP]        (defaults 100, 250)
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "process.h"
#include "temporary_folder.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t found = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++found;
    }
    return found;
}

// Milliseconds until the player's output holds `n` lines containing `what`; -1 after three minutes (music
// made again on a loaded machine takes a while).
double waitFor(testsupport::Process& player, const std::string& what, std::size_t n, Clock::time_point from) {
    while (Clock::now() - from < std::chrono::minutes(3)) {
        if (count(player.standardOutput(), what) >= n) {
            return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1.0;
}

// A figure of the player's memory from /proc, in MiB: "VmHWM" its peak, "VmRSS" what it holds now.
double memoryMiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return 0.0;
}

// As an editor saves: written beside, renamed over.
void save(const fs::path& file, const std::string& text) {
    const fs::path beside = file.parent_path() / ("." + file.filename().string() + ".new");
    std::ofstream(beside) << text;
    fs::rename(beside, file);
}

// The load averages over 1, 5 and 15 minutes, as /proc/loadavg writes them.
std::string loadAverages() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    const int reloads = argc > 1 ? std::stoi(argv[1]) : 100;
    const int scoreGapMs = argc > 2 ? std::stoi(argv[2]) : 250;
    // The cores this process may run on (taskset narrows them; the player inherits that), beside the
    // machine's.
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const int usableCores = ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 0;
    std::printf("edit cores=%u usable_cores=%d load=%s\n", std::thread::hardware_concurrency(), usableCores,
                loadAverages().c_str());
    testsupport::TemporaryFolder sources("edit-benchmark");
    fs::copy(fs::path(QUILLFEN_SOURCE_DIR) / "content" / "choreography", sources.path() / "choreography");
    fs::create_directories(sources.path() / "music");
    fs::copy_file(fs::path(QUILLFEN_SOURCE_DIR) / "content" / "music" / "house99.score",
                  sources.path() / "music" / "house99.score");
    testsupport::XSession session(1280, 720);
    testsupport::Process player({fs::absolute("quillfen").string(), "--edit", "--window", "1280x720",
                                 "--source", sources.path().string(), "--from", "drop_1"},
                                session.environment({"SDL_AUDIODRIVER=dummy"}));
    if (waitFor(player, "edit: drop_1", 1, Clock::now()) < 0) {
        std::fprintf(stderr, "edit_benchmark: the player did not start: %s\n",
                     player.standardError().c_str());
        return 1;
    }

    const fs::path timeline = sources.path() / "choreography" / "bottle.timeline";
    const std::string original = readAll(timeline);
    std::size_t reloaded = count(player.standardOutput(), "edit: reloaded");
    Clock::time_point at = Clock::now();
    save(timeline, original + "\n# saved\n");
    std::printf("edit reload=timeline ms=%.1f\n", waitFor(player, "edit: reloaded", ++reloaded, at));

    const fs::path score = sources.path() / "music" / "house99.score";
    const std::string scoreText = readAll(score);
    at = Clock::now();
    save(score, scoreText + "\n# saved\n");
    std::printf("edit reload=score saves=1 ms=%.1f\n", waitFor(player, "edit: music remade", 1, at));

    const Clock::time_point first = Clock::now();
    for (int saved = 0; saved < 10; ++saved) {
        if (saved > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(scoreGapMs));
        }
        at = Clock::now();
        save(score, scoreText + "\n# saved " + std::to_string(saved) + "\n");
    }
    const double fromLast = waitFor(player, "edit: music remade", 2, at);
    const double fromFirst = std::chrono::duration<double, std::milli>(Clock::now() - first).count();
    // One more line would mean a save that was not stopped by the next.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf(
        "edit reload=score saves=10 gap_ms=%d ms_from_last_save=%.1f ms_from_first_save=%.1f "
        "music_made=%zu\n",
        scoreGapMs, fromLast, fromFirst, count(player.standardOutput(), "edit: music remade") - 1);

    const fs::path model = fs::current_path() / "assets" / "beer.glb";
    at = Clock::now();
    // Renamed onto itself through a copy: the build's way of replacing a file, without changing the show.
    fs::copy_file(model, model.parent_path() / ".beer.glb.new", fs::copy_options::overwrite_existing);
    fs::rename(model.parent_path() / ".beer.glb.new", model);
    std::printf("edit reload=assets ms=%.1f\n", waitFor(player, "edit: scenes rebuilt", 1, at));

    // A model builder changed in the checkout and the show's assets built again: from the save to the
    // scenes built from the new assets, through the build that remakes only that scene's models. The
    // builder is put back as it was afterwards (the next build compiles it once more).
    const fs::path builder = fs::path(QUILLFEN_SOURCE_DIR) / "scenes" / "burger" / "burger_models.cpp";
    const std::string code = readAll(builder);
    at = Clock::now();
    std::ofstream(builder, std::ios::app) << "\n// edit_benchmark\n";
    const int built = std::system("cmake --build . --target show_assets > /dev/null");
    std::ofstream(builder, std::ios::binary | std::ios::trunc) << code;
    std::printf("edit reload=model_builder build_status=%d ms=%.1f\n", built,
                waitFor(player, "edit: scenes rebuilt", 2, at));

    // Keys edited from the player, each from the key press to the player's line that the edit is written
    // and reloaded (the next frame draws it): on the bottles' first track, paused on a beat of drop_1.
    const std::string window = std::to_string(session.findWindow("quillfen", 60000));
    const auto press = [&](const std::string& keys) {
        session.run("xdotool windowfocus --sync " + window + " key " + keys);
    };
    press("space Right v");
    waitFor(player, " paused", 1, Clock::now());
    const struct {
        const char* name;
        const char* keys;
        const char* line;
    } edits[] = {{"insert", "i", "inserted"},      {"value", "equal", " to "},
                 {"move", "period", "moved"},      {"interpolation", "t", " to "},
                 {"delete", "Delete", "deleted"},  {"undo", "ctrl+z", "undid"},
                 {"redo", "ctrl+shift+z", "redid"}};
    for (const auto& edit : edits) {
        const std::size_t before = count(player.standardOutput(), edit.line);
        at = Clock::now();
        press(edit.keys);
        std::printf("edit key=%s ms=%.1f\n", edit.name, waitFor(player, edit.line, before + 1, at));
    }
    press("ctrl+z ctrl+z ctrl+z ctrl+z ctrl+z space");
    reloaded = count(player.standardOutput(), "edit: reloaded");
    save(timeline, original);
    waitFor(player, "edit: reloaded", ++reloaded, Clock::now());

    // The music made again and two sets of scenes side by side while one is built set the peak; the timeline
    // reloads that follow must not raise it, nor what the player holds.
    double firstPeak = 0.0;
    double firstHeld = 0.0;
    for (int i = 0; i < reloads; ++i) {
        save(timeline, original + "\n# saved " + std::to_string(i) + "\n");
        waitFor(player, "edit: reloaded", ++reloaded, Clock::now());
        if (i == 0) {
            firstPeak = memoryMiB(player.pid(), "VmHWM");
            firstHeld = memoryMiB(player.pid(), "VmRSS");
        }
    }
    std::printf(
        "edit reloads=%d peak_mb_after_first=%.1f peak_mb_after_last=%.1f rss_mb_after_first=%.1f "
        "rss_mb_after_last=%.1f\n",
        reloads, firstPeak, memoryMiB(player.pid(), "VmHWM"), firstHeld, memoryMiB(player.pid(), "VmRSS"));
    std::printf("edit load_after=%s\n", loadAverages().c_str());
    save(timeline, original);
    ::kill(player.pid(), SIGTERM);
    player.wait(10000);
    return 0;
}
