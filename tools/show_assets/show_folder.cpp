#include "show_folder.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

#include "content_hash.h"
#include "file_bytes.h"

namespace {

namespace fs = std::filesystem;

// The build's stamp tells its own files from an author's: one line per file it wrote, the 16 hex digits of
// the file's 64-bit FNV-1a hash, a space and the file's name. A file is the build's while its name is listed
// with its hash; one that an author changed, or added, is not.
std::string fileHash(const fs::path& file) {
    return bytes::contentHash(bytes::readFile(file.string()));
}

std::vector<std::string> regularFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != showAssetsStamp) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void writeStamp(const fs::path& folder, const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += fileHash(folder / name) + " " + name + "\n";
    }
    bytes::writeFile((folder / showAssetsStamp).string(),
                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Name to hash; empty when the folder has no stamp (then nothing in it is the build's).
std::map<std::string, std::string> readStamp(const fs::path& folder) {
    std::map<std::string, std::string> stamp;
    if (!fs::exists(folder / showAssetsStamp)) {
        return stamp;
    }
    std::istringstream lines(bytes::readText((folder / showAssetsStamp).string(), bytes::buildStampLimit));
    std::string hash;
    std::string name;
    while (lines >> hash && std::getline(lines >> std::ws, name)) {
        // The build only ever writes plain names into its own folder; any other line was not its own, and
        // acting on it could replace or remove a file elsewhere.
        if (isPlainFileName(name)) {
            stamp[name] = hash;
        }
    }
    return stamp;
}

// Everything in `outDir` that the build did not write (or that was changed since), by name, sorted.
std::vector<std::string> filesOfOthers(const fs::path& outDir) {
    const std::map<std::string, std::string> stamp = readStamp(outDir);
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(outDir)) {
        const std::string name = entry.path().filename().string();
        if (name == showAssetsStamp) {
            continue;
        }
        const auto listed = stamp.find(name);
        if (!entry.is_regular_file() || listed == stamp.end() || listed->second != fileHash(entry.path())) {
            others.push_back(name);
        }
    }
    std::sort(others.begin(), others.end());
    return others;
}

}  // namespace

ShowFolder showFolder(const fs::path& asGiven) {
    // The folder itself, whatever way it was named: "show/assets/" would otherwise put the partial folder
    // inside the old one, and a link to a folder would be replaced by a folder of its own.
    const auto withoutTrailingSlash = [](fs::path path) {
        return path.has_filename() ? path : path.parent_path();
    };
    ShowFolder target;
    target.named = withoutTrailingSlash(asGiven);
    target.folder = withoutTrailingSlash(fs::weakly_canonical(target.named));
    if (fs::exists(target.folder) && !fs::is_directory(target.folder)) {
        throw std::runtime_error("cannot write the show into " + target.named.string() +
                                 ": it is a file, not a folder");
    }
    return target;
}

std::vector<std::string> writeShowFolder(const ShowFolder& target,
                                         const std::function<void(const fs::path& partial)>& write,
                                         const BuildProgress& progress) {
    const fs::path& outDir = target.folder;
    const fs::path partial = outDir.string() + ".partial";
    fs::remove_all(partial);
    fs::create_directories(partial);
    try {
        write(partial);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        throw;
    }

    const std::vector<std::string> made = regularFiles(partial);
    const std::vector<std::string> others =
        fs::exists(outDir) ? filesOfOthers(outDir) : std::vector<std::string>{};
    if (others.empty()) {
        // Only a complete folder replaces the old one.
        writeStamp(partial, made);
        const fs::path previous = outDir.string() + ".previous";
        fs::remove_all(previous);
        if (fs::exists(outDir)) {
            fs::rename(outDir, previous);
        }
        fs::rename(partial, outDir);
        fs::remove_all(previous);
        return {};
    }

    // An author's files stay where they are, whatever their names: the build replaces only its own files,
    // each renamed into place, and removes those of its own that it no longer makes.
    for (const std::string& name : others) {
        progress.note((target.named / name).string() + ": not written by the build, left as it is");
    }
    if (!fs::exists(outDir / showAssetsStamp)) {
        // A folder written before builds kept a stamp looks like an author's too.
        progress.note(target.named.string() + " holds no " + showAssetsStamp +
                      ": if the build wrote it, remove it to let the build write it anew");
    }
    const auto isOthers = [&](const std::string& name) {
        return std::binary_search(others.begin(), others.end(), name);
    };
    std::vector<std::string> placed;
    for (const std::string& name : made) {
        if (!isOthers(name)) {
            fs::rename(partial / name, outDir / name);
            placed.push_back(name);
        }
    }
    for (const auto& [name, hash] : readStamp(outDir)) {
        if (!isOthers(name) && !std::binary_search(placed.begin(), placed.end(), name)) {
            fs::remove(outDir / name);
        }
    }
    writeStamp(outDir, placed);
    fs::remove_all(partial);
    return others;
}
