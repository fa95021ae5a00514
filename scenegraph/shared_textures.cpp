/*
 * Makes a texture when its key is missing from the map, and otherwise returns the held handle.
 */
#include "shared_textures.h"

#include <algorithm>

namespace sceno {

rendo::Texture SharedTextures::get(std::string const& key, std::function<rendo::Texture()> const& make) {
    if (const auto found = textures.find(key); found != textures.end()) {
        return found->second;
    }
    // make runs before emplace touches the map, so a throw leaves no entry.
    return textures.emplace(key, make()).first->second;
}

bool SharedTextures::holds(rendo::Texture const& texture) const {
    // Validity is tested first, so an invalid handle matches no entry, even an invalid one.
    return texture.isValid() && std::any_of(textures.begin(), textures.end(), [&](auto const& entry) {
               return entry.second.get() == texture.get();
           });
}

void SharedTextures::deleteGpuObjects(rendo::Renderer& renderer) {
    for (auto& entry : textures) {
        renderer.deleteTexture(entry.second);
    }
    textures.clear();
}

}  // namespace sceno
