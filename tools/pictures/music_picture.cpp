// musicpicture: the show's music as a picture: the waveform over the whole piece, its spectrogram (30 Hz to
// 16 kHz on a logarithmic axis, 2048-sample Hann windows, brighter where louder), and the sections of the
// arrangement marked and named above both, so a reader sees the structure without playing it.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrangement_text.h"
#include "cli.h"
#include "file_bytes.h"
#include "fourier.h"
#include "ogg_reader.h"
#include "plot_canvas.h"
#include "png_file.h"
#include "show_clock.h"

namespace {

constexpr int width = 1600;
constexpr int labelHeight = 40;
constexpr int waveHeight = 160;
constexpr int spectrumHeight = 260;
constexpr std::size_t window = 2048;

// The music mixed to mono, at its own rate.
struct MonoMusic {
    std::vector<float> samples;
    double sampleRate = 0.0;
};

MonoMusic readMono(const std::string& path) {
    const DecodedAudio audio = readOggVorbis(path);
    if (audio.frames() == 0) {
        throw std::runtime_error(path + ": no samples to draw");
    }
    if (audio.holes > 0) {
        // Not fatal: the reader kept the rest on time, and the picture shows where the sound is missing.
        std::fprintf(stderr, "musicpicture: %s: %d damaged part%s of the data, drawn as silence\n",
                     path.c_str(), audio.holes, audio.holes == 1 ? "" : "s");
    }
    MonoMusic mono{std::vector<float>(audio.frames(), 0.0f), double(audio.sampleRate)};
    for (std::size_t i = 0; i < audio.interleaved.size(); ++i) {
        mono.samples[i / std::size_t(audio.channels)] += audio.interleaved[i] / float(audio.channels);
    }
    return mono;
}

PlotColour heat(float level) {
    level = std::clamp(level, 0.0f, 1.0f);
    const auto mix = [](float a, float b, float t) { return std::uint8_t(a + (b - a) * t); };
    if (level < 0.5f) {
        const float t = level * 2.0f;
        return {mix(18, 255, t), mix(20, 94, t), mix(30, 77, t)};
    }
    const float t = (level - 0.5f) * 2.0f;
    return {255, mix(94, 250, t), mix(77, 235, t)};
}

void run(const std::string& arrangementPath, const std::string& musicPath, const std::string& outPath) {
    const Arrangement arrangement =
        parseArrangement(bytes::readText(arrangementPath, bytes::arrangementLimit), arrangementPath);
    const MonoMusic mono = readMono(musicPath);
    const std::vector<float>& music = mono.samples;
    const double sampleRate = mono.sampleRate;
    const double seconds = double(music.size()) / sampleRate;

    PlotCanvas canvas(width, labelHeight + waveHeight + spectrumHeight, {18, 20, 30});
    const auto columnOfSeconds = [&](double at) { return int(at / seconds * width); };

    // The waveform: the least and greatest sample of each column.
    const int middle = labelHeight + waveHeight / 2;
    for (int x = 0; x < width; ++x) {
        const std::size_t from = std::size_t(double(x) / width * double(music.size()));
        const std::size_t to = std::max(from + 1, std::size_t(double(x + 1) / width * double(music.size())));
        float low = 0.0f;
        float high = 0.0f;
        for (std::size_t i = from; i < std::min(to, music.size()); ++i) {
            low = std::min(low, music[i]);
            high = std::max(high, music[i]);
        }
        canvas.fill(x, middle - int(high * waveHeight / 2), x + 1, middle - int(low * waveHeight / 2) + 1,
                    {255, 94, 77});
    }

    // The spectrogram: one window a column, decibels from -90 to 0 relative to the loudest bin.
    std::vector<std::vector<float>> columns(width, std::vector<float>(spectrumHeight, -200.0f));
    float loudest = -200.0f;
    std::vector<float> hann(window);
    for (std::size_t i = 0; i < window; ++i) {
        hann[i] = 0.5f - 0.5f * std::cos(6.2831853f * float(i) / float(window - 1));
    }
    for (int x = 0; x < width; ++x) {
        const long centre = long((double(x) + 0.5) / width * double(music.size()));
        std::vector<std::complex<float>> bins(window);
        for (std::size_t i = 0; i < window; ++i) {
            const long at = centre - long(window / 2) + long(i);
            bins[i] = at >= 0 && at < long(music.size()) ? music[std::size_t(at)] * hann[i] : 0.0f;
        }
        synth::fft(bins);
        for (int y = 0; y < spectrumHeight; ++y) {
            // Top row 16 kHz, bottom row 30 Hz.
            const double hz =
                30.0 * std::pow(16000.0 / 30.0, double(spectrumHeight - 1 - y) / (spectrumHeight - 1));
            const std::size_t bin = std::min(window / 2 - 1, std::size_t(hz / sampleRate * double(window)));
            const float db = 20.0f * std::log10(std::abs(bins[bin]) + 1e-9f);
            columns[std::size_t(x)][std::size_t(y)] = db;
            loudest = std::max(loudest, db);
        }
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < spectrumHeight; ++y) {
            const float level = (columns[std::size_t(x)][std::size_t(y)] - loudest + 90.0f) / 90.0f;
            canvas.set(x, labelHeight + waveHeight + y, heat(level));
        }
    }

    // The sections: a line at each start and the name beside it.
    for (const ArrangementSection& section : arrangement.sections) {
        const int x = columnOfSeconds(showclock::rowToTime(section.firstRow));
        canvas.fill(x, 0, x + 1, canvas.height, {230, 232, 238});
        canvas.text(x + 4, 4, section.name, {230, 232, 238});
        canvas.text(x + 4, 20, std::to_string(section.bars) + " bars", {140, 146, 160});
    }
    const int end = columnOfSeconds(showclock::rowToTime(arrangement.endRow));
    canvas.fill(end, 0, end + 1, canvas.height, {140, 146, 160});

    png::writeFile(outPath, canvas.width, canvas.height, 3, canvas.rgb);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Draws the waveform and the spectrogram of MUSIC.ogg with the sections of ARRANGEMENT marked and "
        "named.",
        "musicpicture");
    std::string arrangementPath;
    std::string musicPath;
    std::string outPath;
    app.add_option("ARRANGEMENT", arrangementPath)->required();
    app.add_option("MUSIC.ogg", musicPath)->required();
    app.add_option("OUT.png", outPath)->required();
    app.callback([&] {
        cli::refuseOutputAmongInputs("OUT.png", outPath, {arrangementPath, musicPath});
        run(arrangementPath, musicPath, outPath);
    });
    return cli::runTool(app, argc, argv);
}
