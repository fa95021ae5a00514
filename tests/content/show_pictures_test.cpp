// The built show's pictures as a viewer sees them, drawn for real (llvmpipe, 320x180) from build/assets by
// the scene set the player draws with, and read back: the show ends going down to black on its last hit and
// stays black while the hit rings out; and each section looks like a place of its own, so that a cut between
// neighbouring sections reads as a change of place and never as one grey going on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrangement_text.h"
#include "file_bytes.h"
#include "gl_context.h"
#include "packfile.h"
#include "scene_set.h"
#include "scene_table.h"
#include "show_clock.h"
#include "snapshot.h"
#include "syncdevice.h"

namespace fs = std::filesystem;

namespace {

constexpr std::pair<int, int> pictureSize{320, 180};
// The letterbox's picture rows at 320x180 (64:27 inside 16:9), with a row's margin either side.
constexpr int bandFirst = 24;
constexpr int bandEnd = 156;

// The mean colour of the letterbox's picture, 0 to 255 a channel.
struct Colour {
    double r = 0, g = 0, b = 0;
    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
    // The hue in degrees, and how far the colour is from grey (max - min channel).
    double chroma() const { return std::max({r, g, b}) - std::min({r, g, b}); }
    double hue() const {
        const double high = std::max({r, g, b});
        const double c = chroma();
        if (c <= 0.0) {
            return 0.0;
        }
        double h = high == r   ? std::fmod((g - b) / c, 6.0)
                   : high == g ? (b - r) / c + 2.0
                               : (r - g) / c + 4.0;
        h *= 60.0;
        return h < 0.0 ? h + 360.0 : h;
    }
};

// The show's scenes and clock, from the build folder for the test's lifetime.
class ShowPictures : public testing::Test {
  protected:
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(QUILLFEN_BINARY_DIR);
        const fs::path file = fs::path(QUILLFEN_SOURCE_DIR) / "content" / "choreography" / "arrangement.txt";
        arrangement = parseArrangement(bytes::readText(file.string()), "arrangement.txt");
        sync.emplace("assets/sync");
        pack.emplace("assets/assets.pack");
        scenes.emplace(sceneTable(), SceneInputs{renderer, *pack, *sync, pictureSize});
        sceneTrack = sync->getTrack("scene");
    }
    void TearDown() override {
        scenes.reset();
        fs::current_path(previous);
    }

    // The picture at a row of the show.
    capture::Image pictureAt(double row) {
        const double seconds = showclock::rowToTime(row);
        sceno::Scene* scene = scenes->update(sync->getValue(sceneTrack, row), renderer, seconds, *sync);
        EXPECT_NE(scene, nullptr) << "no scene at " << seconds << " s";
        capture::SnapshotSettings settings;
        settings.time = seconds;
        return capture.capture(*scene, settings);
    }

    static Colour meanOf(const capture::Image& picture) {
        Colour mean;
        for (int y = bandFirst; y < bandEnd; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const auto* p = &picture.rgba[(std::size_t(y) * picture.width + x) * 4];
                mean.r += p[0];
                mean.g += p[1];
                mean.b += p[2];
            }
        }
        const double count = double(bandEnd - bandFirst) * picture.width;
        return {mean.r / count, mean.g / count, mean.b / count};
    }

    const ArrangementSection& section(const std::string& name) const {
        const auto found = std::find_if(arrangement.sections.begin(), arrangement.sections.end(),
                                        [&](const ArrangementSection& s) { return s.name == name; });
        if (found == arrangement.sections.end()) {
            throw std::runtime_error("no section " + name);
        }
        return *found;
    }

    fs::path previous;
    rendo::Renderer& renderer = testsupport::GLContext::get().renderer();
    Arrangement arrangement;
    std::optional<orvo::SyncDevice> sync;
    std::optional<pack::Packfile> pack;
    std::optional<SceneSet> scenes;
    orvo::SyncTrack sceneTrack;
    testsupport::FrameCapture capture{renderer, pictureSize};
};

// The outro's last hit lands on the downbeat of its bar 3 (row 4800, 140.625 s): from that row to the
// show's end every pixel is black, and a beat before it the picture is still lit.
TEST_F(ShowPictures, TheOutroGoesToBlackOnTheLastHitAndStaysBlack) {
    const ArrangementSection& outro = section("outro");
    const int hit = outro.firstRow + 3 * showclock::rowsPerBar;
    const int end = outro.firstRow + outro.bars * showclock::rowsPerBar;
    const Colour beatBefore = meanOf(pictureAt(hit - showclock::rowsPerBeat));
    std::printf("outro: a beat before the hit the picture's mean is %.1f\n", beatBefore.luma());
    EXPECT_GT(beatBefore.luma(), 20.0) << "black before the hit";
    int brightest = 0;
    for (int row = hit; row < end; row += 4) {
        const capture::Image picture = pictureAt(row);
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
            brightest = std::max(
                {brightest, int(picture.rgba[i]), int(picture.rgba[i + 1]), int(picture.rgba[i + 2])});
        }
    }
    std::printf("outro: from the hit (%.3f s) on, the brightest channel is %d\n", showclock::rowToTime(hit),
                brightest);
    EXPECT_LE(brightest, 1);
}

// Each section's look: the mean colour of eight pictures spread over it. Neighbours differ by at least 30
// degrees of hue (both coloured) or by 25 levels of luma, so no two in a row share one grey.
TEST_F(ShowPictures, NeighbouringSectionsLookApart) {
    std::vector<std::pair<std::string, Colour>> looks;
    for (const ArrangementSection& s : arrangement.sections) {
        Colour sum;
        constexpr int samples = 8;
        // The outro is measured before its last hit, where it is still lit.
        const int bars = s.name == "outro" ? 3 : s.bars;
        for (int i = 0; i < samples; ++i) {
            const Colour c =
                meanOf(pictureAt(s.firstRow + (i + 0.5) / samples * bars * showclock::rowsPerBar));
            sum.r += c.r / samples;
            sum.g += c.g / samples;
            sum.b += c.b / samples;
        }
        std::printf("look %-18s mean %5.1f %5.1f %5.1f, luma %5.1f, hue %3.0f, chroma %4.1f\n",
                    s.name.c_str(), sum.r, sum.g, sum.b, sum.luma(), sum.hue(), sum.chroma());
        looks.emplace_back(s.name, sum);
    }
    for (std::size_t i = 1; i < looks.size(); ++i) {
        const Colour& a = looks[i - 1].second;
        const Colour& b = looks[i].second;
        const double hueApart = std::min(std::abs(a.hue() - b.hue()), 360.0 - std::abs(a.hue() - b.hue()));
        const bool coloured = a.chroma() > 20.0 && b.chroma() > 20.0;
        const double lumaApart = std::abs(a.luma() - b.luma());
        EXPECT_TRUE((coloured && hueApart >= 30.0) || lumaApart >= 25.0)
            << looks[i - 1].first << " and " << looks[i].first << ": hues " << hueApart
            << " degrees apart, luma " << lumaApart << " levels";
    }
}

}  // namespace
