/*
 * Answers questions about rows and keys from a kept arrangement and a map of parsed timelines.
 * keep fills both; the queries find a section, then its track by file and name, and convert
 * between the show's rows and the section's by its firstRow. A file that could not be read or
 * parsed is absent from the map, so its lookups give null, just as for a track the file does not
 * key. Pointers to sections and tracks point into this state and hold only until the next keep.
 */
#include "show_sources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "file_bytes.h"
#include "show_clock.h"

namespace {

std::int64_t endOf(const ArrangementSection& section) {
    // The first row past the section. The cast widens bars before the multiplication, so the
    // product is computed in 64 bits.
    return section.firstRow + std::int64_t(section.bars) * showclock::rowsPerBar;
}

}  // namespace

void ShowSources::keep(const Arrangement& compiled, const std::string& arrangementFile) {
    arrangement = compiled;
    folder = std::filesystem::path(arrangementFile).parent_path().string();
    timelines.clear();
    for (const ArrangementSection& section : arrangement.sections) {
        // Several sections can name the same file; once it is in the map it is not parsed again.
        if (section.choreography == "-" || timelines.count(section.choreography) != 0) {
            continue;
        }
        const std::string path = pathOf(section);
        try {
            timelines.emplace(section.choreography,
                              parseTimeline(bytes::readText(path, bytes::timelineLimit), path));
        } catch (const std::exception&) {
            // Saved again since the reload read it: the next reload keeps it.
        }
    }
}

const ArrangementSection* ShowSources::sectionAt(std::int64_t row) const {
    for (const ArrangementSection& section : arrangement.sections) {
        // The end is exclusive, so when one section ends on the row where the next starts, that
        // row belongs to the next.
        if (row >= section.firstRow && row < endOf(section)) {
            return &section;
        }
    }
    return nullptr;
}

std::string ShowSources::pathOf(const ArrangementSection& section) const {
    if (section.choreography == "-") {
        return {};
    }
    return (std::filesystem::path(folder) / section.choreography).string();
}

const TimelineTrack* ShowSources::track(const std::string& file, const std::string& name) const {
    const auto found = timelines.find(file);
    if (found == timelines.end()) {
        return nullptr;
    }
    for (const TimelineTrack& keyed : found->second.tracks) {
        if (keyed.name == name) {
            return &keyed;
        }
    }
    return nullptr;
}

std::string ShowSources::keyInForce(const std::string& name, std::int64_t row) const {
    const ArrangementSection* section = sectionAt(row);
    if (section == nullptr) {
        return {};
    }
    if (section->choreography == "-") {
        return section->name + " has no timeline";
    }
    const TimelineTrack* keyed = track(section->choreography, name);
    if (keyed == nullptr) {
        return section->choreography + " does not key it";
    }
    const std::int64_t inSection = row - section->firstRow;
    // This needs the keys sorted by row and finds the first one past inSection; the key in force
    // is the one before it. In a section starting at 64, show row 70 is row 6: with keys at 0, 4
    // and 8 the search stops at 8 and index is 1, the key at 4.
    const auto after = std::upper_bound(keyed->keys.begin(), keyed->keys.end(), inSection,
                                        [](std::int64_t at, const sync_key& key) { return at < key.row; });
    if (after == keyed->keys.begin()) {
        return section->choreography + ":" + std::to_string(keyed->line) + " before its first key";
    }
    const std::size_t index = std::size_t(after - keyed->keys.begin()) - 1;
    const int written = keyed->keySourceLines[index];
    std::string text = section->choreography + ":" + std::to_string(written);
    if (keyed->keyLines[index] != written) {
        text += " repeated by line " + std::to_string(keyed->keyLines[index]);
    }
    return text;
}

std::vector<sync_key> ShowSources::keysBetween(const std::string& name, double from, double to) const {
    std::vector<sync_key> keys;
    for (const ArrangementSection& section : arrangement.sections) {
        const std::int64_t end = endOf(section);
        if (end < from || section.firstRow > to || section.choreography == "-") {
            continue;
        }
        if (const TimelineTrack* keyed = track(section.choreography, name)) {
            // key is a copy, so shifting it leaves the kept timeline alone: row 16 of a section
            // starting at 128 becomes 144. Keys at or past the section's end are dropped, while
            // those of a chosen section that lie outside [from, to] are still returned.
            for (sync_key key : keyed->keys) {
                key.row += section.firstRow;
                if (key.row < end) {
                    keys.push_back(key);
                }
            }
        }
    }
    return keys;
}

std::optional<sync_key> ShowSources::keyNear(const ArrangementSection& section, const std::string& name,
                                             int row, int within) const {
    std::optional<sync_key> nearest;
    if (const TimelineTrack* keyed = track(section.choreography, name)) {
        for (const sync_key& key : keyed->keys) {
            const int distance = std::abs(key.row - row);
            // Strictly nearer, so on a tie the first in the list stays: for row 6 with keys at 4
            // and 8 and within 2, both are 2 away and the key at 4 is returned.
            if (distance <= within && (!nearest || distance < std::abs(nearest->row - row))) {
                nearest = key;
            }
        }
    }
    return nearest;
}
