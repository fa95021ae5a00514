/*
 * Appends to a scene's declaration only what it lacks, found by a linear scan that keeps
 * first-mention order; images match on name alone, so a second mention with another size or role
 * changes nothing.
 */
#include "scene_content.h"

#include <algorithm>

namespace {

template <typename Item, typename Same>
void addOnce(std::vector<Item>& items, Item const& item, Same same) {
    if (std::none_of(items.begin(), items.end(), [&](Item const& held) { return same(held, item); })) {
        items.push_back(item);
    }
}

}  // namespace

void SceneContent::addModel(std::string const& file) {
    addOnce(models, file, std::equal_to<>());
}

void SceneContent::addImage(PackImage const& image) {
    addOnce(images, image, [](PackImage const& a, PackImage const& b) { return a.name == b.name; });
}

void SceneContent::addTrack(std::string const& name) {
    addOnce(tracks, name, std::equal_to<>());
}
