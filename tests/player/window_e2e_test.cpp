// The built player under a private Xvfb desktop with a window manager, driven and looked at from outside.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "process.h"
#include "show_folder.h"
#include "x_session.h"

namespace {

using testsupport::Process;
using testsupport::XSession;

const std::string player = std::string(QUILLFEN_BINARY_DIR) + "/quillfen";

// The whole show without its "scene" track: the music plays, no scene is ever chosen, and every frame shows
// only the clear colour until the user quits.
class PlayerWindow : public ::testing::Test {
  protected:
    void SetUp() override { startPlayer(); }

    void startPlayer() {
        process = std::make_unique<Process>(std::vector<std::string>{player},
                                            session.environment({"SDL_AUDIODRIVER=dummy"}), folder.string());
        window = session.findWindow("quillfen", 60000);
        ASSERT_NE(window, 0ul) << "no window titled quillfen; player "
                               << (process->running() ? "running" : "ended") << "\n"
                               << session.describeWindows("quillfen")
                               << "stdout: " << process->standardOutput()
                               << "\nstderr: " << process->standardError();
    }

    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    std::string id() const { return std::to_string(window); }

    ShowFolder folder{"window", {"sync_scene.track"}};
    XSession session{640, 360};
    std::unique_ptr<Process> process;
    unsigned long window = 0;
};

TEST_F(PlayerWindow, FillsTheDesktopWithTheClearColourAndQuitsOnEscapeRelease) {
    const std::string geometry = session.run("xdotool getwindowgeometry " + id());
    EXPECT_NE(geometry.find("Geometry: 640x360"), std::string::npos) << geometry;

    // The scenes load before the first frame is presented; wait for the frame loop to show the clear colour.
    testsupport::Image frame;
    for (int attempt = 0; attempt < 600; ++attempt) {
        ASSERT_TRUE(process->running()) << "status " << process->wait(0) << ": " << process->standardError();
        frame = session.captureWindow(window);
        if (frame.width == 640 && frame.height == 360 && frame.at(320, 180).r == 3) {
            break;
        }
        pause(100);
    }
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 360);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 180}, std::pair{639, 359}, std::pair{10, 350}}) {
        const auto pixel = frame.at(x, y);
        EXPECT_EQ(pixel.r, 3) << x << "," << y;
        EXPECT_EQ(pixel.g, 3) << x << "," << y;
        EXPECT_EQ(pixel.b, 3) << x << "," << y;
    }

    EXPECT_EQ(session.run("xdotool windowfocus --sync " + id() + " keydown Escape; echo done"), "done\n");
    pause(600);
    EXPECT_TRUE(process->running()) << "Escape held down must not end the demo";

    session.run("xdotool keyup Escape");
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

// A terminal that goes away (SIGHUP) or a polite kill (SIGTERM) ends the show as a quit does: the tear-down
// runs, so the sync device says goodbye.
TEST_F(PlayerWindow, HangUpAndTerminateEndLikeAQuit) {
    for (int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal);
        if (!process->running()) {
            startPlayer();
        }
        // Signals are only turned into a quit once SDL is up: wait for the window, then for a frame.
        pause(500);
        ASSERT_EQ(::kill(process->pid(), signal), 0);
        EXPECT_EQ(process->wait(10000), 1) << process->standardError();
        const std::string output = process->standardOutput();
        const std::string destroyed = "syncdevice: Rocket sync device destroyed\n";
        EXPECT_TRUE(output.size() >= destroyed.size() &&
                    output.compare(output.size() - destroyed.size(), destroyed.size(), destroyed) == 0)
            << output;
    }
}

TEST_F(PlayerWindow, ClosingTheWindowEndsWithStatusOne) {
    session.run("wmctrl -i -c " + id());
    EXPECT_EQ(process->wait(10000), 1) << process->standardError();
}

}  // namespace
