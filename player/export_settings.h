// What the player's export modes make (command_line.h parses them, export.h runs them): the show drawn off
// screen frame by frame, at a time given by a frame counter, into a video file, numbered PNG files or one
// picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display.h"

struct ExportSettings {
    enum class Output {
        Video,   // path is a .mp4 or .mkv file: H.264 with the music
        Frames,  // path is a folder (made when missing): one PNG a frame, "000000.png" on
        Shot,    // path is a .png file: the one frame at `from`
    };
    Output output = Output::Video;
    std::string path;
    // Size in pixels of every frame (the scenes are built for it).
    int width = orvo::showFrameSize.first;
    int height = orvo::showFrameSize.second;
    // Frame i shows the show at from + i / fps seconds.
    int fps = 60;
    double from = 0.0;
    // The time the frames stop before; none: the show's end (the "scene" track's end code, or the end of
    // the music if the track has none).
    std::optional<double> to;
    // Workers that draw and encode a video at once, each its own contiguous part of the frames in a process
    // of its own, joined without encoding again (export.h). 1: one process draws every frame. The command
    // line gives a video defaultExportJobs(usableCores()) unless told otherwise.
    int jobs = 1;
    // The scenes render at this times the frame size (render_scale.h, 0.25 to 2): below 1 stretched over
    // the frame, above 1 averaged down to it for clean edges.
    double renderScale = 1.0;
    // A video of part `part` of `parts` only (export_parts.h): its frames alone, pictures only, labelled for
    // a join. 0: the whole export.
    int part = 0;
    int parts = 0;
    // The files of the parts to join into the video at `path` (--join), which says the rest; empty: draw.
    std::vector<std::string> joinedParts;
};

// The most workers an export takes: each holds the whole show (about 0.5 GB at 1080p).
inline constexpr int largestExportJobs = 16;

// The cores this process may run on (its CPU affinity, as taskset sets it), at least 1.
int usableCores();
// One worker for every four cores, from 1 to 8: on 16 cores at 1920x1080, four workers of four llvmpipe
// threads each were the fastest, 1.4 to 3 times as fast as one process and faster than two; eight were no
// faster, and each worker holds the whole show.
int defaultExportJobs(int cores);
