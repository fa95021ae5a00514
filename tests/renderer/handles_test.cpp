/*
 * Checks how the handle types that wrap a GL name behave when they are created, copied and moved;
 * the tests themselves make no GL call. A copy shares the name, a move takes it and leaves the
 * source empty, and a move onto itself must keep it. Types with the same plain behaviour run
 * through one typed test. Textures and vertex arrays carry an extra value, and vertex buffers use
 * another empty value, so these have tests of their own.
 */
#include <gtest/gtest.h>

#include <utility>

#include "framebuffer.h"
#include "renderbuffer.h"
#include "shader.h"
#include "shaderprogram.h"
#include "texture.h"
#include "uniform.h"
#include "vertex-array.h"
#include "vertex-buffer.h"

namespace {

constexpr unsigned textureTarget2d = 0x0DE1;  // GL_TEXTURE_2D, without pulling a GL header into a unit test

// The fixture is empty; it only lets the typed test run once for each type in the list, which must
// be constructible from nothing and from a name.
template <typename Handle>
class PlainHandleTest : public ::testing::Test {};
using PlainHandles = ::testing::Types<rendo::Uniform, rendo::Shader, rendo::ShaderProgram,
                                      rendo::RenderBuffer, rendo::FrameBuffer>;
TYPED_TEST_SUITE(PlainHandleTest, PlainHandles);

TYPED_TEST(PlainHandleTest, CopyShareMoveLeavesInvalidSelfMoveKeeps) {
    TypeParam none;
    EXPECT_EQ(none.get(), -1);
    EXPECT_FALSE(none.isValid());
    // Zero counts as valid here, since it is a legal uniform location; -1 marks the empty handle.
    EXPECT_TRUE(TypeParam(0).isValid());

    TypeParam original(7);
    TypeParam copy = original;
    EXPECT_EQ(copy.get(), 7);
    EXPECT_EQ(original.get(), 7);

    TypeParam moved = std::move(original);
    EXPECT_EQ(moved.get(), 7);
    EXPECT_EQ(original.get(), -1);  // NOLINT(bugprone-use-after-move): the moved-from state is the point

    TypeParam target(3);
    target = std::move(moved);
    EXPECT_EQ(target.get(), 7);
    EXPECT_EQ(moved.get(), -1);  // NOLINT(bugprone-use-after-move)

    // The reference makes this a move onto itself. An assignment that copied the name and then
    // reset its source would leave -1.
    TypeParam& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.get(), 7);
}

TEST(TextureHandle, ExtraFieldTravelsWithTheNameAndDefaultsToZero) {
    rendo::Texture none;
    EXPECT_EQ(none.get(), -1);
    EXPECT_EQ(none.getType(), 0u);
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(rendo::Texture(0, textureTarget2d).isValid());

    rendo::Texture texture(5, textureTarget2d);
    rendo::Texture copy = texture;
    EXPECT_EQ(copy.get(), 5);
    EXPECT_EQ(copy.getType(), textureTarget2d);

    rendo::Texture moved = std::move(texture);
    EXPECT_EQ(moved.get(), 5);
    EXPECT_EQ(moved.getType(), textureTarget2d);
    EXPECT_EQ(texture.get(), -1);  // NOLINT(bugprone-use-after-move)

    // What a delete operation does to reset a handle.
    moved = rendo::Texture();
    EXPECT_EQ(moved.get(), -1);
    EXPECT_EQ(moved.getType(), 0u);

    rendo::Texture& alias = copy;
    copy = std::move(alias);
    EXPECT_EQ(copy.get(), 5);
    EXPECT_EQ(copy.getType(), textureTarget2d);
}

TEST(VertexArrayHandle, CarriesItsIndexCount) {
    rendo::VertexArray none;
    EXPECT_EQ(none.get(), -1);
    EXPECT_EQ(none.getIndexes(), 0u);

    rendo::VertexArray cube(2, 36);
    rendo::VertexArray moved = std::move(cube);
    EXPECT_EQ(moved.get(), 2);
    EXPECT_EQ(moved.getIndexes(), 36u);
    EXPECT_EQ(cube.get(), -1);  // NOLINT(bugprone-use-after-move)

    // Assigning an empty handle must clear the count as well as the name, or 36 indices would
    // outlive the array.
    moved = rendo::VertexArray();
    EXPECT_EQ(moved.getIndexes(), 0u);
}

// GL never gives out 0 as a buffer name, so this type can use it as the empty value where the
// others use -1.
TEST(VertexBufferHandle, ZeroMeansNoneAndMoveLeavesZero) {
    rendo::VertexBuffer none;
    EXPECT_EQ(none.get(), 0u);

    rendo::VertexBuffer buffer(9);
    rendo::VertexBuffer copy = buffer;
    EXPECT_EQ(copy.get(), 9u);
    rendo::VertexBuffer moved = std::move(buffer);
    EXPECT_EQ(moved.get(), 9u);
    EXPECT_EQ(buffer.get(), 0u);  // NOLINT(bugprone-use-after-move)

    rendo::VertexBuffer target;
    target = std::move(moved);
    EXPECT_EQ(target.get(), 9u);
    EXPECT_EQ(moved.get(), 0u);  // NOLINT(bugprone-use-after-move)
    rendo::VertexBuffer& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.get(), 9u);
}

}  // namespace
