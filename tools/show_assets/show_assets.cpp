/*
 * Generates the show's files from their sources in one run. writeShowAssets resolves the target,
 * compiles the arrangement and any score, and hands writeInto to writeShowFolder as the step that
 * fills the partial folder. writeInto writes the tracks, runs music, pictures and models as jobs
 * of one pool, then writes the pack from the finished pictures. The jobs take no lock, since each
 * stores its result in a variable or element of its own.
 */
#include "show_assets.h"

#include <cstdio>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrangement_text.h"
#include "file_bytes.h"
#include "job_pool.h"
#include "pack_writer.h"
#include "scene_table.h"
#include "score_text.h"
#include "show_images.h"
#include "show_layout.h"
#include "show_models.h"
#include "show_music_files.h"
#include "show_tracks.h"

namespace {

namespace fs = std::filesystem;

// Every file of the show into `partial`.
void writeInto(const fs::path& partial, const Arrangement& arrangement, const Timeline& timeline,
               const MusicSource& music, unsigned threads, const BuildProgress& progress) {
    const SceneContent content = showContent(sceneTable());
    progress.line(writeShowTracks(partial, arrangement, timeline, content.tracks));

    // One pool for every file: the music and the large pictures take longest, so they start first.
    std::vector<std::function<void()>> jobs;
    // The music job leaves its line here instead of printing it, so the progress lines keep one
    // order whichever job ends first: tracks, models, pack, music.
    std::string musicLine;
    jobs.push_back([&] { musicLine = writeMusicFiles(partial, arrangement, music); });
    // Sized before the jobs exist: job i assigns to element i, so the vector must not grow while
    // they run, and the pack's order stays that of content.images.
    std::vector<pack::PackEntry> entries(content.images.size());
    for (std::size_t i = 0; i < content.images.size(); ++i) {
        // i is copied because the loop has moved on by the time the job runs; the locals taken by
        // reference outlive the pool's run.
        jobs.push_back([&, i] { entries[i] = {content.images[i].name, makeShowImage(content.images[i])}; });
    }
    std::vector<std::size_t> triangles(content.models.size());
    for (std::size_t i = 0; i < content.models.size(); ++i) {
        jobs.push_back([&, i] {
            triangles[i] = writeShowModel(content.models[i], (partial / content.models[i]).string());
        });
    }
    // What follows reads musicLine, entries and triangles, so it relies on the jobs being finished
    // here.
    runJobs(jobs, threads);

    std::ostringstream counts;
    for (std::size_t i = 0; i < content.models.size(); ++i) {
        counts << (i == 0 ? "" : ", ") << content.models[i] << " " << triangles[i];
    }
    progress.line(std::to_string(content.models.size()) + " models (triangles: " + counts.str() + ")");
    pack::writePack((partial / std::string(packFileName)).string(), entries);
    progress.line(std::string(packFileName) + " with " + std::to_string(entries.size()) + " pictures");
    progress.line(musicLine);
}

}  // namespace

std::vector<std::string> writeShowAssets(const fs::path& outDir, const ShowSettings& settings) {
    const ShowFolder target = showFolder(outDir);
    const BuildProgress progress(settings.progress);
    const unsigned threads = workerThreads(settings.threads);

    // The choreography first: its errors are the author's, and nothing is written before it compiles.
    const auto [arrangement, timeline] =
        compileArrangementFile(settings.arrangement.string(), arrangementRules(sceneTable()));
    // Both sides are equal when neither path is given or both are; exactly one given makes them
    // differ and passes.
    if (settings.score.empty() == settings.music.empty()) {
        throw std::invalid_argument("the music needs either a score or a music file, not both");
    }
    MusicSource music;
    music.copied = settings.music;
    music.tailSeconds = settings.musicTailSeconds;
    if (!settings.score.empty()) {
        // The notes are set for a score only, and writeMusicFiles chooses between synthesis and
        // copying by whether they are set.
        music.notes = compileScore(
            parseScore(bytes::readText(settings.score.string(), bytes::scoreLimit), settings.score.string()),
            arrangement);
    }
    return writeShowFolder(
        target,
        [&](const fs::path& partial) { writeInto(partial, arrangement, timeline, music, threads, progress); },
        progress);
}
