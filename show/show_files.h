// A show opened for reading: its layout (show_layout.h), the sync device on its track base, the music player
// when the mode plays the music, and its asset pack, which is what every scene is built from. The play and
// edit modes, the export modes and the benchmark open a show through this one record (ShowRuntime holds it);
// the export decodes the music its own way from layout.music(), so it opens the show without the player.
//
// Construction reads the manifest, creates the sync device, then, with Music::Played or Music::InMemory,
// opens the audio device and loads the music (not yet playing: the mode starts it once everything is
// built; in memory, the music is decoded whole first, about half a second for the show's), then maps the
// pack, in that order; the members are destroyed in reverse, so the pack outlives nothing that needs the
// device. Scenes built from the pack must be destroyed before it; a pack replaced while the show runs (new
// assets on disk) is replaced only once no scene reads the old one. The pack is the file mapped, or a private
// copy of it (packfile.h) for a mode that goes on while the file is rebuilt under it: every pack opened
// (openPack) is held the same way. Failures are those of the parts: a bad
// manifest, orvo::Exception from the device, the mixer's errors (no sound device is said with the way out,
// --silent), the pack reader's errors for a missing or damaged pack.
#pragma once

#include <memory>

#include "memory_mixer.h"
#include "mixer.h"
#include "packfile.h"
#include "show_layout.h"
#include "syncdevice.h"

struct ShowFiles {
    // Whether the show's music is opened with the files, and how: played by the mixer from its file (the
    // play mode, whose clock it is), decoded into memory for the memory mixer (the edit mode, which loops
    // and swaps the music at the frame), or not opened at all.
    enum class Music { NotOpened, Played, InMemory };

    explicit ShowFiles(ShowLayout layout = readShowLayout(), Music music = Music::NotOpened,
                       pack::Packfile::Source packSource = pack::Packfile::Source::MappedFile);

    // The show's pack as it is on disk now, held as this show holds its packs.
    std::unique_ptr<pack::Packfile> openPack() const;

    ShowLayout layout;
    pack::Packfile::Source packSource;
    orvo::SyncDevice sync;
    std::unique_ptr<Mixer> mixer;              // with Music::Played only; null otherwise
    std::unique_ptr<MemoryMixer> memoryMixer;  // with Music::InMemory only; null otherwise
    std::unique_ptr<pack::Packfile> pack;
};
