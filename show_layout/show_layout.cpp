/*
 * Works out where a show's files lie and which music file it plays. readShowLayout sets the assets
 * folder first, since the path methods join their names to it, then takes the music name from the
 * manifest through readShowManifest and parseShowManifest. checkMusicFileName tests both a name
 * parsed and a name showManifestText is given. The folder finders can start from the running
 * executable's path and return an empty string when they find nothing.
 */
#include "show_layout.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "file_bytes.h"

namespace {

std::string inside(std::string const& folder, std::string_view name) {
    return folder + "/" + std::string(name);
}

// The length test comes first, since size() - 4 would wrap on a shorter name; it also keeps
// name[0] in range. So "a.ogg" passes, while ".ogg", "A.OGG" and "x/a.ogg" do not.
bool isPlainOggName(std::string const& name) {
    const bool endsInOgg = name.size() > 4 && name.compare(name.size() - 4, 4, ".ogg") == 0;
    return endsInOgg && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos && name != ".." && name[0] != '.';
}

}  // namespace

std::string ShowLayout::trackBase() const {
    return inside(assets, trackBaseName);
}

std::string ShowLayout::pack() const {
    return inside(assets, packFileName);
}

std::string ShowLayout::music() const {
    return inside(assets, musicFile);
}

std::string ShowLayout::manifest() const {
    return inside(assets, manifestFileName);
}

std::string ShowLayout::buildStamp() const {
    return inside(assets, buildStampFileName);
}

std::string ShowLayout::model(std::string_view file) const {
    return inside(assets, file);
}

void checkMusicFileName(std::string const& name) {
    if (!isPlainOggName(name)) {
        throw std::invalid_argument("bad music file name '" + name +
                                    "' (a file name ending in .ogg, without a folder)");
    }
}

ShowLayout readShowLayout(std::string assets) {
    ShowLayout layout;
    layout.assets = std::move(assets);
    layout.musicFile = readShowManifest(layout.manifest(), layout.manifest());
    return layout;
}

std::string readShowManifest(std::string const& path, std::string const& fileName) {
    std::error_code ignored;
    // The error_code keeps a failed lookup from throwing; a manifest that is not there means the
    // default music.
    if (!std::filesystem::exists(path, ignored)) {
        return std::string(defaultMusicFileName);
    }
    return parseShowManifest(bytes::readText(path, bytes::manifestLimit), fileName);
}

std::string parseShowManifest(std::string const& text, std::string const& fileName) {
    std::string musicFile(defaultMusicFileName);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Without a '#', find gives npos and the whole line stays. The cut falls inside a name
        // too: "music a#1.ogg" becomes "music a", which is then refused.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string key;
        std::string value;
        std::string extra;
        if (!(fields >> key)) {
            continue;
        }
        const auto fail = [&](std::string const& message) {
            throw std::runtime_error(fileName + ":" + std::to_string(number) + ": " + message);
        };
        if (key != "music") {
            fail("unknown key '" + key + "' (music)");
        }
        // Takes exactly one value: "music" alone fails the first read, "music a.ogg b.ogg"
        // succeeds in the second, and both are refused.
        if (!(fields >> value) || (fields >> extra)) {
            fail("expected music FILE.ogg");
        }
        try {
            checkMusicFileName(value);
        } catch (std::invalid_argument const& error) {
            fail(error.what());
        }
        // A later music line replaces an earlier one.
        musicFile = value;
    }
    return musicFile;
}

std::string showManifestText(std::string const& musicFile) {
    checkMusicFileName(musicFile);
    return "# The show's files inside this folder.\nmusic " + musicFile + "\n";
}

std::string findShowFolder(std::string const& showOption, std::filesystem::path const& workingDirectory,
                           std::filesystem::path const& executable) {
    namespace fs = std::filesystem;
    if (!showOption.empty()) {
        return showOption;
    }
    std::error_code ignored;
    // An empty executable has an empty parent_path(), so a relative QUILLFEN_SHOW_FROM_BINDIR
    // would be looked up from the process's working directory.
    if (fs::is_directory(workingDirectory / assetsFolderName, ignored) || executable.empty()) {
        return "";
    }
    const fs::path installed = (executable.parent_path() / QUILLFEN_SHOW_FROM_BINDIR).lexically_normal();
    return fs::is_directory(installed / assetsFolderName, ignored) ? installed.string() : "";
}

std::string findContentSources(std::filesystem::path const& executable) {
    if (executable.empty()) {
        return "";
    }
    std::ifstream file(executable.parent_path() / contentSourcesFileName);
    std::string folder;
    // A file that did not open leaves folder empty, the same answer as for no executable.
    std::getline(file, folder);
    return folder;
}

std::filesystem::path runningExecutable() {
    std::error_code unknown;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", unknown);
    return unknown ? std::filesystem::path() : executable;
}
