// Handle of a render buffer (the depth attachment of an off-screen target). Frees nothing; see resource.h.
#pragma once

#include "resource.h"

namespace rendo {

class RenderBuffer : public Resource {
  public:
    RenderBuffer() : Resource(-1) {}
    explicit RenderBuffer(int id) : Resource(id) {}
};

}  // namespace rendo
