// The base of the demo scenes.
//
// A scene is built completely in its constructor (models, textures, materials, post passes, node tree, track
// handles), before the music starts, and is afterwards only animated: once a frame the frame loop calls the
// selected scene's own update and then draws its public `scene` member with sceno::Scene::draw. Every scene
// class also declares what it reads from the assets folder with a static `content()` (scene_content.h). Its
// constructor's last argument, left out for the complete frame with nothing shared, is the settings of its
// scene graph (sceno::SceneSettings: the frame style, a frame style alone converting to them, and the render
// targets and textures it shares with the other scenes of its set), set before the graph is initialised so
// that its passes are made for them; its pack pictures are loaded for its scene graph (loadPackTexture and
// loadModelObject with the scene), so that a picture another scene shows too is the same texture.
//
// Scenes are owned through their own type (scene_table.h keeps the concrete type's deleter beside the
// pointer), never destroyed through an OstrelScene pointer, so the base has no virtual destructor.
//
// A scene keeps its GL objects in its `scene` (sceno::Scene), which deletes them in deleteGpuObjects; a GL
// object it holds anywhere else is its own to delete in deleteExtraGpuObjects. Before a scene that is
// rebuilt while the program runs is destroyed, BuiltScene::deleteGpuObjects calls that hook and then the
// scene graph's deleteGpuObjects; at the end of the show neither runs, and the GL context takes everything.
#pragma once

#include "renderer.h"
#include "scene_content.h"
#include "syncdevice.h"

class OstrelScene {
  public:
    // Animates the scene for the music time in seconds: reads its tracks at timeToRow(time) and moves the
    // camera and its nodes. Every value comes from the time and the tracks alone, never from earlier frames.
    virtual void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) = 0;

    // Deletes, through renderer, the GL objects the scene made that its sceno::Scene does not hold. None by
    // default: the show's scenes keep every one of theirs in it.
    virtual void deleteExtraGpuObjects(rendo::Renderer&) {}
};
