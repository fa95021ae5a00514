// Handle of a vertex array together with the number of indices drawn from its element buffer.
// Frees nothing; see resource.h.
#pragma once

#include <cstddef>

#include "resource.h"

namespace rendo {

class VertexArray : public Resource {
  public:
    VertexArray() : Resource(-1) {}
    VertexArray(int id, std::size_t indexes) : Resource(id), indexes(indexes) {}
    std::size_t getIndexes() const { return indexes; }

  private:
    std::size_t indexes = 0;
};

}  // namespace rendo
