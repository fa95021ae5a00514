#include "show_assets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "arrangement_text.h"
#include "content_hash.h"
#include "file_bytes.h"
#include "model_writer.h"
#include "pack_writer.h"
#include "scene_table.h"
#include "score_text.h"
#include "show_images.h"
#include "show_layout.h"
#include "show_models.h"
#include "show_music.h"
#include "timeline_text.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    return bytes::readText(path.string());
}

// Runs every job on `threads` workers; the first failure is rethrown once all have stopped.
void runAll(const std::vector<std::function<void()>>& jobs, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        for (std::size_t job = next++; job < jobs.size(); job = next++) {
            try {
                jobs[job]();
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
                next = jobs.size();
            }
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < std::min<std::size_t>(threads, jobs.size()); ++i) {
        workers.emplace_back(work);
    }
    work();
    for (auto& worker : workers) {
        worker.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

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

    // A line that is news to the author, not progress: no time.
    void note(const std::string& text) {
        if (out != nullptr) {
            std::fprintf(out, "show assets: %s\n", text.c_str());
        }
    }

  private:
    std::FILE* out;
    std::chrono::steady_clock::time_point start;
};

// The build's stamp tells its own files from an author's: one line per file it wrote, the 16 hex digits of
// the file's 64-bit FNV-1a hash, a space and the file's name. A file is the build's while its name is listed
// with its hash; one that an author changed, or added, is not.
std::string fileHash(const fs::path& file) {
    return bytes::contentHash(bytes::readFile(file.string()));
}

std::vector<std::string> regularFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != showAssetsStamp) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void writeStamp(const fs::path& folder, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += fileHash(folder / name) + " " + name + "\n";
    }
    bytes::writeFile((folder / showAssetsStamp).string(),
                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Name to hash; empty when the folder has no stamp (then nothing in it is the build's).
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::map<std::string, std::string> readStamp(const fs::path& folder) {
    std::map<std::string, std::string> stamp;
    if (!fs::exists(folder / showAssetsStamp)) {
        return stamp;
    }
    std::istringstream lines(readText(folder / showAssetsStamp));
    std::string hash;
    std::string name;
    while (lines >> hash && std::getline(lines >> std::ws, name)) {
        // The build only ever writes plain names into its own folder; any other line was not its own, and
        // acting on it could replace or remove a file elsewhere.
        if (isPlainFileName(name)) {
            stamp[name] = hash;
        }
    }
    return stamp;
}

// Everything in `outDir` that the build did not write (or that was changed since), by name, sorted.
std::vector<std::string> filesOfOthers(const fs::path& outDir) {
    const std::map<std::string, std::string> stamp = readStamp(outDir);
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(outDir)) {
        const std::string name = entry.path().filename().string();
        if (name == showAssetsStamp) {
            continue;
        }
        const auto listed = stamp.find(name);
        if (!entry.is_regular_file() || listed == stamp.end() || listed->second != fileHash(entry.path())) {
            others.push_back(name);
        }
    }
    std::sort(others.begin(), others.end());
    return others;
}

// Every file of the show into `partial`.
void writeInto(const fs::path& partial, const Arrangement& arrangement, const Timeline& timeline,
               const std::optional<NoteList>& notes, const ShowSettings& settings, unsigned threads,
               Progress& progress) {
    const SceneContent content = showContent(sceneTable());
    // Tracks the scenes read but no section keys still get a file, so the folder is complete.
    Timeline tracks = timeline;
    for (const std::string& name : content.tracks) {
        if (std::none_of(tracks.tracks.begin(), tracks.tracks.end(),
                         [&](auto const& t) { return t.name == name; })) {
            tracks.tracks.push_back({name, 0, {}, {}, {}});
        }
    }
    compileTimeline(tracks, (partial / std::string(trackBaseName)).string());
    progress.line(std::to_string(tracks.tracks.size()) + " track files, " +
                  std::to_string(arrangement.sections.size()) + " sections, " +
                  std::to_string(arrangement.endRow / rowsPerBar) + " bars");

    // One pool for every file: the music and the large pictures take longest, so they start first.
    std::vector<std::function<void()>> jobs;
    const double seconds = showclock::rowToTime(arrangement.endRow) + settings.musicTailSeconds;
    const std::string musicFile =
        arrangement.music.empty() ? std::string(defaultMusicFileName) : arrangement.music;
    const fs::path musicPath = partial / musicFile;
    std::string musicSummary = "copied from " + settings.music.string();
    jobs.push_back([&] {
        if (!notes) {
            bytes::writeFile(musicPath.string(), bytes::readFile(settings.music.string()));
            return;
        }
        const synth::Loudness measured = writeShowMusic(*notes, seconds, musicPath.string());
        char summary[128];
        std::snprintf(summary, sizeof summary, "%.1f LUFS, true peak %.1f dBTP", measured.integratedLufs,
                      measured.truePeakDb);
        musicSummary = summary;
    });
    if (!arrangement.music.empty()) {
        const std::string manifest = showManifestText(arrangement.music);
        bytes::writeFile((partial / std::string(manifestFileName)).string(),
                         {reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()});
    }
    std::vector<pack::PackEntry> entries(content.images.size());
    for (std::size_t i = 0; i < content.images.size(); ++i) {
        jobs.push_back([&, i] { entries[i] = {content.images[i].name, makeShowImage(content.images[i])}; });
    }
    std::vector<std::size_t> triangles(content.models.size());
    for (std::size_t i = 0; i < content.models.size(); ++i) {
        jobs.push_back([&, i] {
            ModelDescription model;
            // Written double-sided (the default), closed or not: at a closed model's silhouettes a back
            // face's depth can round to that of the front face before it, or nearer, and there it is what the
            // picture shows, so culling would change scattered pixels in about a quarter of the frames.
            model.meshes.push_back(buildShowModel(content.models[i]));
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
    pack::writePack((partial / std::string(packFileName)).string(), entries);
    progress.line(std::string(packFileName) + " with " + std::to_string(entries.size()) + " pictures");
    progress.line(musicFile + (notes ? ", " + std::to_string(static_cast<int>(seconds)) + " s" : "") + ", " +
                  musicSummary);
}

}  // namespace

std::vector<std::string> writeShowAssets(const fs::path& outDirAsGiven, const ShowSettings& settings) {
    // The folder itself, whatever way it was named: "show/assets/" would otherwise put the partial folder
    // inside the old one, and a link to a folder would be replaced by a folder of its own.
    const auto withoutTrailingSlash = [](fs::path path) {
        return path.has_filename() ? path : path.parent_path();
    };
    const fs::path named = withoutTrailingSlash(outDirAsGiven);
    const fs::path outDir = withoutTrailingSlash(fs::weakly_canonical(named));
    if (fs::exists(outDir) && !fs::is_directory(outDir)) {
        throw std::runtime_error("cannot write the show into " + named.string() +
                                 ": it is a file, not a folder");
    }
    Progress progress(settings.progress);
    const unsigned threads =
        settings.threads != 0 ? settings.threads : std::max(1u, std::thread::hardware_concurrency());

    // The choreography first: its errors are the author's, and nothing is written before it compiles.
    const auto [arrangement, timeline] =
        compileArrangementFile(settings.arrangement.string(), arrangementRules(sceneTable()));
    if (settings.score.empty() == settings.music.empty()) {
        throw std::invalid_argument("the music needs either a score or a music file, not both");
    }
    std::optional<NoteList> notes;
    if (!settings.score.empty()) {
        notes = compileScore(parseScore(readText(settings.score), settings.score.string()), arrangement);
    }

    const fs::path partial = outDir.string() + ".partial";
    fs::remove_all(partial);
    fs::create_directories(partial);
    try {
        writeInto(partial, arrangement, timeline, notes, settings, threads, progress);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        throw;
    }

    const std::vector<std::string> made = regularFiles(partial);
    const std::vector<std::string> others =
        fs::exists(outDir) ? filesOfOthers(outDir) : std::vector<std::string>{};
    if (others.empty()) {
        // Only a complete folder replaces the old one.
        writeStamp(partial, made);
        const fs::path previous = outDir.string() + ".previous";
        fs::remove_all(previous);
        if (fs::exists(outDir)) {
            fs::rename(outDir, previous);
        }
        fs::rename(partial, outDir);
        fs::remove_all(previous);
        return {};
    }

    // An author's files stay where they are, whatever their names: the build replaces only its own files,
    // each renamed into place, and removes those of its own that it no longer makes.
    for (const std::string& name : others) {
        progress.note((named / name).string() + ": not written by the build, left as it is");
    }
    if (!fs::exists(outDir / showAssetsStamp)) {
        // A folder written before builds kept a stamp looks like an author's too.
        progress.note(named.string() + " holds no " + showAssetsStamp +
                      ": if the build wrote it, remove it to let the build write it anew");
    }
    const auto isOthers = [&](const std::string& name) {
        return std::binary_search(others.begin(), others.end(), name);
    };
    std::vector<std::string> placed;
    for (const std::string& name : made) {
        if (!isOthers(name)) {
            fs::rename(partial / name, outDir / name);
            placed.push_back(name);
        }
    }
    for (const auto& [name, hash] : readStamp(outDir)) {
        if (!isOthers(name) && !std::binary_search(placed.begin(), placed.end(), name)) {
            fs::remove(outDir / name);
        }
    }
    writeStamp(outDir, placed);
    fs::remove_all(partial);
    return others;
}
