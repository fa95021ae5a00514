/*
 * Checks, without a renderer, the matrices that display items, cameras and projections are made
 * of. An item builds one transform from position, orientation and scale, and its setters must
 * change one part of that transform while the others survive, which the parameterised cases try at
 * several scales and turns. The projection tests compare matPerspective with entries worked out by
 * hand. The camera tests show that lookAt stores the view matrix in the transform of the scene
 * graph's root, so the view reaches items as their topmost parent transform.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "sceno.h"

namespace {

using sceno::DisplayListItem;

// With x, y, z and w all zero the rotation formula leaves ones on the diagonal and zeros
// elsewhere, so this value can stand for "not rotated" without being a unit quaternion.
const glm::quat zeroQuaternion(0.0f, 0.0f, 0.0f, 0.0f);  // (w, x, y, z) in GLM's constructor

// GLM indexes the column first, so m[3][0] is the x translation. The expectation is not fatal, so
// one run reports each entry that differs, and a NaN entry fails too because no comparison with it
// holds.
void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-5f) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], tolerance)
                << "m[" << column << "][" << row << "]";
        }
    }
}

glm::mat3 upperBlock(const glm::mat4& m) {
    return glm::mat3(m);
}

TEST(DisplayListItem, FreshItemIsVisibleWithZeroWorldTransform) {
    const DisplayListItem item("cube", glm::vec3(1, 2, 3), zeroQuaternion, glm::vec3(1));
    EXPECT_EQ(item.name, "cube");
    EXPECT_TRUE(item.visible);
    expectMatrixNear(item.worldTransform, glm::mat4(0.0f));
    // The zero quaternion is not normalised into NaN: it is the identity rotation.
    expectMatrixNear(item.transform, glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
}

TEST(DisplayListItem, TransformIsTranslateScaleRotate) {
    const glm::quat quarterTurnAboutZ = glm::angleAxis(1.5707964f, glm::vec3(0, 0, 1));
    const DisplayListItem item("", glm::vec3(0), quarterTurnAboutZ, glm::vec3(2, 1, 1));
    // Rotated first, so the x scale no longer applies to what was the x axis (T * R * S would give (0, 2,
    // 0)).
    const glm::vec4 x = item.transform * glm::vec4(1, 0, 0, 0);
    // The quarter turn takes (1, 0, 0) to (0, 1, 0), and the scale (2, 1, 1) then leaves y at 1.
    // The w of 0 keeps the translation out of it.
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, 1.0f, 1e-6f);
    EXPECT_NEAR(x.z, 0.0f, 1e-6f);
    // The y axis turns to (-1, 0, 0) and is then doubled by the x scale, which gives -2. Scaling
    // before the turn would give -1.
    const glm::vec4 y = item.transform * glm::vec4(0, 1, 0, 0);
    EXPECT_NEAR(y.x, -2.0f, 1e-6f);
}

TEST(DisplayListItem, RotationMatchesTheUnnormalisedQuaternionFormula) {
    // A quaternion of length 2 is used as given, as mat4_cast does.
    const glm::quat q(1.0f, 1.0f, 1.0f, 1.0f);  // w, x, y, z
    const DisplayListItem item("", glm::vec3(0), q, glm::vec3(1));
    expectMatrixNear(item.transform, glm::mat4_cast(q));
    // Here y and z are both 1, so the entry is 1 - 2 * 2 = -3. Normalising first would make each
    // component 0.5 and the entry 1 - 2 * 0.5 = 0.
    EXPECT_NEAR(item.transform[0][0], 1.0f - 2.0f * (1.0f + 1.0f), 1e-6f);
}

// The scale is one number for the three axes. A uniform scale commutes with a rotation, so these
// cases do not tell the two orders of scaling and rotating apart.
struct SetterCase {
    const char* label;
    glm::vec3 position;
    glm::quat orientation;
    float scale;
};

class DisplayListItemSetters : public testing::TestWithParam<SetterCase> {};

TEST_P(DisplayListItemSetters, SetPositionKeepsRotationAndScale) {
    const auto& c = GetParam();
    DisplayListItem item("", c.position, c.orientation, glm::vec3(c.scale));
    const glm::mat3 before = upperBlock(item.transform);
    item.setPosition(glm::vec3(-4, 5, 0.5f));
    EXPECT_NEAR(item.transform[3][0], -4.0f, 1e-5f);
    EXPECT_NEAR(item.transform[3][1], 5.0f, 1e-5f);
    EXPECT_NEAR(item.transform[3][2], 0.5f, 1e-5f);
    EXPECT_NEAR(item.transform[3][3], 1.0f, 1e-6f);
    // Widening both blocks to 4x4 fills the rest with the identity, so the shared helper compares
    // rotation and scale alone.
    expectMatrixNear(glm::mat4(upperBlock(item.transform)), glm::mat4(before));
    const glm::mat4 once = item.transform;
    // Setting the same position again must change nothing. A setter that added to the translation
    // would end at x = -8.
    item.setPosition(glm::vec3(-4, 5, 0.5f));
    expectMatrixNear(item.transform, once);
}

TEST_P(DisplayListItemSetters, SetOrientationKeepsTranslationAndScale) {
    const auto& c = GetParam();
    DisplayListItem item("", c.position, c.orientation, glm::vec3(c.scale));
    const glm::quat turn = glm::angleAxis(0.628f, glm::normalize(glm::vec3(1, 2, 3)));
    item.setOrientation(turn);
    // The expected matrix comes from the constructor, so the setter has to give the same result as
    // building the item afresh with the new turn.
    const DisplayListItem expected("", c.position, turn, glm::vec3(c.scale));
    expectMatrixNear(item.transform, expected.transform);
}

INSTANTIATE_TEST_SUITE_P(Items, DisplayListItemSetters,
                         testing::Values(SetterCase{"unrotated", glm::vec3(1, 2, 3), zeroQuaternion, 1.0f},
                                         SetterCase{"scaled by two", glm::vec3(0), zeroQuaternion, 2.0f},
                                         SetterCase{"turned and shrunk", glm::vec3(0.5f, -1, 7),
                                                    glm::angleAxis(1.57f, glm::normalize(glm::vec3(0, 1, 1))),
                                                    0.015f},
                                         SetterCase{"half turn", glm::vec3(0, 0, -3),
                                                    glm::angleAxis(3.14f, glm::vec3(0, 1, 0)), 0.5f}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "scaled by two" becomes "scaled_by_two". The
                             // labels must stay distinct after this replacement.
                             std::string name = info.param.label;
                             for (auto& c : name) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(DisplayListItem, SetOrientationOnDoubledItemGivesTwiceTheRotation) {
    DisplayListItem item("", glm::vec3(0), zeroQuaternion, glm::vec3(2));
    const glm::quat q = glm::angleAxis(1.0f, glm::vec3(0, 0, 1));
    item.setOrientation(q);
    expectMatrixNear(glm::mat4(upperBlock(item.transform)), glm::mat4(2.0f * glm::mat3_cast(q)));
}

TEST(DisplayListItem, SetVisibleTogglesTheFlag) {
    DisplayListItem item("x", glm::vec3(0), zeroQuaternion, glm::vec3(1));
    item.setVisible(false);
    EXPECT_FALSE(item.visible);
    item.setVisible(true);
    EXPECT_TRUE(item.visible);
}

// The field of view is horizontal: m00 is 1 / tan(fov / 2) and m11 is m00 times the aspect. With
// near 1 and far 3, m22 is -(3 + 1) / (3 - 1) = -2 and m32 is -2 * 3 * 1 / (3 - 1) = -3.
struct PerspectiveCase {
    float fov, aspect, near, far;
    float m00, m11, m22, m32;
};

class MatPerspective : public testing::TestWithParam<PerspectiveCase> {};

TEST_P(MatPerspective, HasTheHorizontalFieldOfViewEntriesAndZerosElsewhere) {
    const auto& c = GetParam();
    const glm::mat4 m = sceno::matPerspective(c.fov, c.aspect, c.near, c.far);
    glm::mat4 expected(0.0f);
    expected[0][0] = c.m00;
    expected[1][1] = c.m11;
    expected[2][2] = c.m22;
    expected[3][2] = c.m32;
    // This entry puts -z into w, so the perspective divide is by the distance in front of the
    // camera.
    expected[2][3] = -1.0f;
    // The tolerance is wider than the default because the expected values are rounded to four
    // decimals: 2.4142 is already off by more than 1e-5.
    expectMatrixNear(m, expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Projections, MatPerspective,
                         testing::Values(PerspectiveCase{1.5707964f, 2.0f, 1.0f, 3.0f, 1.0f, 2.0f, -2.0f,
                                                         -3.0f},
                                         PerspectiveCase{0.7853982f, 16.0f / 9.0f, 0.5f, 20.0f, 2.4142f,
                                                         4.2919f, -20.5f / 19.5f, -20.0f / 19.5f}));

TEST(SceneCamera, ViewIsIdentityUntilLookAt) {
    sceno::Scene scene;
    expectMatrixNear(scene.getGraph().value.transform, glm::mat4(1.0f));
    EXPECT_TRUE(scene.getGraph().value.name.empty());
    EXPECT_TRUE(scene.getGraph().value.visible);
}

TEST(SceneCamera, LookAtWritesTheRightHandedViewIntoTheRoot) {
    sceno::Scene scene;
    scene.lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    // From z = 5 towards the origin the camera already looks down -z, so the view is only a shift
    // by -5.
    expectMatrixNear(scene.getGraph().value.transform, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5)));

    const glm::vec3 eye(3, 2, -4), target(0.5f, 1, 1), up(0, 1, 0);
    scene.lookAt(eye, target, up);
    expectMatrixNear(scene.getGraph().value.transform, glm::lookAt(eye, target, up));
    // The target lies about 5.68 units from the eye, so in view space it should come out near (0,
    // 0, -5.68).
    const glm::vec4 targetInView = scene.getGraph().value.transform * glm::vec4(target, 1.0f);
    EXPECT_NEAR(targetInView.x, 0.0f, 1e-5f);
    EXPECT_NEAR(targetInView.y, 0.0f, 1e-5f);
    EXPECT_LT(targetInView.z, 0.0f) << "the camera looks down -z";
}

}  // namespace
