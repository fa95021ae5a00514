// scoretool: compiles a score with its arrangement and prints the note events, for authors checking what
// they wrote, or meters the music it makes (or a finished Ogg file), section by section and bar by bar.
#include <charconv>
#include <cstdio>
#include <string>

#include "arrangement_text.h"
#include "cli.h"
#include "file_bytes.h"
#include "instrument_table.h"
#include "mastering.h"
#include "music_meter.h"
#include "ogg_reader.h"
#include "render_music.h"
#include "score_text.h"
#include "show_clock.h"
#include "show_music.h"

namespace {

const char* const notesHelp =
    "Beats count from the start of the piece, 4 a bar; lengths are in beats, pitches MIDI note numbers.\n"
    "Errors name the file and line: FILE:LINE: message; nothing is printed then. Limits: a show of at most\n"
    "3840 bars (two hours), a piece of at most a million notes. The show's own score and arrangement show\n"
    "the text form: installed in /usr/share/doc/quillfen/examples/ (house99.score, arrangement.txt), and in "
    "a\n"
    "checkout content/music/ and content/choreography/, beside synth/score_text.h, which describes it.";

// The shortest text that reads back to the same number.
template <typename Number>
std::string shortest(Number value) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars writes
    // no terminating null, so the string must be cut at written.ptr.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// The arrangement is parsed first because compileScore lays the score on its sections. Both texts
// are read under a size limit, and their paths go to the parsers as well as to the reader.
void notes(const std::string& scorePath, const std::string& arrangementPath) {
    const Arrangement arrangement =
        parseArrangement(bytes::readText(arrangementPath, bytes::arrangementLimit), arrangementPath);
    const NoteList notes =
        compileScore(parseScore(bytes::readText(scorePath, bytes::scoreLimit), scorePath), arrangement);
    // The listing is gathered whole and printed once, so an exception on the way leaves stdout
    // empty.
    std::string listing;
    for (const NoteEvent& note : notes) {
        listing += shortest(note.beat) + " " + std::string(synth::instruments[note.instrument].name) + " " +
                   std::to_string(note.pitch) + " " + shortest(note.length) + " " + shortest(note.velocity) +
                   "\n";
    }
    std::fputs(listing.c_str(), stdout);
}

const char* const meterHelp =
    "meter prints, for each section, the loudest and quietest short-term loudness (LUFS, 3 s windows inside\n"
    "the section), the interchannel correlation (overall and 200 Hz-5 kHz), the side against the mid (dB:\n"
    "overall, 200 Hz-5 kHz, below 150 Hz), the air (8-20 kHz against the whole, dB) and the air's floor\n"
    "(its tenth percentile over 5.8 ms against the whole's mean, dB); sections longer than eight bars also\n"
    "by eight-bar phrase. With --bars, each bar's short-term loudness at its end and its air and floor.\n"
    "The score's music is rendered and mastered as the show's is.";

// Returns the interleaved samples to meter. A given Ogg file wins: it is decoded as it is, and the
// score is neither opened nor mastered. Otherwise the score is compiled, rendered and mastered to
// the show's loudness and ceiling, so its figures can be compared with those of the show's music.
std::vector<float> musicOf(const std::string& scorePath, const std::string& oggPath,
                           const Arrangement& arrangement) {
    if (!oggPath.empty()) {
        return readOggVorbis(oggPath).interleaved;
    }
    const NoteList notes =
        compileScore(parseScore(bytes::readText(scorePath, bytes::scoreLimit), scorePath), arrangement);
    // The render runs past the arrangement's end row by the tail, so the whole-piece figures
    // include sound that no section's span covers.
    const double seconds = showclock::rowToTime(arrangement.endRow) + showMusicTailSeconds;
    return masterTo(renderMusic(notes, seconds), showMusicLufs, showMusicCeilingDb);
}

// Works in three passes over the same samples: the whole piece, then the sections with their
// phrases, then, when bars is set, the single bars.
void meter(const std::string& scorePath, const std::string& oggPath, const std::string& arrangementPath,
           bool bars) {
    const Arrangement arrangement =
        parseArrangement(bytes::readText(arrangementPath, bytes::arrangementLimit), arrangementPath);
    const std::vector<float> music = musicOf(scorePath, oggPath, arrangement);
    const synth::Loudness loudness = synth::measureLoudness(music);
    std::printf("whole: %.2f LUFS integrated, true peak %.2f dBTP\n", loudness.integratedLufs,
                loudness.truePeakDb);
    // Each section, and each eight-bar phrase of a longer one: a build and its drop are one section.
    std::vector<synth::MeterSpan> spans;
    // Runs parallel to spans: names[i] labels spans[i] and figures[i], so the two lists must grow
    // together and in the same order.
    std::vector<std::string> names;
    for (const ArrangementSection& section : arrangement.sections) {
        // Turns a bar counted from the section's start into seconds of the whole piece. Passing
        // section.bars gives the section's end.
        const auto barSeconds = [&](int bar) {
            return showclock::rowToTime(section.firstRow + bar * rowsPerBar);
        };
        spans.push_back({barSeconds(0), barSeconds(section.bars)});
        names.push_back(section.name);
        // A section of 20 bars adds the phrases 1-8, 9-16 and 17-20, the last one shortened by the
        // min. One of 8 bars or fewer adds none, since its only phrase would repeat the section's
        // own line.
        for (int bar = 0; section.bars > 8 && bar < section.bars; bar += 8) {
            spans.push_back({barSeconds(bar), barSeconds(std::min(bar + 8, section.bars))});
            names.push_back("  bars " + std::to_string(bar + 1) + "-" +
                            std::to_string(std::min(bar + 8, section.bars)));
        }
    }
    const std::vector<synth::SpanFigures> figures = synth::measureSpans(music, spans);
    // The column widths must stay equal to those of the row format below. "body" heads two
    // columns: the first belongs to the correlation, the second to the side against the mid.
    std::printf("%-17s %9s %9s %6s %6s %7s %7s %7s %7s %7s\n", "", "ST peak", "ST low", "corr", "body", "S/M",
                "body", "low", "air", "floor");
    for (std::size_t index = 0; index < spans.size(); ++index) {
        const synth::SpanFigures& f = figures[index];
        std::printf("%-17s %9.2f %9.2f %6.3f %6.3f %7.1f %7.1f %7.1f %7.1f %7.1f\n", names[index].c_str(),
                    f.shortTermPeakLufs, f.shortTermLowLufs, f.correlation, f.bodyCorrelation,
                    f.sideUnderMidDb, f.bodySideUnderMidDb, f.lowSideUnderMidDb, f.airDb, f.airFloorDb);
    }
    if (!bars) {
        return;
    }
    // Two spans for each bar, because the figures need different stretches: the loudness window
    // lasts 3 s however short the bar is, while air and floor are taken from the bar alone.
    std::vector<synth::MeterSpan> windows, barSpans;
    // The integer division leaves out a last bar that the end row cuts short.
    const int barCount = arrangement.endRow / rowsPerBar;
    for (int bar = 0; bar < barCount; ++bar) {
        // A bar ends where the next one starts, so bar 0 runs from row 0 to row rowsPerBar.
        const double end = showclock::rowToTime((bar + 1) * rowsPerBar);
        // The loudness is read every 0.1 s: the last reading at or before the bar's end.
        windows.push_back({end - 3.1, end});
        barSpans.push_back({showclock::rowToTime(bar * rowsPerBar), end});
    }
    const std::vector<synth::SpanFigures> loudest = synth::measureSpans(music, windows);
    const std::vector<synth::SpanFigures> each = synth::measureSpans(music, barSpans);
    // Both results hold one entry per bar in the same order, so one index serves them. Bars are
    // printed from 1, as in the phrase names.
    for (int bar = 0; bar < barCount; ++bar) {
        std::printf("bar %3d: %7.2f LUFS short-term at its end, air %6.1f dB, floor %6.1f dB\n", bar + 1,
                    loudest[std::size_t(bar)].shortTermPeakLufs, each[std::size_t(bar)].airDb,
                    each[std::size_t(bar)].airFloorDb);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("", "scoretool");
    // CLI11 hands this footer down to subcommands added later, so notes shows it in its help,
    // while meter replaces it with its own.
    app.footer(notesHelp);
    app.require_subcommand(1);
    // Both subcommands fill these variables. Exactly one subcommand is accepted per run, so they
    // never compete for them, and scorePath stays empty when meter is given no --score.
    std::string scorePath;
    std::string arrangementPath;
    CLI::App* notesCommand = app.add_subcommand(
        "notes",
        "print the notes of SCORE laid on ARRANGEMENT's sections, one a line: BEAT INSTRUMENT PITCH LENGTH "
        "VELOCITY");
    notesCommand->add_option("SCORE", scorePath)->required();
    notesCommand->add_option("ARRANGEMENT", arrangementPath)->required();
    notesCommand->callback([&] { notes(scorePath, arrangementPath); });
    std::string oggPath;
    bool bars = false;
    CLI::App* meterCommand = app.add_subcommand(
        "meter", "meter the music of SCORE laid on ARRANGEMENT's sections (or of --music FILE.ogg)");
    meterCommand->footer(meterHelp);
    CLI::Option* scoreOption =
        meterCommand->add_option("--score", scorePath, "The score to render")->type_name("SCORE");
    meterCommand->add_option("--music", oggPath, "A finished Ogg Vorbis file to meter instead")
        ->type_name("FILE.ogg")
        ->excludes(scoreOption);
    meterCommand->add_flag("--bars", bars, "Also print each bar's short-term loudness and air");
    meterCommand->add_option("ARRANGEMENT", arrangementPath)->required();
    meterCommand->callback([&] {
        // The excludes rule above only rejects both options together. This catches neither being
        // given, and an empty path counts as not given. Throwing CLI11's own error type reports it
        // as a mistake in the arguments, before any file is read.
        if (scorePath.empty() && oggPath.empty()) {
            throw CLI::RequiredError("--score or --music");
        }
        meter(scorePath, oggPath, arrangementPath, bars);
    });
    return cli::runTool(app, argc, argv);
}
