/*
 * Except for pixel buffers, a call that makes an object stores a record in the map of its kind
 * under the id in the handle it returns. Later calls go back through that id: a program's record
 * leads to its shader ids, and these to the sources that getUniform searches. Checks that throw
 * come before an id is taken, so a refused call leaves no record. Texture uploads are ignored, so
 * sizes and formats can be tested here but not contents.
 */
#include "recording_renderer.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

#include "error.h"

namespace testsupport {

namespace {

bool isIdentifierChar(char c) {
    // The cast matters because isalnum is undefined for negative values, which a plain char above
    // 127 may have.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Finds `word` only where no identifier character touches it: "color" is found in "vec3 color;"
// but not in "colorMap" or "my_color".
bool containsWord(const std::string& text, const std::string& word) {
    if (word.empty()) {
        return false;
    }
    // A rejected hit moves the search on by one character, so a later whole word is still found:
    // in "colorMap * color" the second hit counts.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !isIdentifierChar(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool endsWord = end == text.size() || !isIdentifierChar(text[end]);
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

// `count` is in floats, not vertices. A null pointer gives an empty vector whatever the count
// says.
std::vector<float> copyOf(const float* data, std::size_t count) {
    return data != nullptr ? std::vector<float>(data, data + count) : std::vector<float>();
}

}  // namespace

// Uses find rather than [], which would add an entry and could not be used in a const method.
std::string RecordingRenderer::uniformName(const rendo::Uniform& uniform) const {
    const auto found = uniformNames.find(uniform.get());
    return found != uniformNames.end() ? found->second : std::string();
}

// Both lookups use at, so a handle that was reset or never linked here throws std::out_of_range
// instead of giving an empty source.
const std::string& RecordingRenderer::vertexSource(const rendo::ShaderProgram& program) const {
    return shaders.at(programs.at(program.get()).vertex).source;
}

const std::string& RecordingRenderer::fragmentSource(const rendo::ShaderProgram& program) const {
    return shaders.at(programs.at(program.get()).fragment).source;
}

void RecordingRenderer::clear(float r, float g, float b) {
    clears.push_back({r, g, b});
}

rendo::VertexArray RecordingRenderer::genVertexArray(std::size_t indexCount) {
    const int id = nextId++;
    // The record exists from here on, with no attribute given; createIndexedBuffer fills in the
    // same one.
    geometry[id].indexCount = indexCount;
    return rendo::VertexArray(id, indexCount);
}

rendo::VertexArray RecordingRenderer::createIndexedBuffer(
    const float* positions, std::size_t positionCount, const unsigned* indices, std::size_t indexCount,
    const float* uvs, std::size_t uvCount, const float* normals, std::size_t normalCount,
    const float* tangents, std::size_t tangentCount, const float* bitangents, std::size_t bitangentCount) {
    rendo::VertexArray vertexArray = genVertexArray(indexCount);
    GeometryRecord& record = geometry[vertexArray.get()];
    record.positions = copyOf(positions, positionCount);
    record.indices =
        indices != nullptr ? std::vector<unsigned>(indices, indices + indexCount) : std::vector<unsigned>();
    record.uvs = copyOf(uvs, uvCount);
    record.normals = copyOf(normals, normalCount);
    record.tangents = copyOf(tangents, tangentCount);
    record.bitangents = copyOf(bitangents, bitangentCount);
    // The flags follow the pointer, not the size, so an array passed with a count of 0 still
    // differs from one that was left out.
    record.givenUvs = uvs != nullptr;
    record.givenNormals = normals != nullptr;
    record.givenTangents = tangents != nullptr;
    return vertexArray;
}

rendo::Shader RecordingRenderer::createShader(rendo::Shader::Type type, const char* source) {
    const std::string text = source != nullptr ? source : "";
    // The empty text has to be ruled out first, because find would report it in every source and
    // no shader would compile.
    if (!failCompileContaining.empty() && text.find(failCompileContaining) != std::string::npos) {
        throw rendo::Exception("shader compilation error:\nrecording renderer refused the source\n");
    }
    const int id = nextId++;
    shaders[id] = ShaderRecord{type, text};
    return rendo::Shader(id);
}

rendo::ShaderProgram RecordingRenderer::createProgram(const rendo::Shader& vertex,
                                                      const rendo::Shader& fragment,
                                                      const rendo::Shader* geometryStage) {
    const int id = nextId++;
    // Only ids are stored, so the program still finds its sources after the shader handles have
    // been reset.
    programs[id] =
        ProgramRecord{vertex.get(), fragment.get(), geometryStage != nullptr ? geometryStage->get() : -1};
    return rendo::ShaderProgram(id);
}

// Only the caller's handle becomes invalid. The record stays and its id is not handed out again,
// so a test can still look up what was deleted.
void RecordingRenderer::deleteShader(rendo::Shader& shader) {
    shader = rendo::Shader();
}
void RecordingRenderer::deleteProgram(rendo::ShaderProgram& program) {
    program = rendo::ShaderProgram();
}
void RecordingRenderer::deleteVertexArray(rendo::VertexArray& vertexArray) {
    vertexArray = rendo::VertexArray();
}
void RecordingRenderer::deleteBuffer(rendo::VertexBuffer& buffer) {
    buffer = rendo::VertexBuffer();
}
void RecordingRenderer::deleteTexture(rendo::Texture& texture) {
    texture = rendo::Texture();
}
void RecordingRenderer::deleteRenderBuffer(rendo::RenderBuffer& renderBuffer) {
    renderBuffer = rendo::RenderBuffer();
}
void RecordingRenderer::deleteFrameBuffer(rendo::FrameBuffer& frameBuffer) {
    frameBuffer = rendo::FrameBuffer();
}

void RecordingRenderer::render(const std::vector<rendo::DrawCommand>& commands) {
    // Stored as given: a command for the window keeps its invalid frame buffer, unlike in the
    // overload below.
    frames.push_back(commands);
}

void RecordingRenderer::render(const std::vector<rendo::DrawCommand>& commands,
                               rendo::FrameBuffer windowTarget) {
    // Works on a copy because the caller's list is const. Commands that already name a valid frame
    // buffer keep it; the others get `windowTarget`.
    std::vector<rendo::DrawCommand> drawn = commands;
    for (auto& command : drawn) {
        if (!command.frameBuffer.isValid()) {
            command.frameBuffer = windowTarget;
        }
    }
    frames.push_back(std::move(drawn));
}

// A name is checked against the sources before a location is made, so an unknown program or
// undeclared name uses up no id. Asking again for the same program and name returns the same
// location, while another program gets its own.
rendo::Uniform RecordingRenderer::getUniform(const rendo::ShaderProgram& program, const std::string& name) {
    const auto found = programs.find(program.get());
    if (found == programs.end()) {
        return rendo::Uniform();
    }
    bool declared = false;
    // A missing geometry stage is -1, which matches no shader since ids start at 1, so it needs no
    // special case.
    for (int stage : {found->second.vertex, found->second.fragment, found->second.geometry}) {
        const auto shader = shaders.find(stage);
        declared = declared || (shader != shaders.end() && containsWord(shader->second.source, name));
    }
    if (!declared) {
        return rendo::Uniform();
    }
    const auto key = std::make_pair(program.get(), name);
    auto location = uniformLocations.find(key);
    if (location == uniformLocations.end()) {
        location = uniformLocations.emplace(key, nextId++).first;
        // Written together with uniformLocations, so that uniformName can turn each location back
        // into its name.
        uniformNames[location->second] = name;
    }
    return rendo::Uniform(location->second);
}

rendo::Texture RecordingRenderer::loadTextureDXT(int width, int height, const void*) {
    const int id = nextId++;
    // Invalid stands for the compressed format here; the data pointer is not read.
    textures[id] = TextureRecord{texture2d, rendo::TextureFormat::Invalid, width, height};
    return rendo::Texture(id, texture2d);
}

rendo::Texture RecordingRenderer::createTexture2d(rendo::TextureFormat format, int width, int height) {
    // Formats outside these three are refused before a record is made, so a test sees the
    // exception rather than a texture.
    if (format != rendo::TextureFormat::RGB8 && format != rendo::TextureFormat::RGB16F &&
        format != rendo::TextureFormat::RGBA8) {
        throw std::runtime_error("unknown texture format");
    }
    const int id = nextId++;
    textures[id] = TextureRecord{texture2d, format, width, height};
    return rendo::Texture(id, texture2d);
}

rendo::Texture RecordingRenderer::createTexture1d(int size) {
    const int id = nextId++;
    // A 1D texture is recorded with its size as the width and a height of 1.
    textures[id] = TextureRecord{texture1d, rendo::TextureFormat::Invalid, size, 1};
    return rendo::Texture(id, texture1d);
}

// Uploads leave the records alone, so a texture keeps the size it was created with even when
// another is uploaded.
void RecordingRenderer::uploadTexture2d(rendo::Texture&, int, int, const void*) {}
void RecordingRenderer::uploadTexture2dRGBA(rendo::Texture&, int, int, const void*) {}
void RecordingRenderer::uploadTexture1d(rendo::Texture&, int, const void*) {}

rendo::Texture RecordingRenderer::createCubemap() {
    const int id = nextId++;
    // The size stays 0 by 0, since it is given only at upload.
    textures[id] = TextureRecord{textureCubeMap, rendo::TextureFormat::Invalid, 0, 0};
    return rendo::Texture(id, textureCubeMap);
}

void RecordingRenderer::uploadCubemap(rendo::Texture&, int, int, const void**) {}

rendo::RenderBuffer RecordingRenderer::createRenderBuffer2d(int width, int height) {
    const int id = nextId++;
    renderBuffers[id] = {width, height};
    return rendo::RenderBuffer(id);
}

rendo::FrameBuffer RecordingRenderer::createFrameBuffer() {
    const int id = nextId++;
    frameBuffers[id] = FrameBufferRecord{};
    return rendo::FrameBuffer(id);
}

void RecordingRenderer::framebufferTexture(rendo::FrameBuffer frameBuffer, rendo::Texture texture) {
    // Attaching again replaces the earlier id, so the record shows the last texture only.
    frameBuffers[frameBuffer.get()].colorTexture = texture.get();
}

void RecordingRenderer::framebufferRenderbuffer(rendo::FrameBuffer frameBuffer,
                                                rendo::RenderBuffer renderBuffer) {
    frameBuffers[frameBuffer.get()].depthBuffer = renderBuffer.get();
}

void RecordingRenderer::getPixels(rendo::FrameBuffer, int, int, int width, int height, void* data) {
    // `data` must have room for 4 bytes per pixel: a 64x64 read clears 16384 bytes.
    std::memset(data, 0, static_cast<std::size_t>(width) * height * 4);
}

rendo::PixelBuffer RecordingRenderer::createPixelBuffer(std::size_t) {
    // Takes an id from the shared counter but stores no record, not even the size.
    return rendo::PixelBuffer(static_cast<unsigned>(nextId++));
}
void RecordingRenderer::deletePixelBuffer(rendo::PixelBuffer& buffer) {
    buffer = rendo::PixelBuffer();
}
void RecordingRenderer::readPixels(rendo::FrameBuffer, int, int, int, int, rendo::PixelBuffer) {}
// Clears `size` bytes whichever buffer is named, so no readPixels call is needed first.
void RecordingRenderer::getPixels(rendo::PixelBuffer, std::size_t size, void* data) {
    std::memset(data, 0, size);
}

}  // namespace testsupport
