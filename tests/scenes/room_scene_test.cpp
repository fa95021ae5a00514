#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "recording_renderer.h"
#include "room_scene.h"
#include "scene_test_support.h"
#include "show_clock.h"
#include "snapshot.h"

namespace {

using testsupport::GLContext;
using testsupport::Image;
using testsupport::Pixel;

constexpr std::pair<int, int> roomSize{320, 180};

using testsupport::isBlack;
using testsupport::near;

struct CameraPose {
    const char* name;
    glm::vec3 eye;
    glm::vec3 target;
};

// Each pose holds for rowsPerPose rows, the first from row 0: the television seen from the sofa, the two
// people from the coffee table, and the whole set from the corner behind the sofa.
constexpr int rowsPerPose = 100;
constexpr CameraPose tvPose{"tv", {-0.6f, 0.35f, 0.2f}, {0.0f, 0.25f, 1.8f}};
constexpr CameraPose frontPose{"front", {0.0f, 0.3f, 0.9f}, {0.0f, 0.2f, -0.6f}};
constexpr CameraPose cornerPose{"corner", {1.9f, 0.8f, -1.9f}, {-0.2f, -0.1f, 0.9f}};
constexpr CameraPose poses[] = {tvPose, frontPose, cornerPose};

// The music time `seconds` after the start of pose `index`.
double timeInPose(int index, double seconds) {
    return index * rowsPerPose / showclock::rowsPerSecond + seconds;
}

int poseIndex(const CameraPose& pose) {
    for (int i = 0; i < static_cast<int>(std::size(poses)); ++i) {
        if (std::string_view(poses[i].name) == pose.name) {
            return i;
        }
    }
    throw std::invalid_argument(pose.name);
}

std::map<std::string, std::vector<sync_key>> poseTracks() {
    std::map<std::string, std::vector<sync_key>> tracks;
    const char* names[] = {"camera_pos_x", "camera_pos_y", "camera_pos_z",
                           "camera_tgt_x", "camera_tgt_y", "camera_tgt_z"};
    for (int i = 0; i < static_cast<int>(std::size(poses)); ++i) {
        const float values[] = {poses[i].eye.x,    poses[i].eye.y,    poses[i].eye.z,
                                poses[i].target.x, poses[i].target.y, poses[i].target.z};
        for (int axis = 0; axis < 6; ++axis) {
            tracks[names[axis]].push_back(sync_key{i * rowsPerPose, values[axis], KEY_STEP});
        }
    }
    return tracks;
}

// Where a world position lands in a picture of the room (pixels, top row 0), for the camera of a pose.
glm::vec2 project(const CameraPose& pose, glm::vec3 world) {
    const float aspect = static_cast<float>(roomSize.first) / static_cast<float>(roomSize.second);
    const glm::mat4 view = glm::lookAt(pose.eye, pose.target, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec4 clip =
        sceno::matPerspective(0.7853982f, aspect, 0.5f, 20.0f) * view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * roomSize.first, (0.5f - ndc.y * 0.5f) * roomSize.second};
}

// The pixels where two pictures differ by more than a filtering step.
std::vector<glm::ivec2> differences(const Image& a, const Image& b) {
    std::vector<glm::ivec2> changed;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!near(a.at(x, y), b.at(x, y), 2)) {
                changed.emplace_back(x, y);
            }
        }
    }
    return changed;
}

glm::vec2 centroid(const std::vector<glm::ivec2>& pixels) {
    glm::vec2 sum(0.0f);
    for (const auto& p : pixels) {
        sum += glm::vec2(p) + 0.5f;
    }
    return sum / static_cast<float>(pixels.size());
}

// One room for the picture tests, on camera tracks that step through the poses.
class RoomSceneTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scenetest::enterAssetsFolder();
        pack = std::make_unique<pack::Packfile>("assets/assets.pack");
        tracks = std::make_unique<scenetest::OwnTracks>(poseTracks());
        room = std::make_unique<RoomScene>(GLContext::get().renderer(), *pack, tracks->device(), roomSize);
    }
    static void TearDownTestSuite() {
        room.reset();
        tracks.reset();
        pack.reset();
    }
    void SetUp() override { scenetest::enterAssetsFolder(); }

    // The room at `time` after update; with `hidden`, that node is left out of this one frame.
    static Image picture(double time, const std::string& hidden = "", const std::string& pngPath = "") {
        auto& renderer = GLContext::get().renderer();
        room->update(renderer, time, tracks->device());
        sceno::DisplayListItem* item =
            hidden.empty() ? nullptr : &room->scene.getGraph().getNode(hidden)->value;
        if (item != nullptr) {
            item->setVisible(false);
        }
        Image image = testsupport::snapshot(renderer, room->scene, {.time = time, .pngPath = pngPath});
        if (item != nullptr) {
            item->setVisible(true);
        }
        return image;
    }

    static std::unique_ptr<pack::Packfile> pack;
    static std::unique_ptr<scenetest::OwnTracks> tracks;
    static std::unique_ptr<RoomScene> room;
};

std::unique_ptr<pack::Packfile> RoomSceneTest::pack;
std::unique_ptr<scenetest::OwnTracks> RoomSceneTest::tracks;
std::unique_ptr<RoomScene> RoomSceneTest::room;

TEST_F(RoomSceneTest, ShowsTheRoomBetweenBlackBars) {
    // 64:27 of 320 is 135 rows: the bars take 22.5 rows at either edge, so 22 whole rows each.
    constexpr int bar = 22;
    for (int i = 0; i < static_cast<int>(std::size(poses)); ++i) {
        const Image image = picture(timeInPose(i, 0.1), "", std::string("room-") + poses[i].name + ".png");
        for (int y = 0; y < image.height; ++y) {
            const bool inBar = y < bar || y >= image.height - bar;
            int black = 0;
            for (int x = 0; x < image.width; ++x) {
                black += isBlack(image.at(x, y)) ? 1 : 0;
            }
            if (inBar) {
                ASSERT_EQ(black, image.width) << poses[i].name << ": row " << y << " should be black";
            } else {
                ASSERT_LT(black, image.width / 2)
                    << poses[i].name << ": row " << y << " should show the room";
            }
        }
    }
    // The television's picture glows on the screen, brighter than anything the dim lights reach.
    const glm::vec2 screen = project(tvPose, {0.0f, 0.324f, 1.76f});
    const Pixel middle = picture(timeInPose(0, 0.1)).at(int(screen.x), int(screen.y));
    EXPECT_GT(std::max({middle.r, middle.g, middle.b}), 180) << "screen at " << screen.x << "," << screen.y;
}

TEST_F(RoomSceneTest, ObjectsAppearWhereTheirNodesPlaceThem) {
    struct Case {
        CameraPose pose;
        const char* node;
        glm::vec3 middle;  // roughly the middle of what the node shows, in world units
    };
    const Case cases[] = {
        {frontPose, "ukko1_hat", {-0.25f, 0.48f, -0.7f}},
        {frontPose, "ukko2_glasses", {0.25f, 0.4f, -0.655f}},
        {frontPose, "ukko2", {0.25f, 0.2f, -0.65f}},
        {cornerPose, "tv", {0.0f, 0.324f, 1.8f}},
        {cornerPose, "bigplant2", {-1.8f, 0.3f, 1.5f}},
        // Lying on the table, its axis along the turn of 0.942 rad about y.
        {cornerPose, "beer3", {-0.075f, -0.095f, 0.555f}},
    };
    for (const auto& c : cases) {
        const double time = timeInPose(poseIndex(c.pose), 0.1);
        const auto changed = differences(picture(time), picture(time, c.node));
        ASSERT_GT(changed.size(), 20u) << c.node << " is not seen from " << c.pose.name;
        const glm::vec2 expected = project(c.pose, c.middle);
        EXPECT_LT(glm::distance(centroid(changed), expected), 14.0f)
            << c.node << " drawn around " << centroid(changed).x << "," << centroid(changed).y
            << ", expected near " << expected.x << "," << expected.y;
    }
}

TEST_F(RoomSceneTest, OnlyTheTelevisionScreenFlickers) {
    const Image calm = picture(0.1);
    // mod(1.5 t, 2) is at most 1 at 0.1 s and 0.6 s: the picture holds still.
    EXPECT_EQ(calm.rgba, picture(0.6).rgba);

    const auto changed = differences(calm, picture(1.0));
    ASSERT_FALSE(changed.empty()) << "the screen should tear at 1.0 s";
    const auto television = differences(calm, picture(0.1, "tv"));
    const auto onTelevision = [&](glm::ivec2 p) {
        return std::find(television.begin(), television.end(), p) != television.end();
    };
    for (const auto& p : changed) {
        ASSERT_TRUE(onTelevision(p)) << "pixel " << p.x << "," << p.y << " changed outside the television";
    }
}

TEST_F(RoomSceneTest, NodesGiveSharedObjectsTheirOwnPlacement) {
    auto& graph = room->scene.getGraph();
    const auto transform = [&](const char* node) { return graph.getNode(node)->value.transform; };

    // Each lid shares its box's transform, so it sits closed on it.
    EXPECT_EQ(transform("burgerbox_bottom1"), transform("burgerbox_top1"));
    EXPECT_EQ(transform("burgerbox_bottom2"), transform("burgerbox_top2"));
    EXPECT_NE(transform("burgerbox_bottom1"), transform("burgerbox_bottom2"));
    EXPECT_NE(transform("beer1"), transform("beer2"));
    EXPECT_NE(transform("beer1"), transform("beer3"));

    // Unrotated nodes keep their axes: the zero quaternion is no rotation, scaled by 0.1.
    const glm::mat4 sofa = transform("sofa");
    EXPECT_EQ(sofa, glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, -0.28f, -0.5f}), glm::vec3(0.1f)));

    // The third bottle lies on the table: its upright axis turned down to the floor's plane first, then
    // 0.942 rad about y.
    const glm::vec3 axis = glm::normalize(glm::vec3(transform("beer3") * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(axis.x, std::sin(0.942f), 1e-3f);
    EXPECT_NEAR(axis.y, 0.0f, 1e-3f);
    EXPECT_NEAR(axis.z, std::cos(0.942f), 1e-3f);
}

TEST(RoomSceneCameraTest, CameraFollowsTheTracksAndNothingElseMoves) {
    scenetest::enterAssetsFolder();
    auto& renderer = GLContext::get().renderer();
    pack::Packfile pack("assets/assets.pack");
    // Eye from (1, 0.3, 1.2) to (-1, 0.5, 0.2) and target from (0, 0, -0.5) to (0.4, 0.2, 1.5), linearly
    // over rows 0 to 64.
    const glm::vec3 eyes[2] = {{1.0f, 0.3f, 1.2f}, {-1.0f, 0.5f, 0.2f}};
    const glm::vec3 targets[2] = {{0.0f, 0.0f, -0.5f}, {0.4f, 0.2f, 1.5f}};
    std::map<std::string, std::vector<sync_key>> keys;
    const char* axes[] = {"x", "y", "z"};
    for (int a = 0; a < 3; ++a) {
        keys[std::string("camera_pos_") + axes[a]] = {{0, eyes[0][a], KEY_LINEAR},
                                                      {64, eyes[1][a], KEY_STEP}};
        keys[std::string("camera_tgt_") + axes[a]] = {{0, targets[0][a], KEY_LINEAR},
                                                      {64, targets[1][a], KEY_STEP}};
    }
    scenetest::OwnTracks tracks(keys);
    RoomScene room(renderer, pack, tracks.device(), roomSize);

    std::vector<glm::mat4> placed;
    room.scene.getGraph().visit([&](sceno::Node* parent, sceno::Node* node) {
        if (parent != nullptr) {
            placed.push_back(node->value.transform);
        }
    });
    EXPECT_EQ(placed.size(), 23u);

    for (const double row : {0.0, 16.0, 48.0, 64.0, 200.0}) {
        const float share = static_cast<float>(std::min(row, 64.0) / 64.0);
        const glm::vec3 eye = glm::mix(eyes[0], eyes[1], share);
        const glm::vec3 target = glm::mix(targets[0], targets[1], share);
        room.update(renderer, showclock::rowToTime(row), tracks.device());
        const glm::mat4 expected = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::mat4 view = room.scene.getGraph().value.transform;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(view[c][r], expected[c][r], 1e-4f)
                    << "row " << row << " element " << c << "," << r;
            }
        }
    }

    std::vector<glm::mat4> after;
    room.scene.getGraph().visit([&](sceno::Node* parent, sceno::Node* node) {
        if (parent != nullptr) {
            after.push_back(node->value.transform);
        }
    });
    EXPECT_EQ(after, placed);
}

// ---- the television's material on a test card of its own

// A DXT1 block of one colour: both end points that colour in RGB565, every texel index 0.
std::array<std::uint8_t, 8> solidBlock(std::uint16_t rgb565) {
    const auto low = static_cast<std::uint8_t>(rgb565 & 0xFF);
    const auto high = static_cast<std::uint8_t>(rgb565 >> 8);
    return {low, high, low, high, 0, 0, 0, 0};
}

// A 64x16 card: vertical stripes of six colours, each 8 texels wide, between black frames 8 texels wide.
std::vector<std::uint8_t> testCard() {
    const std::uint16_t stripes[] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800};
    std::vector<std::uint8_t> blocks;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 16; ++column) {
            const bool frame = column < 2 || column >= 14;
            const auto block = solidBlock(frame ? 0 : stripes[(column - 2) / 2]);
            blocks.insert(blocks.end(), block.begin(), block.end());
        }
    }
    return blocks;
}

constexpr std::pair<int, int> cardSize{160, 90};

// A flat card facing the camera, drawn by TvMaterial (node "tv") or the standard material (node "plain"), one
// at a time. Its own colour is black, so the picture is the emission alone.
class TvMaterialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& renderer = GLContext::get().renderer();
        scene.init(renderer, cardSize);
        const std::vector<std::uint8_t> card = testCard();
        const rendo::Texture emission = renderer.loadTextureDXT(64, 16, card.data());
        const float positions[] = {-1, -0.3f, 0, 1, -0.3f, 0, 1, 0.3f, 0, -1, 0.3f, 0};
        const unsigned indices[] = {0, 1, 2, 0, 2, 3};
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
        const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        const float tangents[] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
        const float bitangents[] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
        for (const bool television : {true, false}) {
            sceno::DisplayObject object{};
            object.modelTransform = glm::mat4(1.0f);
            object.vertexArray = renderer.createIndexedBuffer(positions, 12, indices, 6, uvs, 8, normals, 12,
                                                              tangents, 12, bitangents, 12);
            object.emissivityTexture = emission;
            object.shininess = 1.0f;  // pow(0, 0) is undefined in GLSL
            if (television) {
                object.material = std::make_unique<TvMaterial>(renderer, aspectOf(cardSize));
            }
            const char* name = television ? "tv" : "plain";
            scene.addObject(name, std::move(object));
            scene.getGraph().addNode(
                name, sceno::DisplayListItem(name, glm::vec3(0.0f), unrotated, glm::vec3(1.0f)));
        }
        // Grey around the card, so that its black frame shows where the card begins.
        scene.setSkyboxColor(glm::vec3(0.3f));
        scene.lookAt({0.0f, 0.0f, 2.7f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }

    Image draw(bool television, double time) {
        scene.getGraph().getNode("tv")->value.setVisible(television);
        scene.getGraph().getNode("plain")->value.setVisible(!television);
        return testsupport::snapshot(GLContext::get().renderer(), scene, {.time = time, .pngPath = ""});
    }

    sceno::Scene scene;
};

TEST_F(TvMaterialTest, DrawsAsTheStandardMaterialWhileTheGlitchIsOff) {
    // mod(1.5 t, 2) <= 1: no offset at all, so the very same pixels.
    for (const double time : {0.0, 0.5, 0.66, 1.4, 2.0, 3.0}) {
        EXPECT_EQ(draw(true, time).rgba, draw(false, time).rgba) << "time " << time;
    }
}

TEST_F(TvMaterialTest, GlitchPullsThePictureSidewaysAndNeverOntoTheFrame) {
    struct Case {
        double time;
        int direction;  // +1: each fragment samples further right
        float fuzz;     // 0.01 + 0.1 sin(3 t): the largest shift, as a share of the card's width
    };
    const Case cases[] = {{1.0, +1, 0.0241f}, {1.2, -1, 0.0343f}};
    const Image plain = draw(false, 0.0);
    const int middle = cardSize.second / 2;
    int left = 0;
    while (left < plain.width && near(plain.at(left, middle), plain.at(0, 0), 1)) {
        ++left;
    }
    int right = plain.width - 1;
    while (right > 0 && near(plain.at(right, middle), plain.at(0, 0), 1)) {
        --right;
    }
    ASSERT_GT(right - left, cardSize.first / 2) << "the card should fill most of the picture";

    for (const auto& c : cases) {
        const Image torn = draw(true, c.time);
        const int reach = static_cast<int>(std::ceil(c.fuzz * static_cast<float>(right - left + 1))) + 1;
        int changed = 0;
        // Rows through the card, away from its bottom edge where uv.y and with it the offset go to zero.
        for (int y = middle - 8; y <= middle + 8; ++y) {
            for (int x = left; x <= right; ++x) {
                const Pixel shown = torn.at(x, y);
                if (near(shown, plain.at(x, y), 2)) {
                    continue;
                }
                ++changed;
                ASSERT_FALSE(isBlack(plain.at(x, y)))
                    << "time " << c.time << ": the frame at " << x << "," << y << " picked up colour";
                // The shift is continuous and the card filtered, so the colour lies on the ramp of the
                // card between this pixel and `reach` pixels further in the shift's direction.
                std::array<int, 3> low{255, 255, 255};
                std::array<int, 3> high{0, 0, 0};
                for (int k = 0; k <= reach; ++k) {
                    const Pixel p = plain.at(std::clamp(x + c.direction * k, 0, plain.width - 1), y);
                    const std::array<int, 3> channels{p.r, p.g, p.b};
                    for (int i = 0; i < 3; ++i) {
                        low[i] = std::min(low[i], channels[i]);
                        high[i] = std::max(high[i], channels[i]);
                    }
                }
                const std::array<int, 3> channels{shown.r, shown.g, shown.b};
                for (int i = 0; i < 3; ++i) {
                    ASSERT_TRUE(channels[i] >= low[i] - 3 && channels[i] <= high[i] + 3)
                        << "time " << c.time << ": pixel " << x << "," << y << " channel " << i << " is "
                        << channels[i] << ", the card within " << reach << " pixels on its "
                        << (c.direction > 0 ? "right" : "left") << " spans " << low[i] << " to " << high[i];
                }
            }
        }
        EXPECT_GT(changed, 30) << "time " << c.time << ": the picture should tear";
    }
}

TEST(TvMaterialCommandsTest, SendsTheStandardCommandsThenTheTime) {
    testsupport::RecordingRenderer renderer;
    sceno::DefaultMaterial standard(renderer, 1.5f);
    TvMaterial television(renderer, 1.5f);

    sceno::DisplayObject object{};
    object.modelTransform = glm::translate(glm::mat4(1.0f), {1.0f, 2.0f, 3.0f});
    object.normalTexture = rendo::Texture(7, testsupport::RecordingRenderer::texture2d);
    object.color = {0.1f, 0.2f, 0.3f};
    object.ambient = 0.4f;
    object.diffuse = 0.5f;
    object.specular = 0.6f;
    object.shininess = 7.0f;
    object.transparent = true;
    sceno::DisplayListItem item("tv", {0.0f, 1.0f, 0.0f}, unrotated, glm::vec3(2.0f));
    item.worldTransform = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    const glm::mat4 view =
        glm::lookAt(glm::vec3(0.0f, 0.0f, 3.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));

    for (const std::size_t lightCount : {std::size_t{5}, std::size_t{10}}) {
        std::vector<sceno::Light> lights;
        for (std::size_t i = 0; i < lightCount; ++i) {
            const float f = static_cast<float>(i + 1);
            lights.push_back({{f, -f, 0.5f * f}, {0.1f * f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.05f * f}});
        }
        const double time = 12.345678;
        const auto expected = standard.getUniformCommands(view, object, item, lights, time);
        const auto commands = television.getUniformCommands(view, object, item, lights, time);
        ASSERT_EQ(commands.size(), expected.size() + 1);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(renderer.uniformName(commands[i].first), renderer.uniformName(expected[i].first)) << i;
            EXPECT_EQ(commands[i].second, expected[i].second) << renderer.uniformName(expected[i].first);
        }
        EXPECT_EQ(renderer.uniformName(commands.back().first), "time");
        EXPECT_EQ(commands.back().second, rendo::UniformValue(static_cast<float>(time)));

        const auto expectedArrays = standard.getUniformArrayCommands(object, item, lights, time);
        const auto arrays = television.getUniformArrayCommands(object, item, lights, time);
        ASSERT_EQ(arrays.size(), 3u);
        for (std::size_t i = 0; i < arrays.size(); ++i) {
            EXPECT_EQ(renderer.uniformName(arrays[i].first), renderer.uniformName(expectedArrays[i].first));
            EXPECT_EQ(arrays[i].second, expectedArrays[i].second) << renderer.uniformName(arrays[i].first);
            const auto& values = std::get<std::vector<glm::vec3>>(arrays[i].second);
            ASSERT_EQ(values.size(), 8u);
            // Slots without a light are zero; lights past the eighth are not sent.
            for (std::size_t slot = lightCount; slot < 8; ++slot) {
                EXPECT_EQ(values[slot], glm::vec3(0.0f)) << "slot " << slot;
            }
        }
    }
}

}  // namespace
