/*
 * Starts an Xvfb server and an openbox window manager as child processes, runs shell commands
 * against that display and turns window dumps into images. The constructor calls start, which sets
 * the display name that run and the methods built on it need. findWindow gives an id that
 * captureWindow can pass to xwd, whose output decodeXwd unpacks.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// The bytes are made unsigned before they are joined, as a negative char would sign-extend over
// the bits already read. The bytes 00 00 01 02 give 258. The caller makes sure that four bytes are
// there.
std::uint32_t readBigEndian32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + i]);
    }
    return value;
}

// Tells how far a colour mask must move down to start at bit 0: 0x00FF00 gives 8. The test for a
// zero mask keeps the loop from running for ever.
int lowestBit(std::uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Decodes the XWD dump of a 24- or 32-bit TrueColor window (what Xvfb at depth 24 gives).
Image decodeXwd(const std::string& bytes) {
    // The header fields read below end at byte 80, so this keeps them inside the dump; it also
    // catches empty output from xwd.
    if (bytes.size() < 100) {
        throw std::runtime_error("xwd gave no picture");
    }
    const std::uint32_t headerSize = readBigEndian32(bytes, 0);
    const std::uint32_t width = readBigEndian32(bytes, 16);
    const std::uint32_t height = readBigEndian32(bytes, 20);
    const std::uint32_t byteOrder = readBigEndian32(bytes, 28);
    const std::uint32_t bitsPerPixel = readBigEndian32(bytes, 44);
    const std::uint32_t bytesPerLine = readBigEndian32(bytes, 48);
    const std::uint32_t masks[3] = {readBigEndian32(bytes, 56), readBigEndian32(bytes, 60),
                                    readBigEndian32(bytes, 64)};
    const std::uint32_t colours = readBigEndian32(bytes, 76);
    // The pixels follow the header and a colour map of 12 bytes an entry: a header of 160 bytes
    // and 256 colours put them at 160 + 3072 = 3232.
    const std::size_t pixels = headerSize + colours * 12;
    // A dump shorter than height rows of bytesPerLine is refused here as well.
    if (bitsPerPixel != 32 || bytes.size() < pixels + static_cast<std::size_t>(bytesPerLine) * height) {
        throw std::runtime_error("xwd picture is not 32 bits a pixel");
    }
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows are stepped by bytesPerLine, not width * 4, because a row may be padded at its
            // end.
            const std::size_t at = pixels + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                // Byte order 0 is least significant first, so the four bytes are taken backwards:
                // 33 22 11 00 becomes 0x00112233.
                const auto byte = static_cast<std::uint8_t>(bytes[at + (byteOrder == 0 ? 3 - i : i)]);
                value = (value << 8) | byte;
            }
            std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // With the mask 0xFF0000, the value 0x00112233 gives 0x110000 >> 16 = 0x11.
                out[c] = static_cast<std::uint8_t>((value & masks[c]) >> lowestBit(masks[c]));
            }
            out[3] = 255;
        }
    }
    return image;
}

}  // namespace

XSession::XSession(int width, int height) {
    // A loaded machine now and then gives a server on which the window manager never comes up; a fresh
    // server on another display number does. What went wrong each time is kept for the error.
    std::string failures;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string failure = start(width, height);
        if (failure.empty()) {
            return;
        }
        failures += failure + "\n";
        // The window manager is a client of the server, so it is released first, as in the
        // destructor.
        windowManager.reset();
        server.reset();
    }
    throw std::runtime_error("no X session came up:\n" + failures);
}

std::string XSession::start(int width, int height) {
    // Xvfb picks a free display number itself and writes it to the pipe once it accepts connections.
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server = std::make_unique<Process>(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]),
                                                                "-screen", "0", screen, "-nolisten", "tcp"});
    // With the parent's copy of the write end closed, read sees end of file if Xvfb exits without
    // writing; otherwise the loop would wait out its timeout.
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    std::string number;
    char c = 0;
    // The 10 seconds are for each byte, not the whole number. "42" and a newline give the display
    // ":42".
    while (poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        return "Xvfb did not start: " + server->standardError();
    }
    name = ":" + number;
    windowManager =
        std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, environment());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // wmctrl -m fails until a window manager answers, so "up" is printed only after that.
    while (run("wmctrl -m >/dev/null 2>&1 && echo up").find("up") == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return "openbox did not start on " + name + " (" +
                   (windowManager->running() ? "running" : "ended") + "): " + windowManager->standardError() +
                   run("wmctrl -m 2>&1") + "Xvfb: " + server->standardError();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

XSession::~XSession() {
    windowManager.reset();
    server.reset();
}

std::string XSession::run(const std::string& command) const {
    // The prefix sets DISPLAY for the first simple command: in "wmctrl -m && echo up" that is
    // wmctrl.
    return runCommand("DISPLAY=" + name + " " + command);
}

unsigned long XSession::findWindow(const std::string& title, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The title goes into a regular expression anchored at both ends, so "Player" does not
        // match "Player 2".
        const std::string ids = run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
        if (!ids.empty()) {
            // xdotool prints one id a line, and stoul stops at the first line break, which leaves
            // the first id.
            return std::stoul(ids);
        }
        // The clock is read after a search, so even a timeout of 0 searches once.
        if (std::chrono::steady_clock::now() > deadline) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string XSession::describeWindows(const std::string& title) const {
    return "managed windows:\n" + run("wmctrl -l 2>&1") + "windows titled " + title + ":\n" +
           run("xdotool search --name '^" + title + "$' 2>&1");
}

Image XSession::captureWindow(unsigned long window) const {
    return decodeXwd(run("xwd -silent -id " + std::to_string(window)));
}

}  // namespace testsupport
