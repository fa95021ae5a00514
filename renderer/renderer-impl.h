// The OpenGL 4.5 implementation of rendo::Renderer.
//
// Construction makes a GL context on a window that was created for OpenGL with the context attributes already
// set (the display does that), loads the entry points with GLEW, installs the debug-message callback and asks
// for a swap interval of 1. It sets no other GL state (no blending); the viewport is set by every command
// instead, to the whole of the command's target. The window is kept (not owned) to ask its drawable size: it
// must outlive the renderer. The context stays current on the creating thread, and every call must come from
// that thread.
//
// Ownership: every object made here is recorded while it lives, so that getLiveObjects can count them; a
// delete operation frees the object and drops its record, and a vertex array's record holds the buffers made
// for it, which deleteVertexArray frees with it. On destruction the shaders, programs, vertex arrays and
// buffers (pixel buffers too) still recorded are freed; textures, render buffers and frame buffers go away
// with the context.
//
// Error policy: shader and program build failures and texture/target failures throw (rendo::Exception, or
// std::runtime_error from CheckGLError and toGLFormat). getUniform, the vertex-array operations, the delete
// operations, render, getPixels and readPixels check no GL error: what they cause reaches the debug output.
// Deliberate no-ops: a delete of an invalid handle, or of a name with no record (a copy of a handle deleted
// before), makes no GL call; an invalid uniform is skipped without any GL call, an invalid texture leaves its
// unit alone, a command without a vertex array only binds its target (and sets its viewport), and a frame
// buffer without a colour texture leaves the viewport as it was.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "renderer.h"

namespace rendo {

// How many objects of each kind the renderer made and has not deleted yet. The buffers are those of the
// vertex arrays (createIndexedBuffer's); pixel buffers are counted on their own.
struct LiveObjects {
    std::size_t shaders = 0;
    std::size_t programs = 0;
    std::size_t vertexArrays = 0;
    std::size_t buffers = 0;
    std::size_t textures = 0;
    std::size_t renderBuffers = 0;
    std::size_t frameBuffers = 0;
    std::size_t pixelBuffers = 0;

    std::size_t total() const {
        return shaders + programs + vertexArrays + buffers + textures + renderBuffers + frameBuffers +
               pixelBuffers;
    }
    bool operator==(LiveObjects const&) const = default;
};

class RendererImpl : public Renderer {
  public:
    // Throws rendo::Exception when the context cannot be made or GLEW fails to start.
    RendererImpl(SDL_Window* window, bool depthTest);
    ~RendererImpl() override;
    RendererImpl(const RendererImpl&) = delete;
    RendererImpl& operator=(const RendererImpl&) = delete;

    void clear(float r, float g, float b) override;

    // Shaders and programs (renderer-programs.cpp), geometry (renderer-geometry.cpp).
    VertexArray genVertexArray(std::size_t indexCount) override;
    VertexArray createIndexedBuffer(const float* positions, std::size_t positionCount,
                                    const unsigned* indices, std::size_t indexCount, const float* uvs,
                                    std::size_t uvCount, const float* normals, std::size_t normalCount,
                                    const float* tangents, std::size_t tangentCount, const float* bitangents,
                                    std::size_t bitangentCount) override;
    Shader createShader(Shader::Type type, const char* source) override;
    ShaderProgram createProgram(const Shader& vertex, const Shader& fragment,
                                const Shader* geometry) override;

    void deleteShader(Shader& shader) override;
    void deleteProgram(ShaderProgram& program) override;
    void deleteVertexArray(VertexArray& vertexArray) override;
    void deleteBuffer(VertexBuffer& buffer) override;
    void deleteTexture(Texture& texture) override;
    void deleteRenderBuffer(RenderBuffer& renderBuffer) override;
    void deleteFrameBuffer(FrameBuffer& frameBuffer) override;

    // Draw commands (renderer-draw.cpp); finish blocks until the GL has done all of them.
    void render(const std::vector<DrawCommand>& commands) override;
    void render(const std::vector<DrawCommand>& commands, FrameBuffer windowTarget) override;
    void finish() override;

    Uniform getUniform(const ShaderProgram& program, const std::string& name) override;

    // Textures and render targets (renderer-textures.cpp).
    Texture loadTextureDXT(int width, int height, const void* data) override;
    Texture createTexture2d(TextureFormat format, int width, int height) override;
    Texture createTexture1d(int size) override;
    void uploadTexture2d(Texture& texture, int width, int height, const void* data) override;
    void uploadTexture2dRGBA(Texture& texture, int width, int height, const void* data) override;
    void uploadTexture1d(Texture& texture, int size, const void* data) override;
    Texture createCubemap() override;
    void uploadCubemap(Texture& texture, int width, int height, const void** faces) override;
    RenderBuffer createRenderBuffer2d(int width, int height) override;
    FrameBuffer createFrameBuffer() override;
    void framebufferTexture(FrameBuffer frameBuffer, Texture texture) override;
    void framebufferRenderbuffer(FrameBuffer frameBuffer, RenderBuffer renderBuffer) override;
    // Binds frameBuffer for reading only while it reads; GL_READ_FRAMEBUFFER is the window's again
    // afterwards.
    void getPixels(FrameBuffer frameBuffer, int x, int y, int width, int height, void* data) override;

    // Read-back through pixel buffers (renderer-pixels.cpp). readPixels binds frameBuffer for reading and
    // the buffer as GL_PIXEL_PACK_BUFFER only while it starts the copy; both are unbound afterwards.
    PixelBuffer createPixelBuffer(std::size_t size) override;
    void deletePixelBuffer(PixelBuffer& buffer) override;
    void readPixels(FrameBuffer frameBuffer, int x, int y, int width, int height,
                    PixelBuffer buffer) override;
    void getPixels(PixelBuffer buffer, std::size_t size, void* data) override;

    // The objects recorded now: a count from the records, asking the GL nothing.
    LiveObjects getLiveObjects() const;

    // Executes one command. It binds the command's target and sets the viewport to the whole of it (a frame
    // buffer: the size of its colour texture; the window: its drawable size), clear commands included, and
    // scissors the command's area. After a draw the GL is left with program 0, vertex array 0, depth mask
    // true, the depth function GL_LESS over the range 0 to 1, no culling, no scissor and the command's
    // texture units unbound (the last of them active). A renderer made with depthTest enables depth testing
    // before every command, clears included, and never disables it. The window's frame buffer is bound again
    // only when the command had a target of its own.
    void render(const DrawCommand& command);
    // Assign one uniform of program, each wrapped in glUseProgram(program) ... glUseProgram(0). An invalid
    // uniform makes no GL call at all. Vector arrays write element i to location + i.
    void setUniformValue(const ShaderProgram& program, Uniform uniform, const UniformValue& value);
    void setUniformArrayValue(const ShaderProgram& program, Uniform uniform, const UniformArrayValue& value);

    // The GL debug-output callback: one line "OpenGL Debug: " + message on standard error for every message,
    // whatever its source, type or severity. The GL may call it from a thread of its own.
    static void errorCallback(unsigned source, unsigned type, unsigned id, unsigned severity, int length,
                              const char* message, const void* userParam);

  private:
    void initGlew();
    // Executes command as render(command) does, but into target (invalid: the window) whatever the command's
    // own frameBuffer says.
    void execute(const DrawCommand& command, const FrameBuffer& target);
    // The draw of a command with geometry, its target bound: sets the command's depth test and culling,
    // draws, and puts both back (depth function GL_LESS over the range 0 to 1, culling off).
    void draw(const DrawCommand& command);
    std::pair<int, int> windowSize() const;

    SDL_Window* window;
    bool depthTest;
    // The colour last given to clear(), which a clear command of its own colour puts back afterwards.
    glm::vec3 clearColor{0.0f};
    SDL_GLContext context = nullptr;
    // Each vertex array with the buffers made for it.
    std::unordered_map<unsigned, std::vector<unsigned>> vertexArrays;
    std::unordered_set<unsigned> shaders;
    std::unordered_set<unsigned> programs;
    std::unordered_set<unsigned> textures;
    std::unordered_set<unsigned> renderBuffers;
    std::unordered_set<unsigned> frameBuffers;
    std::unordered_set<unsigned> pixelBuffers;
};

}  // namespace rendo
