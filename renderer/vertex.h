// A position record of three floats (the scene's full-screen triangle is made of three of these).
#pragma once

#include <glm/vec3.hpp>

namespace rendo {

class Vertex {
  public:
    Vertex(float x, float y, float z) : pos(x, y, z) {}
    glm::vec3& getPos() { return pos; }
    const glm::vec3& getPos() const { return pos; }

  private:
    glm::vec3 pos;
};

}  // namespace rendo
