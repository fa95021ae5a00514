// The tests' names for the capture library's picture (capture/rgba_image.h): an RGBA8 image with the top
// row first, its pixels, and its PNG writer.
#pragma once

#include "rgba_image.h"

namespace testsupport {

using capture::Image;
using capture::Pixel;
using capture::writePng;

}  // namespace testsupport
