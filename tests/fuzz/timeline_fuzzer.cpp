// libFuzzer target: arbitrary bytes as timeline text. What parses keeps its rows strictly increasing with
// a line and a source line for every key, and the keys written back as text read back as the same keys.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "timeline_text.h"

namespace {

void check(bool condition, const char* what) {
    fuzzCheck(condition, "timeline", what);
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
