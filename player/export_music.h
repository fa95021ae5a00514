// The rules an export holds the show's music to beyond its being readable (ogg_reader.h, which refuses a
// chained file whose channels or rate change from one part to the next): one place for the export, which
// refuses music that breaks one before it draws anything, and for the asset check (asset_check.h), which
// reports each one, so that "complete" means every export of the show takes its music.
//
// - A video's sound encoder takes the music's channels and rate (video::soundRefusal): AAC in a .mp4 takes
//   rates up to 96 kHz and the layouts it knows (1 to 8 channels, and 16), FLAC in a .mkv 1 to 8 channels.
// - The music lasts until the pictures end: at --to or at the "scene" track's end code, whichever comes
//   first. The live player ends with "the music ended before the timeline did" on music that stops before
//   the end code, and a video would hold silence from there on. On a track without the end code the
//   pictures go on to its last key, and past it only as long as the music does.
//
// Pure functions of what they are given, but for the encoders asked (and closed again); nothing is read from
// disk and nothing is printed here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ogg_reader.h"
#include "track.h"

// Where the show's pictures end, by its "scene" track: at the first key that holds the end code; on a track
// without one, at its last key (past which they follow the music); 0 for a track without keys.
double showEndTime(const sync_track& sceneTrack);

// Where the pictures of an export that stops at `to` (none: at the show's end) end, on a show whose
// pictures end at `showEnd` (showEndTime).
double picturesEnd(std::optional<double> to, double showEnd);

// "MUSIC: the music ends at M s, before the pictures do at E s" when `music` (read from musicPath) ends
// before `end`; empty when it lasts until then.
std::string musicEndsEarly(const std::string& musicPath, const DecodedAudio& music, double end);

// "MUSIC: " + video::soundRefusal when a video at videoPath cannot take the music as its sound; empty when
// it can.
std::string videoSoundProblem(const std::string& musicPath, const DecodedAudio& music,
                              const std::string& videoPath);

// Every reason an export of the whole show could refuse the music for, one line each: a .mp4 video, a .mkv
// video, then the music ending before `showEnd`. Empty when every export takes it.
std::vector<std::string> exportMusicProblems(const std::string& musicPath, const DecodedAudio& music,
                                             double showEnd);
