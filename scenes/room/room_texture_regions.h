// Where each model of the room folder maps each part of its texture in its pack images: the one agreement
// between the models (room_models.cpp) and their painted pictures (room_pictures.cpp). Both sides use these
// rectangles, so a model and its texture cannot disagree. Rectangles are [min, max) in the coordinates the GL
// samples (u left to right, v from the picture's first row); a mesh written for the player stores 1 - v.
#pragma once

#include "mesh_builder.h"

namespace regions {

// room_diff.dds on room.glb: one atlas for the inside of the room.
inline constexpr UvRect roomFloor{{0.0f, 0.0f}, {0.5f, 0.5f}};    // floorboards, running along u
inline constexpr UvRect roomWall{{0.5f, 0.0f}, {1.0f, 0.5f}};     // wallpaper, upright (v down the wall)
inline constexpr UvRect roomCeiling{{0.0f, 0.5f}, {0.5f, 1.0f}};  // plain plaster
inline constexpr UvRect roomWindow{{0.5f, 0.5f}, {0.75f, 1.0f}};  // the window: frame and the night outside
inline constexpr UvRect roomDoor{{0.75f, 0.5f}, {1.0f, 1.0f}};    // the door, upright, handle on the right

// coffeetable_diff.dds and coffeetable_norm.dds on coffeetable.glb: walnut, grain running along u; the top
// maps the whole image, the legs and apron strips of it.
inline constexpr UvRect tableWood{{0.0f, 0.0f}, {1.0f, 1.0f}};

// tv_emit.dds on tv.glb (emission): the picture on the screen, upright, inside a black frame; the panel's
// front maps into the black corner, which emits nothing.
// The rectangle has the screen's own 16:9 shape, so the picture is painted with the proportions it is seen
// in.
inline constexpr UvRect tvScreen{{0.0625f, 0.25390625f}, {0.9375f, 0.74609375f}};
inline constexpr UvRect tvDark{{0.0f, 0.0f}, {0.03f, 0.03f}};
// The casing glows faintly, as if the screen's light came back off the wall behind it: its plain faces map
// into a band of even plastic, and the back plate shows the whole picture of the set's back (panel lines,
// vent slots, the maker's mark, a rim of light), in the plate's own 26:15 shape. The tear shifts what glows
// along u by up to a ninth of the image, so the plate sits in the middle of a band painted as its own plain
// plastic and the plain band is even along u.
inline constexpr UvRect tvCasing{{0.1f, 0.04f}, {0.9f, 0.2f}};
inline constexpr UvRect tvBack{{0.3f, 0.765625f}, {0.69609375f, 0.994140625f}};

// plywood_diff.dds and plywood_norm.dds on tvtable.glb: birch faces, and the layered edge as stripes running
// along u (one stripe per ply across v).
inline constexpr UvRect plywoodFace{{0.0f, 0.0f}, {1.0f, 0.75f}};
inline constexpr UvRect plywoodEdge{{0.0f, 0.75f}, {1.0f, 1.0f}};

// bigplant.dds on bigplant.glb, drawn with the transparent flag: each leaf card maps the whole image, the
// leaves growing from the bottom middle (u 0.5, v 1) upwards; black texels are cut away.
inline constexpr UvRect plantCard{{0.0f, 0.0f}, {1.0f, 1.0f}};

}  // namespace regions
