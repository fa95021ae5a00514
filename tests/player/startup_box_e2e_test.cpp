// The show's start-up failures as a desktop user meets them: standard error a file (as from a menu), under a
// private Xvfb desktop, the player's message boxes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "show_folder.h"
#include "x_session.h"

namespace {

using testsupport::Process;
using testsupport::XSession;

const std::string player = std::string(QUILLFEN_BINARY_DIR) + "/quillfen";
const std::string noSoundLine = "; --silent plays the show without sound\n";

class StartupBox : public ::testing::Test {
  protected:
    // The player, its boxes on, with `extra` in its environment.
    std::unique_ptr<Process> start(const std::vector<std::string>& arguments, const std::string& folder,
                                   std::vector<std::string> extra) {
        std::vector<std::string> argv{player};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        extra.push_back("QUILLFEN_MESSAGE_BOX=on");
        return std::make_unique<Process>(argv, session.environment(extra), folder);
    }

    // Waits for the failure's line on standard error (printed before the box opens, once the player's own
    // window is gone), then for the box, titled as the player is; 0 when none came. The box names itself
    // only as the window manager reads it (_NET_WM_NAME), so wmctrl finds it where xdotool does not.
    unsigned long waitForBox(Process& process) {
        for (int attempt = 0; attempt < 1200 && process.running() && process.standardError().empty();
             ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (int attempt = 0; attempt < 400 && process.running(); ++attempt) {
            std::istringstream windows(session.run("wmctrl -l 2>/dev/null"));
            for (std::string line; std::getline(windows, line);) {
                if (line.size() > 9 && line.compare(line.size() - 9, 9, " quillfen") == 0) {
                    return std::stoul(line.substr(0, line.find(' ')), nullptr, 16);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    void press(unsigned long window, const std::string& key) {
        session.run("wmctrl -i -a " + std::to_string(window));
        session.run("xdotool key --window " + std::to_string(window) + " " + key);
    }

    XSession session{640, 360};
};

// No sound device: the box offers to play without sound; Return takes that, and the show plays to its end
// as --silent plays it, the one line on standard error all the same; Escape quits with the failure's status.
TEST_F(StartupBox, NoSoundDeviceOffersToPlayWithoutSound) {
    const struct {
        const char* key;
        int status;
    } cases[] = {{"Return", 0}, {"Escape", 2}};
    for (const auto& c : cases) {
        ShowFolder folder(std::string("no-sound-") + c.key);
        auto process = start({}, folder.string(), {"SDL_AUDIODRIVER=nosuchdriver"});
        const unsigned long box = waitForBox(*process);
        ASSERT_NE(box, 0ul) << c.key << ": " << session.describeWindows("quillfen")
                            << process->standardError();
        press(box, c.key);
        EXPECT_EQ(process->wait(180000), c.status) << c.key << ": " << process->standardError();
        const std::string error = process->standardError();
        EXPECT_EQ(error.rfind("quillfen: no sound device (", 0), 0u) << error;
        EXPECT_TRUE(error.size() > noSoundLine.size() &&
                    error.compare(error.size() - noSoundLine.size(), noSoundLine.size(), noSoundLine) == 0)
            << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
}

// Any other start-up failure of the show (here a folder without one) is the same line in a box with one
// button; closing it ends the player with the failure's status. With standard error a file but the boxes
// off, the player ends at once, as it does with standard error a terminal.
TEST_F(StartupBox, AFailureOfTheShowIsShownInABox) {
    ShowFolder empty("empty", {}, false);
    auto process = start({"--window", "320x180"}, empty.string(), {"SDL_AUDIODRIVER=dummy"});
    const unsigned long box = waitForBox(*process);
    ASSERT_NE(box, 0ul) << session.describeWindows("quillfen") << process->standardError();
    EXPECT_TRUE(process->running());
    press(box, "Return");
    EXPECT_EQ(process->wait(20000), 2) << process->standardError();
    EXPECT_EQ(process->standardError().rfind("quillfen: no show here", 0), 0u) << process->standardError();

    Process quiet({player, "--window", "320x180"}, session.environment({"SDL_AUDIODRIVER=dummy"}),
                  empty.string());
    EXPECT_EQ(quiet.wait(20000), 2) << quiet.standardError();
    EXPECT_EQ(session.run("wmctrl -l 2>/dev/null"), "");
}

}  // namespace
