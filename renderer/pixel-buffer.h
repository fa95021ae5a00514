// Handle of a GL buffer that frames are read back into without waiting for the drawing (a pixel-pack
// buffer): Renderer::readPixels starts a copy into it, Renderer::getPixels takes the bytes out. Like
// VertexBuffer it sits outside the Resource family, 0 meaning no buffer; it frees nothing, and only the
// renderer's deletePixelBuffer takes one.
#pragma once

namespace rendo {

class PixelBuffer {
  public:
    PixelBuffer() = default;
    explicit PixelBuffer(unsigned id) : id(id) {}

    PixelBuffer(const PixelBuffer&) = default;
    PixelBuffer& operator=(const PixelBuffer&) = default;
    PixelBuffer(PixelBuffer&& other) noexcept : id(other.id) { other.id = 0; }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept {
        if (this != &other) {
            id = other.id;
            other.id = 0;
        }
        return *this;
    }

    unsigned get() const { return id; }
    bool isValid() const { return id != 0; }

  private:
    unsigned id = 0;
};

}  // namespace rendo
