// Handle of a compiled shader stage. Frees nothing; see resource.h.
#pragma once

#include "resource.h"

namespace rendo {

class Shader : public Resource {
  public:
    // Stage of a shader; the renderer maps it to the GL shader type.
    enum Type { Fragment = 0, Vertex = 1, Geometry = 2 };

    Shader() : Resource(-1) {}
    explicit Shader(int id) : Resource(id) {}
};

}  // namespace rendo
