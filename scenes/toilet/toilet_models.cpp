// The toilet faces +z with the rim of its bowl about the origin and its floor at y = -5.5; the lid's node
// hinges at (0, 0.1, -1.7) in the toilet's frame, and the Toilet scene lifts the lid by turning it the
// negative way about x, up to standing upright in front of the tank.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "lathe.h"
#include "toilet_makers.h"

namespace {

// The toilet's footprints: the bowl's rim (reaching back to carry the tank), the seat on it and the lid.
constexpr Outline rim{1.8f, 2.2f, 2.35f, 0.15f, 2.3f};
constexpr Outline seat{1.8f, 2.15f, 1.75f, 0.2f, 2.2f};
constexpr Outline tank{1.9f, 0.8f, 0.8f, -2.85f, 5.0f};
constexpr float seatTop = -0.005f;  // just under the closed lid
constexpr float seatBottom = -0.28f;
constexpr float rimTop = -0.27f;

void addBowl(MeshDescription& mesh) {
    const LatheRing rings[] = {
        axisAt(-5.5f, 0.35f),
        {Outline{1.15f, 1.5f, 1.45f, 0.35f, 2.6f}, -5.5f, true},
        {Outline{1.1f, 1.45f, 1.4f, 0.35f, 2.6f}, -5.36f},
        {Outline{1.02f, 1.35f, 1.3f, 0.35f, 2.5f}, -4.5f},
        {Outline{1.3f, 1.8f, 1.8f, 0.3f, 2.4f}, -3.1f},
        {Outline{1.68f, 2.12f, 2.25f, 0.2f, 2.3f}, -1.6f},
        {rim, -0.55f},
        {rim.inset(0.06f), rimTop},
        {Outline{1.25f, 1.65f, 1.1f, 0.15f, 2.2f}, rimTop},
        {Outline{1.12f, 1.5f, 0.98f, 0.15f, 2.2f}, -0.55f},
        {Outline{0.85f, 1.1f, 0.8f, 0.05f, 2.2f}, -1.6f},
        {Outline{0.45f, 0.5f, 0.5f, -0.15f, 2.0f}, -2.3f, true},
        axisAt(-2.3f, -0.15f),
    };
    LatheSettings settings;
    settings.segments = 32;
    addLathe(mesh, rings, settings);
}

void addSeat(MeshDescription& mesh) {
    const LatheRing rings[] = {
        {seat, seatBottom + 0.06f},
        {seat.inset(0.04f), seatTop - 0.04f},
        {seat.inset(0.3f), seatTop},
        {seat.inset(0.56f), seatTop - 0.05f},
        {seat.inset(0.6f), seatBottom + 0.08f},
        {seat.inset(0.55f), seatBottom},
        {seat.inset(0.05f), seatBottom},
    };
    LatheSettings settings;
    settings.segments = 32;
    settings.closed = true;
    addLathe(mesh, rings, settings);
}

// A rounded box standing on the back of the rim, with a lid of its own and a flush button on it.
void addTank(MeshDescription& mesh) {
    const float bottom = -0.6f;
    const float top = 3.2f;
    const LatheRing body[] = {
        axisAt(bottom, tank.centreZ), {tank.inset(0.15f), bottom}, {tank, bottom + 0.15f},
        {tank, top - 0.15f},          {tank.inset(0.15f), top},    axisAt(top, tank.centreZ),
    };
    LatheSettings settings;
    settings.segments = 24;
    addLathe(mesh, body, settings);

    const Outline cover{2.0f, 0.85f, 0.9f, tank.centreZ, 5.0f};
    const LatheRing coverRings[] = {
        axisAt(top - 0.05f, tank.centreZ),
        {cover.inset(0.1f), top - 0.05f},
        {cover, top + 0.05f},
        {cover, top + 0.25f},
        {cover.inset(0.15f), top + 0.38f},
        axisAt(top + 0.4f, tank.centreZ),
    };
    addLathe(mesh, coverRings, settings);

    const Outline button = Outline::circle(0.32f, tank.centreZ);
    const LatheRing buttonRings[] = {
        axisAt(top + 0.3f, tank.centreZ),
        {button, top + 0.3f},
        {button, top + 0.48f},
        {button.inset(0.06f), top + 0.54f},
        axisAt(top + 0.55f, tank.centreZ),
    };
    LatheSettings buttonSettings;
    buttonSettings.segments = 12;
    addLathe(mesh, buttonRings, buttonSettings);
}

}  // namespace

MeshDescription buildToilet() {
    MeshDescription mesh;
    addBowl(mesh);
    addSeat(mesh);
    addTank(mesh);
    return mesh;
}

// A slightly domed lid over the seat, its origin the hinge: 0.1 above the seat and just behind its back edge.
// The hinge runs through the lid's thickness, so the lid turned upright stands no further back than 0.15.
MeshDescription buildToiletLid() {
    constexpr float hingeZ = -1.7f;
    constexpr float hingeY = 0.1f;
    const Outline lid{1.85f, 2.2f, 1.85f, seat.centreZ - hingeZ, 2.2f};
    const float underside = seatTop + 0.005f - hingeY;
    const LatheRing rings[] = {
        axisAt(underside, lid.centreZ),         {lid.inset(0.15f), underside},
        {lid.inset(0.02f), underside + 0.04f},  {lid, underside + 0.13f},
        {lid.inset(0.12f), underside + 0.24f},  {lid.inset(0.6f), underside + 0.27f},
        axisAt(underside + 0.28f, lid.centreZ),
    };
    LatheSettings settings;
    settings.segments = 32;
    return lathe(rings, settings);
}
