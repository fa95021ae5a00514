/*
 * Turns the text of an arrangement into sections laid end to end, then into one timeline for the
 * whole show. Parsing checks each line by itself and against the sections before it, and gives
 * every section its first row. Compiling relies on those rows: it reads each section's
 * choreography, checks its keys against the section's length and shifts them into place. The first
 * problem found ends the work with an exception, so no partial result is returned.
 */
#include "arrangement_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "file_bytes.h"
#include "show_layout.h"

namespace {

// The words of a line before its comment.
std::vector<std::string_view> words(std::string_view line) {
    // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a word cuts it
    // too: "room#2.timeline" becomes "room".
    return splitWords(line.substr(0, line.find('#')));
}

// The shortest text that reads back to the same code: 4 for 4.0, 4.5 for 4.5.
std::string shortest(float code) {
    char text[32];
    // to_chars writes no terminating zero, so the string's end comes from written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, code);
    return std::string(text, written.ptr);
}

std::string listOf(std::vector<float> codes) {
    std::sort(codes.begin(), codes.end());
    std::string list;
    for (const float code : codes) {
        list += (list.empty() ? "" : ", ") + shortest(code);
    }
    return list;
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
        // Only a two-word line is a music line; a four-word line that begins with "music" is a
        // section of that name.
        if (fields[0] == "music" && fields.size() == 2) {
            if (!arrangement.music.empty()) {
                throw TimelineError(fileName, line, "music again");
            }
            try {
                // Rethrown as TimelineError so that the message carries the file and line, which
                // the name check does not know.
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
        // Limiting one section's bars here also keeps the sum below small: at most 3840 + 3840
        // before it is checked.
        if (!parseNumber(fields[1], section.bars) || section.bars <= 0 || section.bars > maxShowBars) {
            throw TimelineError(fileName, line,
                                "bad length '" + std::string(fields[1]) + "' (a number of bars, 1 to " +
                                    std::to_string(maxShowBars) + ")");
        }
        // Infinity equals its own floor, so the whole-number test alone would let it through;
        // isfinite stops it. The end code is kept for the row after the last section, where it
        // marks the end of the show.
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
        // endRow is always a whole number of bars, so the division is exact. After an 8-bar
        // section, another of 8 bars starts at row 8 * rowsPerBar and has endBar 16.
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
    // Comments or a music line alone do not make a show; the error names the last line read.
    if (arrangement.sections.empty()) {
        throw TimelineError(fileName, line, "no sections");
    }
    return arrangement;
}

CompiledArrangement compileArrangementFile(const std::string& path, const ArrangementRules& rules) {
    Arrangement arrangement = parseArrangement(bytes::readText(path, bytes::arrangementLimit), path);
    // For a path without a folder this is empty, and the choreography names are then relative to
    // the working directory.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    Timeline timeline = compileArrangement(
        arrangement,
        [&](const std::string& file) {
            return bytes::readText((folder / file).string(), bytes::timelineLimit);
        },
        rules);
    // The arrangement is moved only now, after compileArrangement has finished reading it.
    return {std::move(arrangement), std::move(timeline)};
}

Timeline compileArrangement(const Arrangement& arrangement,
                            const std::function<std::string(const std::string& file)>& readFile,
                            const ArrangementRules& rules) {
    Timeline show{arrangement.fileName, {}};
    std::map<std::string, std::size_t> byName;
    // Finds a track by name or appends it, keeping the line of its first mention. The map holds
    // indices because a growing vector moves its tracks; for the same reason a returned reference
    // must not be used after a call that adds another track.
    const auto trackOf = [&](const std::string& name, int line) -> TimelineTrack& {
        auto found = byName.find(name);
        if (found == byName.end()) {
            found = byName.emplace(name, show.tracks.size()).first;
            show.tracks.push_back({name, line, {}, {}, {}});
        }
        return show.tracks[found->second];
    };
    // Makes the scene track before any other, so it is the first in the show's timeline.
    trackOf(showclock::sceneTrackName, 0);
    for (const ArrangementSection& section : arrangement.sections) {
        if (!rules.sceneCodes.empty() && std::find(rules.sceneCodes.begin(), rules.sceneCodes.end(),
                                                   section.code) == rules.sceneCodes.end()) {
            throw TimelineError(arrangement.fileName, section.line,
                                "section " + section.name + ": scene code " + shortest(section.code) +
                                    " is no scene's (" + listOf(rules.sceneCodes) + ")");
        }
        // The key goes in before the choreography is looked at, so a section marked "-" still
        // switches the scene. A step key holds its value until the next one.
        trackOf(showclock::sceneTrackName, section.line)
            .keys.push_back({section.firstRow, section.code, KEY_STEP});
        if (section.choreography == "-") {
            continue;
        }
        const int length = section.bars * rowsPerBar;
        const auto outside = [&](const std::string& track, const sync_key& key, int line) {
            return TimelineError(section.choreography, line,
                                 "track " + track + ": key at row " + std::to_string(key.row) +
                                     " lies outside its " + std::to_string(section.bars) + "-bar section " +
                                     section.name + " (rows 0 to " + std::to_string(length - 1) + ")");
        };
        // The callback checks keys while parseTimeline still knows their own lines. A file named
        // by two sections is read and checked for each, against that section's length.
        const Timeline moves = parseTimeline(readFile(section.choreography), section.choreography,
                                             [&](const std::string& track, const sync_key& key, int line) {
                                                 if (key.row < 0 || key.row >= length) {
                                                     throw outside(track, key, line);
                                                 }
                                             });
        for (const TimelineTrack& track : moves.tracks) {
            // The scene track is let past this test, even when the rules do not list it, so that
            // it gets the more exact error below.
            if (!rules.tracks.empty() && track.name != showclock::sceneTrackName &&
                std::find(rules.tracks.begin(), rules.tracks.end(), track.name) == rules.tracks.end()) {
                throw TimelineError(section.choreography, track.line,
                                    "unknown track " + track.name + ": no scene reads it");
            }
            if (track.name == showclock::sceneTrackName) {
                throw TimelineError(section.choreography, track.line,
                                    std::string("the arrangement keys \"") + showclock::sceneTrackName +
                                        "\"; a choreography must not");
            }
            TimelineTrack& target = trackOf(track.name, track.line);
            for (std::size_t i = 0; i < track.keys.size(); ++i) {
                const sync_key& key = track.keys[i];
                // A key a repeat made is the repeat line's.
                if (key.row < 0 || key.row >= length) {
                    throw outside(track.name, key,
                                  i < track.keyLines.size() ? track.keyLines[i] : track.line);
                }
                // Sections follow one another without overlap and are visited in order, so
                // appending keeps the rows of different sections ascending. A key at row 0 of a
                // section lands on its firstRow, the row of its scene key.
                target.keys.push_back({key.row + section.firstRow, key.value, key.type});
            }
        }
    }
    // Two 8-bar sections give scene keys at rows 0 and 8 * rowsPerBar, and this end key at 16 *
    // rowsPerBar, the first row that belongs to no section.
    trackOf(showclock::sceneTrackName, 0)
        .keys.push_back({arrangement.endRow, showclock::endSceneCode, KEY_STEP});
    return show;
}
