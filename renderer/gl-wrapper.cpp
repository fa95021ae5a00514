/*
 * Forwards the virtual GL table to the real entry points; it keeps no state and checks no errors,
 * so a failed call shows only when the error is read afterwards.
 */
#include "gl-wrapper.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace rendo {

// Reading an error also clears it, so a code taken here is no longer there for
// Error::CheckGLError.
unsigned GLWrapper::GetError() {
    return glGetError();
}
void GLWrapper::DeleteShader(unsigned shader) {
    glDeleteShader(shader);
}
unsigned GLWrapper::CreateShader(unsigned type) {
    return glCreateShader(type);
}
void GLWrapper::GenVertexArrays(int n, unsigned* names) {
    glGenVertexArrays(n, names);
}
void GLWrapper::DeleteVertexArrays(int n, const unsigned* names) {
    glDeleteVertexArrays(n, names);
}
void GLWrapper::BindVertexArray(unsigned name) {
    glBindVertexArray(name);
}
void GLWrapper::GenBuffers(int n, unsigned* names) {
    glGenBuffers(n, names);
}
void GLWrapper::DeleteBuffers(int n, const unsigned* names) {
    glDeleteBuffers(n, names);
}
void GLWrapper::BindBuffer(unsigned target, unsigned name) {
    glBindBuffer(target, name);
}
// Fills the buffer now bound to target, so BindBuffer comes first; null data reserves the storage
// without filling it.
void GLWrapper::BufferData(unsigned target, long size, const void* data, unsigned usage) {
    glBufferData(target, size, data, usage);
}
// Records the layout in the bound vertex array together with the buffer then bound to
// GL_ARRAY_BUFFER; with such a buffer, offset is a byte count into it, not an address.
void GLWrapper::VertexAttribPointer(unsigned index, int size, unsigned type, unsigned char normalized,
                                    int stride, const void* offset) {
    glVertexAttribPointer(index, size, type, normalized, stride, offset);
}
void GLWrapper::EnableVertexAttribArray(unsigned index) {
    glEnableVertexAttribArray(index);
}
void GLWrapper::ClearColor(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
}
void GLWrapper::Clear(unsigned mask) {
    glClear(mask);
}
void GLWrapper::Viewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}
void GLWrapper::Enable(unsigned capability) {
    glEnable(capability);
}
const unsigned char* GLWrapper::ErrorString(unsigned code) {
    return gluErrorString(code);
}

}  // namespace rendo
