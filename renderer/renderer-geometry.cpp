// Vertex arrays and their buffers of RendererImpl.
#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "renderer-impl.h"

namespace rendo {

namespace {

// Attribute locations shared with every vertex shader written for this renderer.
constexpr GLuint positionLocation = 0;
constexpr GLuint uvLocation = 1;
constexpr GLuint normalLocation = 2;
constexpr GLuint tangentLocation = 3;
constexpr GLuint bitangentLocation = 4;

// Fills buffer with count floats (data may be null: storage only) and feeds it to one attribute location.
void attributeBuffer(GLuint buffer, GLuint location, GLint components, const float* data, std::size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(float)), data, GL_STATIC_DRAW);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
}

}  // namespace

VertexArray RendererImpl::genVertexArray(std::size_t indexCount) {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    vertexArrays[name];
    return VertexArray(static_cast<int>(name), indexCount);
}

VertexArray RendererImpl::createIndexedBuffer(const float* positions, std::size_t positionCount,
                                              const unsigned* indices, std::size_t indexCount,
                                              const float* uvs, std::size_t uvCount, const float* normals,
                                              std::size_t normalCount, const float* tangents,
                                              std::size_t tangentCount, const float* bitangents,
                                              std::size_t bitangentCount) {
    VertexArray vertexArray = genVertexArray(indexCount);

    std::vector<unsigned>& buffers = vertexArrays[static_cast<GLuint>(vertexArray.get())];
    auto newBuffer = [&buffers] {
        GLuint name = 0;
        glGenBuffers(1, &name);
        buffers.push_back(name);
        return name;
    };
    // The texture-coordinate buffer is made even without uvs, so every vertex array owns the same three.
    const GLuint positionBuffer = newBuffer();
    const GLuint indexBuffer = newBuffer();
    const GLuint uvBuffer = newBuffer();
    const GLuint normalBuffer = normals != nullptr ? newBuffer() : 0;
    const GLuint tangentBuffer = tangents != nullptr ? newBuffer() : 0;
    const GLuint bitangentBuffer = tangents != nullptr ? newBuffer() : 0;

    glBindVertexArray(static_cast<GLuint>(vertexArray.get()));
    attributeBuffer(positionBuffer, positionLocation, 3, positions, positionCount);
    if (uvs != nullptr) {
        attributeBuffer(uvBuffer, uvLocation, 2, uvs, uvCount);
    }
    if (normals != nullptr) {
        attributeBuffer(normalBuffer, normalLocation, 3, normals, normalCount);
    }
    if (tangents != nullptr) {
        attributeBuffer(tangentBuffer, tangentLocation, 3, tangents, tangentCount);
        // Bitangents follow the tangents: without data the attribute still gets its storage.
        attributeBuffer(bitangentBuffer, bitangentLocation, 3, bitangents, bitangentCount);
    }
    // Bound while the vertex array is, so the vertex array keeps it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(unsigned)), indices,
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return vertexArray;
}

void RendererImpl::deleteVertexArray(VertexArray& vertexArray) {
    const auto found = vertexArray.isValid() ? vertexArrays.find(static_cast<GLuint>(vertexArray.get()))
                                             : vertexArrays.end();
    if (found != vertexArrays.end()) {
        // The array first: its element buffer binding goes with it, and the buffers are then used by nothing.
        glDeleteVertexArrays(1, &found->first);
        glDeleteBuffers(static_cast<GLsizei>(found->second.size()), found->second.data());
        vertexArrays.erase(found);
    }
    vertexArray = VertexArray();
}

void RendererImpl::deleteBuffer(VertexBuffer& buffer) {
    // A buffer is recorded under the vertex array it was made for; freed here, it no longer goes with it.
    const GLuint name = buffer.get();
    for (auto& entry : vertexArrays) {
        auto& buffers = entry.second;
        const auto found = std::find(buffers.begin(), buffers.end(), name);
        if (name != 0 && found != buffers.end()) {
            glDeleteBuffers(1, &name);
            buffers.erase(found);
            break;
        }
    }
    buffer = VertexBuffer();
}

}  // namespace rendo
