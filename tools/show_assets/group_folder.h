// The cache of the content build's steps (content/CMakeLists.txt): each step makes one group of the show's
// files (one scene folder's models and pictures, the track files, the music and its manifest) into a group
// folder of its own, which the assembly (show_assembly.h) puts together into the show.
//
// A group is written whole: the step fills a fresh "<folder>.partial", the list of what it holds
// (groupListFileName: one file name a line, sorted) is written last, and the partial folder then takes the
// old group's place. So a group whose list exists is complete, and the list is the file a build rule names as
// the step's output. The folder is the build's alone; nothing in it is an author's.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view groupListFileName = "group.txt";

// Replaces the group `folder` with what `write` puts into the empty partial folder it is given. A failure
// of `write` removes the partial folder, leaves the old group as it was and is rethrown. Only a group is
// replaced: a `folder` that exists and is neither empty nor a group (a file, or a folder without its list,
// such as the sources' own named by mistake) is refused before anything is written, std::runtime_error
// "cannot write a group into FOLDER: it holds no group.txt, so it is no group of the cache".
void writeGroup(const std::filesystem::path& folder,
                const std::function<void(const std::filesystem::path& partial)>& write);

// The names of the group's files, as its list gives them. Throws std::runtime_error "cannot read
// FOLDER/group.txt: REASON" for a group that is not there, and "FOLDER/group.txt:LINE: NAME is not a file of
// the group" for a line that is not a plain file name the group holds.
std::vector<std::string> readGroup(const std::filesystem::path& folder);
