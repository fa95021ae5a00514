// Handle of a GL buffer, outside the Resource family: 0 means no buffer. Only the renderer's deleteBuffer
// takes one; the buffers behind a vertex array stay inside the renderer. Frees nothing.
#pragma once

namespace rendo {

class VertexBuffer {
  public:
    VertexBuffer() = default;
    explicit VertexBuffer(unsigned id) : id(id) {}

    VertexBuffer(const VertexBuffer&) = default;
    VertexBuffer& operator=(const VertexBuffer&) = default;
    VertexBuffer(VertexBuffer&& other) noexcept : id(other.id) { other.id = 0; }
    VertexBuffer& operator=(VertexBuffer&& other) noexcept {
        if (this != &other) {
            id = other.id;
            other.id = 0;
        }
        return *this;
    }

    unsigned get() const { return id; }

  private:
    unsigned id = 0;
};

}  // namespace rendo
