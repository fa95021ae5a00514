/*
 * Swaps a folder of generated files into place as one unit and reads back the names it holds.
 * writePart has a callback fill a sibling folder, lists what landed there and renames the result
 * to the real name; readPart checks that list against the disk line by line. The two share the
 * list's format, one name and a newline each, so a change to it has to be made in both.
 */
#include "part_folder.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "file_bytes.h"

namespace fs = std::filesystem;

void writePart(const fs::path& folder, const std::function<void(const fs::path& partial)>& write) {
    const fs::path partial = folder.string() + ".partial";
    fs::remove_all(partial);
    fs::create_directories(partial);
    try {
        write(partial);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(partial)) {
            if (entry.is_regular_file()) {
                names.push_back(entry.path().filename().string());
            }
        }
        // directory_iterator promises no order; sorting makes the same set of files give the same
        // list.
        std::sort(names.begin(), names.end());
        std::string list;
        for (const std::string& name : names) {
            list += name + "\n";
        }
        bytes::writeFile((partial / partListFileName).string(),
                         {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()});
    } catch (...) {
        // With an error_code a failed cleanup does not throw, so the caller still gets the
        // original error.
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        throw;
    }
    fs::remove_all(folder);
    fs::rename(partial, folder);
}

std::vector<std::string> readPart(const fs::path& folder) {
    const fs::path list = folder / partListFileName;
    std::istringstream lines(bytes::readText(list.string()));
    std::vector<std::string> names;
    int number = 0;
    for (std::string name; std::getline(lines, name);) {
        ++number;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            !fs::is_regular_file(folder / name)) {
            throw std::runtime_error(list.string() + ":" + std::to_string(number) + ": " + name +
                                     " is not a file of the part");
        }
        names.push_back(name);
    }
    return names;
}
