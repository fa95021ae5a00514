// The one PNG writer: what it writes decodes to the pixels it was given, in three or four channels, and a
// write that cannot finish (a full disk, a missing folder, a picture of the wrong size) is an error that
// leaves the file that was there.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "file_bytes.h"
#include "png_file.h"
#include "temporary_folder.h"

namespace {

using PngFileTest = testsupport::ScratchDirectoryTest;

// The pixels of the PNG file at path in `channels` channels, and its size.
std::vector<std::uint8_t> decoded(const std::string& path, int channels, int& width, int& height) {
    const std::vector<std::uint8_t> file = bytes::readFile(path);
    int stored = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &stored, channels),
        stbi_image_free);
    if (!pixels) {
        return {};
    }
    return {pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * channels};
}

TEST_F(PngFileTest, WritesRowsTopFirstInThreeOrFourChannels) {
    // Two rows of three pixels, every byte distinct, so a swapped row or channel shows.
    std::vector<std::uint8_t> rgba(3 * 2 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<std::uint8_t>(10 * i + 3);
    }
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        if (i % 4 != 3) {
            rgb.push_back(rgba[i]);
        }
    }
    png::writeFile("rgba.png", 3, 2, 4, rgba);
    png::writeFile("rgb.png", 3, 2, 3, rgb);

    int width = 0;
    int height = 0;
    EXPECT_EQ(decoded("rgba.png", 4, width, height), rgba);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(decoded("rgb.png", 3, width, height), rgb);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
}

TEST_F(PngFileTest, AFailedWriteThrowsAndLeavesTheOldFile) {
    const std::vector<std::uint8_t> old(10, 7);
    bytes::writeFile("out.png", old);
    const std::vector<std::uint8_t> noise = [] {
        // Bytes that do not compress, so the file outgrows the limit below.
        std::vector<std::uint8_t> values(256 * 256 * 3);
        std::uint32_t state = 1;
        for (std::uint8_t& value : values) {
            state = state * 1664525u + 1013904223u;
            value = static_cast<std::uint8_t>(state >> 24);
        }
        return values;
    }();

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(png::writeFile("out.png", 256, 256, 3, noise), std::runtime_error) << "a full disk";
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(bytes::readFile("out.png"), old) << "a full disk";

    try {
        png::writeFile("no/such/folder/out.png", 1, 1, 3, std::vector<std::uint8_t>{1, 2, 3});
        FAIL() << "writing into a missing folder succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot write no/such/folder/out.png: No such file or directory");
    }

    EXPECT_THROW(png::writeFile("out.png", 2, 2, 3, std::vector<std::uint8_t>(11, 0)), std::invalid_argument);
    EXPECT_THROW(png::writeFile("out.png", 1, 1, 2, std::vector<std::uint8_t>(2, 0)), std::invalid_argument);
    EXPECT_EQ(bytes::readFile("out.png"), old) << "a picture of the wrong size";
}

}  // namespace
