// Music of a given layout and length in the place of a ShowFolder's (show_folder.h), written by the
// project's own Ogg writer: for the rules the export and the asset check hold the music to.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ogg_writer.h"

// One part of the music: `seconds` of a quiet sine on `channels` channels at `sampleRate`.
struct MusicPart {
    double seconds = 1.0;
    int sampleRate = 44100;
    int channels = 2;
};

// Writes the parts one after another (a chained Ogg when there are several) as the show's music,
// assets/house99.ogg under `show`, in the place of the link to the fixture's.
inline void writeShowMusic(const std::filesystem::path& show, const std::vector<MusicPart>& parts) {
    const std::filesystem::path music = show / "assets" / "house99.ogg";
    std::filesystem::remove(music);
    std::string joined;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        OggSettings settings;
        settings.sampleRate = parts[part].sampleRate;
        settings.channels = parts[part].channels;
        // Each part a file of its own name, so that each has a serial number of its own.
        const std::filesystem::path file = show / ("part" + std::to_string(part) + ".ogg");
        writeOggVorbis(file.string(), parts[part].seconds, settings);
        std::ifstream in(file, std::ios::binary);
        joined.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::filesystem::remove(file);
    }
    std::ofstream(music, std::ios::binary) << joined;
}
