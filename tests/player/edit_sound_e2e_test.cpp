// The edit mode's sound to the sample, heard through SDL's disk driver, which writes every frame the player
// gave the device: the built player on a private Xvfb desktop, driven by xdotool, playing a music of the
// test's own whose every stretch is found again in the recording. The music is a chirp (its pitch rising
// all the way, so no stretch of it repeats), decoded by the test as the player decodes it, so a recorded
// frame is matched to its frame of the music exactly. The recording then shows the loop going from its
// section's last sample straight to its first, and music remade from a saved score going on at the very
// sample the old one had reached.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arrangement_text.h"
#include "music_samples.h"
#include "ogg_writer.h"
#include "process.h"
#include "score_text.h"
#include "show_clock.h"
#include "show_folder.h"
#include "show_music.h"
#include "temporary_folder.h"
#include "x_session.h"

namespace {

using testsupport::Process;
using testsupport::TemporaryFolder;
using testsupport::XSession;

const std::string player = std::string(QUILLFEN_BINARY_DIR) + "/quillfen";

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::size_t count(const std::string& text, const std::regex& line) {
    return std::size_t(
        std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()));
}

// A sine rising from 200 Hz by 150 Hz a second, at a level well above Vorbis's noise.
float chirp(double seconds, int channel) {
    const double phase = 2.0 * M_PI * (200.0 * seconds + 75.0 * seconds * seconds);
    return float((channel == 0 ? 0.4 : 0.3) * std::sin(phase + 0.3 * channel + 0.5));
}

// A stretch of the recording that is one music's frames one after another: music -1 is silence, -2
// matches nothing.
struct Piece {
    int music = -2;
    std::int64_t at = 0;    // the recording's first frame of it
    std::int64_t from = 0;  // the music's first frame of it
    std::int64_t frames = 0;
};

std::string describe(const std::vector<Piece>& pieces) {
    std::ostringstream text;
    for (const Piece& piece : pieces) {
        text << "\n  at " << piece.at << ", " << piece.frames << " frames of ";
        if (piece.music == -1) {
            text << "silence";
        } else if (piece.music == -2) {
            text << "nothing known";
        } else {
            text << "music " << piece.music << " from frame " << piece.from;
        }
    }
    return text.str();
}

// The recording cut into pieces of the musics: each piece goes on as long as the recording follows one
// music frame by frame. A new piece is looked for first where each music would go on from the last piece,
// then anywhere, by a window of frames that must match exactly.
std::vector<Piece> trace(const std::vector<std::int16_t>& recording,
                         const std::vector<MusicSamples>& musics) {
    constexpr std::int64_t window = 64;
    const auto frames = std::int64_t(recording.size() / 2);
    const auto same = [&](std::int64_t at, int music, std::int64_t frame) {
        const MusicSamples& samples = musics[std::size_t(music)];
        return frame >= 0 && frame < samples.frames() &&
               std::memcmp(&recording[std::size_t(2 * at)], &samples.interleaved[std::size_t(2 * frame)],
                           4) == 0;
    };
    const auto matches = [&](std::int64_t at, int music, std::int64_t frame) {
        for (std::int64_t offset = 0; offset < window && at + offset < frames; ++offset) {
            if (!same(at + offset, music, frame + offset)) {
                return false;
            }
        }
        return true;
    };
    std::vector<Piece> pieces;
    const auto add = [&](int music, std::int64_t at, std::int64_t from) {
        if (!pieces.empty() && pieces.back().music == music && music < 0) {
            ++pieces.back().frames;
        } else {
            pieces.push_back({music, at, from, 1});
        }
    };
    std::int64_t at = 0;
    while (at < frames) {
        if (recording[std::size_t(2 * at)] == 0 && recording[std::size_t(2 * at + 1)] == 0) {
            add(-1, at++, 0);
            continue;
        }
        Piece found;
        if (!pieces.empty() && pieces.back().music >= 0) {
            const Piece& last = pieces.back();
            for (int music = 0; music < int(musics.size()) && found.music < 0; ++music) {
                if (matches(at, music, last.from + last.frames)) {
                    found = {music, at, last.from + last.frames, 0};
                }
            }
        }
        for (int music = 0; music < int(musics.size()) && found.music < 0; ++music) {
            for (std::int64_t frame = 0; frame < musics[std::size_t(music)].frames(); ++frame) {
                if (matches(at, music, frame)) {
                    found = {music, at, frame, 0};
                    break;
                }
            }
        }
        if (found.music < 0) {
            // Skipped a window at a time: nothing here is any music's, and the test fails on it anyway.
            for (std::int64_t offset = 0; offset < window && at < frames; ++offset) {
                add(-2, at++, 0);
            }
            continue;
        }
        while (at + found.frames < frames &&
               same(at + found.frames, found.music, found.from + found.frames)) {
            ++found.frames;
        }
        at += found.frames;
        pieces.push_back(found);
    }
    return pieces;
}

class EditSound : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(source.path() / "choreography");
        std::ofstream(source.file("choreography/room.timeline")) << "track camera_pos_z\n0:0:0 4 step\n";
    }

    // The show's music is the chirp, `seconds` long, in place of the fixture's.
    void useChirp(double seconds) {
        const std::filesystem::path music = std::filesystem::path(folder.string()) / "assets" / "house99.ogg";
        std::filesystem::remove(music);
        OggSettings settings;
        settings.quality = 0.4f;
        settings.signal = chirp;
        writeOggVorbis(music.string(), seconds, settings);
        musics.push_back(readMusicSamples(music.string()));
    }

    void writeArrangement(const std::string& text) {
        arrangementText = text;
        std::ofstream(source.file("choreography/arrangement.txt")) << text;
    }

    void start(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), player);
        process = std::make_unique<Process>(
            arguments, session.environment({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording}),
            folder.string());
        window = session.findWindow("quillfen", 60000);
        ASSERT_NE(window, 0ul) << session.describeWindows("quillfen") << process->standardError();
    }

    // Waits until standard output holds `count` lines that match `pattern`.
    void waitForLine(const std::string& pattern, std::size_t lines = 1, int timeoutMs = 60000) {
        const std::regex line(pattern);
        for (int waited = 0; waited < timeoutMs && process->running(); waited += 20) {
            if (count(process->standardOutput(), line) >= lines) {
                return;
            }
            pause(20);
        }
        FAIL() << "no line like " << pattern << "\nstdout: " << process->standardOutput()
               << "\nstderr: " << process->standardError();
    }

    void key(const std::string& name) {
        session.run("xdotool windowfocus --sync " + std::to_string(window) + " key " + name);
    }

    void quit() {
        key("Escape");
        ASSERT_EQ(process->wait(10000), 1) << process->standardError();
    }

    // What the player gave the device, traced through the musics; once it has quit.
    std::vector<Piece> heard() const {
        std::ifstream in(recording, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return trace(samples, musics);
    }

    // The music frame a show position lands on, as the player rounds it.
    static std::int64_t frameOfRow(int row) { return nearestFrame(showclock::rowToTime(row)); }

    ShowFolder folder{"edit-sound"};
    TemporaryFolder source{"edit-sound-source"};
    TemporaryFolder recordings{"edit-sound-recording"};
    const std::string recording = recordings.file("played.raw");
    XSession session{640, 360};
    std::unique_ptr<Process> process;
    unsigned long window = 0;
    std::string arrangementText;
    std::vector<MusicSamples> musics;  // 0: the chirp; 1: the music remade, where there is one
};

// The groove (bars 1 and 2) looped: each time its last sample is followed by its first, and each wrap is one
// line on standard output. The loop is set while paused, so that no key has to beat the music to the end.
TEST_F(EditSound, TheLoopGoesFromTheSectionsLastSampleStraightToItsFirst) {
    writeArrangement("intro 1 4 room.timeline\ngroove 2 5 -\nend 1 6 -\n");
    useChirp(8.5);
    start({"--edit", "--window", "320x180", "--from", "1:0", "--source", source.path().string()});
    waitForLine("edit: groove 1:0:0 ");
    key("space");
    waitForLine("edit: groove [0-9:]+ [0-9.]+ s paused\n");
    key("l");
    waitForLine("edit: groove [0-9:]+ [0-9.]+ s paused looping\n");
    key("space");
    waitForLine("edit: groove [0-9:]+ [0-9.]+ s playing looping\n");
    waitForLine("edit: looped groove from 1:0:0\n", 2, 20000);
    quit();
    EXPECT_EQ(count(process->standardOutput(), std::regex("edit: looped ")), 2u) << process->standardOutput();

    const std::int64_t first = frameOfRow(showclock::rowsPerBar), end = frameOfRow(3 * showclock::rowsPerBar);
    const std::vector<Piece> pieces = heard();
    // The music as played, a pause (silence, then the frame after) joined up: what is left are the jumps.
    struct Played {
        std::int64_t from, frames, startsAt, endsAt;
    };
    std::vector<Played> music;
    for (const Piece& piece : pieces) {
        EXPECT_NE(piece.music, -2) << "a stretch of no music" << describe(pieces);
        if (piece.music < 0) {
            continue;
        }
        if (!music.empty() && music.back().from + music.back().frames == piece.from) {
            music.back().frames += piece.frames;
            music.back().endsAt = piece.at + piece.frames;
        } else {
            music.push_back({piece.from, piece.frames, piece.at, piece.at + piece.frames});
        }
    }
    // The music may start from 0 as the scenes are built, and goes to --from once the edit mode starts.
    std::size_t at = !music.empty() && music.front().from == 0 ? 1 : 0;
    ASSERT_EQ(music.size(), at + 3) << describe(pieces);
    EXPECT_EQ(music[at].from, first) << describe(pieces);
    for (; at + 1 < music.size(); ++at) {
        const Played& before = music[at];
        const Played& after = music[at + 1];
        EXPECT_EQ(before.from + before.frames, end)
            << "the music before a wrap ends elsewhere" << describe(pieces);
        EXPECT_EQ(after.from, first) << "the music after a wrap starts elsewhere" << describe(pieces);
        EXPECT_EQ(after.startsAt, before.endsAt) << "a gap at the wrap" << describe(pieces);
    }
}

// A score saved while the music plays: the music made from it comes in at the sample after the last one
// heard of the old, on the same clock.
TEST_F(EditSound, MusicRemadeFromASavedScoreGoesOnAtTheSampleTheOldOneReached) {
    // Long enough that the old music is still playing when the remake comes, however loaded the machine
    // making it is.
    writeArrangement("intro 4 4 room.timeline\nend 18 5 -\n");
    useChirp(42.0);
    std::filesystem::create_directories(source.path() / "music");
    const std::string score = source.file("music/house99.score");
    std::ofstream(score) << "pattern k kick 1\n  x... x... x... x...\nsection intro\n  k\n";
    const std::string saved =
        "pattern k kick 1\n  x... x... x... x...\n"
        "pattern h closedhat 1\n  x.x. x.x. x.x. x.x.\n"
        "section intro\n  k\n  h\nsection end\n  h\n";
    // The music the player will make of it, made here the same way.
    {
        const Arrangement arrangement = parseArrangement(arrangementText, "arrangement.txt");
        const std::string made = recordings.file("remade.ogg");
        writeShowMusic(compileScore(parseScore(saved, "house99.score"), arrangement),
                       showclock::rowToTime(arrangement.endRow) + showMusicTailSeconds, made);
        musics.push_back(readMusicSamples(made));
    }

    start({"--edit", "--window", "320x180", "--from", "0:2", "--source", source.path().string()});
    waitForLine("edit: intro 0:2:0 ");
    pause(300);
    std::ofstream(source.file("music/.house99.score.new")) << saved;
    std::filesystem::rename(source.file("music/.house99.score.new"), score);
    waitForLine("edit: music remade in [0-9.]+ s");
    pause(1500);
    quit();

    const std::vector<Piece> pieces = heard();
    std::vector<Piece> music;
    for (const Piece& piece : pieces) {
        EXPECT_NE(piece.music, -2) << "a stretch of no music" << describe(pieces);
        if (piece.music >= 0) {
            music.push_back(piece);
        }
    }
    ASSERT_GE(music.size(), 2u) << describe(pieces);
    const Piece& old = music[music.size() - 2];
    const Piece& remade = music.back();
    EXPECT_EQ(old.music, 0) << describe(pieces);
    EXPECT_EQ(remade.music, 1) << describe(pieces);
    EXPECT_EQ(old.from, nearestFrame(showclock::rowToTime(2 * showclock::rowsPerBeat))) << describe(pieces);
    EXPECT_EQ(remade.from, old.from + old.frames)
        << "the new music did not go on from the sample reached" << describe(pieces);
    EXPECT_EQ(remade.at, old.at + old.frames) << "a gap at the swap" << describe(pieces);
    EXPECT_GT(remade.frames, 44100) << describe(pieces);
}

}  // namespace
