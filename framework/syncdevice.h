// orvo::SyncDevice is the object face of the sync track player: it owns one player device for a base path,
// hands out track handles by name and samples a track at a row.
//
// Call order: construct (prints "syncdevice: Rocket sync device created"), take every handle with getTrack
// while building (the first request of a name reads its file), sample with getValue each frame, destroy after
// everything holding handles (prints "syncdevice: Rocket sync device destroyed"). A track whose file is
// missing is no failure: it reads 0 at every row. Failures throw orvo::Exception. One thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "device.h"
#include "synctrack.h"

namespace orvo {

class SyncDevice {
  public:
    // basePath must be relative (the show's track base, show_layout.h); an absolute one throws and prints
    // nothing. bpm and rowsPerBeat are the tempo the tracks were written at, kept for whoever asks; the row
    // clock (timeToRow) does not read them: the show's rows are the show clock's (show_clock.h), which is
    // where the player takes these two numbers from.
    SyncDevice(const std::string& basePath, double bpm, int rowsPerBeat);
    // The same at the show clock's tempo, for tools and tests that read a show's tracks.
    explicit SyncDevice(const std::string& basePath);
    ~SyncDevice();
    SyncDevice(const SyncDevice&) = delete;
    SyncDevice& operator=(const SyncDevice&) = delete;

    // The track named `name`; asking again for a name gives a handle to the same track.
    SyncTrack getTrack(const std::string& name) const;
    // The track's value at the fractional row, in single precision. A handle that refers to no track reads
    // 0, like a track without keys.
    float getValue(const SyncTrack& track, double row) const;
    // Makes the track `name` hold `keys` from now on (sync_set_keys); handles given out before stay valid
    // and read the new keys. Throws orvo::Exception "Rocket could not set track: NAME" when memory runs out.
    void setKeys(const std::string& name, std::span<const sync_key> keys);
    // The names asked for with getTrack so far, each once, in the order first asked: what a scene reads,
    // for the tests that hold scenes to their declared content.
    std::vector<std::string> getTrackNames() const;

    double getBpm() const { return bpm; }
    int getRowsPerBeat() const { return rowsPerBeat; }

  private:
    struct DeviceDeleter {
        void operator()(sync_device* device) const { sync_destroy_device(device); }
    };

    double bpm;
    int rowsPerBeat;
    std::unique_ptr<sync_device, DeviceDeleter> device;
};

}  // namespace orvo
