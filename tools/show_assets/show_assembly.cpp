#include "show_assembly.h"

#include <map>
#include <set>
#include <stdexcept>

#include "build_progress.h"
#include "file_bytes.h"
#include "pack_writer.h"
#include "part_folder.h"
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

    // Each file by name, where it is; the names the assembly writes itself are taken from the start.
    std::map<std::string, fs::path> files;
    std::map<std::string, std::string> holder = {{std::string(packFileName), "the assembly"},
                                                 {std::string(buildStampFileName), "the assembly"}};
    for (const fs::path& part : settings.parts) {
        for (const std::string& name : readPart(part)) {
            const auto [held, added] = holder.emplace(name, part.string());
            if (!added) {
                throw std::runtime_error(name + " is in two parts: " + held->second + " and " +
                                         part.string());
            }
            files[name] = part / name;
        }
    }
    const auto manifest = files.find(std::string(manifestFileName));
    const std::string musicFile =
        manifest == files.end()
            ? std::string(defaultMusicFileName)
            : parseShowManifest(bytes::readText(manifest->second.string()), manifest->second.string());
    if (files.count(musicFile) == 0) {
        throw std::runtime_error("no part holds the music file " + musicFile);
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
            for (const PackImage& image : content.images) {
                entries.push_back({image.name, bytes::readFile(files.at(image.name).string())});
            }
            pack::writePack((partial / std::string(packFileName)).string(), entries);
            for (const auto& [name, file] : files) {
                if (packed.count(name) == 0) {
                    copyFile(file, partial / name);
                }
            }
            progress.line(std::string(packFileName) + " with " + std::to_string(entries.size()) +
                          " pictures and " + std::to_string(files.size() - entries.size()) + " files from " +
                          std::to_string(settings.parts.size()) + " parts");
        },
        progress);
}
