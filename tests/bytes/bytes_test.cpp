#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "little_endian.h"
#include "scratch_directory.h"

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

using FileBytesTest = ScratchDirectoryTest;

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

}  // namespace
