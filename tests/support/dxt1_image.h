// Decodes DXT1 (no alpha) data into RGBA8, so that a test can say what a texture should look like on screen
// (the scene tests) or what a painted and compressed picture holds (the content and fixture tests). A plain
// function of its input; the image it returns owns its bytes.
#pragma once

#include <cstdint>

#include "image.h"

namespace testsupport {

// The width x height image whose blocks start at `blocks`, top row first as uploaded.
Image decodeDxt1(const std::uint8_t* blocks, int width, int height);

}  // namespace testsupport
