// The sofa, the person, the hat and the glasses measured where the Room and the People scenes place them:
// the placements below are the numbers of those scenes' node tables, each named after its node.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "people_makers.h"
#include "people_shapes.h"
#include "show_models.h"

namespace {

// A node's world transform: translate × scale, unrotated unless a turn about x is given.
glm::mat4 placement(const glm::vec3& position, float scale, float turnAboutX = 0.0f) {
    return glm::rotate(glm::scale(glm::translate(glm::mat4(1), position), glm::vec3(scale)), turnAboutX,
                       {1, 0, 0});
}

// Room: "sofa" and "sofa_legs", "ukko1", "ukko1_hat", "ukko2", "ukko2_glasses"; the floor is at the "room"
// node's height.
const glm::mat4 roomSofa = placement({0, -0.28f, -0.5f}, 0.1f);
const glm::mat4 roomPersonWithHat = placement({-0.25f, -0.3f, -0.5f}, 0.1f);
const glm::mat4 roomHat = placement({-0.25f, 0.45f, -0.7f}, 0.1f);
const glm::mat4 roomPersonWithGlasses = placement({0.25f, -0.3f, -0.5f}, 0.1f);
const glm::mat4 roomGlasses = placement({0.25f, 0.4f, -0.7f}, 0.1f);
constexpr float roomFloor = -0.3f;

// People: "sofa", "ukko1", "ukko1_hat" with its child "hat" at (0, 0.5, 0), "ukko2", "ukko2_glasses". The
// scene turns the hat group by up to 0.157 rad and the glasses by up to 0.314 rad about x (from "hat_r").
const glm::mat4 peopleSofa = placement({0, -0.7f, 0}, 0.2f);
const glm::mat4 peoplePersonWithHat = placement({-0.5f, -0.7f, 0}, 0.2f);
const glm::mat4 peoplePersonWithGlasses = placement({0.5f, -0.7f, 0}, 0.2f);
glm::mat4 peopleHat(float turn) {
    return placement({-0.5f, 0.75f, -0.36f}, 0.2f, turn) * glm::translate(glm::mat4(1), {0, 0.5f, 0});
}
glm::mat4 peopleGlasses(float turn) {
    return placement({0.5f, 0.67f, -0.35f}, 0.2f, turn);
}
constexpr float hatTurns[] = {0.0f, 0.15f, 0.157f};
constexpr float glassesTurns[] = {0.0f, 0.3f, 0.314f};

// Where a worn object (the hat, the glasses) lands in its wearer's frame: in the Room, and in the People
// scene at each of the turns the scene gives it.
struct Placement {
    std::string name;
    glm::mat4 inPersonFrame;
};

std::vector<Placement> placements(const glm::mat4& roomPerson, const glm::mat4& roomObject,
                                  const glm::mat4& peoplePerson, glm::mat4 (*peopleObject)(float),
                                  std::span<const float> turns) {
    std::vector<Placement> result{{"Room", glm::inverse(roomPerson) * roomObject}};
    for (float turn : turns) {
        result.push_back(
            {"People, turned " + std::to_string(turn), glm::inverse(peoplePerson) * peopleObject(turn)});
    }
    return result;
}

glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

MeshDescription movedInto(const MeshDescription& mesh, const glm::mat4& transform) {
    MeshDescription moved = mesh;
    for (glm::vec3& p : moved.positions) {
        p = apply(transform, p);
    }
    return moved;
}

// Distances along the ray `origin + t direction` (t > 0) at which it crosses the mesh, nearest first.
std::vector<float> crossings(const MeshDescription& mesh, const glm::vec3& origin,
                             const glm::vec3& direction) {
    std::vector<float> hits;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[i]];
        const glm::vec3 e1 = mesh.positions[mesh.indices[i + 1]] - a;
        const glm::vec3 e2 = mesh.positions[mesh.indices[i + 2]] - a;
        const glm::vec3 p = glm::cross(direction, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-12f) {
            continue;
        }
        const glm::vec3 s = origin - a;
        const float u = glm::dot(s, p) / det;
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(direction, q) / det;
        const float t = glm::dot(e2, q) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && t > 0) {
            hits.push_back(t);
        }
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

// How the hat's vertices meet the head seen along the vertical: the smallest gap above the head and the
// deepest vertex inside it.
struct Contact {
    float gap = INFINITY;
    float depth = 0.0f;
};

Contact contactOnHead(const MeshDescription& hatInPersonFrame, const MeshDescription& person) {
    Contact contact;
    for (const glm::vec3& p : hatInPersonFrame.positions) {
        const std::vector<float> up = crossings(person, p, {0, 1, 0});
        if (up.size() % 2 == 1) {
            contact.depth = std::max(contact.depth, up.front());
            continue;
        }
        const std::vector<float> down = crossings(person, p, {0, -1, 0});
        if (!down.empty()) {
            contact.gap = std::min(contact.gap, down.front());
        }
    }
    return contact;
}

float lowest(const MeshDescription& mesh, bool (*keep)(const glm::vec3&)) {
    float y = INFINITY;
    for (const glm::vec3& p : mesh.positions) {
        if (keep(p)) {
            y = std::min(y, p.y);
        }
    }
    return y;
}

// The part of the person above the seat (ahead of the cushions' front edge are the shins and the feet).
bool overSeat(const glm::vec3& p) {
    return p.z < 1.0f;
}
bool anywhere(const glm::vec3&) {
    return true;
}

struct Budget {
    const char* file;
    std::size_t triangles;
};

class PeopleModels : public ::testing::TestWithParam<Budget> {};

TEST_P(PeopleModels, StaysInItsBudgetWithValidIndicesAndUnitNormals) {
    const MeshDescription mesh = buildShowModel(GetParam().file);
    ASSERT_FALSE(mesh.indices.empty());
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    EXPECT_LE(mesh.indices.size() / 3, GetParam().triangles);
    EXPECT_TRUE(std::all_of(mesh.indices.begin(), mesh.indices.end(),
                            [&](unsigned i) { return i < mesh.positions.size(); }));
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    for (const glm::vec3& n : mesh.normals) {
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Budgets, PeopleModels,
                         ::testing::Values(Budget{"sofa.glb", 1800}, Budget{"sofa_legs.glb", 150},
                                           Budget{"person.glb", 2200}, Budget{"hat.glb", 500},
                                           Budget{"glasses.glb", 600}),
                         [](const ::testing::TestParamInfo<Budget>& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(PeopleOnTheSofa, SitOnTheCushionsWithTheirFeetOnTheFloor) {
    const MeshDescription sofa = buildSofa();
    const MeshDescription legs = buildSofaLegs();
    const MeshDescription person = buildPerson();
    struct Scene {
        const char* name;
        glm::mat4 sofa;
        glm::mat4 person;
    };
    const Scene scenes[] = {{"Room", roomSofa, roomPersonWithHat},
                            {"People", peopleSofa, peoplePersonWithHat}};
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        // In the sofa's frame: the cushion's top under the person and the lowest point of the sitting body.
        const MeshDescription seated = movedInto(person, glm::inverse(scene.sofa) * scene.person);
        const glm::vec3 above = apply(glm::inverse(scene.sofa) * scene.person, {0, 10, -0.5f});
        const float seatTop = above.y - crossings(sofa, above, {0, -1, 0}).front();
        const float body = lowest(seated, overSeat);
        // Resting on the cushion, or pressed into it a little (the Room seats people 0.2 lower), never
        // hovering over it.
        EXPECT_LE(body, seatTop + 0.03f);
        EXPECT_GE(body, seatTop - 0.25f);
    }
    // Feet and the sofa's feet on the room's floor.
    EXPECT_NEAR(lowest(movedInto(person, roomPersonWithHat), anywhere), roomFloor, 0.003f);
    EXPECT_NEAR(lowest(movedInto(legs, roomSofa), anywhere), roomFloor, 0.003f);
}

TEST(PeopleOnTheSofa, HatRestsOnTheHeadInBothScenes) {
    const MeshDescription person = buildPerson();
    const MeshDescription hat = buildHat();
    for (const Placement& where :
         placements(roomPersonWithHat, roomHat, peoplePersonWithHat, peopleHat, hatTurns)) {
        SCOPED_TRACE(where.name);
        // In the person's model units (a tenth of the Room's scale): touching, neither hovering nor sunk in.
        const Contact contact = contactOnHead(movedInto(hat, where.inPersonFrame), person);
        EXPECT_LE(contact.gap, 0.05f);
        EXPECT_LE(contact.depth, 0.05f);
    }
}

TEST(PeopleOnTheSofa, LensesAreInFrontOfTheEyesInBothScenes) {
    const MeshDescription person = buildPerson();
    const MeshDescription glasses = buildGlasses();
    for (const Placement& where : placements(roomPersonWithGlasses, roomGlasses, peoplePersonWithGlasses,
                                             peopleGlasses, glassesTurns)) {
        const MeshDescription placed = movedInto(glasses, where.inPersonFrame);
        for (const glm::vec3& eye : {people::rightEye, people::leftEye}) {
            SCOPED_TRACE(where.name + ", eye at x " + std::to_string(eye.x));
            // The eye looks out of the face: looking forward from its centre, the head ends within the eye.
            const std::vector<float> face = crossings(person, eye, {0, 0, 1});
            ASSERT_FALSE(face.empty());
            EXPECT_LE(face.back(), people::eyeRadius + 1e-3f);
            // Straight ahead of it, past its surface, is the lens.
            const std::vector<float> lens = crossings(placed, eye, {0, 0, 1});
            ASSERT_FALSE(lens.empty());
            EXPECT_GT(lens.front(), people::eyeRadius);
            EXPECT_LT(lens.front(), 1.0f);
        }
    }
}

}  // namespace
