#include "arrangement_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "file_bytes.h"
#include "show_layout.h"

namespace {

// The words of a line before its comment.
std::vector<std::string_view> words(std::string_view line) {
    return splitWords(line.substr(0, line.find('#')));
}

}  // namespace

Arrangement parseArrangement(std::string_view text, const std::string& fileName) {
    text = withoutByteOrderMark(text);
    Arrangement arrangement{fileName, {}, 0, {}};
    const std::vector<std::string_view> lines = splitLines(text);
    int line = 0;
    for (const std::string_view content : lines) {
        ++line;
        const auto fields = words(content);
        if (fields.empty()) {
            continue;
        }
        if (fields[0] == "music" && fields.size() == 2) {
            if (!arrangement.music.empty()) {
                throw TimelineError(fileName, line, "music again");
            }
            try {
                checkMusicFileName(std::string(fields[1]));
            } catch (const std::invalid_argument& error) {
                throw TimelineError(fileName, line, error.what());
            }
            arrangement.music = fields[1];
            continue;
        }
        if (fields.size() != 4) {
            throw TimelineError(fileName, line, "expected NAME BARS SCENE CHOREOGRAPHY or music FILE.ogg");
        }
        ArrangementSection section;
        section.name = fields[0];
        section.line = line;
        section.choreography = fields[3];
        if (!parseNumber(fields[1], section.bars) || section.bars <= 0 || section.bars > maxShowBars) {
            throw TimelineError(fileName, line,
                                "bad length '" + std::string(fields[1]) + "' (a number of bars, 1 to " +
                                    std::to_string(maxShowBars) + ")");
        }
        if (!parseNumber(fields[2], section.code) || !std::isfinite(section.code) ||
            section.code != std::floor(section.code) || section.code == showclock::endSceneCode) {
            throw TimelineError(fileName, line,
                                "bad scene code '" + std::string(fields[2]) + "' (a whole number, not -1)");
        }
        for (const auto& other : arrangement.sections) {
            if (other.name == section.name) {
                throw TimelineError(
                    fileName, line,
                    "section " + section.name + " again (first at line " + std::to_string(other.line) + ")");
            }
        }
        section.firstRow = arrangement.endRow;
        const int endBar = section.firstRow / rowsPerBar + section.bars;
        if (endBar > maxShowBars) {
            throw TimelineError(fileName, line,
                                "section " + section.name + " ends the show at bar " +
                                    std::to_string(endBar) + ", past the " + std::to_string(maxShowBars) +
                                    " bars (two hours) a show may last");
        }
        arrangement.endRow = endBar * rowsPerBar;
        arrangement.sections.push_back(section);
    }
    if (arrangement.sections.empty()) {
        throw TimelineError(fileName, line, "no sections");
    }
    return arrangement;
}

CompiledArrangement compileArrangementFile(const std::string& path) {
    Arrangement arrangement = parseArrangement(bytes::readText(path), path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    Timeline timeline = compileArrangement(
        arrangement, [&](const std::string& file) { return bytes::readText((folder / file).string()); });
    return {std::move(arrangement), std::move(timeline)};
}

Timeline compileArrangement(const Arrangement& arrangement,
                            const std::function<std::string(const std::string& file)>& readFile) {
    Timeline show{arrangement.fileName, {}};
    std::map<std::string, std::size_t> byName;
    const auto trackOf = [&](const std::string& name, int line) -> TimelineTrack& {
        auto found = byName.find(name);
        if (found == byName.end()) {
            found = byName.emplace(name, show.tracks.size()).first;
            show.tracks.push_back({name, line, {}, {}});
        }
        return show.tracks[found->second];
    };
    trackOf(showclock::sceneTrackName, 0);
    for (const ArrangementSection& section : arrangement.sections) {
        trackOf(showclock::sceneTrackName, section.line)
            .keys.push_back({section.firstRow, section.code, KEY_STEP});
        if (section.choreography == "-") {
            continue;
        }
        const Timeline moves = parseTimeline(readFile(section.choreography), section.choreography);
        const int length = section.bars * rowsPerBar;
        for (const TimelineTrack& track : moves.tracks) {
            if (track.name == showclock::sceneTrackName) {
                throw TimelineError(section.choreography, track.line,
                                    std::string("the arrangement keys \"") + showclock::sceneTrackName +
                                        "\"; a choreography must not");
            }
            TimelineTrack& target = trackOf(track.name, track.line);
            for (std::size_t i = 0; i < track.keys.size(); ++i) {
                const sync_key& key = track.keys[i];
                if (key.row < 0 || key.row >= length) {
                    throw TimelineError(
                        section.choreography, i < track.keyLines.size() ? track.keyLines[i] : track.line,
                        "track " + track.name + ": key at row " + std::to_string(key.row) +
                            " lies outside its " + std::to_string(section.bars) + "-bar section " +
                            section.name + " (rows 0 to " + std::to_string(length - 1) + ")");
                }
                target.keys.push_back({key.row + section.firstRow, key.value, key.type});
            }
        }
    }
    trackOf(showclock::sceneTrackName, 0)
        .keys.push_back({arrangement.endRow, showclock::endSceneCode, KEY_STEP});
    return show;
}
