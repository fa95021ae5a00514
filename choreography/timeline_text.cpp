/*
 * Reads timeline text into tracks of keys in one pass over the lines, and writes tracks out as key
 * text or as track files. A key or repeat line acts on the track declared last, and a repeat is
 * expanded into plain keys on the spot, so a key after it is checked against the copies too. A
 * track's keys, keyLines and keySourceLines are parallel and must grow together, one entry per
 * key. The first fault throws at its line, and no timeline comes back.
 */
#include "timeline_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "device.h"
#include "show_clock.h"
#include "track_writer.h"

namespace {

using showclock::beatsPerBar;
using showclock::rowsPerBeat;
constexpr std::size_t maxFileName = 255;
constexpr std::size_t maxPath = 4095;

// The index is the number stored in sync_key::type. Reading and writing both go by this order, so
// moving a word changes what existing timelines compile to.
constexpr const char* interpolationNames[] = {"step", "linear", "smooth", "ramp"};

// The match is exact and minds case: "Linear" gives -1, which parseTimeline reports as unknown.
int parseInterpolation(std::string_view text) {
    for (int type = 0; type < 4; ++type) {
        if (text == interpolationNames[type]) {
            return type;
        }
    }
    return -1;
}

// Appends copies of the track's keys from `first` on, shifted by every, 2 every, ... for as long as the
// shifted keys stay before `until`; a copy that would end at or after `until` is cut there.
template <typename Fail>
void repeatPhrase(TimelineTrack& track, std::size_t first, std::int32_t every, std::int32_t until, int line,
                  Fail const& fail) {
    std::vector<sync_key>& keys = track.keys;
    // fail has to throw here: the code below calls phrase.back(), which needs at least one key.
    if (first == keys.size()) {
        fail("nothing to repeat: no key since the track's start or its last repeat");
    }
    // A copy, since push_back below may move the vector's storage while the phrase is still being
    // read.
    const std::vector<sync_key> phrase(keys.begin() + static_cast<std::ptrdiff_t>(first), keys.end());
    const std::vector<int> sources(track.keySourceLines.begin() + static_cast<std::ptrdiff_t>(first),
                                   track.keySourceLines.end());
    // In 64 bits because rows may be negative: from -2147483648 to 2147483647 the span does not
    // fit 32 bits.
    const std::int64_t span = std::int64_t{phrase.back().row} - phrase.front().row;
    // An equal period is refused too: keys at rows 0 and 12 repeated every 12 would put a second
    // key on row 12.
    if (every <= span) {
        fail("period of " + std::to_string(every) + " rows is not longer than the " + std::to_string(span) +
             " rows of the keys it repeats");
    }
    if (until <= phrase.back().row) {
        fail("end at row " + std::to_string(until) + " is not after the last key at row " +
             std::to_string(phrase.back().row));
    }
    // Counts the copies whose first key falls before until. Keys at rows 0, 3 and 48 with a period
    // of 64 and an end at 512 give (512 - 1 - 0) / 64 = 7 copies, starting at rows 64 to 448. The
    // check on until above keeps the count from going negative; a count of 0 is no error.
    const std::int64_t copies = (std::int64_t{until} - 1 - phrase.front().row) / every;
    // Takes the last copy as whole even if it will be cut, and runs before the first key is added.
    if (static_cast<std::uint64_t>(copies) * phrase.size() > maxRepeatedKeys) {
        fail("repeat makes more than " + std::to_string(maxRepeatedKeys) + " keys");
    }
    for (std::int64_t copy = 1; copy <= copies; ++copy) {
        for (std::size_t index = 0; index < phrase.size(); ++index) {
            sync_key key = phrase[index];
            const std::int64_t row = key.row + copy * every;
            // Rows rise within the phrase, so the rest of this copy lies past the end too. Only
            // the last copy can be cut, because each copy ends before the next begins.
            if (row >= until) {
                break;
            }
            key.row = static_cast<std::int32_t>(row);
            keys.push_back(key);
            track.keyLines.push_back(line);
            track.keySourceLines.push_back(sources[index]);
        }
    }
}

}  // namespace

// A plain row may be negative, the BAR:BEAT:ROW form may not. In that form, row is assigned only
// on success.
bool parseTimelinePosition(std::string_view text, std::int32_t& row) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return parseNumber(text, row);
    }
    const std::size_t second = text.find(':', colon + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    std::int64_t bar = 0;
    std::int64_t beat = 0;
    std::int64_t inBeat = 0;
    if (!parseNumber(text.substr(0, colon), bar) ||
        !parseNumber(text.substr(colon + 1, second - colon - 1), beat) ||
        !parseNumber(text.substr(second + 1), inBeat)) {
        return false;
    }
    if (bar < 0 || bar > std::numeric_limits<std::int32_t>::max() || beat < 0 || beat >= beatsPerBar ||
        inBeat < 0 || inBeat >= rowsPerBeat) {
        return false;
    }
    const std::int64_t total = showclock::rowOf(bar, beat, inBeat);
    // The limit on bar alone still lets totals past 32 bits through. At 64 rows a bar,
    // 33554431:3:15 is row 2147483647, the last that fits, and 33554432:0:0 is refused.
    if (total > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    row = static_cast<std::int32_t>(total);
    return true;
}
std::string formatTimelinePosition(std::int32_t row, bool barBeatRow) {
    // Rows before 0 keep the plain form, since parseTimelinePosition refuses a negative bar.
    if (!barBeatRow || row < 0) {
        return std::to_string(row);
    }
    const showclock::BarBeatRow position = showclock::barBeatRowOf(row);
    return std::to_string(position.bar) + ":" + std::to_string(position.beat) + ":" +
           std::to_string(position.row);
}

std::string formatTimelineValue(float value) {
    char text[32];
    // Without a precision, to_chars picks the shortest text that reads back exactly. It writes no
    // terminating null, so the length comes from written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

std::string_view timelineInterpolationName(int type) {
    return type >= 0 && type < 4 ? interpolationNames[type] : "";
}

Timeline parseTimeline(std::string_view text, const std::string& fileName) {
    return parseTimeline(text, fileName, {});
}

Timeline parseTimeline(
    std::string_view text, const std::string& fileName,
    const std::function<void(const std::string& track, const sync_key& key, int line)>& checkKey) {
    // Must come before the split: otherwise the mark would stick to the first word, and a "track"
    // there would not be recognised.
    text = withoutByteOrderMark(text);
    Timeline timeline;
    timeline.fileName = fileName;
    std::unordered_map<std::string, int> firstLine;
    // The first key of the current track that the next repeat copies.
    std::size_t phraseStart = 0;
    const std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int lineNumber = static_cast<int>(index) + 1;
        const std::string_view line = lines[index];
        // Without a '#', find gives npos and substr keeps the whole line. A '#' cuts even inside a
        // word: "cam#2" reads as "cam".
        const std::vector<std::string_view> words = splitWords(line.substr(0, line.find('#')));
        const auto fail = [&](const std::string& message) {
            throw TimelineError(fileName, lineNumber, message);
        };
        if (words.empty()) {
            continue;
        }
        if (words[0] == "track") {
            if (words.size() != 2) {
                fail("expected 'track NAME' with a one-word name");
            }
            const std::string name(words[1]);
            // emplace leaves an existing entry as it is, so previous still holds the line of the
            // first declaration.
            const auto [previous, inserted] = firstLine.emplace(name, lineNumber);
            if (!inserted) {
                fail("track '" + name + "' repeated (first at line " + std::to_string(previous->second) +
                     ")");
            }
            timeline.tracks.push_back({name, lineNumber, {}, {}, {}});
            // phraseStart indexes the current track's keys, so a value kept from the track before
            // would point at the wrong key.
            phraseStart = 0;
            continue;
        }
        if (words[0] == "repeat") {
            if (words.size() != 3) {
                fail("expected 'repeat EVERY UNTIL'");
            }
            if (timeline.tracks.empty()) {
                fail("repeat before the first 'track' line");
            }
            std::int32_t every = 0;
            std::int32_t until = 0;
            // The period is a length written as a position: 1:0:0 is row 64, hence 64 rows.
            if (!parseTimelinePosition(words[1], every) || every <= 0) {
                fail("bad period '" + std::string(words[1]) + "' (a positive row count or BAR:BEAT:ROW)");
            }
            if (!parseTimelinePosition(words[2], until)) {
                fail("bad end '" + std::string(words[2]) + "' (a 32-bit row, or BAR:BEAT:ROW)");
            }
            repeatPhrase(timeline.tracks.back(), phraseStart, every, until, lineNumber, fail);
            // The next repeat copies just the keys written after this one, so two repeat lines in
            // a row fail with nothing to repeat.
            phraseStart = timeline.tracks.back().keys.size();
            continue;
        }
        if (words.size() != 3) {
            fail("expected a key 'POSITION VALUE INTERPOLATION', 'track NAME' or 'repeat EVERY UNTIL'");
        }
        if (timeline.tracks.empty()) {
            fail("key before the first 'track' line");
        }
        sync_key key{};
        if (!parseTimelinePosition(words[0], key.row)) {
            fail("bad position '" + std::string(words[0]) +
                 "' (a 32-bit row, or BAR:BEAT:ROW with beat 0-3 and row 0-15)");
        }
        if (!parseNumber(words[1], key.value) || !std::isfinite(key.value)) {
            fail("bad value '" + std::string(words[1]) + "' (a finite decimal number)");
        }
        key.type = parseInterpolation(words[2]);
        if (key.type < 0) {
            fail("unknown interpolation '" + std::string(words[2]) + "' (step, linear, smooth or ramp)");
        }
        if (checkKey) {
            checkKey(timeline.tracks.back().name, key, lineNumber);
        }
        std::vector<sync_key>& keys = timeline.tracks.back().keys;
        // The previous key may be a repeat's copy: after rows 0, 3 and 48 repeated every 64 until
        // 512, the last key is at 496, so the next one must be at 497 or later.
        if (!keys.empty() && key.row <= keys.back().row) {
            fail("key at row " + std::to_string(key.row) + " is not after the previous key at row " +
                 std::to_string(keys.back().row));
        }
        keys.push_back(key);
        timeline.tracks.back().keyLines.push_back(lineNumber);
        timeline.tracks.back().keySourceLines.push_back(lineNumber);
    }
    return timeline;
}

std::string formatKeys(std::span<const sync_key> keys) {
    std::string text;
    for (const sync_key& key : keys) {
        const std::string_view name = timelineInterpolationName(key.type);
        text += std::to_string(key.row) + " " + formatTimelineValue(key.value) + " " +
                (name.empty() ? std::to_string(key.type) : std::string(name)) + "\n";
    }
    return text;
}

std::vector<std::string> trackFilePaths(const Timeline& timeline, const std::string& outBase) {
    std::vector<std::string> paths;
    for (const TimelineTrack& track : timeline.tracks) {
        // The player cuts paths to 4095 bytes, and cuts an over-long encoded name before that, so a path that
        // fits whole here is exactly the one the player will open.
        const std::string path = outBase + "_" + path_encode(track.name.c_str()) + ".track";
        const auto fail = [&](const std::string& what, std::size_t length, std::size_t limit) {
            throw TimelineError(timeline.fileName, track.line,
                                "track name '" + track.name + "' encodes to an over-long " + what + " (" +
                                    std::to_string(length) + " bytes, at most " + std::to_string(limit) +
                                    ")");
        };
        if (path.size() > maxPath) {
            fail("path", path.size(), maxPath);
        }
        // The file name is what follows the last slash: in "out/show_cam.track", 18 bytes with the
        // slash at index 3, it is 18 - 3 - 1 = 14 bytes.
        const std::size_t lastSlash = path.rfind('/');
        const std::size_t fileName =
            lastSlash == std::string::npos ? path.size() : path.size() - lastSlash - 1;
        if (fileName > maxFileName) {
            fail("file name", fileName, maxFileName);
        }
        paths.push_back(path);
    }
    return paths;
}

void compileTimeline(const Timeline& timeline, const std::string& outBase) {
    // One path per track, in track order, so a single index serves both lists below.
    const std::vector<std::string> paths = trackFilePaths(timeline, outBase);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        sync_write_track(paths[i], timeline.tracks[i].keys);
    }
}
