// The Room's painted materials hold no detail finer than the screen can show where each surface is seen
// smallest in the show. The player samples its textures without mipmaps, so one pixel takes one filtered
// sample wherever it lands in its footprint: whatever varies inside the footprint sparkles as the camera
// moves.
//
// The measure. For every textured triangle of the Room's models, placed by the scene's node table, the
// camera of every Room section is followed (four times a beat); wherever the triangle's centre lies inside
// the 64:27 picture, one 1920-wide pixel covers about
//
//     footprint = texels per world unit (from the triangle's uv and world areas on a 2048 image)
//                 x distance x 2 tan(fov / 2) / 1920 / sqrt(cos(view angle))
//
// texels on a side (the square root of its texel area; grazing views count up to four times the area). The
// largest footprint over the show is where that triangle is seen smallest, and each atlas region takes the
// largest of its triangles. The region's picture, as painted for the pack, is blurred with a box that wide,
// and what the blur takes away (the picture minus its blur: the detail finer than a pixel there) must stay
// small: its root mean square under a few 8-bit levels of luma (of the normal's slope for normal maps).
//
// The bottles' label and the burger box's lid are left out: the Bottle and Burger scenes show them close up
// from the same pictures, and in the Room they are a few dozen pixels across.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "arrangement_text.h"
#include "people_makers.h"
#include "people_texture_regions.h"
#include "room_makers.h"
#include "room_texture_regions.h"
#include "show_images.h"
#include "show_models.h"
#include "track.h"

namespace {

constexpr int imageSize = 2048;
constexpr double pi = 3.14159265358979;
constexpr float horizontalFov = 0.785f;
constexpr float aspect = 16.0f / 9.0f;
constexpr float band = 0.75f;  // of the picture's height, the 64:27 letterbox
constexpr int roomCode = 4;

// A node of the Room scene's table: item transform = translate x scale x rotate.
struct Node {
    glm::vec3 position;
    glm::quat orientation;  // glm's (w, x, y, z)
    float scale;

    glm::mat4 transform() const {
        return glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale)) *
               glm::mat4_cast(orientation);
    }
};

const glm::quat unturned{1, 0, 0, 0};
const glm::quat halfTurn{0.0007962743f, 0, 0.9999997f, 0};
const glm::quat quarterTurn{0.7073882f, 0, 0.7068252f, 0};

// One textured model of the Room, where the scene's table puts it, and the images it is drawn with.
struct Surface {
    const char* model;
    MeshDescription (*build)();
    std::vector<Node> nodes;
    std::vector<const char*> images;
    std::vector<UvRect> regions;
    bool blackIsEmpty = false;  // the leaves' card: its black texels are cut away
};

const std::vector<Surface>& surfaces() {
    static const std::vector<Surface> table{
        {"room",
         buildRoom,
         {{{0, -0.3f, 0}, {0.7073882f, 0, -0.7068252f, 0}, 0.2f}},
         {"room_diff.dds"},
         {regions::roomFloor, regions::roomWall, regions::roomCeiling, regions::roomWindow,
          regions::roomDoor}},
        {"sofa",
         buildSofa,
         {{{0, -0.28f, -0.5f}, unturned, 0.1f}, {{-1.1f, -0.28f, 0.5f}, quarterTurn, 0.1f}},
         {"sofa_diff.dds", "sofa_norm.dds"},
         {regions::sofaPanel}},
        {"table",
         buildCoffeeTable,
         {{{0, -0.2f, 0.7f}, unturned, 0.1f}},
         {"coffeetable_diff.dds", "coffeetable_norm.dds"},
         {regions::tableWood}},
        {"tvtable",
         buildTvTable,
         {{{0, -0.3f, 1.8f}, halfTurn, 0.1f}},
         {"plywood_diff.dds", "plywood_norm.dds"},
         {regions::plywoodFace, regions::plywoodEdge}},
        {"tv",
         buildTv,
         {{{0, 0.144f, 1.8f}, halfTurn, 0.1f}},
         {"tv_emit.dds"},
         {regions::tvScreen, regions::tvBack}},
        {"bigplant",
         buildBigPlant,
         {{{0.9f, -0.2f, 1.5f}, halfTurn, 0.3f},
          {{-1.8f, -0.2f, 1.5f}, {0.8092042f, 0, 0.5875275f, 0}, 0.3f}},
         {"bigplant.dds"},
         {regions::plantCard},
         true},
    };
    return table;
}

struct Camera {
    glm::vec3 eye;
    glm::vec3 target;
};

// The camera four times a beat through every section that shows the Room.
std::vector<Camera> roomCameras() {
    const CompiledArrangement show =
        compileArrangementFile(std::string(QUILLFEN_SOURCE_DIR) + "/content/choreography/arrangement.txt");
    const char* names[] = {"camera_pos_x", "camera_pos_y", "camera_pos_z",
                           "camera_tgt_x", "camera_tgt_y", "camera_tgt_z"};
    std::vector<sync_track> tracks;
    for (const char* name : names) {
        for (const TimelineTrack& track : show.timeline.tracks) {
            if (track.name == name) {
                tracks.push_back({nullptr, const_cast<sync_key*>(track.keys.data()),
                                  static_cast<std::int32_t>(track.keys.size())});
            }
        }
    }
    EXPECT_EQ(tracks.size(), 6u);
    std::vector<Camera> cameras;
    for (const ArrangementSection& section : show.arrangement.sections) {
        if (section.code != float(roomCode) || tracks.size() != 6) {
            continue;
        }
        for (int row = section.firstRow; row < section.firstRow + section.bars * rowsPerBar; row += 4) {
            const auto at = [&](int i) { return float(sync_get_val(&tracks[std::size_t(i)], row)); };
            cameras.push_back({{at(0), at(1), at(2)}, {at(3), at(4), at(5)}});
        }
    }
    return cameras;
}

glm::vec2 sampled(const glm::vec2& uv) {
    return {uv.x, 1.0f - uv.y};
}

bool inside(const UvRect& rect, const glm::vec2& uv) {
    return uv.x >= rect.min.x && uv.x <= rect.max.x && uv.y >= rect.min.y && uv.y <= rect.max.y;
}

// The largest footprint, in texels a side, of one 1920-wide pixel on any triangle sampling `region`.
float largestFootprint(const Surface& surface, const UvRect& region, const std::vector<Camera>& cameras) {
    const float pixelAngle = 2.0f * std::tan(horizontalFov * 0.5f) / 1920.0f;
    const MeshDescription mesh = surface.build();
    float largest = 0.0f;
    for (const Node& node : surface.nodes) {
        const glm::mat4 place = node.transform();
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            glm::vec3 world[3];
            glm::vec2 uv[3];
            bool inRegion = true;
            for (int k = 0; k < 3; ++k) {
                world[k] = glm::vec3(place * glm::vec4(mesh.positions[mesh.indices[i + k]], 1.0f));
                uv[k] = sampled(mesh.uvs[mesh.indices[i + k]]);
                inRegion = inRegion && inside(region, uv[k]);
            }
            const glm::vec3 cross = glm::cross(world[1] - world[0], world[2] - world[0]);
            const float worldArea = glm::length(cross) * 0.5f;
            const glm::vec2 du = (uv[1] - uv[0]) * float(imageSize);
            const glm::vec2 dv = (uv[2] - uv[0]) * float(imageSize);
            const float texelArea = std::abs(du.x * dv.y - du.y * dv.x) * 0.5f;
            if (!inRegion || worldArea < 1e-8f || texelArea < 1e-6f) {
                continue;
            }
            const float texelsPerUnit = std::sqrt(texelArea / worldArea);
            const glm::vec3 centre = (world[0] + world[1] + world[2]) / 3.0f;
            const glm::vec3 normal = cross / (2.0f * worldArea);
            for (const Camera& camera : cameras) {
                const glm::mat4 view = glm::lookAt(camera.eye, camera.target, {0, 1, 0});
                const glm::vec3 seen(view * glm::vec4(centre, 1.0f));
                const float depth = -seen.z;
                if (depth < 0.5f) {
                    continue;
                }
                const float x = seen.x / depth / std::tan(horizontalFov * 0.5f);
                const float y = seen.y / depth / std::tan(horizontalFov * 0.5f) * aspect;
                if (std::abs(x) > 1.0f || std::abs(y) > band) {
                    continue;
                }
                const float distance = glm::length(centre - camera.eye);
                const float facing = std::abs(glm::dot(normal, (camera.eye - centre) / distance));
                const float footprint =
                    texelsPerUnit * distance * pixelAngle / std::sqrt(std::max(facing, 0.25f));
                largest = std::max(largest, footprint);
            }
        }
    }
    return largest;
}

RgbImage painted(const char* name) {
    for (const ShowImage& image : showImages()) {
        if (image.name == name) {
            PackImage entry;
            entry.name = name;
            entry.width = imageSize;
            entry.height = imageSize;
            return image.paint(entry);
        }
    }
    ADD_FAILURE() << "no painter for " << name;
    return {};
}

struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> values;
    float at(int x, int y) const {
        return values[std::size_t(std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1))];
    }
};

// The region's texels as planes of 8-bit levels: luma for a colour picture, the normal's two slopes for a
// normal map.
std::vector<Plane> planesOf(const RgbImage& picture, bool normals, const UvRect& region) {
    const int x0 = int(std::lround(region.min.x * imageSize)),
              x1 = int(std::lround(region.max.x * imageSize));
    const int y0 = int(std::lround(region.min.y * imageSize)),
              y1 = int(std::lround(region.max.y * imageSize));
    std::vector<Plane> planes(normals ? 2 : 1, Plane{x1 - x0, y1 - y0, {}});
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* rgb =
                &picture.rgb[(std::size_t(y) * std::size_t(imageSize) + std::size_t(x)) * 3];
            if (normals) {
                planes[0].values.push_back(float(rgb[0]));
                planes[1].values.push_back(float(rgb[1]));
            } else {
                planes[0].values.push_back(0.3f * rgb[0] + 0.6f * rgb[1] + 0.1f * rgb[2]);
            }
        }
    }
    return planes;
}

// A box blur `width` texels wide (any width from 1: the end texels weigh what the box covers of them, so it
// stays centred), the region's edges repeated outwards.
Plane blurred(const Plane& plane, float width) {
    const float half = std::max(width, 1.0f) * 0.5f;
    const int reach = int(std::ceil(half - 0.5f));
    std::vector<float> weights;
    float total = 0;
    for (int k = -reach; k <= reach; ++k) {
        weights.push_back(std::clamp(half + 0.5f - float(std::abs(k)), 0.0f, 1.0f));
        total += weights.back();
    }
    for (float& weight : weights) {
        weight /= total;
    }
    const auto pass = [&](const Plane& from, glm::ivec2 step) {
        Plane to = from;
        for (int y = 0; y < from.height; ++y) {
            for (int x = 0; x < from.width; ++x) {
                float sum = 0;
                for (int k = -reach; k <= reach; ++k) {
                    sum += weights[std::size_t(k + reach)] * from.at(x + k * step.x, y + k * step.y);
                }
                to.values[std::size_t(y * from.width + x)] = sum;
            }
        }
        return to;
    };
    return pass(pass(plane, {1, 0}), {0, 1});
}

// The root mean square, in levels, of the picture minus its blur over the footprint. Where black is a hole
// (`holes`, a plane of 1 on every empty texel) the cut edge is the model's outline, not painted detail: only
// texels whose whole box lies on the leaf count.
float finerThanAPixel(const std::vector<Plane>& planes, float footprint, const Plane* holes) {
    const Plane nearHole = holes ? blurred(*holes, footprint) : Plane{};
    double sum = 0;
    std::size_t count = 0;
    for (const Plane& plane : planes) {
        const Plane blur = blurred(plane, footprint);
        for (std::size_t i = 0; i < plane.values.size(); ++i) {
            if (holes && nearHole.values[i] > 0.0f) {
                continue;
            }
            const double d = plane.values[i] - blur.values[i];
            sum += d * d;
            ++count;
        }
    }
    return count == 0 ? 0.0f : float(std::sqrt(sum / double(count)));
}

// Detail the box takes away at about a pixel's size: a few levels of noise read as texture, more sparkles.
constexpr float mostLevels = 4.0f;

TEST(RoomTextures, NoDetailFinerThanAPixelWhereEachSurfaceIsSeenSmallest) {
    const std::vector<Camera> cameras = roomCameras();
    ASSERT_GT(cameras.size(), 200u) << "two sections of eight bars, four times a beat";
    for (const Surface& surface : surfaces()) {
        for (const UvRect& region : surface.regions) {
            const float footprint = largestFootprint(surface, region, cameras);
            for (const char* image : surface.images) {
                SCOPED_TRACE(std::string(surface.model) + " in " + image);
                const bool normals = std::string(image).find("_norm") != std::string::npos;
                const RgbImage picture = painted(image);
                const std::vector<Plane> planes = planesOf(picture, normals, region);
                Plane holes;
                if (surface.blackIsEmpty) {
                    holes = planesOf(picture, false, region).front();
                    for (float& value : holes.values) {
                        value = value == 0.0f ? 1.0f : 0.0f;
                    }
                }
                const float residual =
                    finerThanAPixel(planes, footprint, surface.blackIsEmpty ? &holes : nullptr);
                std::printf(
                    "%-9s %-21s region (%.3f %.3f): footprint %5.2f texels, finer detail %5.2f levels\n",
                    surface.model, image, region.min.x, region.min.y, footprint, residual);
                EXPECT_LT(residual, mostLevels);
            }
        }
    }
}

}  // namespace
