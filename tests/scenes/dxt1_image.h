// Decodes DXT1 (no alpha) data into RGBA8, so that a test can say what a texture should look like on screen.
#pragma once

#include <cstdint>

#include "image.h"

namespace scenetest {

// The width x height image whose blocks start at `blocks`, top row first as uploaded.
testsupport::Image decodeDxt1(const std::uint8_t* blocks, int width, int height);

}  // namespace scenetest
