// What each scene's folder brings to the show's build: the builders of its own models and the painters of
// its own pack pictures. A model or picture that several scenes draw is made by the folder of the scene it
// belongs to (the sofa by people/, the beer by bottle/) and only declared by the others.
//
// A folder NAME/ that makes anything defines `SceneMakers NAMEMakers()` in NAME/NAME_makers.cpp; the build
// finds the folders and lists their makers (scenes/CMakeLists.txt), in the order of the folders' names. The
// rows point at constant tables that live as long as the program.
//
// Which folders the list holds is the linked library's: `scene_makers` lists every folder, and
// `NAME_scene_makers` the folder NAME alone, for the content build's step that makes only that folder's
// files; the tables of show_models.h and show_images.h then hold that folder's rows only.
#pragma once

#include <span>
#include <vector>

#include "show_images.h"
#include "show_models.h"

struct SceneMakers {
    std::span<const ShowModel> models;
    std::span<const ShowImage> images;
};

// The makers of every scene folder the linked list holds, as the build found them.
std::vector<SceneMakers> sceneMakers();
