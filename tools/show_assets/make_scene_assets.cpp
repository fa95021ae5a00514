// make_scene_assets_NAME: the content build's step for one scene folder, NAME: the models and pictures that
// the folder's makers make, written into a group of the cache (group_folder.h) for the assembly. The build
// makes one program of this per folder (tools/show_assets/CMakeLists.txt), linking that folder's makers
// alone, so that a change to one folder's builders relinks and runs only that folder's step.
//
// What it makes is what the show declares (the scenes' declarations) and this folder's makers make: the
// same files, to the byte, that writeShowAssets writes for them (show_models.h, show_images.h).
#include <algorithm>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "build_progress.h"
#include "cli.h"
#include "file_bytes.h"
#include "group_folder.h"
#include "job_pool.h"
#include "scene_table.h"
#include "show_images.h"
#include "show_models.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* folderName = SCENE_FOLDER;

void writeFolderGroup(const fs::path& out, unsigned threads) {
    const BuildProgress progress(stderr);
    const SceneContent content = showContent(sceneTable());
    // The tables hold this folder's makers alone (scene_makers.h).
    const std::span<const ShowModel> builders = showModels();
    const std::span<const ShowImage> painters = showImages();
    std::vector<std::string> models;
    for (const std::string& file : content.models) {
        if (std::any_of(builders.begin(), builders.end(),
                        [&](const ShowModel& m) { return m.file == file; })) {
            models.push_back(file);
        }
    }
    std::vector<PackImage> images;
    for (const PackImage& image : content.images) {
        if (std::any_of(painters.begin(), painters.end(),
                        [&](const ShowImage& i) { return i.name == image.name; })) {
            images.push_back(image);
        }
    }

    std::vector<std::size_t> triangles(models.size());
    writeGroup(out, [&](const fs::path& partial) {
        // The pictures first: they take longest.
        std::vector<std::function<void()>> jobs;
        for (const PackImage& image : images) {
            jobs.push_back(
                [&, image] { bytes::writeFile((partial / image.name).string(), makeShowImage(image)); });
        }
        for (std::size_t i = 0; i < models.size(); ++i) {
            jobs.push_back(
                [&, i] { triangles[i] = writeShowModel(models[i], (partial / models[i]).string()); });
        }
        runJobs(jobs, workerThreads(threads));
    });

    std::ostringstream line;
    line << folderName << ": " << models.size() << " models";
    for (std::size_t i = 0; i < models.size(); ++i) {
        line << (i == 0 ? " (triangles: " : ", ") << models[i] << " " << triangles[i]
             << (i + 1 == models.size() ? ")" : "");
    }
    line << ", " << images.size() << " pictures";
    progress.line(line.str());
}

const char* const description =
    "Writes into GROUPDIR, a group of the content build's cache that assemble_show_assets reads, each model\n"
    "and picture that the scenes declare and the makers of the scene folder in this program's name make\n"
    "(scenes/NAME for make_scene_assets_NAME), as make_show_assets writes it. GROUPDIR is replaced as a\n"
    "whole once it is complete; one line of progress goes to standard error.";

}  // namespace

int main(int argc, char** argv) {
    const std::string name = std::string("make_scene_assets_") + folderName;
    CLI::App app(description, name);
    std::string out;
    unsigned threads = 0;
    app.add_option("GROUPDIR", out)->required();
    app.add_option("--threads", threads, "Worker threads (default: the machine's cores)")->type_name("N");
    app.callback([&] { writeFolderGroup(out, threads); });
    return cli::runTool(app, argc, argv);
}
