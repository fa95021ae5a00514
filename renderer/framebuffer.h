// Handle of a frame buffer. Name 0 is the window's own frame buffer. Frees nothing; see resource.h.
#pragma once

#include "resource.h"

namespace rendo {

class FrameBuffer : public Resource {
  public:
    FrameBuffer() : Resource(-1) {}
    explicit FrameBuffer(int id) : Resource(id) {}
};

}  // namespace rendo
