/*
 * Stores the pointer it is given and hands it back unchanged.
 */
#include "synctrack.h"

namespace orvo {

SyncTrack::SyncTrack(const sync_track* track) : track(track) {}

const sync_track* SyncTrack::get() const {
    return track;
}

}  // namespace orvo
