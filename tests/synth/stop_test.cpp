// The synthesiser's work stopped part way, as the edit mode stops the music of a score saved again since:
// a token that never stops changes no byte of any step, a stop asked for ends every step with WorkStopped,
// during the work as well as before it, and a show's music stopped while it is made leaves no file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "effects.h"
#include "file_bytes.h"
#include "instrument_table.h"
#include "mastering.h"
#include "render_music.h"
#include "show_music.h"
#include "stop_request.h"
#include "temporary_folder.h"

namespace {

// A groove of `bars` bars on every sound the mix sends to the delay and the reverb.
NoteList groove(int bars) {
    const std::size_t kick = synth::instrumentNamed("kick"), hat = synth::instrumentNamed("closedhat"),
                      clap = synth::instrumentNamed("clap"), chords = synth::instrumentNamed("chords"),
                      pad = synth::instrumentNamed("pad"), lead = synth::instrumentNamed("lead");
    NoteList notes;
    // Each bar adds 16 notes: four kicks, four hats between them, a clap, a three-note chord,
    // three held pad notes and one lead note. The lead's pitch cycles through five values, so
    // neighbouring bars differ.
    for (int bar = 0; bar < bars; ++bar) {
        const double start = 4.0 * bar;
        for (int beat = 0; beat < 4; ++beat) {
            notes.push_back(NoteEvent{kick, start + beat});
            notes.push_back(NoteEvent{hat, start + beat + 0.5, 0.25, 60, 0.7f});
        }
        notes.push_back(NoteEvent{clap, start + 1.0});
        for (int offset : {0, 3, 7}) {
            notes.push_back(NoteEvent{chords, start + 1.5, 0.5, 57 + offset, 0.8f});
            notes.push_back(NoteEvent{pad, start, 4.0, 45 + offset, 0.6f});
        }
        notes.push_back(NoteEvent{lead, start + 2.0, 1.0, 69 + bar % 5, 0.8f});
    }
    return notes;
}

// Turns bars into the length in seconds that the renderer takes; two bars are 8 beats, 3.75 s at
// the show's tempo.
double seconds(int bars) {
    return 4.0 * bars * synth::secondsPerBeat;
}

// Puts the three figures into the same form as audio, so that one byte comparison serves every
// step.
std::vector<float> asFloats(const synth::Loudness& loudness) {
    return {float(loudness.integratedLufs), float(loudness.truePeakDb), float(loudness.samplePeakDb)};
}

std::vector<float> joined(const synth::StereoTrack& track) {
    return synth::interleaved(track);
}

// Each step of the music, its plain form beside its twin that takes a token.
struct Step {
    const char* name;
    // Both forms of a step must get the same input and settings, or the comparison of their bytes
    // would say nothing about the token.
    std::function<std::vector<float>()> plain;
    std::function<std::vector<float>(std::stop_token const&)> stoppable;
};

std::vector<Step> steps() {
    // Static, because the lambdas returned below use these after this function has ended. They are
    // made once, on the first call, and shared by the tests, so no step may change them.
    static const NoteList notes = groove(2);
    static const std::vector<float> mix = renderMusic(notes, seconds(2) + 0.5);
    static const synth::StereoTrack track = synth::deinterleaved(mix);
    // Four times the amplitude is about 12 dB more, which gives the limiter peaks to pull down. It
    // returns a copy, and the shared track keeps its level.
    const auto loud = [] {
        synth::StereoTrack louder = track;
        for (std::size_t frame = 0; frame < louder.frames(); ++frame) {
            louder.left[frame] *= 4.0f;
            louder.right[frame] *= 4.0f;
        }
        return louder;
    };
    return {
        {"renderMusic", [] { return renderMusic(notes, seconds(2) + 0.5); },
         [](std::stop_token const& stop) { return renderMusic(notes, seconds(2) + 0.5, {}, stop); }},
        {"masterTo", [] { return masterTo(mix, -14.0, -1.9); },
         [](std::stop_token const& stop) { return masterTo(mix, -14.0, -1.9, stop); }},
        {"measureLoudness", [] { return asFloats(synth::measureLoudness(mix)); },
         [](std::stop_token const& stop) { return asFloats(synth::measureLoudness(mix, stop)); }},
        {"echo", [] { return joined(synth::echo(track, {})); },
         [](std::stop_token const& stop) { return joined(synth::echo(track, {}, stop)); }},
        {"reverberate", [] { return joined(synth::reverberate(track, {})); },
         [](std::stop_token const& stop) { return joined(synth::reverberate(track, {}, stop)); }},
        {"centreLowEnd",
         [] {
             // This step works in place, so each run starts from a fresh copy; otherwise the
             // second form would process the output of the first.
             synth::StereoTrack copy = track;
             synth::centreLowEnd(copy, {});
             return joined(copy);
         },
         [](std::stop_token const& stop) {
             synth::StereoTrack copy = track;
             synth::centreLowEnd(copy, {}, stop);
             return joined(copy);
         }},
        {"limit",
         [loud] {
             synth::StereoTrack copy = loud();
             synth::limit(copy, {});
             return joined(copy);
         },
         [loud](std::stop_token const& stop) {
             synth::StereoTrack copy = loud();
             synth::limit(copy, {}, stop);
             return joined(copy);
         }},
    };
}

bool sameBytes(const std::vector<float>& a, const std::vector<float>& b) {
    // The sizes are compared first, so memcmp reads no further than either buffer. Comparing bytes
    // is stricter than comparing floats: it tells 0.0 from -0.0.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(StoppableMusic, ATokenThatNeverStopsChangesNoByteOfAnyStep) {
    std::stop_source live;  // could stop, never does
    for (const Step& step : steps()) {
        const std::vector<float> plain = step.plain();
        // Two empty results would count as equal, so an empty one is ruled out first.
        EXPECT_FALSE(plain.empty()) << step.name;
        EXPECT_TRUE(sameBytes(step.stoppable(live.get_token()), plain)) << step.name;
        // A default token has no source behind it and can never be stopped, a different case from
        // the live one above.
        EXPECT_TRUE(sameBytes(step.stoppable(std::stop_token()), plain)) << step.name;
    }
}

TEST(StoppableMusic, AStopAskedForBeforehandEndsEveryStep) {
    std::stop_source stopped;
    stopped.request_stop();
    for (const Step& step : steps()) {
        // The work is called on this thread and the exception has to come out of the call itself.
        EXPECT_THROW(step.stoppable(stopped.get_token()), bytes::WorkStopped) << step.name;
    }
}

// The figure printed is how long the work went on after the stop was asked for.
TEST(StoppableMusic, AStopAskedForDuringTheWorkEndsItPartWay) {
    using Clock = std::chrono::steady_clock;
    const NoteList notes = groove(32);  // a minute of music: seconds of work, not milliseconds
    // Eight bars are 15 s of music; joined eight times below they make two minutes to master,
    // without rendering that much.
    const std::vector<float> mix = renderMusic(groove(8), seconds(8));
    const std::vector<std::pair<const char*, std::function<void(std::stop_token const&)>>> works = {
        {"render", [&](std::stop_token const& stop) { renderMusic(notes, seconds(32), {}, stop); }},
        {"master", [&](std::stop_token const& stop) {
             std::vector<float> longer;
             for (int copy = 0; copy < 8; ++copy) {
                 longer.insert(longer.end(), mix.begin(), mix.end());
             }
             masterTo(std::move(longer), -14.0, -1.9, stop);
         }}};
    for (const auto& [name, work] : works) {
        std::stop_source source;
        // Written by the stopper thread and read here only after join, which orders the two, so it
        // needs no atomic.
        Clock::time_point asked;
        std::jthread stopper([&] {
            // The work must still be running after this wait: if it ended sooner nothing would be
            // thrown and the test would fail. That is why the pieces are long.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            asked = Clock::now();
            source.request_stop();
        });
        EXPECT_THROW(work(source.get_token()), bytes::WorkStopped) << name;
        // Taken before the join, so waiting for the other thread does not enter the printed
        // figure.
        const Clock::time_point ended = Clock::now();
        stopper.join();
        std::printf("%s stopped %.1f ms after the stop was asked for\n", name,
                    std::chrono::duration<double, std::milli>(ended - asked).count());
    }
}

TEST(StoppableMusic, AShowMusicStoppedWhileMadeLeavesTheFileThereAsItWas) {
    testsupport::TemporaryFolder folder("stoppable-music");
    const NoteList notes = groove(2);
    // Each file has a folder to itself, so the count at the end can expect exactly one entry
    // beside the twin's music.
    std::filesystem::create_directories(folder.path() / "plain");
    std::filesystem::create_directories(folder.path() / "twin");
    const std::string plain = folder.file("plain/music.ogg"), twin = folder.file("twin/music.ogg");
    writeShowMusic(notes, seconds(2), plain);
    std::stop_source live;
    writeShowMusic(notes, seconds(2), twin, live.get_token());
    EXPECT_TRUE(bytes::readFile(plain) == bytes::readFile(twin)) << "a live token changed the file";

    // Stopped at later and later moments of a longer piece: in the render, the mastering or the encoding.
    for (int ms : {20, 600, 1500}) {
        // Read anew in each round, since a round that finishes before its stop replaces the file.
        const std::vector<std::uint8_t> before = bytes::readFile(twin);
        std::stop_source source;
        std::jthread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            source.request_stop();
        });
        try {
            writeShowMusic(groove(16), seconds(16), twin, source.get_token());
            // How far the work gets depends on the machine, so finishing in time is reported and
            // not counted as a failure.
            std::printf("after %d ms the music was already written\n", ms);
        } catch (const bytes::WorkStopped&) {
            EXPECT_TRUE(bytes::readFile(twin) == before) << "stopped after " << ms << " ms";
        }
        // Joined before the round ends because the thread refers to this round's source and delay.
        stopper.join();
        int files = 0;
        // Counts the entries after either outcome, so a partly written file under another name
        // would show.
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder.path() / "twin")) {
            ++files;
        }
        EXPECT_EQ(files, 1) << "a file left beside the music after " << ms << " ms";
    }
}

}  // namespace
