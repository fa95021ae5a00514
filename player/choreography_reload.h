// The choreography of a running show, compiled again from its sources and swapped into the sync device:
// the arrangement and every timeline it names, with the compiler the build uses (arrangement_text.h), so a
// saved edit shows in the next frame. Every track the scenes read gets the new keys, an empty list when no
// section keys it any more (as the build writes an empty file for it); the scenes keep their track handles.
//
// Everything is compiled before any key changes: a file that does not compile (TimelineError, "FILE:LINE:
// message") or cannot be read (std::runtime_error) leaves the device as it was. Call between two frames, on
// the thread that draws.
#pragma once

#include <string>
#include <vector>

#include "arrangement_text.h"
#include "syncdevice.h"

// Compiles `arrangementFile` and its timelines, held to `rules` (arrangement_text.h), sets the keys of every
// name of `tracks` (and of every track the timeline keys) in `sync`, and returns the arrangement compiled.
Arrangement reloadChoreography(const std::string& arrangementFile, const std::vector<std::string>& tracks,
                               orvo::SyncDevice& sync, const ArrangementRules& rules = {});
