#include "show_models.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "scene_makers.h"

std::span<const ShowModel> showModels() {
    static const std::vector<ShowModel> every = [] {
        std::vector<ShowModel> models;
        for (const SceneMakers& folder : sceneMakers()) {
            models.insert(models.end(), folder.models.begin(), folder.models.end());
        }
        return models;
    }();
    return every;
}

MeshDescription buildShowModel(std::string_view file) {
    for (const ShowModel& model : showModels()) {
        if (model.file == file) {
            return model.build();
        }
    }
    throw std::invalid_argument("no show model named " + std::string(file));
}

std::size_t writeShowModel(std::string_view file, const std::string& path) {
    ModelDescription model;
    // Written double-sided (the default), closed or not: at a closed model's silhouettes a back face's depth
    // can round to that of the front face before it, or nearer, and there it is what the picture shows, so
    // culling would change scattered pixels in about a quarter of the frames.
    model.meshes.push_back(buildShowModel(file));
    writeModel(path, model);
    return model.meshes[0].indices.size() / 3;
}
