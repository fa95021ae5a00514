// quillfen --bench on the fixture show, without any display: one line per scene of the table, in its order,
// then the start-up line, each in its fixed format with figures that make sense.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "scene_table.h"
#include "show_folder.h"

namespace {

// The benchmark's own lines of its standard output, after what building the show prints.
std::vector<std::string> benchLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("bench ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(Bench, PrintsALinePerSceneThenStartUpAndMemory) {
    ShowFolder folder("bench");
    testsupport::Process process({std::string(QUILLFEN_BINARY_DIR) + "/quillfen", "--bench", "--size",
                                  "64x36", "--render-scale", "0.5", "--frames", "3"},
                                 {"SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=2"}, folder.string());
    ASSERT_EQ(process.wait(120000), 0) << process.standardError();

    const std::vector<std::string> lines = benchLines(process.standardOutput());
    ASSERT_EQ(lines.size(), sceneTable().size() + 1) << process.standardOutput();
    const std::string number = "([0-9]+\\.[0-9]+)";
    const std::regex sceneLine("bench scene=([a-z]+) size=64x36 scale=0.5 median_ms=" + number +
                               " p90_ms=" + number + " rawgl_ms=" + number + " ratio=" + number);
    for (std::size_t i = 0; i < sceneTable().size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, sceneLine)) << lines[i];
        EXPECT_EQ(match[1].str(), sceneTable()[i].name);
        EXPECT_GT(std::stod(match[2].str()), 0.0) << lines[i];
        EXPECT_GT(std::stod(match[4].str()), 0.0) << lines[i];
    }
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        lines.back(), match,
        std::regex("bench startup_ms=([0-9]+) first_frame_late_ms=" + number + " peak_rss_mb=([0-9]+)")))
        << lines.back();
    EXPECT_GT(std::stoi(match[3].str()), 0);
}

// With --render-scale auto the benchmark says first which scale it chose, then times every scene at it.
// The choice itself depends on the machine's speed; its line and the scale the scenes report agree.
TEST(Bench, ChoosesTheRenderScaleThatFitsAndSaysWhich) {
    ShowFolder folder("bench-auto");
    testsupport::Process process({std::string(QUILLFEN_BINARY_DIR) + "/quillfen", "--bench", "--size",
                                  "64x36", "--render-scale", "auto", "--frames", "1"},
                                 {"SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=2"}, folder.string());
    ASSERT_EQ(process.wait(120000), 0) << process.standardError();
    const std::vector<std::string> lines = benchLines(process.standardOutput());
    ASSERT_EQ(lines.size(), sceneTable().size() + 2) << process.standardOutput();
    std::smatch match;
    ASSERT_TRUE(
        std::regex_match(lines[0], match,
                         std::regex("bench render_scale=auto chosen=(2|1.5|1|0.75|0.5|0.25) fits=(yes|no)  # "
                                    "render scale [0-9.]+ \\(auto\\): .*")))
        << lines[0];
    for (std::size_t i = 1; i <= sceneTable().size(); ++i) {
        EXPECT_NE(lines[i].find(" scale=" + match[1].str() + " "), std::string::npos) << lines[i];
    }
}

}  // namespace
