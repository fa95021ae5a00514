// Handle of a uniform: its location in one program; -1 when the program has no such uniform.
#pragma once

#include "resource.h"

namespace rendo {

class Uniform : public Resource {
  public:
    Uniform() : Resource(-1) {}
    explicit Uniform(int location) : Resource(location) {}
};

}  // namespace rendo
