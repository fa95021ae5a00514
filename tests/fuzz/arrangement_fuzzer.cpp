// libFuzzer target: arbitrary bytes as an arrangement, and the same bytes as the choreography of every
// section. What compiles lies within the longest show, its sections one after another, every key inside
// the show.
#include <cstdint>
#include <string>
#include <string_view>

#include "arrangement_text.h"
#include "fuzz_check.h"

namespace {

void check(bool condition, const char* what) {
    fuzzCheck(condition, "arrangement", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Arrangement arrangement;
    try {
        arrangement = parseArrangement(text, "fuzz.arrangement");
    } catch (const TimelineError&) {
        return 0;
    }
    check(!arrangement.sections.empty(), "no sections");
    check(arrangement.endRow <= maxShowBars * rowsPerBar, "longer than the longest show");
    int row = 0;
    for (const ArrangementSection& section : arrangement.sections) {
        check(section.firstRow == row && section.bars > 0, "sections not one after another");
        row += section.bars * rowsPerBar;
    }
    check(row == arrangement.endRow, "the end is not after the last section");
    try {
        const Timeline show = compileArrangement(arrangement, [&](const std::string&) { return text; });
        for (const TimelineTrack& track : show.tracks) {
            for (std::size_t i = 0; i < track.keys.size(); ++i) {
                check(track.keys[i].row >= 0 && track.keys[i].row <= arrangement.endRow,
                      "a key outside the show");
            }
        }
    } catch (const TimelineError&) {
    }
    return 0;
}
