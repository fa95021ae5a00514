#include "asset_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>

#include "dds_writer.h"
#include "device.h"
#include "export_music.h"
#include "file_bytes.h"
#include "file_error.h"
#include "model_loader.h"
#include "ogg_reader.h"
#include "packfile.h"
#include "show_clock.h"
#include "show_layout.h"
#include "textureformat.h"
#include "track_writer.h"

namespace {

// Each declared name once, with the names of the scenes that read it, in table order.
class Readers {
  public:
    void add(std::string const& name, std::string_view scene) {
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](auto const& entry) { return entry.first == name; });
        if (found == entries.end()) {
            entries.push_back({name, std::string(scene)});
        } else {
            found->second += ", " + std::string(scene);
        }
    }
    std::vector<std::pair<std::string, std::string>> entries;  // name, then the scenes that read it
};

// The bytes of `name` that the pack can give: up to the next entry's start, its stored size or the end of the
// file, whichever comes first.
std::uint64_t entryLength(pack::Packfile const& pack, std::string const& name) {
    const std::uint64_t start = pack.getChunks().at(name).offset;
    std::uint64_t end = pack.getSize() - pack.getDataOffset();
    for (auto const& [other, chunk] : pack.getChunks()) {
        if (chunk.offset > start) {
            end = std::min<std::uint64_t>(end, chunk.offset);
        }
    }
    return std::min(end - start, pack.getBytesAvailable(name, false));
}

std::string checkEntry(pack::Packfile const& pack, PackImage const& image) {
    if (pack.getChunks().count(image.name) == 0) {
        return "missing pack entry " + image.name;
    }
    const std::string problem =
        pack::ddsDxt1Problem(pack.getFile(image.name, false), entryLength(pack, image.name), image.width,
                             image.height, rendo::dxt1ImageSize(image.width, image.height));
    return problem.empty() ? problem : "pack entry " + image.name + " " + problem;
}

// Where the show's pictures end by its "scene" track file under root (export_music.h); a missing or
// unreadable track ends them at 0, and is a problem of its own. Opened as the player opens track files, so
// that a FIFO or a device in its place cannot hold the check.
double showEnd(std::filesystem::path const& root, ShowLayout const& layout) {
    const std::string file = sync_track_path(layout.trackBase().c_str(), showclock::sceneTrackName);
    std::FILE* stream = bytes::openRegularFile((root / file).c_str(), bytes::trackFileLimit);
    if (stream == nullptr) {
        return 0.0;
    }
    sync_track track{nullptr, nullptr, 0};
    const int read = sync_read_keys(stream, &track.keys, &track.num_keys);
    std::fclose(stream);
    const double end = read != 0 ? showEndTime(track) : 0.0;
    std::free(track.keys);
    return end;
}

}  // namespace

std::vector<std::string> checkAssets(std::filesystem::path const& root, std::span<const SceneRow> table) {
    Readers models;
    Readers tracks;
    Readers images;
    std::map<std::string, PackImage> declared;  // the first declaration of each entry
    tracks.add(showclock::sceneTrackName, "the timeline");
    for (SceneRow const& row : table) {
        const SceneContent content = row.content();
        for (auto const& model : content.models) {
            models.add(model, row.name);
        }
        for (auto const& image : content.images) {
            images.add(image.name, row.name);
            declared.emplace(image.name, image);
        }
        for (auto const& track : content.tracks) {
            tracks.add(track, row.name);
        }
    }

    std::vector<std::string> problems;
    const auto report = [&](std::string const& file, std::string const& problem, std::string const& readers) {
        problems.push_back(file + ": " + problem + (readers.empty() ? "" : " (" + readers + ")"));
    };
    const auto exists = [&](std::string const& file) {
        std::error_code error;
        return std::filesystem::is_regular_file(root / file, error);
    };

    // Named as the player names them from the show's folder; looked for under root.
    ShowLayout layout;
    bool musicNamed = true;
    try {
        // Read as the player reads it: whatever it would refuse (a FIFO, a link to a device) is refused here.
        layout.musicFile = readShowManifest((root / layout.manifest()).string(), layout.manifest());
    } catch (const std::exception& error) {
        // The manifest's own line says what is wrong; which music is missing is then unknown.
        problems.push_back(error.what());
        musicNamed = false;
    }
    const std::string packFile = layout.pack();

    // Each file is opened with the reader the player uses, so that "complete" means the player takes it.
    const auto unreadable = [](const std::exception& error) {
        return "cannot be read: " + bytes::describeError(error);
    };
    for (auto const& [model, readers] : models.entries) {
        const std::string file = layout.model(model);
        if (!exists(file)) {
            report(file, "missing model", readers);
            continue;
        }
        // The player's whole loader but the upload: what it refuses, the player refuses, for the same reason.
        try {
            readModel((root / file).string(), false, nullptr);
        } catch (const std::exception& error) {
            report(file, unreadable(error), readers);
        }
    }

    try {
        const pack::Packfile pack((root / packFile).string());
        for (auto const& [name, readers] : images.entries) {
            const std::string problem = checkEntry(pack, declared.at(name));
            if (!problem.empty()) {
                report(packFile, problem, readers);
            }
        }
    } catch (const std::exception& error) {
        report(packFile, "cannot read the pack: " + bytes::describeError(error), "");
    }

    for (auto const& [track, readers] : tracks.entries) {
        // sync_track_path returns a static buffer: copy it before the next call.
        const std::string file = sync_track_path(layout.trackBase().c_str(), track.c_str());
        // Something there that is no regular file (a FIFO, a link to a device) is read below and refused as
        // the player refuses it, rather than passed as missing.
        std::error_code absent;
        if (!std::filesystem::exists(root / file, absent)) {
            report(file, "missing track file of \"" + track + "\"", readers);
            continue;
        }
        // The player makes the best of a damaged track file, with fewer keys than its author wrote.
        try {
            const std::string problem =
                sync_track_file_problem(bytes::readFile((root / file).string(), bytes::trackFileLimit));
            if (!problem.empty()) {
                report(file, "damaged track file of \"" + track + "\": " + problem, readers);
            }
        } catch (const std::exception& error) {
            report(file, unreadable(error), readers);
        }
    }

    if (musicNamed && !exists(layout.music())) {
        report(layout.music(), "missing music", "");
    } else if (musicNamed) {
        try {
            const DecodedAudio music = readOggVorbis((root / layout.music()).string());
            // Held to the export's rules too, against the show's end as its own "scene" track gives it.
            for (const std::string& problem :
                 exportMusicProblems(layout.music(), music, showEnd(root, layout))) {
                problems.push_back(problem);
            }
        } catch (const MusicLayoutChanges& error) {
            // Readable, and the live player plays it; the export refuses it.
            report(layout.music(), error.change(), "");
        } catch (const std::exception& error) {
            report(layout.music(), unreadable(error), "");
        }
    }
    return problems;
}
