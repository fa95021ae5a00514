// One scene's table of what it reads: its model objects (each model dressed), the pictures its effect
// materials draw and the sync tracks it fetches, each name written once. The scene's constructor loads and
// fetches from the table and its static `content()` declares from it, so that what a scene reads and what it
// declares (scene_content.h) cannot drift apart.
//
// Each scene keeps its table in its own .cpp, as a static SceneDeclaration of its own type returned by a
// function. Call order: the constructor creates `objects` (addModelObjects, or loadModelObject row by row),
// loads each picture of `images` with loadPackTexture and calls fetchTracks(*this, sync) once; content()
// returns the table's content(). The table holds names, dressing and member pointers, no GL object, and
// lives as long as the program.
#pragma once

#include <vector>

#include "scene_content.h"
#include "scene_kit.h"
#include "syncdevice.h"

template <typename SceneType>
struct SceneDeclaration {
    // A sync track of the scene's own: its name and the member of the scene that holds its handle.
    struct Track {
        const char* name;
        orvo::SyncTrack SceneType::*handle;
    };

    std::vector<ModelObject> objects{};  // in the order the scene creates them
    std::vector<PackImage> images{};     // drawn by effect materials; declared after the models' textures
    // The scene's six camera tracks (CameraTracks::names), fetched before its own. Null: it has none.
    CameraTracks SceneType::*camera = nullptr;
    std::vector<Track> tracks{};  // fetched after the camera's, in this order

    // The models and their textures, then the images, then the camera's tracks and the scene's own.
    SceneContent content() const {
        SceneContent declared;
        declareModelObjects(declared, objects);
        for (const PackImage& image : images) {
            declared.addImage(image);
        }
        if (camera != nullptr) {
            CameraTracks::declare(declared);
        }
        for (const Track& track : tracks) {
            declared.addTrack(track.name);
        }
        return declared;
    }

    // Fetches every track into its member, in the order content() declares them. Failures are the sync
    // device's (a damaged track file throws orvo::Exception).
    void fetchTracks(SceneType& scene, orvo::SyncDevice const& sync) const {
        if (camera != nullptr) {
            (scene.*camera).fetch(sync);
        }
        for (const Track& track : tracks) {
            scene.*track.handle = sync.getTrack(track.name);
        }
    }
};
