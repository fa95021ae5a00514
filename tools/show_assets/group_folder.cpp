/*
 * Swaps a finished folder in for an old one, and reads back the list that marks it as finished.
 * The writer refuses a folder without that list, fills a sibling folder, lists its files and
 * renames it into place; the reader checks each listed name against the disk.
 */
#include "group_folder.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "file_bytes.h"

namespace fs = std::filesystem;

void writeGroup(const fs::path& folder, const std::function<void(const fs::path& partial)>& write) {
    // A folder named by mistake (the sources' own) is never the build's to replace.
    if (fs::exists(folder) &&
        !(fs::is_directory(folder) && (fs::is_empty(folder) || fs::exists(folder / groupListFileName)))) {
        throw std::runtime_error("cannot write a group into " + folder.string() + ": it holds no " +
                                 std::string(groupListFileName) + ", so it is no group of the cache");
    }
    const fs::path partial = folder.string() + ".partial";
    // An interrupted run may have left its partial folder behind; stale files in it would end up
    // in the new list.
    fs::remove_all(partial);
    fs::create_directories(partial);
    try {
        write(partial);
        std::vector<std::string> names;
        // Collected before the list is written, so the list never names itself; subfolders are not
        // listed.
        for (const auto& entry : fs::directory_iterator(partial)) {
            if (entry.is_regular_file()) {
                names.push_back(entry.path().filename().string());
            }
        }
        // Directory iteration has no fixed order, and sorting makes the same files give the same
        // list.
        std::sort(names.begin(), names.end());
        std::string list;
        for (const std::string& name : names) {
            list += name + "\n";
        }
        bytes::writeFile((partial / groupListFileName).string(),
                         {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()});
    } catch (...) {
        // The error_code overload does not throw on a failed removal, so the rethrow below still
        // carries the original failure.
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        throw;
    }
    // A rename cannot replace a folder that holds files, so the old group goes first.
    fs::remove_all(folder);
    fs::rename(partial, folder);
}

std::vector<std::string> readGroup(const fs::path& folder) {
    const fs::path list = folder / groupListFileName;
    std::istringstream lines(bytes::readText(list.string()));
    std::vector<std::string> names;
    int number = 0;
    for (std::string name; std::getline(lines, name);) {
        ++number;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            !fs::is_regular_file(folder / name)) {
            throw std::runtime_error(list.string() + ":" + std::to_string(number) + ": " + name +
                                     " is not a file of the group");
        }
        names.push_back(name);
    }
    return names;
}
