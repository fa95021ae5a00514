// libFuzzer target: arbitrary bytes as timeline text. What parses keeps its rows strictly increasing with
// a line and a source line for every key, and the keys written back as text read back as the same keys.
// Every key edit of the player on the first keys of each track either is refused at a line or gives text
// that parses: an edit that reads back as other keys than it meant is a fault.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "timeline_edit.h"
#include "timeline_text.h"

namespace {

void check(bool condition, const char* what) {
    fuzzCheck(condition, "timeline", what);
}

// The edit's text parses; a refusal is fine unless the edit misread its own result.
void checkEdit(const std::function<TimelineEdit()>& edit) {
    try {
        const TimelineEdit made = edit();
        parseTimeline(made.text, "edited.timeline");
    } catch (const TimelineError& error) {
        check(std::string_view(error.what()).find("instead of the keys intended") == std::string_view::npos,
              "an edit that reads back as other keys");
    }
}

void checkEdits(std::string_view text, const TimelineTrack& track) {
    const std::string file = "fuzz.timeline";
    for (std::size_t i = 0; i < track.keys.size() && i < 3; ++i) {
        const sync_key key = track.keys[i];
        // Neighbouring rows that stay inside 32 bits, as the player's own edits do.
        const int later = key.row < std::numeric_limits<int>::max() ? key.row + 1 : key.row - 1;
        const int earlier = key.row > std::numeric_limits<int>::min() + 17 ? key.row - 17 : later;
        checkEdit([&] { return deleteKey(text, file, track.name, key.row); });
        checkEdit([&] { return moveKey(text, file, track.name, key.row, later); });
        checkEdit([&] { return moveKey(text, file, track.name, key.row, earlier); });
        checkEdit([&] { return setKeyValue(text, file, track.name, key.row, key.value + 0.25f); });
        checkEdit([&] { return setKeyInterpolation(text, file, track.name, key.row, (key.type + 1) % 4); });
        checkEdit([&] { return insertKey(text, file, track.name, sync_key{later, 1.5f, 1}); });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Timeline timeline;
    try {
        timeline = parseTimeline(text, "fuzz.timeline");
    } catch (const TimelineError&) {
        return 0;
    }
    for (const TimelineTrack& track : timeline.tracks) {
        checkEdits(text, track);
        check(track.keyLines.size() == track.keys.size(), "a key without its line");
        check(track.keySourceLines.size() == track.keys.size(), "a key without its source line");
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            check(track.keySourceLines[i] <= track.keyLines[i], "a key copied from a line after its repeat");
        }
        for (std::size_t i = 1; i < track.keys.size(); ++i) {
            check(track.keys[i - 1].row < track.keys[i].row, "rows not strictly increasing");
        }
        for (const int line : track.keyLines) {
            check(line >= track.line, "a key's line before its track's");
        }
        const Timeline again = parseTimeline("track t\n" + formatKeys(track.keys), "again.timeline");
        check(again.tracks.size() == 1 && again.tracks[0].keys.size() == track.keys.size(),
              "the keys written back read back as others");
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            const sync_key& a = track.keys[i];
            const sync_key& b = again.tracks[0].keys[i];
            check(a.row == b.row && a.value == b.value && a.type == b.type, "a key changed on its way back");
        }
    }
    return 0;
}
