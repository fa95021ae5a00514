// The folder a build writes a whole show into, and how the new show takes its place: the rules that
// show_assets.h promises its users, kept here once for both ways of building (the whole show at once, and
// the assembly from the cached steps, show_assembly.h).
//
// First showFolder names the target (before anything is made, so that a target that is a file is refused
// at once); then writeShowFolder has the caller fill a fresh "<folder>.partial" and puts it in place: the
// whole folder renamed when it holds only the build's own files (its stamp, showAssetsStamp, lists them with
// their hashes), else the build's files one by one beside the author's, which stay and are named. A failure
// while filling removes the partial folder and leaves the old one as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "build_progress.h"
#include "show_layout.h"

// The file in the written folder that lists what the build wrote there, with each file's hash. Its name is
// the layout's; that view is of a string literal, so its data() is terminated.
inline constexpr const char* showAssetsStamp = buildStampFileName.data();

struct ShowFolder {
    std::filesystem::path named;   // as the caller named it, without a trailing slash: for messages
    std::filesystem::path folder;  // the folder itself, with links resolved
};

// The folder `asGiven` names, whatever way (a trailing slash, a link to a folder). Throws
// std::runtime_error "cannot write the show into NAMED: it is a file, not a folder".
ShowFolder showFolder(const std::filesystem::path& asGiven);

// Fills the empty "<folder>.partial" with `write` and puts it in the folder's place by the rules above.
// Returns the names (sorted) of the files in the folder that the build did not write, or changed since,
// each also noted on `progress`; empty when the new folder replaced the old one whole.
std::vector<std::string> writeShowFolder(
    const ShowFolder& target, const std::function<void(const std::filesystem::path& partial)>& write,
    const BuildProgress& progress);
