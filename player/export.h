// The player's second way to run: the same scenes and "scene" track as the show, driven by a frame counter
// instead of the music. Frame i shows the show at from + i / fps seconds exactly (the scene code and every
// track read at that time's row), drawn off screen at the asked size (no window, no display server: an
// orvo::OffscreenContext) and written as a video file with the music, as numbered PNG files or as one
// picture (export_settings.h). The live show (main's play) is untouched by any of it.
//
// Frames run from `from` until the "scene" track's end code or `to`, whichever comes first; a track that
// never gives the end code stops at the end of the music. Drawing, read-back and writing overlap: each frame
// is read back double-buffered (capture::FrameCapture's stream) while the next one draws, and a thread of
// its own encodes and writes a video's pictures, fed through a short queue; PNG frames are encoded by as many
// threads as there are cores (at most 16) and put in place in frame order, so the frames in the folder are
// always the first ones, each whole.
//
// A video with settings.jobs above 1 is drawn by that many worker processes at once (export_workers.h), each
// a contiguous part of the frames (export_parts.h) into a file of pictures only, in a folder of the
// export's own beside the video named as its temporary file is, with its share of llvmpipe's threads and
// of the encoder's; the parent then joins the parts in order without encoding them again and encodes the
// music once for the whole (video::JoinedVideoFile), and removes them. These are the two steps that
// settings.part (--part K/N: one part into settings.path) and settings.joinedParts (--join: the parts'
// files, checked to be exactly the parts of one export of this show, into settings.path) run alone. The
// progress is the frames of all the workers together; a stop keeps the parts from the first on up to the
// first frame not done, so the file stays in time with its sound. Whoever of them is killed, even with
// SIGKILL, nothing is left beside the video but what the killed process itself held.
//
// Call order: runExport once, from main, with no orvo::Display in existence (the offscreen context owns
// SDL video meanwhile) and no thread but main's (the workers are forked). It prints the sync device's two
// lines and the models' summaries on standard output, as the show does, and the progress and a summary line
// on standard error (export_progress.h).
//
// Results and errors: returns 0 when every frame was written; 1 when SIGINT or SIGTERM stopped it (the
// frames done are then a complete file, a video playable as far as it goes, and a line on standard error
// says so). Everything else throws before the file's name exists: "cannot write PATH: " + the system's
// reason (a name longer than its folder takes among them, before anything is drawn), "--from S is at or past
// the end of the show (E s)", a join's refusals (export_parts.h, and "PATH holds N frames; part K/N of F has
// M"), a video's music that its sound encoder cannot take or that ends before the pictures do
// (export_music.h, before anything is drawn), and what the assets, the GL and the encoder throw (in a worker
// too: its message is thrown here once every worker has ended); a video's temporary file and its parts are
// removed then. A frame that cannot be written ends --frames with its "cannot write" line, the frames before
// it in place and none after it.
#pragma once

#include "export_settings.h"

int runExport(const ExportSettings& settings);

// The benchmark's two rates, in frames a second, for the same frames at the same size in one run: drawn
// into an off-screen window only (as the show draws them, waiting for each one to finish), and exported as
// runExport does into settings.path (a video file, which is left there).
struct ExportRates {
    long long frames = 0;
    double renderOnly = 0.0;
    double captured = 0.0;
};
ExportRates measureExport(const ExportSettings& settings, long long frames);
