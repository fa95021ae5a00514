// Indexed geometry: which attribute locations a vertex array feeds from which buffers, the index count that
// a draw uses, and that deleting a vertex array gives back its buffers too.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "gl_context.h"
#include "render_helpers.h"

namespace {

using testsupport::GLContext;

// A quad of four vertices drawn as two triangles: six indices.
const std::vector<float> positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
// Six indices against four vertices, so a count taken from the vertices by mistake would give 4
// and be seen.
const std::vector<unsigned> indices = {0, 1, 2, 0, 2, 3};
// This array and the three below repeat one value for all four vertices, so interpolation across a
// triangle changes nothing. The values differ from one array to another, so data that reaches the
// wrong location shows up.
const std::vector<float> uvs = {0.1f, 0.2f, 0.1f, 0.2f, 0.1f, 0.2f, 0.1f, 0.2f};
const std::vector<float> normals = {0.3f, 0.4f, 0.5f, 0.3f, 0.4f, 0.5f, 0.3f, 0.4f, 0.5f, 0.3f, 0.4f, 0.5f};
const std::vector<float> tangents = {0.6f, 0.7f, 0.8f, 0.6f, 0.7f, 0.8f, 0.6f, 0.7f, 0.8f, 0.6f, 0.7f, 0.8f};
const std::vector<float> bitangents = {0.9f, 0.2f, 0.4f, 0.9f, 0.2f, 0.4f,
                                       0.9f, 0.2f, 0.4f, 0.9f, 0.2f, 0.4f};

// A null pointer means that the case does not supply that attribute.
struct Inputs {
    const char* label;
    const float* uvs;
    const float* normals;
    const float* tangents;
    const float* bitangents;
};

// Per location 0 to 4: the floats it is expected to read, or null when the attribute must be off.
struct Attribute {
    // Floats per vertex, 2 for uvs and 3 for the rest; together with data it describes one row of
    // the expected layout.
    int components;
    const std::vector<float>* data;
};

// Sizes count floats, not vertices: four positions are passed as 12. They are passed in full even
// when the pointer beside them is null, so a case without bitangents still hands over a count of
// 12.
rendo::VertexArray upload(rendo::RendererImpl& renderer, const Inputs& in) {
    return renderer.createIndexedBuffer(positions.data(), positions.size(), indices.data(), indices.size(),
                                        in.uvs, uvs.size(), in.normals, normals.size(), in.tangents,
                                        tangents.size(), in.bitangents, bitangents.size());
}

// Takes the length from the buffer itself, so a buffer of the wrong size gives a vector of the
// wrong size: 48 bytes become 12 floats. It works by buffer name and therefore leaves the bindings
// alone.
std::vector<float> bufferFloats(GLuint buffer) {
    GLint bytes = 0;
    glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &bytes);
    std::vector<float> data(static_cast<std::size_t>(bytes) / sizeof(float));
    glGetNamedBufferSubData(buffer, 0, bytes, data.data());
    return data;
}

// Reads the state of the vertex array that is bound at the time of the call, so the caller has to
// bind the one it means first.
GLint attributeState(GLuint location, GLenum name) {
    GLint value = 0;
    glGetVertexAttribiv(location, name, &value);
    return value;
}

TEST(Geometry, AttributeLayoutFollowsTheArraysGiven) {
    auto& renderer = GLContext::get().renderer();
    const std::vector<Inputs> cases = {
        {"positions only", nullptr, nullptr, nullptr, nullptr},
        {"with uvs", uvs.data(), nullptr, nullptr, nullptr},
        {"with normals", nullptr, normals.data(), nullptr, nullptr},
        {"tangents without bitangents", uvs.data(), normals.data(), tangents.data(), nullptr},
        {"everything", uvs.data(), normals.data(), tangents.data(), bitangents.data()},
    };
    // One upload per case. Each case is checked from the handle down to the bytes in the buffers,
    // and the trace label names the case in a failure.
    for (const Inputs& in : cases) {
        SCOPED_TRACE(in.label);
        const rendo::VertexArray vertexArray = upload(renderer, in);
        EXPECT_EQ(vertexArray.getIndexes(), indices.size()) << "indices, not vertices";
        EXPECT_EQ(rendertest::getInteger(GL_VERTEX_ARRAY_BINDING), 0) << "left unbound";

        // The index in this table is the attribute location. For "tangents without bitangents" all
        // five rows have data, while "positions only" leaves just row 0.
        const std::array<Attribute, 5> expected = {{
            {3, &positions},
            {2, in.uvs != nullptr ? &uvs : nullptr},
            {3, in.normals != nullptr ? &normals : nullptr},
            {3, in.tangents != nullptr ? &tangents : nullptr},
            // Follows the tangents; without data it still gets storage for bitangentCount floats.
            {3, in.tangents != nullptr ? &bitangents : nullptr},
        }};
        // Bound only now, after the check that the upload left nothing bound; the attribute and
        // element buffer queries below depend on this binding.
        glBindVertexArray(vertexArray.get());
        std::set<GLint> buffersSeen;
        for (GLuint location = 0; location < expected.size(); ++location) {
            SCOPED_TRACE("location " + std::to_string(location));
            const Attribute& want = expected[location];
            // Stops the test on a mismatch, because the remaining queries would describe an
            // attribute in the wrong state.
            ASSERT_EQ(attributeState(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED), want.data != nullptr ? 1 : 0);
            if (want.data == nullptr) {
                continue;
            }
            EXPECT_EQ(attributeState(location, GL_VERTEX_ATTRIB_ARRAY_SIZE), want.components);
            EXPECT_EQ(attributeState(location, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
            EXPECT_EQ(attributeState(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
            // A stride of 0 tells GL that the values are tightly packed, so three-float attributes
            // lie 12 bytes apart.
            EXPECT_EQ(attributeState(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 0);
            const GLint buffer = attributeState(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING);
            // The set starts empty for each case, and insert reports false when an earlier
            // location already used the same buffer name.
            EXPECT_TRUE(buffersSeen.insert(buffer).second) << "each attribute has a buffer of its own";
            const std::vector<float> stored = bufferFloats(buffer);
            // Storage created without data has unspecified contents, so only its length of 12
            // floats can be compared.
            if (location == 4 && in.bitangents == nullptr) {
                EXPECT_EQ(stored.size(), bitangents.size());
            } else {
                EXPECT_EQ(stored, *want.data);
            }
        }
        // The element buffer binding belongs to the vertex array, so it has to be read before the
        // array is unbound.
        const GLint elements = rendertest::getInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING);
        ASSERT_NE(elements, 0) << "the vertex array keeps its element buffer";
        GLint bytes = 0;
        glGetNamedBufferParameteriv(elements, GL_BUFFER_SIZE, &bytes);
        // Six indices of four bytes come back as 24 bytes, which the division turns into 6 again.
        std::vector<unsigned> storedIndices(static_cast<std::size_t>(bytes) / sizeof(unsigned));
        glGetNamedBufferSubData(elements, 0, bytes, storedIndices.data());
        EXPECT_EQ(storedIndices, indices);
        // Without this the next case could find this array still bound and fail its check for
        // binding 0.
        glBindVertexArray(0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Checks the same upload from the shader's side: the picture is right only if each location
// delivers its own array. A pixel at x 40 lies in column 40 / 16 = 2 and shows the tangents, from
// location 3.
TEST(Geometry, DrawUsesEveryIndexAndFeedsEachLocation) {
    auto& renderer = GLContext::get().renderer();
    // Column k of the window shows the attribute at location k + 1; every vertex carries the same values, so
    // the colours are exactly the uploaded floats.
    const rendo::ShaderProgram program = rendertest::makeProgram(renderer, R"(#version 450 core
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec3 in_normal;
layout(location = 3) in vec3 in_tangent;
layout(location = 4) in vec3 in_bitangent;
out vec3 attributes[4];
void main() {
    attributes = vec3[](vec3(in_uv, 0.0), in_normal, in_tangent, in_bitangent);
    gl_Position = vec4(in_position, 1.0);
}
)",
                                                                 R"(#version 450 core
in vec3 attributes[4];
out vec4 colour;
void main() { colour = vec4(attributes[int(gl_FragCoord.x) / 16], 1.0); }
)");
    const rendo::VertexArray quad =
        upload(renderer, {"everything", uvs.data(), normals.data(), tangents.data(), bitangents.data()});
    // Black matches none of the expected colours, so a pixel that the quad fails to cover cannot
    // pass.
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render({rendertest::makeDraw(program, quad)});

    using rendertest::level;
    // Blue is 0 in the first row because the vertex shader fills up the two uv floats with 0.0.
    const std::array<testsupport::Pixel, 4> expected = {{
        {level(0.1f), level(0.2f), 0, 255},
        {level(0.3f), level(0.4f), level(0.5f), 255},
        {level(0.6f), level(0.7f), level(0.8f), 255},
        {level(0.9f), level(0.2f), level(0.4f), 255},
    }};
    // Each column is read at its middle, x 8, 24, 40 and 56. If only the first three indices were
    // drawn, the lower pixels would pass and the upper ones would stay black.
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE("column " + std::to_string(column));
        // Below and above the quad's diagonal: one pixel from each of the two triangles.
        EXPECT_TRUE(rendertest::near(rendertest::readPixel(column * 16 + 8, 2), expected[column]));
        EXPECT_TRUE(rendertest::near(rendertest::readPixel(column * 16 + 8, 61), expected[column]));
    }
}

// Compares the renderer's own counts with a snapshot taken at the start, so objects left by other
// tests do not matter, and then asks GL about each name separately.
TEST(Geometry, DeletingAVertexArrayFreesItsBuffersWithItOnce) {
    auto& renderer = GLContext::get().renderer();
    const rendo::LiveObjects before = renderer.getLiveObjects();
    rendo::VertexArray vertexArray =
        upload(renderer, {"everything", uvs.data(), normals.data(), tangents.data(), bitangents.data()});
    // Starting from a copy of the snapshot means that every other count must stay as it was.
    rendo::LiveObjects made = before;
    made.vertexArrays += 1;
    made.buffers += 6;  // position, index, uv (always), normal, tangent, bitangent
    EXPECT_EQ(renderer.getLiveObjects(), made);

    glBindVertexArray(vertexArray.get());
    // The names have to be collected before the deletion, while the vertex array can still be
    // asked. One element buffer and five attribute buffers make the six counted above.
    std::vector<GLuint> buffers = {
        static_cast<GLuint>(rendertest::getInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING))};
    for (GLuint location = 0; location < 5; ++location) {
        buffers.push_back(
            static_cast<GLuint>(attributeState(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING)));
    }
    glBindVertexArray(0);

    // The deletion resets the handle it is given, so this copy keeps the name for the checks that
    // follow.
    const rendo::VertexArray staleCopy = vertexArray;
    renderer.deleteVertexArray(vertexArray);
    EXPECT_FALSE(vertexArray.isValid()) << "the handle given is reset";
    EXPECT_EQ(glIsVertexArray(static_cast<GLuint>(staleCopy.get())), GL_FALSE);
    for (const GLuint buffer : buffers) {
        EXPECT_EQ(glIsBuffer(buffer), GL_FALSE) << "buffer " << buffer;
    }
    EXPECT_EQ(renderer.getLiveObjects(), before);

    // A copy of the deleted handle, and an invalid one, delete nothing more.
    rendo::VertexArray again = staleCopy;
    // The name no longer belongs to a live object; counting it again would push the totals below
    // the snapshot.
    renderer.deleteVertexArray(again);
    rendo::VertexArray none;
    renderer.deleteVertexArray(none);
    EXPECT_EQ(renderer.getLiveObjects(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
