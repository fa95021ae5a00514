// What the scene tests share: the fixture folder of the build as working directory (the scenes read
// "assets/..." there, where the build writes the fixture content), the pack and the fixture's sync device,
// and track folders of a test's own so that a test can set a scene's tracks to the values it wants to see.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gl_context.h"
#include "packfile.h"
#include "renderer.h"
#include "sceno.h"
#include "syncdevice.h"
#include "track.h"

namespace scenetest {

// Changes to the build's fixture folder and checks that the fixture content is there; call first in every
// scene test.
void enterAssetsFolder();

// A sync device over a folder of the test's own, holding one track file per entry: a name and its keys. The
// folder is relative to the build folder (the device needs a relative base) and removed on destruction.
class OwnTracks {
  public:
    explicit OwnTracks(const std::map<std::string, std::vector<sync_key>>& tracks);
    ~OwnTracks();
    orvo::SyncDevice& device() { return *sync; }

  private:
    std::string folder;
    std::unique_ptr<orvo::SyncDevice> sync;
};

// A track that holds `value` at every row.
std::vector<sync_key> constant(float value);

// Checks a material of the time-only effect family: one command, the program's "time" at the draw time, and
// no arrays.
void expectSendsOnlyTheTime(rendo::Renderer& renderer, sceno::Material& material);

}  // namespace scenetest
