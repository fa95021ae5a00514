// Shaders, programs and uniform lookup of RendererImpl.
#include <GL/glew.h>

#include <array>
#include <string>

#include "error.h"
#include "renderer-impl.h"

namespace rendo {

namespace {

// Info logs are cut at this many characters; the buffer has room for the terminator on top.
constexpr GLsizei logLength = 2048;

GLenum toGLShaderType(Shader::Type type) {
    switch (type) {
        case Shader::Fragment:
            return GL_FRAGMENT_SHADER;
        case Shader::Vertex:
            return GL_VERTEX_SHADER;
        case Shader::Geometry:
            return GL_GEOMETRY_SHADER;
    }
    // glCreateShader(0) gives no shader; the compile status then reads as failed and the caller learns of it.
    return 0;
}

// Shaders and programs report a build the same way: a status preset to failure, then an info log (cut at
// logLength characters) that goes into the exception.
template <typename GetStatus, typename GetLog>
void throwUnlessBuilt(GLuint name, GLenum statusKind, GetStatus getStatus, GetLog getLog,
                      const char* prefix) {
    GLint status = 0;
    getStatus(name, statusKind, &status);
    if (status == GL_TRUE) {
        return;
    }
    std::array<char, logLength + 1> log{};
    getLog(name, logLength + 1, nullptr, log.data());
    throw Exception(std::string(prefix) + log.data() + "\n");
}

}  // namespace

Shader RendererImpl::createShader(Shader::Type type, const char* source) {
    const GLuint name = glCreateShader(toGLShaderType(type));
    shaders.insert(name);
    glShaderSource(name, 1, &source, nullptr);
    glCompileShader(name);
    throwUnlessBuilt(name, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
                     "shader compilation error:\n");
    return Shader(static_cast<int>(name));
}

ShaderProgram RendererImpl::createProgram(const Shader& vertex, const Shader& fragment,
                                          const Shader* geometry) {
    const GLuint name = glCreateProgram();
    programs.insert(name);
    glAttachShader(name, static_cast<GLuint>(vertex.get()));
    glAttachShader(name, static_cast<GLuint>(fragment.get()));
    if (geometry != nullptr) {
        glAttachShader(name, static_cast<GLuint>(geometry->get()));
    }
    glLinkProgram(name);
    throwUnlessBuilt(name, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "program linking error:\n");
    // The shaders stay attached for the life of the program.
    return ShaderProgram(static_cast<int>(name));
}

Uniform RendererImpl::getUniform(const ShaderProgram& program, const std::string& name) {
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program.get()), name.c_str());
    return location == -1 ? Uniform() : Uniform(location);
}

void RendererImpl::deleteShader(Shader& shader) {
    if (shader.isValid() && shaders.erase(static_cast<GLuint>(shader.get())) == 1) {
        glDeleteShader(static_cast<GLuint>(shader.get()));
    }
    shader = Shader();
}

void RendererImpl::deleteProgram(ShaderProgram& program) {
    // Its shaders, when already deleted, are freed by the GL with it.
    if (program.isValid() && programs.erase(static_cast<GLuint>(program.get())) == 1) {
        glDeleteProgram(static_cast<GLuint>(program.get()));
    }
    program = ShaderProgram();
}

}  // namespace rendo
