// The show's music as every build writes it into a folder: under the name the arrangement's music line
// gives it (show_layout.h's default when it gives none), with the manifest that names it when the name is
// not the default, and made either from the score's notes (synthesised for the show's length and a tail,
// writeShowMusic of show_music.h) or copied from a finished Ogg file as it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "arrangement_text.h"
#include "note_events.h"

struct MusicSource {
    // The score's notes, compiled on the arrangement; or, without them, the Ogg file to copy.
    std::optional<NoteList> notes;
    std::filesystem::path copied;
    // Music left playing after the end code (show_music.h), for notes only.
    double tailSeconds = 0.0;
};

// Writes the music and the manifest into `folder` and returns the line of progress that says what they are:
// "house99.ogg, 143 s, -14.0 LUFS, true peak -1.9 dBTP", or "house99.ogg, copied from FILE". Throws what
// writeShowMusic and the file writer throw.
std::string writeMusicFiles(const std::filesystem::path& folder, const Arrangement& arrangement,
                            const MusicSource& source);
