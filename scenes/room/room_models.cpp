// The room and what stands in it. Sizes are in model units, placed by the Room scene's node table: the room
// at scale 0.2 turned a quarter about y, the television, its stand and the coffee table at 0.1, the bottles
// at 0.02, the plants at 0.3 in pots at 0.07. The comments say what each part lines up with.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "room_makers.h"
#include "room_shapes.h"
#include "room_texture_regions.h"

using namespace roomshapes;

namespace {

constexpr float pi = 3.14159265f;

// One atlas rectangle over a whole surface at `density`.
Texturing textured(const UvRect& rect, float density) {
    return {rect, density};
}

// ---- The room -------------------------------------------------------------------------------------------

// The room in its own frame: the node turns it so that +x points towards the television's back (+z in the
// world) and -z towards the world's +x. Floor at the origin's height. The far wall stands behind the sofa,
// the near one behind the camera's start above the television; the left wall (world -x) has the door.
constexpr float roomBack = -7.0f;   // the wall behind the sofa (world z -1.4)
constexpr float roomFront = 15.0f;  // behind the television (world z 3.0)
constexpr float roomRight = -7.5f;  // world x 1.5
constexpr float roomLeft = 11.5f;   // world x -2.3
constexpr float roomHeight = 8.5f;  // 1.7 above the floor in the world: a living room, not a hall

// The window and door pictures are half a wallpaper repeat wide and a whole one high; everything in the room
// shares one texel density, so a wallpaper repeat is 6 units square and the openings are 3 by 6.
constexpr float roomDensity = 0.5f / 6.0f;
constexpr float openingWidth = 3.0f;
constexpr float openingHeight = 6.0f;
constexpr float windowSill = 1.8f;
constexpr float windowDepth = 0.35f;
constexpr float doorDepth = 0.15f;
constexpr float skirtingHeight = 0.5f;
constexpr float skirtingDepth = 0.12f;
// How far a window sill stands out from the wall, and past the window's sides.
constexpr float sillReach = 0.3f;
constexpr float sillThickness = 0.2f;
constexpr float frameWidth = 0.35f;  // the door's frame
constexpr float frameDepth = 0.16f;  // proud of the skirting, which stops against it

struct Opening {
    float left;  // along the wall from its left end, seen from inside
    float top;   // down from the ceiling
    float depth;
    const UvRect* picture;
};

struct Wall {
    glm::vec3 topLeft;  // seen from inside
    glm::vec3 right;    // along the wall, to the right seen from inside
    glm::vec3 inward;
    float width;
    std::vector<Opening> openings;
};

// The face of an axis-aligned box that looks along `direction`.
BoxFace faceTowards(const glm::vec3& direction) {
    if (direction.x > 0.5f) {
        return faceRight;
    }
    if (direction.x < -0.5f) {
        return faceLeft;
    }
    if (direction.y > 0.5f) {
        return faceTop;
    }
    if (direction.y < -0.5f) {
        return faceBottom;
    }
    return direction.z > 0.5f ? faceFront : faceBack;
}

// A painted board of a wall: `along` (from, to) along the wall, `downwards` (from, to) from the ceiling and
// `out` (from, to) from the wall's face into the room, with softened edges; the side against `hidden` is
// left out.
void addTrim(MeshDescription& mesh, const Wall& wall, glm::vec2 along, glm::vec2 downwards, glm::vec2 out,
             unsigned hidden) {
    const glm::vec3 down{0, -1, 0};
    const glm::vec3 a = wall.topLeft + wall.right * along.x + down * downwards.x + wall.inward * out.x;
    const glm::vec3 b = wall.topLeft + wall.right * along.y + down * downwards.y + wall.inward * out.y;
    const FaceTexturing paint = [](BoxFace, glm::vec2) {
        return textured(regions::roomCeiling, roomDensity);
    };
    addRoundedBox(mesh, {glm::min(a, b), glm::max(a, b), 0.05f, 1}, paint, hidden);
}

// The wall's face, cut around its openings; each opening is a recess whose back is its picture and whose
// sides are plaster.
void addWall(MeshDescription& mesh, const Wall& wall) {
    const glm::vec3 down{0, -1, 0};
    std::vector<float> cutsS{0.0f, wall.width};
    std::vector<float> cutsT{0.0f, roomHeight};
    for (const Opening& opening : wall.openings) {
        cutsS.insert(cutsS.end(), {opening.left, opening.left + openingWidth});
        cutsT.insert(cutsT.end(), {opening.top, std::min(roomHeight, opening.top + openingHeight)});
    }
    std::sort(cutsS.begin(), cutsS.end());
    std::sort(cutsT.begin(), cutsT.end());
    cutsS.erase(std::unique(cutsS.begin(), cutsS.end()), cutsS.end());
    cutsT.erase(std::unique(cutsT.begin(), cutsT.end()), cutsT.end());
    const auto inOpening = [&](glm::vec2 point) {
        for (const Opening& opening : wall.openings) {
            if (point.x > opening.left && point.x < opening.left + openingWidth && point.y > opening.top &&
                point.y < opening.top + openingHeight) {
                return true;
            }
        }
        return false;
    };
    Patch face{wall.topLeft, wall.right, down, wall.inward};
    for (std::size_t j = 0; j + 1 < cutsT.size(); ++j) {
        for (std::size_t i = 0; i + 1 < cutsS.size(); ++i) {
            face.from = {cutsS[i], cutsT[j]};
            face.to = {cutsS[i + 1], cutsT[j + 1]};
            if (!inOpening((face.from + face.to) * 0.5f)) {
                addPatch(mesh, face, textured(regions::roomWall, roomDensity));
            }
        }
    }
    for (const Opening& opening : wall.openings) {
        const glm::vec3 corner = wall.topLeft + wall.right * opening.left + down * opening.top;
        const float height = std::min(openingHeight, roomHeight - opening.top);
        const glm::vec3 back = -wall.inward * opening.depth;
        // The picture at the back of the recess, upright and filling its rectangle.
        addPatch(mesh, {corner + back, wall.right, down, wall.inward, {0, 0}, {openingWidth, openingHeight}},
                 textured(*opening.picture, roomDensity));
        const Texturing plaster = textured(regions::roomCeiling, roomDensity);
        const glm::vec3 outward = -wall.inward;
        addPatch(mesh, {corner, outward, down, wall.right, {0, 0}, {opening.depth, height}}, plaster);
        addPatch(
            mesh,
            {corner + wall.right * openingWidth, outward, down, -wall.right, {0, 0}, {opening.depth, height}},
            plaster);
        addPatch(mesh, {corner, wall.right, outward, down, {0, 0}, {openingWidth, opening.depth}}, plaster);
        const glm::vec3 bottom = corner + down * height;
        const bool onFloor = opening.top + openingHeight >= roomHeight;
        addPatch(mesh,
                 {bottom, wall.right, outward, glm::vec3(0, 1, 0), {0, 0}, {openingWidth, opening.depth}},
                 onFloor ? textured(regions::roomFloor, roomDensity) : plaster);
    }
    for (const Opening& opening : wall.openings) {
        const float right = opening.left + openingWidth;
        const float bottom = opening.top + openingHeight;
        if (bottom < roomHeight) {
            // A window sill, its top a little above the recess's floor and reaching back to the window.
            addTrim(mesh, wall, {opening.left - sillReach, right + sillReach},
                    {bottom - 0.06f, bottom - 0.06f + sillThickness}, {-opening.depth, sillReach},
                    faceTowards(-wall.inward));
        } else {
            // The door's frame: two posts standing on the floor and a head across them.
            const unsigned hidden = faceTowards(-wall.inward);
            addTrim(mesh, wall, {opening.left - frameWidth, opening.left}, {opening.top, roomHeight},
                    {0, frameDepth}, hidden | faceBottom);
            addTrim(mesh, wall, {right, right + frameWidth}, {opening.top, roomHeight}, {0, frameDepth},
                    hidden | faceBottom);
            addTrim(mesh, wall, {opening.left - frameWidth, right + frameWidth},
                    {opening.top - frameWidth, opening.top}, {0, frameDepth}, hidden);
        }
    }
    // A coved strip where the wall meets the ceiling.
    constexpr float cove = 0.4f;
    addPatch(mesh,
             {wall.topLeft + wall.inward * cove,
              wall.right,
              glm::normalize(-wall.inward + down),
              glm::normalize(wall.inward + down),
              {0, 0},
              {wall.width, cove * std::sqrt(2.0f)}},
             textured(regions::roomCeiling, roomDensity));
    // The skirting board: a front and a top along the foot of the wall, broken by a door's frame.
    std::vector<glm::vec2> runs{{0.0f, wall.width}};
    for (const Opening& opening : wall.openings) {
        if (opening.top + openingHeight < roomHeight) {
            continue;
        }
        std::vector<glm::vec2> split;
        for (const glm::vec2& run : runs) {
            // It stops against the door's frame.
            const float left = opening.left - frameWidth;
            const float right = opening.left + openingWidth + frameWidth;
            if (run.x < left) {
                split.push_back({run.x, std::min(run.y, left)});
            }
            if (run.y > right) {
                split.push_back({std::max(run.x, right), run.y});
            }
        }
        runs = split;
    }
    const glm::vec3 skirtingTop = wall.topLeft + down * (roomHeight - skirtingHeight);
    const Texturing paint = textured(regions::roomCeiling, roomDensity);
    for (const glm::vec2& run : runs) {
        // The tops stop short of the corners, where the neighbouring wall's skirting covers them.
        const float from = run.x == 0.0f ? skirtingDepth : run.x;
        const float to = run.y == wall.width ? wall.width - skirtingDepth : run.y;
        addPatch(mesh,
                 {skirtingTop + wall.inward * skirtingDepth,
                  wall.right,
                  down,
                  wall.inward,
                  {run.x, 0},
                  {run.y, skirtingHeight}},
                 paint);
        addPatch(mesh,
                 {skirtingTop, wall.right, wall.inward, glm::vec3(0, 1, 0), {from, 0}, {to, skirtingDepth}},
                 paint);
    }
}

}  // namespace

// Floor, four walls and ceiling seen from inside, with two windows behind the sofa, one beside it and a door
// in the back corner on the left. The floor is at the node's origin, at the height of the furniture's feet.
MeshDescription buildRoom() {
    MeshDescription mesh;
    const float width = roomLeft - roomRight;
    const float depth = roomFront - roomBack;
    // Behind the sofa: two windows either side of its middle (world x -0.6 and 0.6).
    addWall(mesh, {{roomBack, roomHeight, roomLeft},
                   {0, 0, -1},
                   {1, 0, 0},
                   width,
                   {{roomLeft - 3.0f - openingWidth / 2, roomHeight - windowSill - openingHeight, windowDepth,
                     &regions::roomWindow},
                    {roomLeft + 3.0f - openingWidth / 2, roomHeight - windowSill - openingHeight, windowDepth,
                     &regions::roomWindow}}});
    // World -x: the door near the back corner.
    addWall(mesh, {{roomFront, roomHeight, roomLeft},
                   {-1, 0, 0},
                   {0, 0, -1},
                   depth,
                   // Along this wall s = roomFront - x; the door spans x -6 to -3 (world z -1.2 to -0.6), in
                   // the corner behind the second sofa's end.
                   {{roomFront - -3.0f, roomHeight - openingHeight, doorDepth, &regions::roomDoor}}});
    // World +x: a window beside the sofa and the table.
    addWall(
        mesh,
        {{roomBack, roomHeight, roomRight},
         {1, 0, 0},
         {0, 0, 1},
         depth,
         // Along this wall s = x - roomBack; the window spans x 1.5 to 4.5 (world z 0.3 to 0.9).
         {{1.5f - roomBack, roomHeight - windowSill - openingHeight, windowDepth, &regions::roomWindow}}});
    // Behind the television.
    addWall(mesh, {{roomFront, roomHeight, roomRight}, {0, 0, 1}, {-1, 0, 0}, width, {}});
    // Floorboards run along the room's length.
    addPatch(mesh, {{roomBack, 0, roomRight}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0}, {depth, width}},
             textured(regions::roomFloor, roomDensity));
    addPatch(mesh,
             {{roomBack, roomHeight, roomRight}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0}, {depth, width}},
             textured(regions::roomCeiling, roomDensity));
    return finishMesh(std::move(mesh));
}

// ---- The coffee table -----------------------------------------------------------------------------------

namespace {

// The walnut image spans the top once along its length; every other part shows a strip of it at the same
// density, the grain along each part's length.
constexpr float walnutDensity = 1.0f / 8.0f;

void addTableLeg(MeshDescription& mesh, const glm::vec3& foot) {
    const float circumference = 2.0f * pi * 0.2f;
    const float length = 1.5f;
    const float uTo = rectInset + circumference * walnutDensity;
    const auto first = mesh.uvs.size();
    addLathe(mesh, foot, {{{0, 0}, {0.13f, 0}}, rectInset, rectInset + 0.13f * walnutDensity, rectInset, uTo},
             10);
    addLathe(mesh, foot,
             {{{0.13f, 0}, {0.19f, 0.8f}, {0.22f, length}},
              rectInset + length * walnutDensity,
              rectInset,
              rectInset,
              uTo},
             10);
    // Turned so the grain runs up the leg.
    for (auto i = first; i < mesh.uvs.size(); ++i) {
        mesh.uvs[i] = {mesh.uvs[i].y, mesh.uvs[i].x};
    }
}

}  // namespace

// Its top surface 0.8 above the origin, where the bottles and burger boxes stand; its feet 1 below, on the
// floor.
MeshDescription buildCoffeeTable() {
    MeshDescription mesh;
    const FaceTexturing walnut = [](BoxFace, glm::vec2) {
        return textured(regions::tableWood, walnutDensity);
    };
    addRoundedBox(mesh, {{-4, 0.5f, -3}, {4, 0.8f, 2.5f}, 0.12f, 2}, walnut);
    // The apron under the top, between the legs; its top is hidden against the table top.
    constexpr float legX = 3.55f;
    constexpr float legBack = -2.55f;
    constexpr float legFront = 2.05f;
    for (float z : {legBack, legFront}) {
        addRoundedBox(mesh, {{-legX, 0.25f, z - 0.06f}, {legX, 0.5f, z + 0.06f}, 0, 1}, walnut, faceTop);
    }
    for (float x : {-legX, legX}) {
        addRoundedBox(mesh, {{x - 0.06f, 0.25f, legBack}, {x + 0.06f, 0.5f, legFront}, 0, 1}, walnut,
                      faceTop);
    }
    for (float x : {-legX, legX}) {
        for (float z : {legBack, legFront}) {
            addTableLeg(mesh, {x, -1.0f, z});
        }
    }
    return finishMesh(std::move(mesh));
}

// ---- The television -------------------------------------------------------------------------------------

namespace {

// The black corner of the emissive picture, small enough that any face of the set fits inside it whole.
constexpr float darkDensity = 0.03f / 7.0f;
// The band of plain casing plastic, at a density where the largest plain face (the panel's back, 6.4 by
// 3.65) fits inside it whole.
constexpr float casingDensity = 0.04f;
constexpr float screenWidth = 6.0f;
constexpr float screenHeight = screenWidth * 9.0f / 16.0f;
constexpr float panelFront = 0.1f;
constexpr float panelBack = -0.3f;
// The housing on the panel's back and its back plate, which carries the picture of the set's back.
constexpr glm::vec3 housingMin{-2.6f, 0.8f, -0.75f};
constexpr glm::vec3 housingMax{2.6f, 3.8f, -0.25f};
constexpr float plateWidth = housingMax.x - housingMin.x;
constexpr float plateHeight = housingMax.y - housingMin.y;
// The vent windows of the plate's picture (fractions of the plate, from its top left seen from behind) and
// the fins across them.
constexpr float ventTop = 0.12f;
constexpr float ventBottom = 0.42f;
constexpr float ventInner = 0.08f;  // half the gap between the two windows
constexpr float ventOuter = 0.4f;   // from the middle to a window's outer end
constexpr int ventFins = 5;

}  // namespace

// A flat panel on a stand (a neck into the housing and a foot), standing on its origin with the screen to
// +z. The screen face shows the whole picture rectangle, upright seen from in front, and the panel's front
// samples the black corner, so the screen glows inside a black frame. The rest of the casing faintly glows
// plastic; the housing's back plate shows the back's picture, upright seen from behind, with louvre fins
// standing across its two vent windows.
MeshDescription buildTv() {
    MeshDescription mesh;
    const FaceTexturing dark = [](BoxFace, glm::vec2) { return textured(regions::tvDark, darkDensity); };
    const FaceTexturing casing = [](BoxFace, glm::vec2) {
        return textured(regions::tvCasing, casingDensity);
    };
    const FaceTexturing panel = [](BoxFace face, glm::vec2) {
        return face == faceFront ? textured(regions::tvDark, darkDensity)
                                 : textured(regions::tvCasing, casingDensity);
    };
    // The stand: a foot on the table top and a neck rising into the housing.
    addRoundedBox(mesh, {{-1.6f, 0, -0.9f}, {1.6f, 0.16f, 0.5f}, 0.08f, 1}, casing, faceBottom);
    addRoundedBox(mesh, {{-0.45f, 0.12f, -0.68f}, {0.45f, 1.0f, -0.36f}, 0.06f, 1}, casing,
                  faceTop | faceBottom);
    addRoundedBox(mesh, {housingMin, housingMax, 0.15f, 1}, casing, faceFront | faceBack);
    addRoundedBox(mesh, {{-3.2f, 0.45f, panelBack}, {3.2f, 4.1f, panelFront}, 0.12f, 1}, panel);
    // The back plate, its picture's top left at the housing's top corner on +x: the right hand of someone
    // behind the set points along -x.
    const float plateDensity = (regions::tvBack.max.x - regions::tvBack.min.x) / plateWidth;
    addPatch(mesh,
             {{housingMax.x, housingMax.y, housingMin.z},
              {-1, 0, 0},
              {0, -1, 0},
              {0, 0, -1},
              {0, 0},
              {plateWidth, plateHeight}},
             textured(regions::tvBack, plateDensity));
    // Louvres: square-edged fins across each vent window, their backs against the plate.
    const float finPitch = (ventBottom - ventTop) * plateHeight / float(ventFins);
    for (float side : {-1.0f, 1.0f}) {
        const float inner = side * ventInner * plateWidth;
        const float outer = side * ventOuter * plateWidth;
        for (int fin = 0; fin < ventFins; ++fin) {
            const float top = housingMax.y - ventTop * plateHeight - (float(fin) + 0.3f) * finPitch;
            addRoundedBox(mesh,
                          {{std::min(inner, outer), top - 0.08f, housingMin.z - 0.09f},
                           {std::max(inner, outer), top, housingMin.z},
                           0.0f,
                           1},
                          casing, faceFront);
        }
    }
    // The screen, a hair in front of the panel's face.
    const float middle = (0.45f + 4.1f) * 0.5f;
    const float z = panelFront + 0.01f;
    const auto first = static_cast<unsigned>(mesh.positions.size());
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // from the bottom left, anticlockwise
    for (const glm::vec2& corner : corners) {
        mesh.positions.push_back(
            {(corner.x - 0.5f) * screenWidth, middle + (corner.y - 0.5f) * screenHeight, z});
        mesh.normals.push_back({0, 0, 1});
        // The picture's top row (v at its minimum) along the screen's top edge.
        mesh.uvs.push_back(insideRect(regions::tvScreen, {corner.x, 1.0f - corner.y}));
    }
    mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    return finishMesh(std::move(mesh));
}

// ---- The television's stand -----------------------------------------------------------------------------

namespace {

// Birch plywood boards this thick; their edges show the whole layered strip across the thickness, their faces
// the birch at a tenth of the image per unit.
constexpr float boardThickness = 0.72f;
constexpr float standTop = 4.44f;  // where the television's node stands it, 0.444 above the stand's node

}  // namespace

// A top board on two side boards, its top 4.44 above the floor, where the television stands.
MeshDescription buildTvTable() {
    MeshDescription mesh;
    const FaceTexturing plywood = [](BoxFace, glm::vec2 size) {
        const float edgeHeight = regions::plywoodEdge.max.y - regions::plywoodEdge.min.y;
        if (size.y <= boardThickness + 0.01f) {
            return textured(regions::plywoodEdge, edgeHeight / boardThickness);
        }
        return textured(regions::plywoodFace, 0.1f);
    };
    constexpr float depth = 1.2f;
    constexpr float radius = 0.1f;
    addRoundedBox(mesh, {{-5, standTop - boardThickness, -depth}, {5, standTop, depth}, radius, 1}, plywood,
                  faceBottom);
    for (float side : {-1.0f, 1.0f}) {
        const float outer = 5.0f * side;
        const float inner = (5.0f - boardThickness) * side;
        addRoundedBox(mesh,
                      {{std::min(inner, outer), 0, -depth},
                       {std::max(inner, outer), standTop - boardThickness, depth},
                       radius,
                       1},
                      plywood, faceTop | faceBottom);
    }
    return finishMesh(std::move(mesh));
}

// ---- The big plant and its pot --------------------------------------------------------------------------

namespace {

// A square leaf card standing on `base`, turned `yaw` about y and leant `lean` towards +z, its sides cupped
// towards +z; a second skin just behind it faces the other way, so the card is lit from either side.
void addLeafCard(MeshDescription& mesh, const glm::vec3& base, float size, float yaw, float lean) {
    const float half = size * 0.5f;
    const float cup = 0.12f * size;
    const auto cupped = [=](float back) {
        return [=](glm::vec3& position, glm::vec3& normal) {
            const float x = position.x / half;
            const glm::vec3 surfaceNormal = glm::normalize(glm::vec3(-2.0f * cup * x / half, 0, 1));
            position.z = cup * x * x;
            position -= surfaceNormal * back;
            normal = back > 0.0f ? -surfaceNormal : surfaceNormal;
        };
    };
    const std::vector<float> columns{half * 0.5f, half, half * 1.5f};
    const std::vector<float> rows{size / 3.0f, size * 2.0f / 3.0f};
    // The leaves grow from the picture's bottom middle, which sits on the stem.
    const Texturing card = textured(regions::plantCard, 1.0f / size);
    MeshDescription part;
    addPatch(part, {{-half, size, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0}, {size, size}}, card,
             cupped(0), columns, rows);
    addPatch(part, {{-half, size, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0}, {size, size}}, card,
             cupped(0.01f), columns, rows);
    appendTransformed(
        mesh, part,
        glm::rotate(glm::rotate(glm::translate(glm::mat4(1.0f), base), yaw, {0, 1, 0}), lean, {1, 0, 0}));
}

}  // namespace

// A stem rising from inside the pot (its soil lies about 0.4 above the plant's origin) with three tiers of
// crossed leaf cards and a crown of leaning ones, about 3.4 tall.
MeshDescription buildBigPlant() {
    MeshDescription mesh;
    // The stem samples the bottom middle of the card picture, where the leaves' stalks are painted.
    const glm::vec2 stalk = insideRect(regions::plantCard, {0.5f, 0.98f});
    addLathe(mesh, {0, 0, 0},
             {{{0.07f, 0}, {0.05f, 1.5f}, {0.03f, 2.6f}},
              stalk.y,
              stalk.y - 0.08f,
              stalk.x - 0.01f,
              stalk.x + 0.01f},
             6);
    struct Tier {
        float height;
        float size;
        std::vector<float> yaws;
    };
    const Tier tiers[] = {{0.45f, 2.3f, {0.0f, 1.05f, 2.1f}},
                          {1.2f, 1.8f, {0.52f, 1.57f, 2.62f}},
                          {2.0f, 1.4f, {0.26f, 1.83f}}};
    for (const Tier& tier : tiers) {
        for (float yaw : tier.yaws) {
            addLeafCard(mesh, {0, tier.height, 0}, tier.size, yaw, 0.0f);
        }
    }
    // Leaves spreading outwards from high on the stem, so the plant has a crown seen from above.
    for (float yaw : {0.0f, 2.09f, 4.19f}) {
        addLeafCard(mesh, {0, 1.7f, 0}, 1.6f, yaw, 0.7f);
    }
    return finishMesh(std::move(mesh));
}

// Standing on the floor, wider at the top with a rolled rim; the soil, where the plant's stem goes in, lies
// 0.4 below the rim's top at 3.5.
MeshDescription buildFlowerPot() {
    MeshDescription mesh;
    constexpr int segments = 16;
    const UvRect whole{};
    const float from = whole.min.y + rectInset;
    const float to = whole.max.y - rectInset;
    addLathe(mesh, {0, 0, 0}, {{{0, 0}, {1.4f, 0}}, from, to}, segments);
    addLathe(mesh, {0, 0, 0}, {{{1.4f, 0}, {1.55f, 0.25f}, {1.92f, 2.85f}}, from, to}, segments);
    addLathe(mesh, {0, 0, 0},
             {{{1.92f, 2.85f},
               {2.1f, 2.9f},
               {2.15f, 3.1f},
               {2.12f, 3.42f},
               {2.0f, 3.52f},
               {1.88f, 3.42f},
               {1.8f, 3.1f}},
              from,
              to},
             segments);
    addLathe(mesh, {0, 0, 0}, {{{1.8f, 3.1f}, {0, 3.12f}}, from, to}, segments);
    return finishMesh(std::move(mesh));
}
