// The tests' names for the capture library's frame capture (capture/frame_capture.h): one frame of a
// sceno::Scene drawn off screen at its resolution and read back as an Image.
#pragma once

#include "frame_capture.h"
#include "image.h"

namespace testsupport {

using capture::FrameCapture;
using capture::snapshot;
using capture::SnapshotSettings;

}  // namespace testsupport
