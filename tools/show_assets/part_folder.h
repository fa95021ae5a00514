// The cache of the content build's steps (content/CMakeLists.txt): each step makes one group of the show's
// files (one scene folder's models and pictures, or the track files) into a part folder of its own, which
// the assembly (show_assembly.h) puts together into the show.
//
// A part is written whole: the step fills a fresh "<folder>.partial", the list of what it holds
// (partListFileName: one file name a line, sorted) is written last, and the partial folder then takes the
// old part's place. So a part whose list exists is complete, and the list is the file a build rule names as
// the step's output. The folder is the build's alone; nothing in it is an author's.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view partListFileName = "part.txt";

// Replaces the part `folder` with what `write` puts into the empty partial folder it is given. A failure
// of `write` removes the partial folder, leaves the old part as it was and is rethrown.
void writePart(const std::filesystem::path& folder,
               const std::function<void(const std::filesystem::path& partial)>& write);

// The names of the part's files, as its list gives them. Throws std::runtime_error "cannot read
// FOLDER/part.txt: REASON" for a part that is not there, and "FOLDER/part.txt:LINE: NAME is not a file of
// the part" for a line that is not a plain file name the part holds.
std::vector<std::string> readPart(const std::filesystem::path& folder);
