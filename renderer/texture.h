// Handle of a texture: its GL name and its target (GL_TEXTURE_1D, GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP;
// 0 in a default handle). Frees nothing; see resource.h.
#pragma once

#include "resource.h"

namespace rendo {

class Texture : public Resource {
  public:
    Texture() : Resource(-1) {}
    Texture(int id, unsigned type) : Resource(id), type(type) {}
    unsigned getType() const { return type; }

  private:
    unsigned type = 0;
};

}  // namespace rendo
