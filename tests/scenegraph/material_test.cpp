/*
 * Checks what the default material sends to its shader for one object and one item. The fixture
 * builds the material on a recording renderer, and the tests call getUniformCommands and
 * getUniformArrayCommands directly, with no scene involved. The returned lists hold uniform
 * handles and values, and the helpers turn the handles back into names through the recorder. The
 * tests cover the order of the values, the flags that depend on textures and the fixed size of the
 * light arrays.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "recording_renderer.h"
#include "sceno.h"

namespace {

using testsupport::RecordingRenderer;

const glm::quat zeroQuaternion(0.0f, 0.0f, 0.0f, 0.0f);

// Keeps the order of the list, so comparing the result checks the order of sending as well as the
// set of names.
std::vector<std::string> names(const RecordingRenderer& renderer, const rendo::UniformList& list) {
    std::vector<std::string> result;
    for (const auto& [uniform, value] : list) {
        result.push_back(renderer.uniformName(uniform));
    }
    return result;
}

// Also checks the type: std::get throws if the uniform was sent as another alternative, for
// example an int where a bool is expected. A missing name is reported as a failure and an empty
// value is returned, so the test carries on to its other checks.
template <typename T>
T valueOf(const RecordingRenderer& renderer, const rendo::UniformList& list, const std::string& name) {
    for (const auto& [uniform, value] : list) {
        if (renderer.uniformName(uniform) == name) {
            return std::get<T>(value);
        }
    }
    ADD_FAILURE() << "no uniform " << name;
    return T{};
}

// Members are built in the order they are declared, so the renderer must stay above the material,
// which takes it in its initialiser.
struct DefaultMaterialTest : testing::Test {
    RecordingRenderer renderer;
    sceno::DefaultMaterial material{renderer, 16.0f / 9.0f};
    sceno::DisplayObject object{};
    sceno::DisplayListItem item{"object", glm::vec3(0), zeroQuaternion, glm::vec3(1)};
    glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5));

    DefaultMaterialTest() {
        object.modelTransform = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5));
        object.colorTexture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 4, 4);
        object.color = glm::vec3(0.5f, 0.5f, 0.3f);
        object.ambient = 0.1f;
        object.diffuse = 1.7f;
        object.specular = 1.0f;
        object.shininess = 32.0f;
        // A new item's world transform is zero until a scene composes it. No scene runs here, so
        // without this line modelToView would be a zero matrix.
        item.worldTransform = glm::mat4(1.0f);
    }
};

TEST_F(DefaultMaterialTest, BuildsTheStandardLitProgram) {
    EXPECT_EQ(renderer.vertexSource(material.program), sceno::Scene::material_vert);
    EXPECT_EQ(renderer.fragmentSource(material.program), sceno::Scene::material_frag);
    // The recorder holds -1 for the geometry stage, which means the program has none.
    EXPECT_EQ(renderer.programs.at(material.program.get()).geometry, -1);
}

TEST_F(DefaultMaterialTest, SendsFifteenValuesInOrder) {
    // Position in this list matters beyond this test: the scene tests read modelToView at index 0
    // and projection at index 2.
    const auto list = material.getUniformCommands(view, object, item, {}, 3.0);
    const std::vector<std::string> expected = {
        "modelToView",    "worldToView", "projection",   "tex_color",        "tex_normal",
        "tex_emissivity", "mat_shaded",  "mat_textured", "mat_normalmapped", "mat_color",
        "mat_ambient",    "mat_diffuse", "mat_specular", "mat_shininess",    "mat_transparent"};
    EXPECT_EQ(names(renderer, list), expected);
    // The light count is the scene's to send, and only when it draws only what is seen.
    EXPECT_EQ(renderer.uniformName(material.lightCount), "light_count");

    // World transform identity and a model offset: modelToView is that offset.
    EXPECT_EQ(valueOf<glm::mat4>(renderer, list, "modelToView"), object.modelTransform);
    EXPECT_EQ(valueOf<glm::mat4>(renderer, list, "worldToView"), view);
    EXPECT_EQ(valueOf<glm::mat4>(renderer, list, "projection"),
              sceno::matPerspective(0.7853982f, 16.0f / 9.0f, 0.5f, 20.0f));
    // The sampler units are sent whether or not a texture exists. Here only the colour texture is
    // set, yet units 1 and 2 are still assigned.
    EXPECT_EQ(valueOf<int>(renderer, list, "tex_color"), 0);
    EXPECT_EQ(valueOf<int>(renderer, list, "tex_normal"), 1);
    EXPECT_EQ(valueOf<int>(renderer, list, "tex_emissivity"), 2);
    EXPECT_TRUE(valueOf<bool>(renderer, list, "mat_shaded"));
    EXPECT_TRUE(valueOf<bool>(renderer, list, "mat_textured"));
    EXPECT_FALSE(valueOf<bool>(renderer, list, "mat_normalmapped"));
    EXPECT_EQ(valueOf<glm::vec3>(renderer, list, "mat_color"), object.color);
    EXPECT_EQ(valueOf<float>(renderer, list, "mat_ambient"), 0.1f);
    EXPECT_EQ(valueOf<float>(renderer, list, "mat_diffuse"), 1.7f);
    EXPECT_EQ(valueOf<float>(renderer, list, "mat_specular"), 1.0f);
    EXPECT_EQ(valueOf<float>(renderer, list, "mat_shininess"), 32.0f);
    EXPECT_FALSE(valueOf<bool>(renderer, list, "mat_transparent"));
}

TEST_F(DefaultMaterialTest, ModelToViewIsItemWorldTimesModelTransform) {
    item.worldTransform = glm::rotate(view, 0.7f, glm::vec3(0, 1, 0));
    const auto list = material.getUniformCommands(view, object, item, {}, 0.0);
    // The item's world transform already contains the view, so the material must not multiply by
    // the view again. The order counts as well, since a rotation and an offset do not commute.
    EXPECT_EQ(valueOf<glm::mat4>(renderer, list, "modelToView"), item.worldTransform * object.modelTransform);
}

TEST_F(DefaultMaterialTest, FlagsFollowTheObjectsTextures) {
    // An empty handle is what switches mat_textured off, as there is no separate flag to set on
    // the object.
    object.colorTexture = rendo::Texture();
    object.normalTexture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 4, 4);
    object.transparent = true;
    const auto list = material.getUniformCommands(view, object, item, {}, 0.0);
    EXPECT_FALSE(valueOf<bool>(renderer, list, "mat_textured"));
    EXPECT_TRUE(valueOf<bool>(renderer, list, "mat_normalmapped"));
    EXPECT_TRUE(valueOf<bool>(renderer, list, "mat_transparent"));
}

// Takes the parameter interface alone because the fixture already derives from testing::Test.
// Deriving from TestWithParam would bring in that base a second time.
class DefaultMaterialLights : public DefaultMaterialTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(DefaultMaterialLights, AlwaysSendsThreeArraysOfEightWithTheFirstEightLights) {
    std::vector<sceno::Light> lights;
    for (std::size_t i = 0; i < GetParam(); ++i) {
        // Starting at 1 keeps the first light apart from the zeros that fill unused slots.
        const float f = static_cast<float>(i + 1);
        lights.push_back({glm::vec3(f, 0, 0), glm::vec3(0, f, 0), glm::vec3(0, 0, f)});
    }
    const auto arrays = material.getUniformArrayCommands(object, item, lights, 0.0);
    // Fatal, because the loop below indexes three entries.
    ASSERT_EQ(arrays.size(), 3u);
    const char* expectedNames[] = {"light_position", "light_diffuse", "light_specular"};
    for (std::size_t a = 0; a < 3; ++a) {
        EXPECT_EQ(renderer.uniformName(arrays[a].first), expectedNames[a]);
        const auto& values = std::get<std::vector<glm::vec3>>(arrays[a].second);
        ASSERT_EQ(values.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            // With 3 lights the slots hold 1, 2, 3 and then five zeros. With 10 lights they hold 1
            // to 8, and the last two lights are left out.
            const float f = i < GetParam() ? static_cast<float>(i + 1) : 0.0f;
            glm::vec3 expected(0.0f);
            // Each light puts its number on x for position, y for diffuse and z for specular, so
            // array a must carry it on axis a. Swapped arrays would show up here.
            expected[static_cast<int>(a)] = f;
            EXPECT_EQ(values[i], expected) << expectedNames[a] << "[" << i << "]";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LightCounts, DefaultMaterialLights, testing::Values(0u, 3u, 10u));

}  // namespace
