// quillfen --bench: what a frame of each scene costs on this machine, against the same draws made with raw
// OpenGL, and how start-up, the first frame and memory fare.
//
// It needs no window: the show is built on an offscreen GL context (orvo::OffscreenContext), for a window of
// the given size at the given render scale, with its frames drawn into a target of that size instead of the
// window (capture::FrameCapture). Start-up is the player's: every scene built, then drawn once
// (SceneSet::drawEachOnce). Then it draws the frame the show would show at music time 0, and then, for each
// scene of the table in order, `frames` frames at times spread evenly over the scene's spans on the "scene"
// track. Each engine frame (the scene's update, its command list and one render call) is followed or
// preceded, alternately, by the raw-GL replay of that same command list (rendo::RawReplay), each timed up
// to the GL's finish, so that noise on the machine falls on both alike.
//
// Output on standard output, after what building the show prints (the sync device's lines, the models'
// summaries), with --render-scale auto first the scale it chose (render_scale.h: each scene timed over five
// draws at each step until all fit the frame budget; start-up then includes that timing), then one line per
// scene at that scale and one for the whole:
//   bench render_scale=auto chosen=S fits=yes|no  # the choice in words
//   bench scene=NAME size=WxH scale=S median_ms=M p90_ms=P rawgl_ms=R ratio=M/R
//   bench startup_ms=... first_frame_late_ms=... peak_rss_mb=...
// M and P are the median and 90th percentile of the engine frames, R the median of the replays; startup_ms
// is from the start of the mode to the end of the drawing of every scene once; first_frame_late_ms the time
// from then (where the player starts the music) until the frame of music time 0 is drawn; peak_rss_mb the
// process's peak resident memory. Errors propagate as the exceptions of the parts called.
#pragma once

#include <utility>

#include "display.h"
#include "render_scale.h"

struct BenchSettings {
    std::pair<int, int> size = orvo::showFrameSize;  // the window the frames stand for
    RenderScale renderScale;                         // the scenes render at this times size (render_scale.h)
    int frames = 60;                                 // per scene
};

// Runs the benchmark in the current folder (which holds assets/) and returns the exit status, 0.
int runBench(const BenchSettings& settings);
