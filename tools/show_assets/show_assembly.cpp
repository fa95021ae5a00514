/*
 * Builds the show's folder out of files that already lie in several group folders. A map from file
 * name to path is filled first and checked against the music's name and what the scenes declare.
 * The callback given to writeShowFolder then reads from that map, packing the declared pictures
 * and copying the rest. The checks have to stay ahead of that call: they let a missing file stop
 * the build before the partial folder is made, and let the callback use files.at without a test of
 * its own.
 */
#include "show_assembly.h"

#include <map>
#include <set>
#include <stdexcept>

#include "build_progress.h"
#include "file_bytes.h"
#include "group_folder.h"
#include "pack_writer.h"
#include "scene_table.h"
#include "show_folder.h"
#include "show_layout.h"

namespace {

namespace fs = std::filesystem;

// Through the project's reader and writer, so that a failure names the file as every step's does.
void copyFile(const fs::path& from, const fs::path& to) {
    bytes::writeFile(to.string(), bytes::readFile(from.string()));
}

}  // namespace

std::vector<std::string> assembleShowAssets(const fs::path& outDir, const AssemblySettings& settings) {
    const ShowFolder target = showFolder(outDir);
    const BuildProgress progress(settings.progress);

    // Each file by name, where it is.
    std::map<std::string, fs::path> files;
    for (const fs::path& group : settings.groups) {
        for (const std::string& name : readGroup(group)) {
            // The copying below runs after the pack is written, so a group's file of the pack's
            // name would overwrite the new pack.
            if (name == packFileName || name == buildStampFileName) {
                throw std::runtime_error(group.string() + " holds " + name +
                                         ", a file the assembly writes itself");
            }
            // emplace leaves an existing entry as it is and returns it, so on a clash held still
            // gives the first group and the message can name both.
            const auto [held, added] = files.emplace(name, group / name);
            if (!added) {
                throw std::runtime_error(name + " is in two groups: " + held->second.parent_path().string() +
                                         " and " + group.string());
            }
        }
    }
    const auto manifest = files.find(std::string(manifestFileName));
    const std::string musicFile =
        manifest == files.end()
            ? std::string(defaultMusicFileName)
            : parseShowManifest(bytes::readText(manifest->second.string(), bytes::manifestLimit),
                                manifest->second.string());
    if (files.count(musicFile) == 0) {
        throw std::runtime_error("no group holds the music file " + musicFile);
    }
    const SceneContent content = showContent(sceneTable());
    for (const std::string& model : content.models) {
        if (files.count(model) == 0) {
            throw std::invalid_argument("no show model named " + model);
        }
    }
    std::set<std::string> packed;
    for (const PackImage& image : content.images) {
        if (files.count(image.name) == 0) {
            throw std::invalid_argument("no show image named " + image.name);
        }
        packed.insert(image.name);
    }

    return writeShowFolder(
        target,
        [&](const fs::path& partial) {
            std::vector<pack::PackEntry> entries;
            // Follows the scenes' order, not the map's alphabetical one, because the pack's bytes
            // depend on it.
            for (const PackImage& image : content.images) {
                entries.push_back({image.name, bytes::readFile(files.at(image.name).string())});
            }
            pack::writePack((partial / std::string(packFileName)).string(), entries);
            for (const auto& [name, file] : files) {
                if (packed.count(name) == 0) {
                    copyFile(file, partial / name);
                }
            }
            // files counts the pictures too, so they are taken off: 40 files with 12 different
            // pictures among them are reported as 12 pictures and 28 files.
            progress.line(std::string(packFileName) + " with " + std::to_string(entries.size()) +
                          " pictures and " + std::to_string(files.size() - entries.size()) + " files from " +
                          std::to_string(settings.groups.size()) + " groups");
        },
        progress);
}
