// The show's track files as every build writes them: the arrangement's timeline, with an empty track for
// each track the scenes read that no section keys (so the folder holds a file for every track the player
// opens), compiled under the layout's track base.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "arrangement_text.h"

// Writes the track files into `folder` and returns the line of progress that says what they are:
// "16 track files, 8 sections, 76 bars". Throws what compileTimeline throws.
std::string writeShowTracks(const std::filesystem::path& folder, const Arrangement& arrangement,
                            const Timeline& timeline, const std::vector<std::string>& tracksRead);
