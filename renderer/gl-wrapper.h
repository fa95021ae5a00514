// A small table of GL entry points behind a virtual interface.
//
// main makes one GLWrapper and hands it to the display, which keeps a reference for its lifetime. The
// renderer itself calls the GL directly, not through this table. Every GLWrapper operation calls the GL
// function of the same name with its arguments unchanged and returns its result; calls need a current
// context (ErrorString excepted).
#pragma once

namespace rendo {

class GLInterface {
  public:
    virtual ~GLInterface() = default;
    virtual unsigned GetError() = 0;
    virtual void DeleteShader(unsigned shader) = 0;
    virtual unsigned CreateShader(unsigned type) = 0;
    virtual void GenVertexArrays(int n, unsigned* names) = 0;
    virtual void DeleteVertexArrays(int n, const unsigned* names) = 0;
    virtual void BindVertexArray(unsigned name) = 0;
    virtual void GenBuffers(int n, unsigned* names) = 0;
    virtual void DeleteBuffers(int n, const unsigned* names) = 0;
    virtual void BindBuffer(unsigned target, unsigned name) = 0;
    virtual void BufferData(unsigned target, long size, const void* data, unsigned usage) = 0;
    virtual void VertexAttribPointer(unsigned index, int size, unsigned type, unsigned char normalized,
                                     int stride, const void* offset) = 0;
    virtual void EnableVertexAttribArray(unsigned index) = 0;
    virtual void ClearColor(float r, float g, float b, float a) = 0;
    virtual void Clear(unsigned mask) = 0;
    virtual void Viewport(int x, int y, int width, int height) = 0;
    virtual void Enable(unsigned capability) = 0;
    virtual const unsigned char* ErrorString(unsigned code) = 0;
};

class GLWrapper : public GLInterface {
  public:
    unsigned GetError() override;
    void DeleteShader(unsigned shader) override;
    unsigned CreateShader(unsigned type) override;
    void GenVertexArrays(int n, unsigned* names) override;
    void DeleteVertexArrays(int n, const unsigned* names) override;
    void BindVertexArray(unsigned name) override;
    void GenBuffers(int n, unsigned* names) override;
    void DeleteBuffers(int n, const unsigned* names) override;
    void BindBuffer(unsigned target, unsigned name) override;
    void BufferData(unsigned target, long size, const void* data, unsigned usage) override;
    void VertexAttribPointer(unsigned index, int size, unsigned type, unsigned char normalized, int stride,
                             const void* offset) override;
    void EnableVertexAttribArray(unsigned index) override;
    void ClearColor(float r, float g, float b, float a) override;
    void Clear(unsigned mask) override;
    void Viewport(int x, int y, int width, int height) override;
    void Enable(unsigned capability) override;
    const unsigned char* ErrorString(unsigned code) override;
};

}  // namespace rendo
