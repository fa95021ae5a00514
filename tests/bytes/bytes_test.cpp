#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "little_endian.h"
#include "temporary_folder.h"

namespace {

// Every byte distinct and the top bit set in the last one, so a swapped order or a sign extension shows.
constexpr std::uint32_t value = 0x81C3E507;
constexpr std::array<std::uint8_t, 4> stored = {0x07, 0xE5, 0xC3, 0x81};

TEST(LittleEndian32, PutsAppendsAndReadsTheLeastSignificantByteFirst) {
    std::array<std::uint8_t, 4> put{};
    bytes::putLittleEndian32(put.data(), value);
    EXPECT_EQ(put, stored);

    std::vector<std::uint8_t> appended = {0xAA};
    bytes::appendLittleEndian32(appended, value);
    EXPECT_EQ(appended, (std::vector<std::uint8_t>{0xAA, 0x07, 0xE5, 0xC3, 0x81}));

    EXPECT_EQ(bytes::readLittleEndian32(stored.data()), value);
}

using FileBytesTest = testsupport::ScratchDirectoryTest;

TEST_F(FileBytesTest, ReplacesALongerFileWithExactlyTheNewBytes) {
    bytes::writeFile("out.bin", std::vector<std::uint8_t>(100, 0xFF));
    bytes::writeFile("out.bin", std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(bytes::readFile("out.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(FileBytesTest, FailuresNameThePathAndTheSystemsReason) {
    const std::vector<std::uint8_t> content = {1};
    try {
        bytes::writeFile("no/such/folder/out.bin", content);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot write no/such/folder/out.bin: No such file or directory");
    }
    try {
        bytes::readFile(".");
        FAIL() << "reading a folder succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "cannot read .: Is a directory");
    }
}

std::vector<std::string> filesHere() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// A disk that fills up half-way (here a file size limit) or a writer that fails half-way must leave the
// file that was there as it was, and nothing else behind.
TEST_F(FileBytesTest, AFailedWriteLeavesTheOldFileAsItWasAndNoTemporaryFile) {
    const std::vector<std::uint8_t> old(10, 7);
    bytes::writeFile("out.bin", old);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(bytes::writeFile("out.bin", std::vector<std::uint8_t>(100000, 1)), std::runtime_error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(bytes::readFile("out.bin"), old) << "a full disk";
    EXPECT_EQ(filesHere(), std::vector<std::string>{"out.bin"});

    EXPECT_THROW(bytes::replaceFile("out.bin",
                                    [](const std::string& temporary) {
                                        bytes::writeFile(temporary, std::vector<std::uint8_t>(3, 1));
                                        throw std::runtime_error("the writer gave up");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(bytes::readFile("out.bin"), old) << "a writer that failed";
    EXPECT_EQ(filesHere(), std::vector<std::string>{"out.bin"});

    bytes::replaceFile("out.bin", [](const std::string& temporary) {
        EXPECT_EQ(std::filesystem::path(temporary).parent_path(),
                  std::filesystem::path("out.bin").parent_path())
            << "renamed within its folder: " << temporary;
        bytes::writeFile(temporary, std::vector<std::uint8_t>{4, 5});
    });
    EXPECT_EQ(bytes::readFile("out.bin"), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(filesHere(), std::vector<std::string>{"out.bin"});
}

}  // namespace
