// A show opened for reading: its layout (show_layout.h), the sync device on its track base and its asset
// pack, which is what every scene is built from. The play mode, the export modes, the benchmark and the
// picture tools open a show through this one record; the music is opened by each mode its own way (played by
// the mixer, or decoded for an export) from layout.music().
//
// Construction reads the manifest, creates the sync device and maps the pack, in that order; the members
// are destroyed in reverse, so the pack outlives nothing that needs the device. Scenes built from it must be
// destroyed before it. Failures are those of the parts: a bad manifest, orvo::Exception from the device,
// the pack reader's errors for a missing or damaged pack.
#pragma once

#include "packfile.h"
#include "show_layout.h"
#include "syncdevice.h"

struct ShowFiles {
    explicit ShowFiles(ShowLayout layout = readShowLayout());

    ShowLayout layout;
    orvo::SyncDevice sync;
    pack::Packfile pack;
};
