// The show's choreography as the edit mode last compiled it, kept for what the overlay and the key edits ask
// of the text: which section a row is in, which file and line make the key in force there, which keys the
// sections write over a span of rows, and which key lies nearest a row. The arrangement is kept as compiled
// and each choreography file it names is parsed once more when kept (the reload has just compiled them, so
// they parse; one saved again in between is left out until the next reload keeps it).
//
// Rows are the show's (from its start) unless named as a section's (from the section's start, as its
// timeline counts). Call order: keep after every good reload, then only ask; one thread. It owns copies of
// everything it holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "arrangement_text.h"
#include "timeline_text.h"

class ShowSources {
  public:
    // Holds `arrangement`, read from `arrangementFile`, and the files it names from that file's folder.
    void keep(const Arrangement& arrangement, const std::string& arrangementFile);

    // The section holding the show's `row`, or null (before the start, from the end on, nothing kept).
    const ArrangementSection* sectionAt(std::int64_t row) const;
    // The path of the section's choreography file ("-" has none: empty).
    std::string pathOf(const ArrangementSection& section) const;
    // The track `name` of the choreography file `file` (as the arrangement writes it), or null.
    const TimelineTrack* track(const std::string& file, const std::string& name) const;

    // "FILE:LINE" of the key of `track` in force at the show's `row`, with " repeated by line N" for a key a
    // repeat copied; or why there is none ("FILE does not key it", ...); empty outside every section.
    std::string keyInForce(const std::string& track, std::int64_t row) const;
    // The keys of `track` that the sections over the show's rows [from, to] write, on the show's rows.
    std::vector<sync_key> keysBetween(const std::string& track, double from, double to) const;
    // The key of `track` in the section's file nearest the section's `row`, at most `within` rows away.
    std::optional<sync_key> keyNear(const ArrangementSection& section, const std::string& track, int row,
                                    int within) const;

  private:
    Arrangement arrangement;
    std::string folder;
    std::map<std::string, Timeline> timelines;  // by the file's name as the arrangement writes it
};
