/*
 * Keeps the show's sections as one unbroken run of rows from 0 and moves a playhead over them.
 * ShowSections checks that run when it is made, and its lookups rely on it. Transport's jumps go
 * through land, which holds the playhead inside the show and remembers where it was put; advance
 * takes the running clock's time between jumps and may answer with a different one, at a loop or
 * at the end. parsePosition turns typed text into seconds that lie within the show.
 */
#include "transport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

// Rows computed from seconds that came from rows (rowToTime) may fall a rounding error short of the whole
// row; this much of a row (about 30 ns) puts them back on it.
constexpr double rowRounding = 1e-6;

// For flooring or comparing with whole rows: a time made from row 64 may come back as
// 63.9999999999, which would count as row 63 without the nudge.
double rowsAt(double seconds) {
    return timeToRow(seconds) + rowRounding;
}

// firstRow is taken as it stands, not summed up from the lengths, so a gap or overlap in the
// arrangement reaches the constructor's check.
std::vector<ShowSection> sectionsOf(const Arrangement& arrangement) {
    std::vector<ShowSection> list;
    for (const ArrangementSection& section : arrangement.sections) {
        list.push_back({section.name, section.firstRow, section.bars * showclock::rowsPerBar});
    }
    return list;
}

// Seconds as a reader writes them: at most three decimals, no trailing zeros ("142.5").
std::string formatSeconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::string written = text;
    // "142.500" becomes "142.5" and "12.000" becomes "12.", which then loses its point. The point
    // stops the search, so the zeros of "100" stay.
    written.erase(written.find_last_not_of('0') + 1);
    if (written.back() == '.') {
        written.pop_back();
    }
    return written;
}

// True only if the number uses up the whole text: "12x", an empty text, a leading space and a
// value too large for Number all fail.
template <typename Number>
bool parseWhole(std::string_view text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Throws std::invalid_argument unless the sections start at row 0, follow on without gap or
// overlap and have at least one row each. indexAt needs this to find a section from the starts
// alone.
ShowSections::ShowSections(std::vector<ShowSection> list) : sections(std::move(list)) {
    if (sections.empty()) {
        throw std::invalid_argument("the show has no sections");
    }
    int expected = 0;
    for (const ShowSection& section : sections) {
        if (section.firstRow != expected) {
            throw std::invalid_argument("the show's section '" + section.name + "' starts at row " +
                                        std::to_string(section.firstRow) + ", not at row " +
                                        std::to_string(expected) + " where the one before ends");
        }
        if (section.rows <= 0) {
            throw std::invalid_argument("the show's section '" + section.name + "' has no rows");
        }
        expected = section.endRow();
    }
}

ShowSections::ShowSections(const Arrangement& arrangement) : ShowSections(sectionsOf(arrangement)) {}

// Turns each run of rows with the same code into a section. Codes 1, 1, 2, 2, 1 and then the end
// code give three sections of 2, 2 and 1 rows, the third named like the first with "_2" added.
// Without an end code the last section runs to rowsSearched. An end code at row 0 leaves the list
// empty, which the constructor refuses.
ShowSections ShowSections::fromSceneTrack(const SceneTrackReading& reading) {
    std::vector<ShowSection> list;
    std::set<std::string> taken;
    float current = 0.0f;
    for (int row = 0; row < reading.rowsSearched; ++row) {
        const float code = reading.codeAt(row);
        if (code == reading.endCode) {
            break;
        }
        // The empty test is needed because the first code may equal current's initial 0.
        if (list.empty() || code != current) {
            const std::string base = reading.nameOf(code);
            std::string name = base;
            // find returns the first section of a name, so a repeat needs its own. The set also
            // catches a base name that already looks like a numbered one.
            for (int repeat = 2; taken.count(name) != 0; ++repeat) {
                name = base + "_" + std::to_string(repeat);
            }
            taken.insert(name);
            list.push_back({name, row, 0});
            current = code;
        }
        ++list.back().rows;
    }
    return ShowSections(std::move(list));
}

int ShowSections::indexAt(double seconds) const {
    const double row = rowsAt(seconds);
    // Written as a negation so that NaN gives -1 too. The end row itself is outside.
    if (!(row >= 0.0) || row >= endRow()) {
        return -1;
    }
    // Finds the first section that starts after the row; the one before it holds the row. With
    // starts 0, 64 and 128, row 64 finds the third and gives index 1. The first start is 0 and row
    // is not negative, so there is one before.
    const auto after =
        std::upper_bound(sections.begin(), sections.end(), row,
                         [](double at, const ShowSection& section) { return at < section.firstRow; });
    return int(after - sections.begin()) - 1;
}

// Outside the show the index is -1 and the name is left as ShowPlace starts it; bar, beat and row
// are still worked out.
ShowPlace ShowSections::placeOf(double seconds) const {
    ShowPlace place;
    place.sectionIndex = indexAt(seconds);
    if (place.sectionIndex >= 0) {
        place.sectionName = sections[std::size_t(place.sectionIndex)].name;
    }
    place.at = showclock::barBeatRowOf(std::int64_t(std::floor(rowsAt(seconds))));
    return place;
}

// The pointer is into this object's own list, so it must not outlive the object; null when no
// section has the name.
const ShowSection* ShowSections::find(std::string_view name) const {
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [&](const ShowSection& section) { return section.name == name; });
    return found == sections.end() ? nullptr : &*found;
}

Transport::Transport(ShowSections sections) : show(std::move(sections)) {}

// NaN is caught first because clamp would let it through. landing stays behind while playback
// moves the playhead on, and step compares the two.
double Transport::land(double seconds) {
    playhead = std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, show.endTime());
    landing = playhead;
    return playhead;
}

double Transport::seek(double seconds) {
    return land(seconds);
}

double Transport::togglePause() {
    paused = !paused;
    return playhead;
}

double Transport::toggleLoop() {
    looping = !looping;
    return playhead;
}

double Transport::step(int gridRows, int direction) {
    // gridTolerance is in seconds; here it becomes a fraction of the distance between two grid
    // lines.
    const double tolerance = timeToRow(gridTolerance) / gridRows;
    const auto linesAt = [&](double seconds) { return timeToRow(seconds) / gridRows; };
    double from = playhead;
    if (direction < 0 && landing) {
        const double landed = linesAt(*landing);
        const double now = linesAt(playhead);
        const bool landedOnLine = std::abs(landed - std::round(landed)) <= tolerance;
        if (landedOnLine && now >= landed - tolerance && now < landed + 1.0 - tolerance) {
            from = *landing;
        }
    }
    const double lines = linesAt(from);
    // Back: the last line strictly before the position less the tolerance; forward: the first strictly
    // after the position plus it. Either way a position on a line moves a whole line.
    const double line =
        direction < 0 ? std::ceil(lines - tolerance) - 1.0 : std::floor(lines + tolerance) + 1.0;
    // Stepping back from row 0 asks for line -1, which land turns into 0.
    return land(showclock::rowToTime(line * gridRows));
}

double Transport::beatBack() {
    return step(showclock::rowsPerBeat, -1);
}

double Transport::beatForward() {
    return step(showclock::rowsPerBeat, 1);
}

double Transport::barBack() {
    return step(showclock::rowsPerBar, -1);
}

double Transport::barForward() {
    return step(showclock::rowsPerBar, 1);
}

double Transport::previousSection() {
    const std::vector<ShowSection>& list = show.list();
    // A playhead just short of a section's start is at that start; the end counts as one more start.
    int index = show.indexAt(playhead + gridTolerance);
    // At the show's end no section holds the playhead; an index one past the last makes the last
    // section the previous one.
    if (index < 0) {
        index = int(list.size());
    }
    const int start = index < int(list.size()) ? list[std::size_t(index)].firstRow : show.endRow();
    const double beat = showclock::rowToTime(showclock::rowsPerBeat);
    // More than a beat into a section, the jump goes to its own start; nearer than that, to the
    // section before. With a start at beat 16, beat 18 goes to 16, while beat 16.5 goes to the
    // earlier section.
    if (playhead > showclock::rowToTime(start) + beat + gridTolerance) {
        return land(showclock::rowToTime(start));
    }
    return land(index > 0 ? showclock::rowToTime(list[std::size_t(index - 1)].firstRow) : 0.0);
}

double Transport::nextSection() {
    const int index = show.indexAt(playhead + gridTolerance);
    if (index < 0) {
        return land(show.endTime());
    }
    // The end row is the next section's start, or the show's end for the last section.
    return land(showclock::rowToTime(show.list()[std::size_t(index)].endRow()));
}

double Transport::home() {
    return land(0.0);
}

double Transport::advance(double now) {
    const double end = show.endTime();
    if (looping) {
        // Looks up the section of the old playhead, not of now: by the time the loop's end is
        // noticed, now already lies in the next section.
        const int index = show.indexAt(playhead);
        if (index >= 0) {
            const ShowSection& section = show.list()[std::size_t(index)];
            // Comes before the end check, so looping the last section goes round instead of
            // pausing.
            if (now >= showclock::rowToTime(section.endRow())) {
                return land(showclock::rowToTime(section.firstRow));
            }
        }
    }
    if (now >= end) {
        paused = true;
    }
    // A time before 0, past the end or NaN is brought into the show by land. An ordinary time is
    // stored directly and leaves landing alone, which step depends on.
    if (!(now >= 0.0) || now > end) {
        return land(now);
    }
    playhead = now;
    return now;
}

const ShowSection* Transport::loopedSection() const {
    const int index = show.indexAt(playhead);
    return looping && index >= 0 ? &show.list()[std::size_t(index)] : nullptr;
}

// Tries BAR:BEAT, then seconds, then a section's name, so a section named "12" cannot be reached
// by its name here: the text reads as 12 seconds. Throws std::invalid_argument for anything else.
double parsePosition(std::string_view text, const ShowSections& sections) {
    const std::string shown(text);
    const auto bad = [&](const std::string& why) {
        return std::invalid_argument("bad position '" + shown + "' (" + why + ")");
    };
    // The row decides whether the position is past the end (the end's seconds carry a rounding error); the
    // seconds are returned as given when given.
    double row = 0.0;
    double seconds = 0.0;
    if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
        std::int64_t bar = 0;
        int beat = 0;
        if (!parseWhole(text.substr(0, colon), bar) || !parseWhole(text.substr(colon + 1), beat) || bar < 0) {
            throw bad("seconds, BAR:BEAT or a section's name");
        }
        // Bars and beats both count from 0. A beat beyond the bar is refused, not carried over
        // into the next one.
        if (beat < 0 || beat >= showclock::beatsPerBar) {
            throw bad("the beat is 0 to " + std::to_string(showclock::beatsPerBar - 1));
        }
        // In doubles: a bar far past any show must still read as past the end, not overflow.
        row = (double(bar) * showclock::beatsPerBar + beat) * showclock::rowsPerBeat;
        seconds = showclock::rowToTime(row);
    } else if (parseWhole(text, seconds)) {
        // from_chars reads "inf" and "nan" too.
        if (!std::isfinite(seconds) || seconds < 0.0) {
            throw bad("seconds, BAR:BEAT or a section's name");
        }
        seconds += 0.0;  // -0 is 0
        row = timeToRow(seconds);
    } else if (const ShowSection* section = sections.find(text)) {
        row = section->firstRow;
        seconds = showclock::rowToTime(row);
    } else {
        throw bad("seconds, BAR:BEAT or a section's name");
    }
    if (row > sections.endRow() + rowRounding) {
        throw std::invalid_argument("position " + shown + " is past the end of the show (" +
                                    formatSeconds(sections.endTime()) + " s)");
    }
    // The row check allows a rounding error past the end; this takes it off the seconds.
    return std::min(seconds, sections.endTime());
}
