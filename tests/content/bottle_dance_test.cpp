// The bottles of the built show dance without touching: the Bottle scene, built over build/assets on a
// recording renderer, is drawn at close steps through one whole period of its motion, and every bottle's
// surface is held against every other's as drawn (each command's model-to-view transform and the geometry
// the loader uploaded).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "bottle_scene.h"
#include "packfile.h"
#include "recording_renderer.h"
#include "syncdevice.h"

namespace {

namespace fs = std::filesystem;

constexpr double pi = 3.14159265358979;

// A solid turned about the model's y axis, as its outline in the (distance from the axis, height) plane:
// from the base's centre out and up the side to the top's centre.
struct TurnedSolid {
    std::vector<glm::dvec2> outline;
    double reach = 0.0;   // the furthest any point lies from the model's origin
    double radius = 0.0;  // the furthest any point lies from the axis
};

// The outline through the rings of a turned mesh: at each height, the furthest vertex from the axis. Every
// face between two rings lies inside the solid turned from that outline, so a gap between two such solids
// is a gap between the meshes.
TurnedSolid turnedSolid(const std::vector<float>& positions) {
    std::map<long, double> rings;
    TurnedSolid solid;
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
        const glm::dvec3 p(positions[i], positions[i + 1], positions[i + 2]);
        double& radius = rings[std::lround(p.y * 1e4)];
        radius = std::max(radius, std::hypot(p.x, p.z));
        solid.radius = std::max(solid.radius, radius);
        solid.reach = std::max(solid.reach, glm::length(p));
    }
    solid.outline.emplace_back(0.0, rings.begin()->first * 1e-4);
    for (const auto& [height, radius] : rings) {
        solid.outline.emplace_back(radius, height * 1e-4);
    }
    solid.outline.emplace_back(0.0, rings.rbegin()->first * 1e-4);
    return solid;
}

// How far a point (in the solid's own frame) lies outside the solid's surface; negative inside.
double signedDistance(const TurnedSolid& solid, const glm::dvec3& point) {
    const glm::dvec2 q(std::hypot(point.x, point.z), point.y);
    double nearest = std::numeric_limits<double>::max();
    bool inside = false;
    // The last edge runs down the axis, which is no surface.
    for (std::size_t i = 0; i + 1 < solid.outline.size(); ++i) {
        const glm::dvec2 a = solid.outline[i];
        const glm::dvec2 b = solid.outline[i + 1];
        const glm::dvec2 edge = b - a;
        const double along =
            glm::clamp(glm::dot(q - a, edge) / std::max(glm::dot(edge, edge), 1e-12), 0.0, 1.0);
        nearest = std::min(nearest, glm::length(q - a - along * edge));
        if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * edge.x / edge.y) {
            inside = !inside;
        }
    }
    return inside ? -nearest : nearest;
}

// Points over the whole surface: each ring and the middle between neighbouring rings, every 5 degrees.
std::vector<glm::dvec3> surfacePoints(const TurnedSolid& solid) {
    std::vector<glm::dvec2> profile;
    for (std::size_t i = 0; i + 1 < solid.outline.size(); ++i) {
        profile.push_back(solid.outline[i]);
        profile.push_back(0.5 * (solid.outline[i] + solid.outline[i + 1]));
    }
    profile.push_back(solid.outline.back());
    std::vector<glm::dvec3> points;
    for (const glm::dvec2& p : profile) {
        for (int step = 0; step < 72; ++step) {
            const double angle = step * pi / 36.0;
            points.emplace_back(p.x * std::cos(angle), p.y, p.x * std::sin(angle));
        }
    }
    return points;
}

TEST(BottleDance, NoBottleEverTouchesAnotherOverAWholePeriod) {
    const fs::path previous = fs::current_path();
    fs::current_path(QUILLFEN_BINARY_DIR);
    ASSERT_TRUE(fs::exists("assets/assets.pack")) << "build the show_assets target";
    {
        testsupport::RecordingRenderer renderer;
        const pack::Packfile pack("assets/assets.pack");
        const orvo::SyncDevice sync("assets/sync");
        BottleScene bottles(renderer, pack, sync, {1920, 1080});

        // The circle turns at half a radian a second and each bottle spins at one: the dance repeats every
        // 4 pi seconds. A step of 1/240 s moves no point of a bottle by more than a millimetre's worth of
        // its 0.05 radius.
        const double period = 4.0 * pi;
        const int steps = 3016;
        double clearance = std::numeric_limits<double>::max();
        double closestTime = 0.0;
        double worldRadius = 0.0;
        std::vector<glm::dvec3> points;
        TurnedSolid solid;
        for (int step = 0; step < steps; ++step) {
            const double time = period * step / steps;
            bottles.update(renderer, time, sync);
            std::vector<glm::dmat4> placed;
            int geometry = -1;
            for (const rendo::DrawCommand& command : bottles.scene.drawFrame(time)) {
                for (const auto& [uniform, value] : command.uniforms) {
                    if (renderer.uniformName(uniform) == "modelToView") {
                        placed.emplace_back(std::get<glm::mat4>(value));
                        geometry = command.vertexArray.get();
                    }
                }
            }
            ASSERT_EQ(placed.size(), std::size_t{BottleScene::bottleCount}) << "at " << time << " s";
            if (points.empty()) {
                solid = turnedSolid(renderer.geometry.at(geometry).positions);
                points = surfacePoints(solid);
                worldRadius = solid.radius * glm::length(glm::dvec3(placed[0][0]));
            }
            for (std::size_t a = 0; a < placed.size(); ++a) {
                for (std::size_t b = 0; b < placed.size(); ++b) {
                    // The view and the scene's placements are rigid but for one uniform scale.
                    const double scale = glm::length(glm::dvec3(placed[b][0]));
                    const glm::dvec3 apart(placed[a][3] - placed[b][3]);
                    if (a == b || glm::length(apart) > 2.0 * solid.reach * scale + clearance) {
                        continue;
                    }
                    const glm::dmat4 intoB = glm::inverse(placed[b]) * placed[a];
                    for (const glm::dvec3& point : points) {
                        const glm::dvec3 there(intoB * glm::dvec4(point, 1.0));
                        // Most points are further from the other bottle than its bounding cylinder says.
                        const double least =
                            std::max({std::hypot(there.x, there.z) - solid.radius,
                                      solid.outline.front().y - there.y, there.y - solid.outline.back().y});
                        if (least * scale >= clearance) {
                            continue;
                        }
                        const double gap = signedDistance(solid, there) * scale;
                        if (gap < clearance) {
                            clearance = gap;
                            closestTime = time;
                        }
                    }
                }
            }
        }
        std::printf("bottles: closest %.4f apart at %.3f s (body radius %.4f)\n", clearance, closestTime,
                    worldRadius);
        // A visible gap, not a graze: a tenth of the body's radius at least.
        EXPECT_GT(clearance, 0.1 * worldRadius);
    }
    fs::current_path(previous);
}

}  // namespace
