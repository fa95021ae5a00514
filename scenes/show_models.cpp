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
