// The room's models: well-formed meshes within their triangle budgets, texture coordinates inside the atlas
// rectangles they share with the painted pictures, and shapes that line up where the Room scene's node table
// puts them (a bottle on the table top, the television on its stand facing the sofa, the furniture inside
// the room), and a television whose back glows with a picture of its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "bottle_makers.h"
#include "bottle_texture_regions.h"
#include "model_writer.h"
#include "room_makers.h"
#include "room_texture_regions.h"
#include "show_images.h"
#include "show_models.h"

namespace {

struct ModelCase {
    const char* file;
    MeshDescription (*build)();
    std::size_t triangleBudget;
    std::vector<UvRect> regions;  // every triangle samples inside one of these
};

const std::vector<ModelCase>& modelCases() {
    static const std::vector<ModelCase> cases{
        {"room.glb",
         buildRoom,
         1200,
         {regions::roomFloor, regions::roomWall, regions::roomCeiling, regions::roomWindow,
          regions::roomDoor}},
        {"coffeetable.glb", buildCoffeeTable, 600, {regions::tableWood}},
        {"beer.glb",
         buildBeer,
         500,
         {regions::beerCap, regions::beerNeck, regions::beerLabel, regions::beerBody}},
        {"tv.glb", buildTv, 600, {regions::tvScreen, regions::tvDark, regions::tvCasing, regions::tvBack}},
        {"tvtable.glb", buildTvTable, 300, {regions::plywoodFace, regions::plywoodEdge}},
        {"bigplant.glb", buildBigPlant, 600, {regions::plantCard}},
        {"flowerpot.glb", buildFlowerPot, 300, {UvRect{}}},
    };
    return cases;
}

// The coordinates the GL samples: the loader turns the file's v (upwards) into the image's rows.
glm::vec2 sampled(const glm::vec2& uv) {
    return {uv.x, 1.0f - uv.y};
}

bool inside(const UvRect& rect, const glm::vec2& uv) {
    // The far edge is allowed where a turned surface closes its seam at u = 1, which repeats to u = 0.
    return uv.x >= rect.min.x && uv.x <= rect.max.x && uv.y >= rect.min.y && uv.y <= rect.max.y;
}

// A node of the Room scene's table: item transform = translate × scale × rotate.
struct Node {
    glm::vec3 position;
    glm::quat orientation;  // glm's (w, x, y, z)
    float scale;

    glm::mat4 transform() const {
        return glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale)) *
               glm::mat4_cast(orientation);
    }
};

const glm::quat halfTurn{0.0007962743f, 0, 0.9999997f, 0};  // 3.14 about y
// "room", "table", "tv", "tvtable", "pot", "bigplant" and the three bottles of the Room scene's node table.
const Node roomNode{{0, -0.3f, 0}, {0.7073882f, 0, -0.7068252f, 0}, 0.2f};
const Node tableNode{{0, -0.2f, 0.7f}, {1, 0, 0, 0}, 0.1f};
const Node tvNode{{0, 0.144f, 1.8f}, halfTurn, 0.1f};
const Node tvTableNode{{0, -0.3f, 1.8f}, halfTurn, 0.1f};
const Node potNode{{0.9f, -0.3f, 1.5f}, halfTurn, 0.07f};
const Node plantNode{{0.9f, -0.2f, 1.5f}, halfTurn, 0.3f};
const Node bottleNodes[] = {
    {{0.1f, -0.12f, 0.6f}, {0.9877008f, 0, 0.1563558f, 0}, 0.02f},                        // "beer1"
    {{-0.2f, -0.12f, 0.54f}, {0.7073882f, 0, 0.7068252f, 0}, 0.02f},                      // "beer2"
    {{-0.15f, -0.095f, 0.5f}, {0.6303642f, 0.6298625f, 0.3209970f, -0.3207415f}, 0.02f},  // "beer3", lying
};

struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
};

Bounds worldBounds(const MeshDescription& mesh, const glm::mat4& transform = glm::mat4(1.0f)) {
    Bounds bounds;
    for (const glm::vec3& p : mesh.positions) {
        const glm::vec3 world(transform * glm::vec4(p, 1.0f));
        bounds.min = glm::min(bounds.min, world);
        bounds.max = glm::max(bounds.max, world);
    }
    return bounds;
}

TEST(RoomModels, MeshesAreWellFormedWithinBudgetAndSampleTheirRegions) {
    for (const ModelCase& model : modelCases()) {
        SCOPED_TRACE(model.file);
        const MeshDescription mesh = model.build();
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        EXPECT_LE(mesh.indices.size() / 3, model.triangleBudget);
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ASSERT_EQ(mesh.uvs.size(), mesh.positions.size());
        for (const glm::vec3& normal : mesh.normals) {
            ASSERT_NEAR(glm::length(normal), 1.0f, 1e-4f);
        }
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const unsigned a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            ASSERT_LT(std::max({a, b, c}), mesh.positions.size());
            // Counter-clockwise seen from the side the normals face.
            const glm::vec3 face =
                glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << i / 3;
            ASSERT_GT(glm::dot(face, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]), 0.0f)
                << "triangle " << i / 3 << " winds away from its normals";
            const bool oneRegion =
                std::any_of(model.regions.begin(), model.regions.end(), [&](const UvRect& r) {
                    return inside(r, sampled(mesh.uvs[a])) && inside(r, sampled(mesh.uvs[b])) &&
                           inside(r, sampled(mesh.uvs[c]));
                });
            ASSERT_TRUE(oneRegion) << "triangle " << i / 3 << " samples outside its atlas regions";
        }
    }
}

// The loader needs tangents from the import's tangent-space step: every face must have usable uvs.
TEST(RoomModels, ImportWithOneMeshAndFiniteTangents) {
    for (const ModelCase& model : modelCases()) {
        SCOPED_TRACE(model.file);
        ModelDescription description;
        description.meshes.push_back(model.build());
        Assimp::Exporter exporter;
        const aiExportDataBlob* blob = exporter.ExportToBlob(buildModelScene(description).get(), "glb2");
        ASSERT_NE(blob, nullptr);
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(
            blob->data, blob->size,
            aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_Triangulate, "glb");
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->mNumMeshes, 1u);
        const aiMesh& mesh = *scene->mMeshes[scene->mRootNode->mMeshes[0]];
        ASSERT_TRUE(mesh.HasTangentsAndBitangents());
        for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
            const aiVector3D& t = mesh.mTangents[i];
            ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) << "vertex " << i;
            ASSERT_GT(t.Length(), 0.1f) << "vertex " << i;
        }
    }
}

TEST(RoomModels, BottlesStandAndLieOnTheCoffeeTableTop) {
    const MeshDescription beer = buildBeer();
    const Bounds bottle = worldBounds(beer);
    EXPECT_FLOAT_EQ(bottle.min.y, 0.0f);
    EXPECT_NEAR(bottle.max.x, -bottle.min.x, 1e-3f);
    // The lying bottle's axis is 1.25 above the table top: its body radius, so it rests on the table.
    EXPECT_NEAR(std::max(bottle.max.x, bottle.max.z), 1.25f, 0.01f);

    const Bounds table = worldBounds(buildCoffeeTable(), tableNode.transform());
    EXPECT_NEAR(table.min.y, roomNode.position.y, 1e-4f) << "the table's feet on the floor";
    for (const Node& node : bottleNodes) {
        const Bounds placed = worldBounds(beer, node.transform());
        EXPECT_NEAR(placed.min.y, table.max.y, 0.002f);
        EXPECT_GT(placed.min.x, table.min.x);
        EXPECT_LT(placed.max.x, table.max.x);
        EXPECT_GT(placed.min.z, table.min.z);
        EXPECT_LT(placed.max.z, table.max.z);
    }
}

TEST(RoomModels, TelevisionStandsOnItsStandWithTheScreenUprightTowardsTheSofa) {
    const MeshDescription tv = buildTv();
    const Bounds set = worldBounds(tv, tvNode.transform());
    const Bounds stand = worldBounds(buildTvTable(), tvTableNode.transform());
    EXPECT_NEAR(set.min.y, stand.max.y, 0.002f);
    EXPECT_GT(set.min.x, stand.min.x);
    EXPECT_LT(set.max.x, stand.max.x);
    EXPECT_GT(set.min.z, stand.min.z);
    EXPECT_LT(set.max.z, stand.max.z);
    EXPECT_NEAR(stand.min.y, roomNode.position.y, 1e-4f) << "the stand on the floor";

    const glm::vec3 sofa{0, -0.28f, -0.5f};  // "sofa"
    const glm::vec3 towardsSofa =
        glm::normalize(glm::vec3(sofa.x, 0, sofa.z) - glm::vec3(0, 0, tvNode.position.z));
    const glm::mat4 place = tvNode.transform();
    std::vector<std::size_t> screen;
    for (std::size_t i = 0; i < tv.positions.size(); ++i) {
        if (inside(regions::tvScreen, sampled(tv.uvs[i]))) {
            screen.push_back(i);
        }
    }
    ASSERT_FALSE(screen.empty());
    for (std::size_t i : screen) {
        const glm::vec3 normal = glm::normalize(glm::vec3(place * glm::vec4(tv.normals[i], 0.0f)));
        EXPECT_GT(glm::dot(normal, towardsSofa), 0.99f);
    }
    // Seen from the sofa (looking along +z in the world, so its right hand is -x): u grows to the right and v
    // (the picture's rows) downwards, spanning the whole screen rectangle.
    glm::vec2 low{1.0f}, high{0.0f};
    for (std::size_t i : screen) {
        for (std::size_t j : screen) {
            const glm::vec3 a(place * glm::vec4(tv.positions[i], 1.0f));
            const glm::vec3 b(place * glm::vec4(tv.positions[j], 1.0f));
            if (a.x > b.x + 1e-4f) {
                EXPECT_LT(sampled(tv.uvs[i]).x, sampled(tv.uvs[j]).x);
            }
            if (a.y > b.y + 1e-4f) {
                EXPECT_LT(sampled(tv.uvs[i]).y, sampled(tv.uvs[j]).y);
            }
        }
        low = glm::min(low, sampled(tv.uvs[i]));
        high = glm::max(high, sampled(tv.uvs[i]));
    }
    EXPECT_NEAR(low.x, regions::tvScreen.min.x, 0.001f);
    EXPECT_NEAR(low.y, regions::tvScreen.min.y, 0.001f);
    EXPECT_NEAR(high.x, regions::tvScreen.max.x, 0.001f);
    EXPECT_NEAR(high.y, regions::tvScreen.max.y, 0.001f);
}

// From behind, the set must read as a television rather than a black slab: every face turned away from the
// sofa glows with the casing's plastic or the back's picture (none samples the black corner), and the
// picture on the back plate is lit everywhere, with drawn detail (a spread of levels, not one flat tone).
TEST(RoomModels, TelevisionBackGlowsWithItsPictureOnEveryFaceTurnedAwayFromTheSofa) {
    const MeshDescription tv = buildTv();
    const glm::mat4 place = tvNode.transform();
    const glm::vec3 towardsBackWall{0, 0, 1};
    float rearArea = 0;
    float glowingArea = 0;
    for (std::size_t i = 0; i < tv.indices.size(); i += 3) {
        const glm::vec3 a(place * glm::vec4(tv.positions[tv.indices[i]], 1.0f));
        const glm::vec3 b(place * glm::vec4(tv.positions[tv.indices[i + 1]], 1.0f));
        const glm::vec3 c(place * glm::vec4(tv.positions[tv.indices[i + 2]], 1.0f));
        const glm::vec3 face = glm::cross(b - a, c - a);
        if (glm::dot(glm::normalize(face), towardsBackWall) < 0.5f) {
            continue;
        }
        const float area = glm::length(face) * 0.5f;
        rearArea += area;
        const auto samples = [&](const UvRect& rect) {
            return inside(rect, sampled(tv.uvs[tv.indices[i]])) &&
                   inside(rect, sampled(tv.uvs[tv.indices[i + 1]])) &&
                   inside(rect, sampled(tv.uvs[tv.indices[i + 2]]));
        };
        glowingArea += samples(regions::tvCasing) || samples(regions::tvBack) ? area : 0.0f;
    }
    EXPECT_GT(rearArea, 0.14f) << "the back should be about as large as the panel, 0.64 by 0.37";
    EXPECT_FLOAT_EQ(glowingArea, rearArea);

    PackImage entry;
    entry.name = "tv_emit.dds";
    entry.width = 1024;
    entry.height = 1024;
    const RgbImage picture = paintTvPicture(entry);
    std::vector<int> levels;
    const int x0 = int(regions::tvBack.min.x * 1024.0f), x1 = int(regions::tvBack.max.x * 1024.0f);
    const int y0 = int(regions::tvBack.min.y * 1024.0f), y1 = int(regions::tvBack.max.y * 1024.0f);
    for (int y = y0 + 1; y < y1 - 1; ++y) {
        for (int x = x0 + 1; x < x1 - 1; ++x) {
            const std::uint8_t* rgb = &picture.rgb[(std::size_t(y) * 1024 + std::size_t(x)) * 3];
            levels.push_back((rgb[0] * 3 + rgb[1] * 6 + rgb[2]) / 10);
        }
    }
    std::sort(levels.begin(), levels.end());
    const int darkest = levels.front();
    const int low = levels[levels.size() / 20];
    const int median = levels[levels.size() / 2];
    const int high = levels[levels.size() * 19 / 20];
    std::printf("the television's back: levels %d (darkest), %d, %d, %d (5, 50, 95 %%)\n", darkest, low,
                median, high);
    EXPECT_GT(darkest, 8);
    EXPECT_GT(median, 30);
    EXPECT_GT(high - low, 20);
}

TEST(RoomModels, PotStandsOnTheFloorAndThePlantGrowsFromInsideIt) {
    const Bounds pot = worldBounds(buildFlowerPot(), potNode.transform());
    EXPECT_NEAR(pot.min.y, roomNode.position.y, 1e-4f);
    const Bounds plant = worldBounds(buildBigPlant(), plantNode.transform());
    EXPECT_GT(plant.min.y, pot.min.y);
    EXPECT_LT(plant.min.y, pot.max.y - 0.02f) << "the stem starts below the soil";
    EXPECT_GT(plant.max.y, pot.max.y + 0.5f) << "a big plant";
}

TEST(RoomModels, RoomEnclosesTheFurnitureWithItsFloorUnderTheirFeet) {
    const Bounds room = worldBounds(buildRoom(), roomNode.transform());
    EXPECT_NEAR(room.min.y, roomNode.position.y, 1e-4f);
    // Nodes of the Room scene's table, with how far each reaches from its node at most.
    const struct {
        const char* node;
        glm::vec3 position;
        float reach;
    } furniture[] = {
        {"sofa", {0, -0.28f, -0.5f}, 0.46f},       {"sofa2", {-1.1f, -0.28f, 0.5f}, 0.46f},
        {"tvtable", {0, -0.3f, 1.8f}, 0.5f},       {"bigplant", {0.9f, -0.2f, 1.5f}, 0.4f},
        {"bigplant2", {-1.8f, -0.2f, 1.5f}, 0.4f}, {"pot2", {-1.8f, -0.3f, 1.5f}, 0.16f},
    };
    for (const auto& item : furniture) {
        SCOPED_TRACE(item.node);
        EXPECT_GT(item.position.x - item.reach, room.min.x);
        EXPECT_LT(item.position.x + item.reach, room.max.x);
        EXPECT_GT(item.position.z - item.reach, room.min.z);
        EXPECT_LT(item.position.z + item.reach, room.max.z);
    }
    // A living room rather than a hall: under 2 above the floor, some 4 by 4.5 in the world.
    EXPECT_LT(room.max.y - room.min.y, 2.0f);
    EXPECT_LT((room.max.x - room.min.x) * (room.max.z - room.min.z), 20.0f);
}

}  // namespace
