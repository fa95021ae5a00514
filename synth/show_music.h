// The show's music as the build makes it and the edit mode remakes it after a saved score: the notes
// rendered (render_music.h), mastered to -14 LUFS under a -2.6 dBTP ceiling (the Vorbis encoder adds up to
// about 1.4 dB of peaks to the bright hats, each side with its own noise, so the file stays at or below -1
// dBTP) and encoded as Ogg Vorbis at quality 6.
//
// One call does the whole job, deterministically (the same notes, the same bytes), and writes the file
// whole or not at all (audio/ogg_writer.h). It works a block at a time, so its memory does not grow with
// the music's length: the notes are rendered once to measure the mix, once for each pass of the mastering
// and once more as the encoder pulls the mastered blocks. Failures throw: std::invalid_argument for notes the
// synthesiser cannot play, std::runtime_error for a file that cannot be written. The twin with a
// std::stop_token can be stopped part way through rendering, mastering and encoding alike: it then throws
// bytes::WorkStopped (stop_request.h) and writes no file; with a token that never stops it writes the same
// bytes.
#pragma once

#include <stop_token>
#include <string>

#include "mastering.h"
#include "note_events.h"

// The mastering's loudness target (LUFS, integrated) and true-peak ceiling (dBTP) before encoding.
inline constexpr double showMusicLufs = -14.0;
inline constexpr double showMusicCeilingDb = -2.6;

// Music left playing after the end code: a second, so the player's last frames come before the music stops,
// without a silence the viewer waits through.
inline constexpr double showMusicTailSeconds = 1.0;

// Writes `seconds` of the notes' music to `path` and returns the mix's loudness as measured before encoding.
synth::Loudness writeShowMusic(const NoteList& notes, double seconds, const std::string& path);
synth::Loudness writeShowMusic(const NoteList& notes, double seconds, const std::string& path,
                               std::stop_token const& stop);
