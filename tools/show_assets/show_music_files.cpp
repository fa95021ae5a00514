/*
 * Puts the show's music into a folder and returns a line describing it. The arrangement's music
 * name decides the file's name and whether a manifest goes beside it, while the source's notes
 * decide between synthesis and copying.
 */
#include "show_music_files.h"

#include <cstdio>

#include "file_bytes.h"
#include "show_clock.h"
#include "show_layout.h"
#include "show_music.h"

namespace fs = std::filesystem;

std::string writeMusicFiles(const fs::path& folder, const Arrangement& arrangement,
                            const MusicSource& source) {
    const std::string musicFile =
        arrangement.music.empty() ? std::string(defaultMusicFileName) : arrangement.music;
    if (!arrangement.music.empty()) {
        const std::string manifest = showManifestText(arrangement.music);
        bytes::writeFile((folder / std::string(manifestFileName)).string(),
                         {reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()});
    }
    // The Ogg stream's serial number comes from the file's name (audio/ogg_writer.h), so the music is made
    // under its own name in the show, never under another and renamed.
    const fs::path path = folder / musicFile;
    // Tests whether notes were given, not whether there are any: an empty list is still
    // synthesised.
    if (!source.notes) {
        bytes::writeFile(path.string(), bytes::readFile(source.copied.string()));
        return musicFile + ", copied from " + source.copied.string();
    }
    const double seconds = showclock::rowToTime(arrangement.endRow) + source.tailSeconds;
    const synth::Loudness measured = writeShowMusic(*source.notes, seconds, path.string());
    char loudness[128];
    std::snprintf(loudness, sizeof loudness, "%.1f LUFS, true peak %.1f dBTP", measured.integratedLufs,
                  measured.truePeakDb);
    // The cast drops the fraction: an end at 140.5 s with a 3 s tail makes 143.5 s of music, shown
    // as 143 s.
    return musicFile + ", " + std::to_string(static_cast<int>(seconds)) + " s, " + loudness;
}
