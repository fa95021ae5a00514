/*
 * Completes a copy of the timeline with the tracks the scenes read but it lacks, then compiles
 * that copy into the folder.
 */
#include "show_tracks.h"

#include <algorithm>

#include "show_layout.h"

std::string writeShowTracks(const std::filesystem::path& folder, const Arrangement& arrangement,
                            const Timeline& timeline, const std::vector<std::string>& tracksRead) {
    Timeline tracks = timeline;
    for (const std::string& name : tracksRead) {
        // Searches the growing copy, so a name that stands twice in tracksRead is added once.
        if (std::none_of(tracks.tracks.begin(), tracks.tracks.end(),
                         [&](auto const& t) { return t.name == name; })) {
            tracks.tracks.push_back({name, 0, {}, {}, {}});
        }
    }
    compileTimeline(tracks, (folder / std::string(trackBaseName)).string());
    return std::to_string(tracks.tracks.size()) + " track files, " +
           std::to_string(arrangement.sections.size()) + " sections, " +
           std::to_string(arrangement.endRow / rowsPerBar) + " bars";
}
