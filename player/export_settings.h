// What the player's export modes make (command_line.h parses them, export.h runs them): the show drawn off
// screen frame by frame, at a time given by a frame counter, into a video file, numbered PNG files or one
// picture.
#pragma once

#include <optional>
#include <string>

struct ExportSettings {
    enum class Output {
        Video,   // path is a .mp4 or .mkv file: H.264 with the music
        Frames,  // path is a folder (made when missing): one PNG a frame, "000000.png" on
        Shot,    // path is a .png file: the one frame at `from`
    };
    Output output = Output::Video;
    std::string path;
    // Size in pixels of every frame (the scenes are built for it).
    int width = 1920;
    int height = 1080;
    // Frame i shows the show at from + i / fps seconds.
    int fps = 60;
    double from = 0.0;
    // The time the frames stop before; none: the show's end (the "scene" track's end code, or the end of
    // the music if the track has none).
    std::optional<double> to;
};
