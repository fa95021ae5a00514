/*
 * Builds a complete assets folder beside the target and then moves it into place. The arrangement,
 * its choreography and the score are compiled before the disk is touched. writeInto then writes
 * the sync tracks and hands the music, pictures and models to one pool of workers; the pack
 * follows once every picture is ready. Jobs share results only through slots of their own, read
 * after the pool has stopped. A failure in a job travels out through runAll, and writeShowAssets
 * removes the partial folder before passing it on.
 */
#include "show_assets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "arrangement_text.h"
#include "file_bytes.h"
#include "fixture_music.h"
#include "model_writer.h"
#include "ogg_writer.h"
#include "pack_writer.h"
#include "render_music.h"
#include "scene_table.h"
#include "score_text.h"
#include "show_images.h"
#include "show_models.h"
#include "timeline_text.h"

namespace {

namespace fs = std::filesystem;

// 2048 rows last 60 seconds, about 34.13 rows a second. It is a double, so dividing a row count by
// it keeps the fraction.
constexpr double rowsPerSecond = 2048.0 / 60.0;

std::string readText(const fs::path& path) {
    const std::vector<std::uint8_t> content = bytes::readFile(path.string());
    return std::string(content.begin(), content.end());
}

// Runs every job on `threads` workers; the first failure is rethrown once all have stopped.
void runAll(const std::vector<std::function<void()>>& jobs, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        // The atomic increment gives each index to one worker only, and whoever is free takes the
        // next, so long and short jobs even out.
        for (std::size_t job = next++; job < jobs.size(); job = next++) {
            try {
                jobs[job]();
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
                // Moves the counter past the end so that no further job is claimed. Jobs already
                // running on other workers still finish.
                next = jobs.size();
            }
        }
    };
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread works too: 4 threads and 2 jobs start one extra
    // worker, and an empty list starts none.
    for (unsigned i = 1; i < std::min<std::size_t>(threads, jobs.size()); ++i) {
        workers.emplace_back(work);
    }
    work();
    for (auto& worker : workers) {
        worker.join();
    }
    // Read without the lock, since all the workers have been joined by now.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Prints lines with the time since construction, or nothing when the stream is null. It has no
// lock: writeInto calls it only before the pool starts and after it ends, so a call from inside a
// job would need one.
class Progress {
  public:
    explicit Progress(std::FILE* out) : out(out), start(std::chrono::steady_clock::now()) {}
    void line(const std::string& text) {
        if (out != nullptr) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(out, "show assets: %s (%.1f s)\n", text.c_str(), seconds);
        }
    }

  private:
    std::FILE* out;
    std::chrono::steady_clock::time_point start;
};

// Every file of the show into `partial`.
void writeInto(const fs::path& partial, const Arrangement& arrangement, const Timeline& timeline,
               const std::optional<NoteList>& notes, const ShowSettings& settings, unsigned threads,
               Progress& progress) {
    const SceneContent content = showContent(sceneTable());
    // Tracks the scenes read but no section keys still get a file, so the folder is complete.
    Timeline tracks = timeline;
    for (const std::string& name : content.tracks) {
        // Checks the growing list, so a name the scenes give twice is added once.
        if (std::none_of(tracks.tracks.begin(), tracks.tracks.end(),
                         [&](auto const& t) { return t.name == name; })) {
            tracks.tracks.push_back({name, 0, {}});
        }
    }
    compileTimeline(tracks, (partial / "sync").string());
    progress.line(std::to_string(tracks.tracks.size()) + " track files, " +
                  std::to_string(arrangement.sections.size()) + " sections, " +
                  std::to_string(arrangement.endRow / rowsPerBar) + " bars");

    // One pool for every file: the music and the large pictures take longest, so they start first.
    std::vector<std::function<void()>> jobs;
    // An arrangement ending at row 2048 gives 60 seconds, plus the tail that lets the last notes
    // ring out.
    const double seconds = arrangement.endRow / rowsPerSecond + settings.musicTailSeconds;
    // Written only by the music job and read after runAll has joined the workers, so it needs no
    // lock.
    std::string musicSummary = "the fixture's beat";
    jobs.push_back([&] {
        OggSettings ogg;
        ogg.signal = fixture::musicSample;
        std::vector<float> music;
        if (notes) {
            // The ceiling leaves room for the peaks the Vorbis encoder adds (about 0.3 dB), so the file itself
            // stays at or below -1 dBTP.
            music = masterTo(renderMusic(*notes, seconds), -14.0, -1.6);
            const synth::Loudness measured = synth::measureLoudness(music);
            char summary[128];
            std::snprintf(summary, sizeof summary, "%.1f LUFS, true peak %.1f dBTP", measured.integratedLufs,
                          measured.truePeakDb);
            musicSummary = summary;
            ogg.quality = 0.6f;
            ogg.signal = [&music](double at, int channel) {
                // The samples are interleaved: at 1.0 s the frame is 44100, with left at index
                // 88200 and right at 88201. Times past the end of the buffer give silence.
                const auto frame = static_cast<std::size_t>(std::llround(at * 44100.0));
                return frame * 2 + 1 < music.size() ? music[frame * 2 + std::size_t(channel)] : 0.0f;
            };
        }
        writeOggVorbis((partial / "house99.ogg").string(), seconds, ogg);
    });
    // Sized before the jobs start, so each one fills its own slot without a lock or a
    // reallocation. The pack's order follows content.images, whichever picture finishes first.
    std::vector<pack::PackEntry> entries(content.images.size());
    for (std::size_t i = 0; i < content.images.size(); ++i) {
        jobs.push_back([&, i] { entries[i] = {content.images[i].name, makeShowImage(content.images[i])}; });
    }
    std::vector<std::size_t> triangles(content.models.size());
    for (std::size_t i = 0; i < content.models.size(); ++i) {
        // i is captured by value because the loop has moved on by the time the job runs. The rest
        // is captured by reference and outlives the jobs, since runAll returns before this
        // function does.
        jobs.push_back([&, i] {
            ModelDescription model;
            model.meshes.push_back(buildShowModel(content.models[i]));
            // Three indices make one triangle, so 36 indices count as 12.
            triangles[i] = model.meshes[0].indices.size() / 3;
            writeModel((partial / content.models[i]).string(), model);
        });
    }
    runAll(jobs, threads);

    std::ostringstream counts;
    for (std::size_t i = 0; i < content.models.size(); ++i) {
        counts << (i == 0 ? "" : ", ") << content.models[i] << " " << triangles[i];
    }
    progress.line(std::to_string(content.models.size()) + " models (triangles: " + counts.str() + ")");
    pack::writePack((partial / "assets.pack").string(), entries);
    progress.line("assets.pack with " + std::to_string(entries.size()) + " pictures");
    progress.line("house99.ogg, " + std::to_string(static_cast<int>(seconds)) + " s, " + musicSummary);
}

}  // namespace

void writeShowAssets(const fs::path& outDir, const ShowSettings& settings) {
    Progress progress(settings.progress);
    // Zero in the settings means one thread per core. hardware_concurrency may itself return 0
    // when it can't tell, hence the minimum of 1.
    const unsigned threads =
        settings.threads != 0 ? settings.threads : std::max(1u, std::thread::hardware_concurrency());

    // The choreography first: its errors are the author's, and nothing is written before it compiles.
    const Arrangement arrangement =
        parseArrangement(readText(settings.arrangement), settings.arrangement.string());
    // Choreography names are resolved against the arrangement's own folder, not the working
    // directory: show/a.txt naming b.txt reads show/b.txt.
    const fs::path folder = settings.arrangement.parent_path();
    const Timeline timeline =
        compileArrangement(arrangement, [&](const std::string& file) { return readText(folder / file); });
    std::optional<NoteList> notes;
    // Compiled here, ahead of the folder work, so that a mistake in the score also stops the run
    // before anything is written.
    if (!settings.score.empty()) {
        notes = compileScore(parseScore(readText(settings.score), settings.score.string()), arrangement);
    }

    const fs::path partial = outDir.string() + ".partial";
    // Clears what an interrupted run may have left, so that stale files can't end up in the new
    // folder.
    fs::remove_all(partial);
    fs::create_directories(partial);
    try {
        writeInto(partial, arrangement, timeline, notes, settings, threads, progress);
    } catch (...) {
        std::error_code ignored;
        // The error_code overload doesn't throw on a file system error, so a failed clean-up can't
        // replace the build's own exception.
        fs::remove_all(partial, ignored);
        throw;
    }

    // Only a complete folder replaces the old one.
    const fs::path previous = outDir.string() + ".previous";
    // A leftover folder of this name could make the rename below fail, so it goes first.
    fs::remove_all(previous);
    if (fs::exists(outDir)) {
        fs::rename(outDir, previous);
    }
    fs::rename(partial, outDir);
    fs::remove_all(previous);
}
