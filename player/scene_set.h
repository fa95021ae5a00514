// The show's scenes as the frame loop holds them: every row of a scene table built once, and the frame step
// that picks the scene a "scene" track value names.
//
// Construction builds the rows' scenes in table order (all loading happens here); destruction destroys them
// in the reverse order. A failure while building propagates after the scenes built so far are destroyed.
#pragma once

#include <span>
#include <vector>

#include "scene_table.h"

class SceneSet {
  public:
    SceneSet(std::span<const SceneRow> table, SceneInputs const& inputs);
    ~SceneSet();
    SceneSet(const SceneSet&) = delete;
    SceneSet& operator=(const SceneSet&) = delete;

    // One frame for the scene code read at the music time `seconds`: the end code returns false before
    // anything is drawn; a code of a row updates and draws that row's scene (its own update, then its scene
    // graph's draw, both with `seconds`); any other value (4.5, 0, NaN) draws nothing. The comparisons are
    // exact.
    bool frame(float code, rendo::Renderer& renderer, double seconds, orvo::SyncDevice const& sync);
    // The first half of frame, for a caller that draws the frame itself (into a target of its own): the
    // scene of the code, after its own update at `seconds`; null for a code of no scene, the end code
    // included.
    sceno::Scene* update(float code, rendo::Renderer& renderer, double seconds, orvo::SyncDevice const& sync);

  private:
    std::span<const SceneRow> table;
    std::vector<BuiltScene> scenes;  // scenes[i] is built from table[i]
};
