// The Toilet scene (scene code 8): a white toilet turning about its vertical axis while its lid swings open
// and shut, over the grey-to-blue radial backdrop, with a wobbling line of text in front drawn by
// ToiletShader. "burger_rotate" drives the turn (one unit a clockwise turn seen from above) and "lid_rotate"
// the lid (half a turn a unit); the text moves with the draw time alone.
//
// Call order: construct (after the renderer, pack and sync device exist; loads the two models and the two
// text images, builds the letterbox chain, the backdrop and the text material and fetches the tracks), then
// once a frame update followed by scene.draw with the same time. The first update replaces the turn that the
// toilet gets at construction, so always update before the first draw. The scene owns everything it built;
// the pack and the sync device must outlive it. Construction failures (a model, pack entry, shader or track)
// propagate and leave nothing drawn.
#pragma once

#include <utility>
#include <vector>

#include "ostrel_scene.h"
#include "packfile.h"
#include "renderer.h"
#include "scene_kit.h"
#include "sceno.h"
#include "syncdevice.h"

// The text overlay: the colour texture sampled over the whole screen with a sideways wave of scale, drawn in
// one light colour where the image is not black, in a dark colour where it is black but the texel just above
// on screen is not (an edge under each letter), and discarded elsewhere so the scene shows through.
// Made with `new` and owned by the "scroller" display object.
class ToiletShader : public sceno::Material {
  public:
    // aspect (drawable width / height) is kept but does not change the picture.
    ToiletShader(rendo::Renderer& renderer, float aspect);

    // ("tex_color", 0), ("tex_normal", 1), ("time", the draw time as a float); everything else passed in is
    // ignored.
    rendo::UniformList getUniformCommands(glm::mat4 const& worldToView, sceno::DisplayObject const& object,
                                          sceno::DisplayListItem const& item,
                                          std::vector<sceno::Light> const& lights, double time) override;
    // Empty.
    rendo::UniformArrayList getUniformArrayCommands(sceno::DisplayObject const& object,
                                                    sceno::DisplayListItem const& item,
                                                    std::vector<sceno::Light> const& lights,
                                                    double time) override;

  private:
    float aspect;
    rendo::Uniform colorTextureUniform;
    // The second image is bound to unit 1 but the shader never samples it.
    rendo::Uniform secondTextureUniform;
    rendo::Uniform timeUniform;
};

class ToiletScene final : public OstrelScene {
  public:
    ToiletScene(rendo::Renderer& renderer, pack::Packfile const& pack, orvo::SyncDevice const& sync,
                std::pair<int, int> resolution);
    // The toilet and its lid, the text and its border, the camera tracks, "burger_rotate" and "lid_rotate".
    static SceneContent content();

    // The camera step, then the toilet's turn from "burger_rotate" and the lid's from "lid_rotate", both read
    // at the time's row.
    void update(rendo::Renderer& renderer, double time, orvo::SyncDevice const& sync) override;

    sceno::Scene scene;
    CameraTracks camera;
    // Shared with the Burger scene, which reads it on its own.
    orvo::SyncTrack burgerRotate;
    orvo::SyncTrack lidRotate;
};
