// The asset check: does a folder hold everything the show reads? For authors who make a show of their own,
// since the player itself does not complain about everything (a missing track file reads 0 at every row).
//
// Looks at "assets/" under `root` as the player would from there (show_layout.h names the files): every model
// file each scene of the table declares, read by the player's own model loader (readModel), the pack with
// every declared entry (present, a DXT1 DDS file of the declared width and height, and long enough for its
// payload before the next entry or the end of the pack), every declared track file, and the music the
// manifest names (a bad manifest is a problem too), read as the export reads it and held to the export's
// rules as well as the player's (export_music.h): music that ends before the "scene" track's end code, that
// a .mp4 or a .mkv video cannot take, or a chained file whose channels or rate change. Reads files only;
// builds nothing, needs no window and prints nothing itself.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "scene_table.h"

// One line per problem, in the order models, pack, tracks, music; each names the file at fault and, in
// parentheses, the scenes that read it. Empty when everything is there.
std::vector<std::string> checkAssets(std::filesystem::path const& root, std::span<const SceneRow> table);
