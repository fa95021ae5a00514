// The parts of an export: its frames split into N contiguous parts, part K (counted from 1) drawn into a
// file of its own by `quillfen --capture FILE --part K/N` or by a worker of `--jobs N`, and joined by
// `--join` or by the parallel export itself. A part's file says what it is in its container's tags (which
// part of how many, the show's build, the size, the rate, the span and the render scale), so that a join
// takes exactly the N parts of one export and nothing else.
//
// Only labels and checks: nothing here draws, reads or writes a file (export.cpp does, with video/). Errors
// are std::runtime_error naming the file at fault; the player prints them as one "quillfen: ..." line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "export_settings.h"

// The frames [first, end) of part `part` (1 to parts) of an export of `frames` frames: the larger parts
// last, every part within a frame of the others.
struct PartFrames {
    long long first = 0;
    long long end = 0;
};
PartFrames partFrames(long long frames, int part, int parts);

// What a part's file says of itself.
struct PartLabel {
    int part = 1;
    int parts = 1;
    // The show's build (showBuildHash), or "unstamped" for a show without a build stamp: such shows cannot
    // be told apart.
    std::string show;
    int width = 0;
    int height = 0;
    int fps = 0;
    double from = 0.0;
    std::optional<double> to;
    double renderScale = 1.0;

    bool operator==(const PartLabel&) const = default;
};

// The label of part settings.part of settings.parts of the export `settings`, of the show `show`.
PartLabel labelOf(const ExportSettings& settings, const std::string& show);
// The export a label belongs to, written into `path` (a video, the whole span, drawn in one piece).
ExportSettings exportOf(const PartLabel& label, const std::string& path);

// The label as container tags (video::VideoSettings::tags), and back: readPartLabel throws "PATH is not a
// part of an export (made with --part)" for a file without them.
std::map<std::string, std::string> partTags(const PartLabel& label);
PartLabel readPartLabel(const std::string& path, const std::map<std::string, std::string>& tags);

// Checks that `labels` (of the files `paths`, in the same order) are parts of one export of the show
// `show`: the same parts count, show, size, rate, span and render scale as the first, and as `show`; each
// part once; with `complete`, every part from 1 to N, else the parts from 1 on without a gap (a parallel
// export stopped early). Returns the indices of `paths` in the order of their parts. Each refusal names a
// file, or the part that is missing.
std::vector<std::size_t> orderParts(const std::vector<std::string>& paths,
                                    const std::vector<PartLabel>& labels, const std::string& show,
                                    bool complete);
