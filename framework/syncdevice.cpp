/*
 * Wraps the C sync player in an owning object, turning its null and zero failure results into
 * exceptions. Handles wrap pointers into the device, so they are of use only while it lives.
 */
#include "syncdevice.h"

#include <cstdio>

#include "exception.h"
#include "show_clock.h"

namespace orvo {

SyncDevice::SyncDevice(const std::string& basePath, double bpm, int rowsPerBeat)
    : bpm(bpm), rowsPerBeat(rowsPerBeat), device(sync_create_device(basePath.c_str())) {
    // A constructor that throws gets no destructor call, so the "destroyed" line is printed only
    // after a "created" one.
    if (!device) {
        throw Exception("Failed to initialize rocket sync device");
    }
    std::fputs("syncdevice: Rocket sync device created\n", stdout);
}

SyncDevice::SyncDevice(const std::string& basePath)
    : SyncDevice(basePath, showclock::beatsPerMinute, showclock::rowsPerBeat) {}

SyncDevice::~SyncDevice() {
    // Released by hand so that the message follows the actual destruction; the member would
    // otherwise go after this body.
    device.reset();
    std::fputs("syncdevice: Rocket sync device destroyed\n", stdout);
}

SyncTrack SyncDevice::getTrack(const std::string& name) const {
    const sync_track* track = sync_get_track(device.get(), name.c_str());
    if (track == nullptr) {
        throw Exception("Rocket could not get track: " + name);
    }
    return SyncTrack(track);
}

void SyncDevice::setKeys(const std::string& name, std::span<const sync_key> keys) {
    if (sync_set_keys(device.get(), name.c_str(), keys.data(), static_cast<std::int32_t>(keys.size())) == 0) {
        throw Exception("Rocket could not set track: " + name);
    }
}

float SyncDevice::getValue(const SyncTrack& track, double row) const {
    if (track.get() == nullptr) {
        return 0.0f;
    }
    // Sampling takes the row in double; only the result is narrowed.
    return static_cast<float>(sync_get_val(track.get(), row));
}

std::vector<std::string> SyncDevice::getTrackNames() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < device->num_tracks; ++i) {
        // Copies each name, so the list outlives the device.
        names.emplace_back(device->tracks[i]->name);
    }
    return names;
}

}  // namespace orvo
