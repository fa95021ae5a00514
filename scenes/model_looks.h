// How the show dresses the models that more than one scene draws, once: the model file, its pack textures,
// its colour and whether black is a hole (scene_content.h: ModelLook). Every scene that draws such a model
// takes the look from here and adds only its own surface values (scene_kit.h: ModelObject), so a model shows
// the same textures and colour in every scene and on the model sheet. A look only one scene uses may stay
// in that scene's own .cpp.
//
// Constants only, read while the scene tables are made; nothing here loads anything.
#pragma once

#include <glm/vec3.hpp>

#include "scene_content.h"

// The warm white of the burger box and the toilet, and the colour of the buns.
inline constexpr glm::vec3 warmWhite(1.0f, 0.96f, 0.91f);
inline constexpr glm::vec3 bunColor(0.98f, 0.85f, 0.64f);

// The living room and its furniture.
inline const ModelLook roomLook{"room.glb", "room_diff.dds", "", "", {0.3f, 0.7f, 0.3f}, false};
inline const ModelLook sofaLook{"sofa.glb", "sofa_diff.dds", "sofa_norm.dds", "", {0.5f, 0.5f, 0.5f}, false};
inline const ModelLook sofaLegsLook{"sofa_legs.glb", "", "", "", {0.2f, 0.2f, 0.2f}, false};
inline const ModelLook coffeeTableLook{
    "coffeetable.glb", "coffeetable_diff.dds", "coffeetable_norm.dds", "", {0.3f, 0.5f, 0.5f}, false};
inline const ModelLook tvLook{"tv.glb", "", "", "tv_emit.dds", {0.1f, 0.1f, 0.1f}, false};
inline const ModelLook tvTableLook{
    "tvtable.glb", "plywood_diff.dds", "plywood_norm.dds", "", {0.5f, 0.3f, 0.3f}, false};
// The leaves are cut out of their texture.
inline const ModelLook bigPlantLook{"bigplant.glb", "bigplant.dds", "", "", {0.3f, 0.7f, 0.2f}, true};
inline const ModelLook flowerPotLook{"flowerpot.glb", "", "", "", {0.32f, 0.1f, 0.0f}, false};

// The people and what they wear.
inline const ModelLook personLook{"person.glb", "", "", "", {0.83f, 0.67f, 0.53f}, false};
inline const ModelLook hatLook{"hat.glb", "", "", "", {0.9f, 0.9f, 0.9f}, false};
inline const ModelLook glassesLook{"glasses.glb", "", "", "", {0.1f, 0.1f, 0.1f}, false};

// The bottle, the burger box and the burger's layers.
inline const ModelLook beerLook{"beer.glb", "pisswasser.dds", "", "", {0.5f, 0.5f, 0.3f}, false};
inline const ModelLook burgerBoxBottomLook{"burgerbox_bottom.glb", "", "", "", warmWhite, false};
inline const ModelLook burgerBoxTopLook{
    "burgerbox_top.glb", "burgerbox_top.dds", "", "", {0.5f, 0.5f, 0.3f}, false};
inline const ModelLook burgerTopLook{"burger_top.glb", "", "", "", bunColor, false};
inline const ModelLook burgerBottomLook{"burger_bottom.glb", "", "", "", bunColor, false};
inline const ModelLook burgerMiddleLook{"burger_middle.glb", "", "", "", bunColor, false};
inline const ModelLook burgerSteakLook{"burger_steak.glb", "", "", "", {0.28f, 0.19f, 0.1f}, false};
inline const ModelLook burgerCheeseLook{"burger_cheese.glb", "", "", "", {0.9f, 0.68f, 0.08f}, false};

// The toilet and its lid.
inline const ModelLook toiletLook{"toilet.glb", "", "", "", warmWhite, false};
inline const ModelLook toiletLidLook{"toilet_lid.glb", "", "", "", warmWhite, false};
