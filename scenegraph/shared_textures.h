// Textures that several scenes of one set show (a picture of the pack that two scenes read), each made once
// and held here under a key of the caller's choice (the pack entry and its size), so that it is uploaded
// once and held in memory once, whichever scenes show it.
//
// Call order: get while the scenes are built, as often as they ask; deleteGpuObjects once, after every scene
// that shows one of the textures has given back its own GL objects (Scene::deleteGpuObjects skips the
// textures held here), or never, at the end of the show, when the GL context takes them.
//
// Ownership: the set is the one owner of its textures: the scenes that show one hold copies of its handle and
// never delete it. It is shared (std::shared_ptr) by the scenes of one set and whoever builds them; the
// textures of another pack (the assets reloaded) belong in another set.
//
// Errors: those of `make`, propagated; nothing is kept under the key then.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

#include "renderer.h"

namespace sceno {

class SharedTextures {
  public:
    SharedTextures() = default;
    SharedTextures(const SharedTextures&) = delete;
    SharedTextures& operator=(const SharedTextures&) = delete;

    // The texture held under `key`; the first time, the one `make` returns, held from then on.
    rendo::Texture get(std::string const& key, std::function<rendo::Texture()> const& make);
    // Whether `texture` is one of those held here (the same GL name).
    bool holds(rendo::Texture const& texture) const;
    // Deletes every texture through renderer and holds none; copies of their handles then name dead objects.
    void deleteGpuObjects(rendo::Renderer& renderer);

    std::size_t size() const { return textures.size(); }

  private:
    std::unordered_map<std::string, rendo::Texture> textures;
};

}  // namespace sceno
