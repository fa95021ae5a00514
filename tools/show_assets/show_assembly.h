// The last step of the content build's cached way (content/CMakeLists.txt): the show's whole assets folder
// put together from what the other steps made, each into a group folder of the cache (group_folder.h): every
// scene folder's models and pictures (make_scene_assets_NAME), the track files (make_show_tracks) and the
// music with its manifest (make_show_music). Each of those steps runs again only when its own sources
// change; this one, which makes nothing but reads and writes files, runs after any of them.
//
// The folder is the one writeShowAssets (show_assets.h) writes from the same sources, to the byte: every
// file of the groups goes into it as it is, except the pictures the scenes declare, which go into the pack
// in the order the scenes declare them. It takes the place of the old folder by the same rules
// (show_folder.h: written whole beside it, the stamp, an author's files left and named).
//
// Errors leave the old folder as it was. Before anything is written: std::invalid_argument "no show model
// named FILE" or "no show image named NAME" for what the scenes declare and no group holds;
// std::runtime_error "no group holds the music file NAME" for the music the manifest names (or the default
// name, without one), "NAME is in two groups: A and B", "GROUP holds NAME, a file the assembly writes itself"
// (the pack, the stamp), and the errors of readGroup and of the manifest's reader. Later, std::runtime_error
// for files that cannot be read or written.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct AssemblySettings {
    // The group folders, in any order.
    std::vector<std::filesystem::path> groups;
    // Progress lines, or null for none.
    std::FILE* progress = stderr;
};

// Writes the show into `outDir`; returns what writeShowAssets returns (the files of others left in place).
std::vector<std::string> assembleShowAssets(const std::filesystem::path& outDir,
                                            const AssemblySettings& settings);
