/*
 * Merges the scenes' track names with the freshly compiled timeline in one map, then passes each
 * name's keys to the sync device.
 */
#include "choreography_reload.h"

#include <map>
#include <span>

Arrangement reloadChoreography(const std::string& arrangementFile, const std::vector<std::string>& tracks,
                               orvo::SyncDevice& sync, const ArrangementRules& rules) {
    CompiledArrangement compiled = compileArrangementFile(arrangementFile, rules);
    // The spans view keys owned by `compiled`, which must stay alive until the last setKeys.
    std::map<std::string, std::span<const sync_key>> keysByName;
    for (const std::string& name : tracks) {
        keysByName[name] = {};
    }
    for (const TimelineTrack& track : compiled.timeline.tracks) {
        keysByName[track.name] = track.keys;
    }
    for (const auto& [name, keys] : keysByName) {
        sync.setKeys(name, keys);
    }
    return std::move(compiled.arrangement);
}
