// The abstract renderer: the one road from the rest of the program to the GPU.
//
// Its only implementation, RendererImpl, is made and owned by the display and lives for the whole run. All
// calls must come from the thread that created it (the GL context is current only there). Everything above
// the renderer creates GPU objects here and then submits one list of DrawCommand records a frame through
// render.
//
// Handles are returned by value and free nothing (see resource.h). The delete operations free one GL object
// and reset the handle they are given to its default; other copies of that handle keep naming the dead
// object, and the GL may give that name to a later object, so a second delete through such a copy can free
// that one: one owner deletes, once. Deleting an invalid handle does nothing. Objects never deleted live
// until the renderer goes: shaders, programs, vertex arrays, buffers and pixel buffers are freed when it is
// destroyed, textures, render buffers and frame buffers with the GL context.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "draw-command.h"
#include "framebuffer.h"
#include "pixel-buffer.h"
#include "renderbuffer.h"
#include "shader.h"
#include "shaderprogram.h"
#include "texture.h"
#include "textureformat.h"
#include "uniform.h"
#include "vertex-array.h"
#include "vertex-buffer.h"

namespace rendo {

class Renderer {
  public:
    virtual ~Renderer() = default;

    // glClearColor(r, g, b, 1) and a clear of colour and depth, on whatever frame buffer is bound. The colour
    // stays in force for later clear commands.
    virtual void clear(float r, float g, float b) = 0;

    // A vertex array of its own, not bound, carrying the index count that a draw of it uses.
    virtual VertexArray genVertexArray(std::size_t indexCount) = 0;
    // Uploads indexed triangles: every count is a number of floats or indices. Attribute locations: 0
    // position (3), 1 texture coordinate (2, when uvs is given), 2 normal (3, when normals is given), 3
    // tangent and 4 bitangent (3 each, both when tangents is given).
    virtual VertexArray createIndexedBuffer(const float* positions, std::size_t positionCount,
                                            const unsigned* indices, std::size_t indexCount, const float* uvs,
                                            std::size_t uvCount, const float* normals,
                                            std::size_t normalCount, const float* tangents,
                                            std::size_t tangentCount, const float* bitangents,
                                            std::size_t bitangentCount) = 0;
    // Compiles GLSL; throws rendo::Exception "shader compilation error:\n" + log + "\n".
    virtual Shader createShader(Shader::Type type, const char* source) = 0;
    // Links; geometry may be null. Throws rendo::Exception "program linking error:\n" + log + "\n".
    virtual ShaderProgram createProgram(const Shader& vertex, const Shader& fragment,
                                        const Shader* geometry) = 0;

    // A shader still attached to a program lives on in the GL until that program is deleted, so the shaders
    // of a linked program can be deleted right away and go with it.
    virtual void deleteShader(Shader&) = 0;
    virtual void deleteProgram(ShaderProgram&) = 0;
    // Frees the vertex array together with the buffers that createIndexedBuffer made for it.
    virtual void deleteVertexArray(VertexArray&) = 0;
    virtual void deleteBuffer(VertexBuffer&) = 0;
    virtual void deleteTexture(Texture&) = 0;
    virtual void deleteRenderBuffer(RenderBuffer&) = 0;
    virtual void deleteFrameBuffer(FrameBuffer&) = 0;

    // Executes the commands one after another, in list order. Each one draws (or clears) with the viewport
    // set to the whole of its target (a frame buffer's colour texture, or the window's drawable) and changes
    // only the pixels of its area there, with its own depth test and culling: no state of one command reaches
    // the next.
    virtual void render(const std::vector<DrawCommand>& commands) = 0;
    // The same, except that every command aimed at the window (an invalid frameBuffer) draws into
    // windowTarget instead, with windowTarget's viewport; commands with a target of their own keep it. A
    // frame is drawn off screen this way (a picture or a video frame of any size) without touching the
    // window. An invalid windowTarget is the window itself, as in render(commands).
    virtual void render(const std::vector<DrawCommand>& commands, FrameBuffer windowTarget) = 0;
    // Blocks until the GL has finished every command given so far.
    virtual void finish() = 0;

    // The location of a uniform; an invalid Uniform when the program has none of that name.
    virtual Uniform getUniform(const ShaderProgram& program, const std::string& name) = 0;

    // A DXT1 (no alpha) texture from its first compressed block: ceil(w/4) * ceil(h/4) * 8 bytes are read.
    virtual Texture loadTextureDXT(int width, int height, const void* data) = 0;
    virtual Texture createTexture2d(TextureFormat format, int width, int height) = 0;
    virtual Texture createTexture1d(int size) = 0;
    // 8-bit RGB, rows padded to 4 bytes.
    virtual void uploadTexture2d(Texture& texture, int width, int height, const void* data) = 0;
    // 8-bit RGBA with straight alpha, four bytes a pixel, rows of width * 4 bytes with no padding; the first
    // row given is row 0 of the texture (t = 0). Re-specifies the texture as RGBA8 at width x height.
    virtual void uploadTexture2dRGBA(Texture& texture, int width, int height, const void* data) = 0;
    // size floats.
    virtual void uploadTexture1d(Texture& texture, int size, const void* data) = 0;
    virtual Texture createCubemap() = 0;
    // Six DXT1 faces in the order +X, -X, +Y, -Y, +Z, -Z.
    virtual void uploadCubemap(Texture& texture, int width, int height, const void** faces) = 0;
    // 24-bit depth storage.
    virtual RenderBuffer createRenderBuffer2d(int width, int height) = 0;
    virtual FrameBuffer createFrameBuffer() = 0;
    // Attaches the texture as colour attachment 0.
    virtual void framebufferTexture(FrameBuffer frameBuffer, Texture texture) = 0;
    // Attaches the render buffer as the depth attachment; an invalid one takes the attachment away.
    virtual void framebufferRenderbuffer(FrameBuffer frameBuffer, RenderBuffer renderBuffer) = 0;
    // Copies the width x height rectangle at (x, y) of frameBuffer's colour (invalid: the window's back
    // buffer) into data, which must hold width * height * 4 bytes: 4 bytes a pixel in the order R, G, B, A
    // (alpha 255 for a target without one), rows of width * 4 bytes with no padding, the bottom row first (y
    // counts up from the bottom edge, as everywhere in the GL). Waits until the commands drawing into it have
    // finished. Checks no GL error, as render does; pixels outside the target are undefined.
    virtual void getPixels(FrameBuffer frameBuffer, int x, int y, int width, int height, void* data) = 0;

    // Reading back without waiting, for a stream of frames: the read of one frame runs while the next is
    // drawn. Call order: createPixelBuffer once per buffer in flight; then for each frame readPixels into a
    // free buffer, and later (typically after the next frame's render) getPixels from it, which frees it for
    // the next read; deletePixelBuffer when done.
    //
    // A buffer of size bytes, unused. Throws rendo::Exception "rendo: cannot create a pixel buffer" when
    // the GL refuses it (out of memory).
    virtual PixelBuffer createPixelBuffer(std::size_t size) = 0;
    virtual void deletePixelBuffer(PixelBuffer& buffer) = 0;
    // Starts copying the rectangle as getPixels(frameBuffer, ...) does, into buffer (which must hold width *
    // height * 4 bytes) in the same layout, and returns without waiting: the copy takes place in the GL's
    // order, after the commands given so far, which it first sets going (a flush).
    virtual void readPixels(FrameBuffer frameBuffer, int x, int y, int width, int height,
                            PixelBuffer buffer) = 0;
    // Copies the first size bytes of buffer into data, first waiting for the readPixels into it to finish.
    virtual void getPixels(PixelBuffer buffer, std::size_t size, void* data) = 0;
};

}  // namespace rendo
