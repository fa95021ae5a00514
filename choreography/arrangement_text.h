// The arrangement of a show: its sections in order, each a whole number of bars with the scene it shows and
// the choreography file that keys that scene's tracks, and the one Timeline it compiles to.
//
//   # section   bars  scene  choreography
//   intro       8     4      room.timeline     <- NAME BARS SCENE-CODE FILE (FILE relative to the
//   title       8     5      -                    arrangement's folder; - for a section without keys)
//   music       song.ogg                       <- the music's file name in the written show (optional,
//                                                 once; a plain name ending in .ogg, show_layout.h)
//
// A choreography file is timeline text (timeline_text.h) whose positions count from the start of its
// section, so moving or lengthening a section never means rewriting its keys. Compiling puts the sections
// one after another (a bar is showclock::rowsPerBar rows): the "scene" track gets the section's code on its
// first row and -1 on the row after the last section; every key of a section's file moves by the section's
// first row. A key must lie inside its section (an error names the key's own line), and the file must not
// key "scene". The sections together last at most maxShowBars (two hours). A track keyed by several
// sections keeps every section's keys, in order.
//
// Errors are TimelineError, "FILE:LINE: message", naming the arrangement or the choreography file. Nothing
// is kept between calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "show_clock.h"
#include "timeline_text.h"

struct ArrangementSection {
    std::string name;
    int bars = 0;
    float code = 0.0f;
    std::string choreography;  // file name as written, "-" for none
    int line = 0;
    int firstRow = 0;  // from the start of the show
};

struct Arrangement {
    std::string fileName;
    std::vector<ArrangementSection> sections;
    int endRow = 0;     // the row after the last section, where "scene" becomes -1
    std::string music;  // the music's file name in the show's assets folder; empty: the default name
};

using showclock::rowsPerBar;

// The longest show an arrangement may make: two hours at the show's tempo, twice a long show, so that a
// mistyped length is refused before it becomes days of music to render and frames to capture.
inline constexpr int maxShowBars = 3840;
static_assert(maxShowBars * showclock::beatsPerBar * 60.0 / showclock::beatsPerMinute == 7200.0,
              "two hours of bars");

Arrangement parseArrangement(std::string_view text, const std::string& fileName);

// What a show's player can show, for an arrangement to be held to: a track no scene reads would be keyed
// for nothing (a misspelt name leaves the real track holding the previous section's value) and a code no
// scene has shows a black picture. An empty list holds nothing to it.
struct ArrangementRules {
    std::vector<std::string> tracks;  // every track the scenes read
    std::vector<float> sceneCodes;    // every scene's code
};

// The show's timeline: `readFile` gives the text of a choreography file from its name as written (the
// caller resolves it against the arrangement's folder) and throws what it throws. With rules, a section
// whose code is no scene's and a track that no scene reads are errors at their lines.
Timeline compileArrangement(const Arrangement& arrangement,
                            const std::function<std::string(const std::string& file)>& readFile,
                            const ArrangementRules& rules = {});

// An arrangement file and the choreography files it names, read from its folder and compiled: what the
// build writes into a show and what an editor swaps in after a save. Reads the files afresh on every call;
// a file that cannot be read throws std::runtime_error "cannot read PATH: REASON".
struct CompiledArrangement {
    Arrangement arrangement;
    Timeline timeline;
};
CompiledArrangement compileArrangementFile(const std::string& path, const ArrangementRules& rules = {});
