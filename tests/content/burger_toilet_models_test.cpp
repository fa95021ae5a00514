// The burger box, the burger's layers and the toilet, measured where the Burger and Toilet scenes place and
// turn them: the burger fits the closed box, the lid turns about its hinge edge and clears the burger at
// every opening the show uses, the toilet lid closes onto the seat and stands clear of the bowl and the tank
// when lifted; and every mesh keeps to its triangle budget with valid indices, unit normals and, on the
// lid, texture coordinates inside the atlas rectangles; the layers read by their outlines: a domed crown with
// seeds on it, cheese corners hanging over the patty, a patty rim that goes in and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "burger_makers.h"
#include "burger_texture_regions.h"
#include "show_models.h"
#include "toilet_makers.h"

namespace {

const glm::vec3 xAxis{1, 0, 0};
const glm::vec3 zAxis{0, 0, 1};
const glm::vec3 diagonalMinusZ{0.7071068f, 0, -0.7071068f};
const glm::vec3 diagonalPlusZ{0.7071068f, 0, 0.7071068f};

// A mesh where a node puts it: translate × scale × rotate, as a display item builds its local transform.
struct Placed {
    const MeshDescription* mesh;
    glm::mat4 transform;
};

glm::mat4 itemTransform(glm::vec3 position, float scale, glm::quat orientation) {
    return glm::translate(glm::mat4(1), position) * glm::scale(glm::mat4(1), glm::vec3(scale)) *
           glm::mat4_cast(orientation);
}

glm::dvec3 place(const Placed& placed, unsigned index) {
    return glm::dvec3(placed.transform * glm::vec4(placed.mesh->positions[index], 1.0f));
}

// The generalised winding number of a closed mesh about a point: about 1 inside, 0 outside (the solid angle
// of every triangle, summed), robust where rays would graze edges.
double windingNumber(const Placed& placed, glm::dvec3 point) {
    double sum = 0.0;
    const auto& indices = placed.mesh->indices;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::dvec3 a = place(placed, indices[i]) - point;
        const glm::dvec3 b = place(placed, indices[i + 1]) - point;
        const glm::dvec3 c = place(placed, indices[i + 2]) - point;
        const double la = glm::length(a);
        const double lb = glm::length(b);
        const double lc = glm::length(c);
        const double det = glm::dot(a, glm::cross(b, c));
        const double denominator =
            la * lb * lc + glm::dot(a, b) * lc + glm::dot(a, c) * lb + glm::dot(b, c) * la;
        sum += 2.0 * std::atan2(det, denominator);
    }
    return sum / (4.0 * 3.14159265358979);
}

// The nearest distance along a ray at which it meets the mesh, if it does.
std::optional<double> rayHit(const Placed& placed, glm::dvec3 origin, glm::dvec3 direction) {
    std::optional<double> nearest;
    const auto& indices = placed.mesh->indices;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::dvec3 a = place(placed, indices[i]);
        const glm::dvec3 edge1 = place(placed, indices[i + 1]) - a;
        const glm::dvec3 edge2 = place(placed, indices[i + 2]) - a;
        const glm::dvec3 p = glm::cross(direction, edge2);
        const double det = glm::dot(edge1, p);
        if (std::abs(det) < 1e-12) {
            continue;
        }
        const glm::dvec3 t = origin - a;
        const double u = glm::dot(t, p) / det;
        const glm::dvec3 q = glm::cross(t, edge1);
        const double v = glm::dot(direction, q) / det;
        const double distance = glm::dot(edge2, q) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && distance > 0 && (!nearest || distance < *nearest)) {
            nearest = distance;
        }
    }
    return nearest;
}

// How many points of `moving` lie inside `still`, and the other way round: zero when the two solids do
// not pass through each other (to the density of their vertices).
int pointsInside(const Placed& still, const Placed& moving) {
    int count = 0;
    for (unsigned i = 0; i < moving.mesh->positions.size(); ++i) {
        count += windingNumber(still, place(moving, i)) > 0.5 ? 1 : 0;
    }
    return count;
}

std::pair<glm::vec3, glm::vec3> bounds(const MeshDescription& mesh) {
    glm::vec3 low(1e9f), high(-1e9f);
    for (const glm::vec3& p : mesh.positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return {low, high};
}

int interpenetration(const Placed& a, const Placed& b) {
    return pointsInside(a, b) + pointsInside(b, a);
}

// ---- The Burger scene's numbers, all in the frame of its node "box" ----

// Nodes "boxb" and "boxt": position (0, 0, -0.125), scale 0.05; "boxt" turns box_open × 3.14 about x.
constexpr glm::vec3 boxPosition{0, 0, -0.125f};
constexpr float childScale = 0.05f;
const glm::quat unrotated{1, 0, 0, 0};

struct Burger {
    MeshDescription boxBottom = buildBurgerBoxBottom();
    MeshDescription boxTop = buildBurgerBoxTop();
    MeshDescription top = buildBurgerTop();
    MeshDescription bottom = buildBurgerBottom();
    MeshDescription middle = buildBurgerMiddle();
    MeshDescription steak = buildBurgerSteak();
    MeshDescription cheese = buildBurgerCheese();

    Placed tray() const { return {&boxBottom, itemTransform(boxPosition, childScale, unrotated)}; }
    Placed lid(float boxOpen) const {
        return {&boxTop,
                itemTransform(boxPosition, childScale, glm::angleAxis(float(boxOpen * 3.14), xAxis))};
    }

    // The seven layer nodes as the update places them from burger_open and burger_random: heights from
    // the layer table, tumbles from the tumble table (R = random × 3.14); "burger_steak2" and
    // "burger_cheese2" start 0.025 up (half a model unit).
    std::vector<Placed> layers(double open, double random) const {
        const float r = float(random * 3.14);
        auto layer = [&](const MeshDescription& mesh, double height, float angle, glm::vec3 axis) {
            return Placed{&mesh,
                          itemTransform({0, float(height), 0}, childScale, glm::angleAxis(angle, axis))};
        };
        return {
            layer(top, open, -0.7f * r, diagonalMinusZ),                  // "burger_top"
            layer(cheese, 0.9 * open + 0.025, 0.15f * r, diagonalPlusZ),  // "burger_cheese2"
            layer(steak, 0.8 * open + 0.025, -0.4f * r, xAxis),           // "burger_steak2"
            layer(middle, 0.6 * open, 0.3f * r, xAxis),                   // "burger_middle"
            layer(cheese, 0.45 * open, -0.2f * r, zAxis),                 // "burger_cheese1"
            layer(steak, 0.3 * open, 0.3f * r, xAxis),                    // "burger_steak1"
            layer(bottom, 0.2 * open, 0.0f, xAxis),                       // "burger_bottom"
        };
    }
};

TEST(BurgerModels, TheBurgerAtRestLiesInsideTheClosedBoxTouchingNoWall) {
    const Burger burger;
    const Placed tray = burger.tray();
    const Placed lid = burger.lid(0.0f);
    const glm::dvec3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Placed& layer : burger.layers(0.0, 0.0)) {
        for (unsigned i = 0; i < layer.mesh->positions.size(); ++i) {
            const glm::dvec3 p = place(layer, i);
            ASSERT_LT(windingNumber(tray, p), 0.5)
                << "inside the tray's wall at " << p.x << " " << p.y << " " << p.z;
            ASSERT_LT(windingNumber(lid, p), 0.5)
                << "inside the lid's wall at " << p.x << " " << p.y << " " << p.z;
            for (const glm::dvec3& direction : directions) {
                ASSERT_TRUE(rayHit(tray, p, direction) || rayHit(lid, p, direction))
                    << "open towards " << direction.x << " " << direction.y << " " << direction.z << " at "
                    << p.x << " " << p.y << " " << p.z;
            }
        }
    }
}

TEST(BurgerModels, TheHalvesMeetAtTheHingeEdgeWhereTheSceneTurnsTheLid) {
    const Burger burger;
    // In model units: the turning axis is the x axis through the origin, and the box reaches back along -z.
    const auto [lidMin, lidMax] = bounds(burger.boxTop);
    const auto [trayMin, trayMax] = bounds(burger.boxBottom);
    EXPECT_NEAR(lidMin.y, 0.0f, 1e-4f);
    EXPECT_NEAR(lidMax.z, 0.0f, 1e-3f);
    EXPECT_NEAR(trayMax.y, 0.0f, 1e-4f);
    EXPECT_NEAR(trayMax.z, 0.0f, 1e-3f);
    EXPECT_NEAR(lidMin.x, trayMin.x, 1e-3f);
    EXPECT_NEAR(lidMax.x, trayMax.x, 1e-3f);
    EXPECT_NEAR(lidMin.z, trayMin.z, 1e-3f);
    // Turned by the scene, the edge on the axis stays put while the front rises.
    const Placed open = burger.lid(0.3f);
    float frontRise = -1e9f;
    for (unsigned i = 0; i < burger.boxTop.positions.size(); ++i) {
        frontRise = std::max(frontRise, float(place(open, i).y));
    }
    EXPECT_GT(frontRise, 0.08f) << "half open, the lid's front stands about a box length high";
}

struct Opening {
    double boxOpen;
    double burgerOpen;
    double burgerRandom;
};

class BurgerOpening : public testing::TestWithParam<Opening> {};

// The show swings the lid up to box_open 0.6 with the burger at rest, then holds it there while the burger
// rises to burger_open 0.112 and tumbles to burger_random 0.07 (a little past both).
INSTANTIATE_TEST_SUITE_P(ShowOpenings, BurgerOpening,
                         testing::Values(Opening{0.0, 0, 0}, Opening{0.1, 0, 0}, Opening{0.2, 0, 0},
                                         Opening{0.3, 0, 0}, Opening{0.4, 0, 0}, Opening{0.5, 0, 0},
                                         Opening{0.6, 0, 0}, Opening{0.6, 0.03, 0.02},
                                         Opening{0.6, 0.06, 0.04}, Opening{0.6, 0.09, 0.06},
                                         Opening{0.6, 0.12, 0.08}),
                         [](const testing::TestParamInfo<Opening>& info) {
                             return "lid" + std::to_string(int(info.param.boxOpen * 100 + 0.5)) + "_rise" +
                                    std::to_string(int(info.param.burgerOpen * 100 + 0.5));
                         });

TEST_P(BurgerOpening, TheLidClearsTheBurger) {
    const Burger burger;
    const Placed lid = burger.lid(float(GetParam().boxOpen));
    for (const Placed& layer : burger.layers(GetParam().burgerOpen, GetParam().burgerRandom)) {
        EXPECT_EQ(interpenetration(lid, layer), 0);
    }
}

// ---- The layers' shapes, in model units about the burger's axis (x = 0, z = -5) ----

constexpr float burgerAxisZ = -5.0f;

float reachOf(glm::vec3 p) {
    return glm::length(glm::vec2(p.x, p.z - burgerAxisZ));
}

// The mesh's pieces that share no point (a crease splits vertices, not the surface), largest first.
std::vector<MeshDescription> pieces(const MeshDescription& mesh) {
    std::vector<unsigned> parent(mesh.positions.size());
    for (unsigned i = 0; i < parent.size(); ++i) {
        parent[i] = i;
    }
    auto root = [&](unsigned i) {
        while (parent[i] != i) {
            i = parent[i] = parent[parent[i]];
        }
        return i;
    };
    std::map<std::tuple<float, float, float>, unsigned> firstAt;
    for (unsigned i = 0; i < parent.size(); ++i) {
        const glm::vec3 p = mesh.positions[i];
        const auto [at, added] = firstAt.try_emplace({p.x, p.y, p.z}, i);
        if (!added) {
            parent[root(i)] = root(at->second);
        }
    }
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        parent[root(mesh.indices[i + 1])] = root(mesh.indices[i]);
        parent[root(mesh.indices[i + 2])] = root(mesh.indices[i]);
    }
    std::vector<MeshDescription> result;
    std::vector<int> pieceOf(mesh.positions.size(), -1);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const unsigned r = root(mesh.indices[i]);
        if (pieceOf[r] < 0) {
            pieceOf[r] = int(result.size());
            result.emplace_back();
        }
        MeshDescription& piece = result[std::size_t(pieceOf[r])];
        for (int corner = 0; corner < 3; ++corner) {
            piece.indices.push_back(unsigned(piece.positions.size()));
            piece.positions.push_back(mesh.positions[mesh.indices[i + std::size_t(corner)]]);
        }
    }
    std::sort(result.begin(), result.end(), [](const MeshDescription& a, const MeshDescription& b) {
        return a.indices.size() > b.indices.size();
    });
    return result;
}

TEST(BurgerShapes, TheCrownIsADomeWithSeedsStandingOnIt) {
    const std::vector<MeshDescription> parts = pieces(buildBurgerTop());
    ASSERT_GE(parts.size(), 9u) << "a crown and its seeds";
    const MeshDescription& crown = parts.front();
    const auto [low, high] = bounds(crown);
    float radius = 0.0f;
    for (const glm::vec3& p : crown.positions) {
        radius = std::max(radius, reachOf(p));
    }
    std::printf("crown: radius %.2f, dome %.2f high\n", radius, high.y - low.y);
    EXPECT_GT(high.y - low.y, 0.55f * radius) << "a dome, not a disc";
    const Placed crownPlaced{&crown, glm::mat4(1)};
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto [seedLow, seedHigh] = bounds(parts[i]);
        const glm::vec3 middle = (seedLow + seedHigh) * 0.5f;
        const std::optional<double> crust =
            rayHit(crownPlaced, {middle.x, high.y + 1.0, middle.z}, {0.0, -1.0, 0.0});
        ASSERT_TRUE(crust) << "seed " << i << " off the crown";
        const double crustY = high.y + 1.0 - *crust;
        EXPECT_GT(seedHigh.y - crustY, 0.03) << "seed " << i << " sunk in the crust";
        EXPECT_LT(seedLow.y, crustY) << "seed " << i << " floating above the crust";
    }
}

TEST(BurgerShapes, TheCheeseCornersHangBelowItsMiddleOutsideThePatty) {
    const MeshDescription cheese = buildBurgerCheese();
    const MeshDescription steak = buildBurgerSteak();
    float pattyReach = 0.0f;
    for (const glm::vec3& p : steak.positions) {
        pattyReach = std::max(pattyReach, reachOf(p));
    }
    float tipReach = 0.0f;
    float middleUnderside = 1e9f;
    for (const glm::vec3& p : cheese.positions) {
        tipReach = std::max(tipReach, reachOf(p));
        if (reachOf(p) < 0.5f) {
            middleUnderside = std::min(middleUnderside, p.y);
        }
    }
    EXPECT_GT(tipReach, pattyReach) << "the corners reach past the patty";
    float tipHighest = -1e9f;
    for (const glm::vec3& p : cheese.positions) {
        if (reachOf(p) > 0.95f * tipReach) {
            tipHighest = std::max(tipHighest, p.y);
        }
    }
    std::printf("cheese: corners hang %.2f below the middle's underside\n", middleUnderside - tipHighest);
    EXPECT_GT(middleUnderside - tipHighest, 0.4f);
}

// Where the patty's rim wavered up through the slice lying on it, the brown showed through the yellow as
// dark patches: at rest, as the Burger scene stacks them, every patty stays below the flat middle of its
// slice (out to the patty's own reach).
TEST(BurgerShapes, TheCheeseLiesOnItsPattyWithoutPassingThroughIt) {
    const Burger burger;
    const std::vector<Placed> layers = burger.layers(0.0, 0.0);
    const struct {
        const char* name;
        std::size_t cheese;
        std::size_t steak;
    } pairs[] = {{"the first slice", 4, 5}, {"the second slice", 1, 2}};
    float pattyReach = 0.0f;
    for (const glm::vec3& p : burger.steak.positions) {
        pattyReach = std::max(pattyReach, reachOf(p));
    }
    for (const auto& pair : pairs) {
        double pattyTop = -1e9;
        for (unsigned i = 0; i < layers[pair.steak].mesh->positions.size(); ++i) {
            pattyTop = std::max(pattyTop, place(layers[pair.steak], i).y);
        }
        double sliceUnderside = 1e9;
        for (unsigned i = 0; i < layers[pair.cheese].mesh->positions.size(); ++i) {
            if (reachOf(layers[pair.cheese].mesh->positions[i]) <= pattyReach) {
                sliceUnderside = std::min(sliceUnderside, place(layers[pair.cheese], i).y);
            }
        }
        EXPECT_LT(pattyTop, sliceUnderside) << pair.name;
    }
}

TEST(BurgerShapes, ThePattyRimGoesInAndOutRoundItsEdge) {
    const MeshDescription steak = buildBurgerSteak();
    // The outermost reach in each of 12 sectors round the axis.
    constexpr int sectors = 12;
    std::vector<float> rim(sectors, 0.0f);
    for (const glm::vec3& p : steak.positions) {
        const float angle = std::atan2(p.z - burgerAxisZ, p.x) + 3.14159265f;
        const int sector = std::min(sectors - 1, int(angle / (2.0f * 3.14159265f) * float(sectors)));
        rim[std::size_t(sector)] = std::max(rim[std::size_t(sector)], reachOf(p));
    }
    const auto [least, most] = std::minmax_element(rim.begin(), rim.end());
    std::printf("patty: rim radius %.2f to %.2f\n", *least, *most);
    ASSERT_GT(*least, 1.5f) << "a sector of the rim holds no point";
    EXPECT_GT(*most - *least, 0.1f * *most);
}

// ---- The Toilet scene's numbers, in the frame of its node "bowl" ----

// Node "lid" under "bowl": position (0, 0.1, -1.7), scale 1, turned lid_rotate × 3.14 about x.
constexpr glm::vec3 hinge{0, 0.1f, -1.7f};

struct Toilet {
    MeshDescription body = buildToilet();
    MeshDescription lidMesh = buildToiletLid();

    Placed toilet() const { return {&body, glm::mat4(1)}; }
    Placed lid(double lidRotate) const {
        return {&lidMesh, itemTransform(hinge, 1.0f, glm::angleAxis(float(lidRotate * 3.14), xAxis))};
    }
};

TEST(ToiletModels, TheClosedLidRestsOnTheSeatAndCoversIt) {
    const Toilet toilet;
    const Placed body = toilet.toilet();
    const Placed lid = toilet.lid(0.0);
    EXPECT_EQ(interpenetration(body, lid), 0);
    double lidBottom = 1e9;
    for (unsigned i = 0; i < lid.mesh->positions.size(); ++i) {
        lidBottom = std::min(lidBottom, place(lid, i).y);
    }
    // The seat is the highest part in front of the hinge; the lid lies on it and hides it from above.
    double seatTop = -1e9;
    for (unsigned i = 0; i < body.mesh->positions.size(); ++i) {
        const glm::dvec3 p = place(body, i);
        if (p.z > hinge.z) {
            seatTop = std::max(seatTop, p.y);
        }
    }
    EXPECT_GE(lidBottom, seatTop);
    EXPECT_LT(lidBottom - seatTop, 0.02);
    for (unsigned i = 0; i < body.mesh->positions.size(); ++i) {
        const glm::dvec3 p = place(body, i);
        if (p.z > hinge.z && p.y > seatTop - 0.1) {
            ASSERT_TRUE(rayHit(lid, p, {0, 1, 0})) << "seat uncovered at " << p.x << " " << p.z;
        }
    }
}

class ToiletLidLifted : public testing::TestWithParam<double> {};

// lid_rotate runs between 0 and -0.5 in the show: from shut to upright.
INSTANTIATE_TEST_SUITE_P(ShowAngles, ToiletLidLifted, testing::Values(-0.1, -0.2, -0.3, -0.4, -0.5),
                         [](const testing::TestParamInfo<double>& info) {
                             return "minus" + std::to_string(int(-info.param * 100 + 0.5));
                         });

TEST_P(ToiletLidLifted, PassesThroughNeitherTheBowlNorTheTank) {
    const Toilet toilet;
    EXPECT_EQ(interpenetration(toilet.toilet(), toilet.lid(GetParam())), 0);
}

TEST(ToiletModels, UprightTheLidLeavesTheBowlOpenFromAbove) {
    const Toilet toilet;
    const Placed lid = toilet.lid(-0.5);
    const Placed body = toilet.toilet();
    // Straight down into the middle of the seat's opening: the ray meets the bowl deep down, not the lid.
    const glm::dvec3 above{0, 6, 0.3};
    const glm::dvec3 down{0, -1, 0};
    EXPECT_FALSE(rayHit(lid, above, down));
    const std::optional<double> bowl = rayHit(body, above, down);
    ASSERT_TRUE(bowl);
    EXPECT_LT(above.y - *bowl, -1.0);
}

// ---- Every mesh ----

struct Budget {
    const char* name;
    MeshDescription (*build)();
    std::size_t triangles;
};

class ModelBudget : public testing::TestWithParam<Budget> {};

INSTANTIATE_TEST_SUITE_P(
    BurgerAndToilet, ModelBudget,
    testing::Values(Budget{"box_bottom", buildBurgerBoxBottom, 300},
                    Budget{"box_top", buildBurgerBoxTop, 300}, Budget{"burger_top", buildBurgerTop, 500},
                    Budget{"burger_bottom", buildBurgerBottom, 500},
                    Budget{"burger_middle", buildBurgerMiddle, 500},
                    Budget{"burger_steak", buildBurgerSteak, 500},
                    Budget{"burger_cheese", buildBurgerCheese, 500}, Budget{"toilet", buildToilet, 1800},
                    Budget{"toilet_lid", buildToiletLid, 400}),
    [](const testing::TestParamInfo<Budget>& info) { return std::string(info.param.name); });

TEST_P(ModelBudget, KeepsItsBudgetWithValidIndicesUnitNormalsAndUvs) {
    const MeshDescription mesh = GetParam().build();
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    EXPECT_LE(mesh.indices.size() / 3, GetParam().triangles);
    for (unsigned index : mesh.indices) {
        ASSERT_LT(index, mesh.positions.size());
    }
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
    ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
    for (const glm::vec3& normal : mesh.normals) {
        ASSERT_NEAR(glm::length(normal), 1.0f, 1e-4f);
    }
    // Every triangle has an area and faces the way its corners' normals do.
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[i]];
        const glm::vec3 faceNormal =
            glm::cross(mesh.positions[mesh.indices[i + 1]] - a, mesh.positions[mesh.indices[i + 2]] - a);
        ASSERT_GT(glm::length(faceNormal), 0.0f);
        ASSERT_GT(glm::dot(faceNormal, mesh.normals[mesh.indices[i]] + mesh.normals[mesh.indices[i + 1]] +
                                           mesh.normals[mesh.indices[i + 2]]),
                  0.0f);
    }
}

// Where the GL samples a file's texture coordinate: the loader hands it 1 - v.
glm::vec2 sampled(glm::vec2 uv) {
    return {uv.x, 1.0f - uv.y};
}

bool inside(const UvRect& rect, glm::vec2 uv) {
    const glm::vec2 at = sampled(uv);
    return at.x >= rect.min.x && at.x < rect.max.x && at.y >= rect.min.y && at.y < rect.max.y;
}

TEST(BurgerModels, TheLidMapsItsPrintUprightOnTopAndCardboardElsewhere) {
    const MeshDescription lid = buildBurgerBoxTop();
    const float topY = bounds(lid).second.y;
    struct Corner {
        glm::vec3 position;
        glm::vec2 uv;
    };
    std::vector<Corner> topFace;
    for (std::size_t i = 0; i < lid.positions.size(); ++i) {
        const glm::vec2 uv = lid.uvs[i];
        ASSERT_TRUE(inside(regions::boxLidTop, uv) || inside(regions::boxLidSide, uv) ||
                    inside(regions::boxLidInside, uv))
            << uv.x << " " << uv.y;
        const glm::vec3 p = lid.positions[i];
        if (lid.normals[i].y > 0.9f && p.y > topY - 0.05f) {
            ASSERT_TRUE(inside(regions::boxLidTop, uv))
                << "top face outside the print at " << p.x << " " << p.z;
            topFace.push_back({p, sampled(uv)});
        }
        if (lid.normals[i].y < 0.3f) {
            EXPECT_TRUE(inside(regions::boxLidSide, uv) || inside(regions::boxLidInside, uv))
                << "side or inside not on cardboard at " << p.x << " " << p.y << " " << p.z;
        }
        if (lid.normals[i].y < -0.9f && p.y > 1.0f) {
            EXPECT_TRUE(inside(regions::boxLidInside, uv))
                << "ceiling not on the inside at " << p.x << " " << p.z;
        }
    }
    // Shut, as the build shows it, and seen from in front of the box (-z, looking towards +z, so the
    // viewer's left is +x): the print's top is its far edge, along the hinge, and its left the viewer's left.
    auto byDepth = [](const Corner& a, const Corner& b) { return a.position.z < b.position.z; };
    auto byX = [](const Corner& a, const Corner& b) { return a.position.x < b.position.x; };
    EXPECT_LT(std::max_element(topFace.begin(), topFace.end(), byDepth)->uv.y,
              std::min_element(topFace.begin(), topFace.end(), byDepth)->uv.y);
    EXPECT_LT(std::max_element(topFace.begin(), topFace.end(), byX)->uv.x,
              std::min_element(topFace.begin(), topFace.end(), byX)->uv.x);
}

}  // namespace
