// A rendo::Renderer without GL for pure-logic tests: it hands out fake handles and records what it is given.
//
// Every object gets a fresh id from one counter shared by all kinds (starting at 1), so any handle names one
// record. Uniform locations are unique per (program, name), and a name counts as active only when it occurs
// as a whole word in one of the program's shader sources; other names give an invalid Uniform, as a linker
// would (declared but unused names stay active here, unlike on a real driver). Geometry passed to
// createIndexedBuffer is copied, so tests can read what a loader uploaded. render appends the command list to
// frames (with a window target, as drawn: the window's commands aimed at it). Both getPixels give zeros;
// readPixels records nothing. Nothing
// is ever freed; the delete operations only reset the handle they are given.
// Use one instance per test; it is not thread-safe.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "renderer.h"

namespace testsupport {

class RecordingRenderer : public rendo::Renderer {
  public:
    // GL texture targets, without a GL header.
    static constexpr unsigned texture1d = 0x0DE0;
    static constexpr unsigned texture2d = 0x0DE1;
    static constexpr unsigned textureCubeMap = 0x8513;

    struct ShaderRecord {
        rendo::Shader::Type type;
        std::string source;
    };
    struct ProgramRecord {
        int vertex = -1;
        int fragment = -1;
        int geometry = -1;  // -1 when linked without a geometry stage
    };
    // The arrays of one vertex array; an attribute that was not given stays empty and has given* false.
    struct GeometryRecord {
        std::size_t indexCount = 0;
        std::vector<float> positions, uvs, normals, tangents, bitangents;
        std::vector<unsigned> indices;
        bool givenUvs = false, givenNormals = false, givenTangents = false;
    };
    struct TextureRecord {
        unsigned type = 0;
        rendo::TextureFormat format = rendo::TextureFormat::Invalid;
        int width = 0;
        int height = 0;
    };
    struct FrameBufferRecord {
        int colorTexture = -1;
        int depthBuffer = -1;
    };

    // A shader whose source contains this text (when not empty) fails to compile with rendo::Exception.
    std::string failCompileContaining;

    std::vector<std::vector<rendo::DrawCommand>> frames;
    std::map<int, ShaderRecord> shaders;
    std::map<int, ProgramRecord> programs;
    std::map<int, GeometryRecord> geometry;
    std::map<int, TextureRecord> textures;
    std::map<int, FrameBufferRecord> frameBuffers;
    std::map<int, std::pair<int, int>> renderBuffers;  // id -> (width, height)
    // The clear colours given to clear, in call order.
    std::vector<std::vector<float>> clears;

    // The uniform name a location was handed out for ("" for an invalid or unknown one).
    std::string uniformName(const rendo::Uniform& uniform) const;
    // The source of a program's stage (vertex or fragment).
    const std::string& vertexSource(const rendo::ShaderProgram& program) const;
    const std::string& fragmentSource(const rendo::ShaderProgram& program) const;

    void clear(float r, float g, float b) override;
    rendo::VertexArray genVertexArray(std::size_t indexCount) override;
    rendo::VertexArray createIndexedBuffer(const float* positions, std::size_t positionCount,
                                           const unsigned* indices, std::size_t indexCount, const float* uvs,
                                           std::size_t uvCount, const float* normals, std::size_t normalCount,
                                           const float* tangents, std::size_t tangentCount,
                                           const float* bitangents, std::size_t bitangentCount) override;
    rendo::Shader createShader(rendo::Shader::Type type, const char* source) override;
    rendo::ShaderProgram createProgram(const rendo::Shader& vertex, const rendo::Shader& fragment,
                                       const rendo::Shader* geometry) override;
    void deleteShader(rendo::Shader& shader) override;
    void deleteProgram(rendo::ShaderProgram& program) override;
    void deleteVertexArray(rendo::VertexArray& vertexArray) override;
    void deleteBuffer(rendo::VertexBuffer& buffer) override;
    void deleteTexture(rendo::Texture& texture) override;
    void deleteRenderBuffer(rendo::RenderBuffer& renderBuffer) override;
    void deleteFrameBuffer(rendo::FrameBuffer& frameBuffer) override;
    void render(const std::vector<rendo::DrawCommand>& commands) override;
    void render(const std::vector<rendo::DrawCommand>& commands, rendo::FrameBuffer windowTarget) override;
    void finish() override {}
    rendo::Uniform getUniform(const rendo::ShaderProgram& program, const std::string& name) override;
    rendo::Texture loadTextureDXT(int width, int height, const void* data) override;
    rendo::Texture createTexture2d(rendo::TextureFormat format, int width, int height) override;
    rendo::Texture createTexture1d(int size) override;
    void uploadTexture2d(rendo::Texture& texture, int width, int height, const void* data) override;
    void uploadTexture2dRGBA(rendo::Texture& texture, int width, int height, const void* data) override;
    void uploadTexture1d(rendo::Texture& texture, int size, const void* data) override;
    rendo::Texture createCubemap() override;
    void uploadCubemap(rendo::Texture& texture, int width, int height, const void** faces) override;
    rendo::RenderBuffer createRenderBuffer2d(int width, int height) override;
    rendo::FrameBuffer createFrameBuffer() override;
    void framebufferTexture(rendo::FrameBuffer frameBuffer, rendo::Texture texture) override;
    void framebufferRenderbuffer(rendo::FrameBuffer frameBuffer, rendo::RenderBuffer renderBuffer) override;
    void getPixels(rendo::FrameBuffer frameBuffer, int x, int y, int width, int height, void* data) override;
    rendo::PixelBuffer createPixelBuffer(std::size_t size) override;
    void deletePixelBuffer(rendo::PixelBuffer& buffer) override;
    void readPixels(rendo::FrameBuffer frameBuffer, int x, int y, int width, int height,
                    rendo::PixelBuffer buffer) override;
    void getPixels(rendo::PixelBuffer buffer, std::size_t size, void* data) override;

  private:
    int nextId = 1;
    std::map<std::pair<int, std::string>, int> uniformLocations;
    std::map<int, std::string> uniformNames;
};

}  // namespace testsupport
