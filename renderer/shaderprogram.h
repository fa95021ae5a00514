// Handle of a linked shader program. Frees nothing; see resource.h.
#pragma once

#include "resource.h"

namespace rendo {

class ShaderProgram : public Resource {
  public:
    ShaderProgram() : Resource(-1) {}
    explicit ShaderProgram(int id) : Resource(id) {}
};

}  // namespace rendo
