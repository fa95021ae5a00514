// The content generator: writes the show's whole `assets/` folder from the show's sources: the models of
// show_models.h and the pictures of show_images.h (the scenes' makers), the choreography compiled from the
// arrangement, and the music: the score compiled on the same arrangement, synthesised (render_music.h),
// mastered to -14 LUFS with a -1 dBTP ceiling and encoded as Ogg Vorbis at quality 6, or an Ogg file made
// elsewhere, copied as it is. The files are named as show_layout.h says; an arrangement that names its music
// file ("music FILE.ogg") gets it under that name, with the manifest that tells the player so.
//
// Everything is written into a fresh folder beside the target ("<outDir>.partial") and renamed into place
// only when complete, so a failure (a bad choreography line, a disk error) leaves the previous folder as it
// was. The build never overwrites what it did not write: the folder's stamp (showAssetsStamp) lists the
// files it wrote with their hashes, and when the folder holds any other file, or one of its own changed
// since, the build leaves those where they are, says so on `progress`, returns their names (sorted) and
// replaces only its own files, one by one; a stamp line that names anything but a plain file name of the
// folder (a path, "..") is no file of the build's and is ignored. OUTDIR is taken as the folder it names: a
// trailing slash or a symbolic link to a folder changes nothing of what is replaced, and an OUTDIR that is
// an existing file is refused before anything is made. Files are made in parallel; the bytes do not depend on
// the number of threads. One line of progress per group of files goes to `progress` (when set). Errors throw:
// TimelineError "FILE:LINE: message" for the arrangement, the choreography and the score (all checked before
// anything is written), std::invalid_argument for settings with no music or two, std::runtime_error for
// files that cannot be read or written.
//
// The content build makes the same folder, to the byte, step by step through a cache, so that a change
// remakes only the files it concerns (show_assembly.h, content/CMakeLists.txt); both ways write through the
// same units (show_folder.h, show_tracks.h, show_music_files.h, writeShowModel and makeShowImage).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "show_folder.h"
#include "show_layout.h"
#include "show_music.h"

struct ShowSettings {
    // The arrangement file; the choreography files it names are read from its folder.
    std::filesystem::path arrangement;
    // The music: a score to synthesise, or an Ogg Vorbis file to copy (a song made elsewhere, or the tests'
    // stand-in beat); exactly one of the two. The tail below applies to a score only.
    std::filesystem::path score;
    std::filesystem::path music;
    // Music left playing after the end code (show_music.h).
    double musicTailSeconds = showMusicTailSeconds;
    // Worker threads; 0 takes the machine's cores.
    unsigned threads = 0;
    // Progress lines, or null for none.
    std::FILE* progress = stderr;
};

std::vector<std::string> writeShowAssets(const std::filesystem::path& outDir, const ShowSettings& settings);
