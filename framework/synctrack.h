// orvo::SyncTrack names one sync track for orvo::SyncDevice::getValue: a small value holding a non-owning
// pointer to the player's track. Copies share the track. A handle is valid as long as the device that gave
// it out; a default-constructed handle refers to no track.
#pragma once

#include "track.h"

namespace orvo {

class SyncTrack {
  public:
    SyncTrack() = default;
    explicit SyncTrack(const sync_track* track);

    const sync_track* get() const;

  private:
    const sync_track* track = nullptr;
};

}  // namespace orvo
