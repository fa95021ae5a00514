/*
 * Checks the helpers for little-endian numbers, file errors, and whole-file reading and writing
 * against exact bytes, messages and error codes. The first tests work in memory; the ones on
 * FileBytesTest use relative names, so they depend on the fixture's working directory. There,
 * files are mostly written with writeFile and read back with readFile, and failures are judged by
 * the text of the exception or by errno. Reads that could block on a FIFO run inside
 * callBesideFifo, which reports whether they returned in time. The last test changes the process's
 * file size limit and signal handling and must put both back.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "fifo_wait.h"
#include "file_bytes.h"
#include "file_error.h"
#include "little_endian.h"
#include "temporary_folder.h"

namespace {

// Every byte distinct and the top bit set in the last one, so a swapped order or a sign extension shows.
constexpr std::uint32_t value = 0x81C3E507;
// The bytes of value from the lowest up: 0x81C3E507 & 0xFF is 0x07, and the top byte 0x81 comes
// last.
constexpr std::array<std::uint8_t, 4> stored = {0x07, 0xE5, 0xC3, 0x81};

TEST(LittleEndian32, PutsAppendsAndReadsTheLeastSignificantByteFirst) {
    std::array<std::uint8_t, 4> put{};
    bytes::putLittleEndian32(put.data(), value);
    EXPECT_EQ(put, stored);

    // Starts with one byte already there, so an append that overwrote or cleared the vector would
    // lose the 0xAA.
    std::vector<std::uint8_t> appended = {0xAA};
    bytes::appendLittleEndian32(appended, value);
    EXPECT_EQ(appended, (std::vector<std::uint8_t>{0xAA, 0x07, 0xE5, 0xC3, 0x81}));

    EXPECT_EQ(bytes::readLittleEndian32(stored.data()), value);
}

TEST(FileError, IsCaughtAsItsBaseWithTheMessageAloneAndTheFileBeside) {
    try {
        throw bytes::FileError<std::runtime_error>({"p.pack", "why"}, "packfile is empty");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "packfile is empty");
        // A cast sideways: the caught type knows nothing of FileContext, but the thrown object
        // derives from both. Were that base missing, the reference cast would throw std::bad_cast
        // and fail the test.
        const auto& context = dynamic_cast<const bytes::FileContext&>(error);
        EXPECT_EQ(context.path(), "p.pack");
        EXPECT_EQ(context.detail(), "why");
    }
    try {
        // What follows the braces goes to the base's constructor, here the error number, category
        // and text of std::system_error. The context may leave out its detail.
        throw bytes::FileError<std::system_error>({"p.pack"}, ENOENT, std::generic_category(),
                                                  "Failed to open");
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(ENOENT, std::generic_category()));
        EXPECT_EQ(std::string(error.what()), std::string("Failed to open: ") + std::strerror(ENOENT));
        EXPECT_EQ(dynamic_cast<const bytes::FileContext&>(error).path(), "p.pack");
    }
}

// Each row gives a thrown error and the one line it must become. The parts join as message, path,
// detail, with ": " between them; a path already found in the message or the detail is not added
// again, and an empty path adds nothing.
TEST(FileError, IsDescribedWithItsPathOnceAndItsDetail) {
    using Error = bytes::FileError<std::runtime_error>;
    const struct {
        const char* what;
        std::function<void()> raise;
        const char* line;
    } cases[] = {
        {"no file beside", [] { throw std::runtime_error("plain"); }, "plain"},
        {"path", [] { throw Error({"a/p.pack"}, "packfile is empty"); }, "packfile is empty: a/p.pack"},
        {"path and detail",
         [] {
             throw Error({"m.glb", "2 meshes"}, "one mesh");
         },
         "one mesh: m.glb: 2 meshes"},
        {"path in the message", [] { throw Error({"a/m.ogg"}, "failed to load: Couldn't open 'a/m.ogg'"); },
         "failed to load: Couldn't open 'a/m.ogg'"},
        {"path in the detail",
         [] {
             throw Error({"m.glb", "Unable to open file \"m.glb\"."}, "failed to import");
         },
         "failed to import: Unable to open file \"m.glb\"."},
        {"no path", [] { throw Error({""}, "fixed"); }, "fixed"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            // A non-fatal failure, so the remaining rows still run.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::exception& error) {
            EXPECT_EQ(bytes::describeError(error), c.line) << c.what;
        }
    }
}

using FileBytesTest = testsupport::ScratchDirectoryTest;

TEST_F(FileBytesTest, ReplacesALongerFileWithExactlyTheNewBytes) {
    // The first file is longer on purpose: an overwrite that did not cut it would leave 97 bytes
    // of 0xFF after the 1, 2, 3.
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

// A file of `size` bytes holding `head` first, the rest a hole: a file over a limit of mebibytes costs the
// test no disk.
void writeSparse(const std::string& path, const std::string& head, std::uintmax_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this helper only, not from the test that called it, and needs
    // the helper to return void.
    ASSERT_NE(file, nullptr);
    std::fwrite(head.data(), 1, head.size(), file);
    std::fclose(file);
    // Growing the file fills it with zeros; a size below the head's length would cut the head
    // instead.
    std::filesystem::resize_file(path, size);
}

// Where a file belongs, something that is not one (a FIFO, which would hold the reader until something
// writes to it; a device, which never ends) or a file larger than its kind's limit is refused at once, by a
// line naming the file and why; a file of exactly the limit is read whole.
TEST_F(FileBytesTest, ReadsRegularFilesWithinTheirLimitAndRefusesEverythingElse) {
    testsupport::makeFifo("fifo");
    // The device is reached through a symbolic link, so the refusal has to rest on what the link
    // points to.
    std::filesystem::create_symlink("/dev/zero", "zero");
    bytes::writeFile("ten", std::vector<std::uint8_t>(10, 1));
    bytes::writeFile("eleven", std::vector<std::uint8_t>(11, 1));
    // One byte past the limit is the smallest size that must be refused.
    writeSparse("long.timeline", "# a timeline\n", bytes::timelineLimit.bytes + 1);
    writeSparse("manifest", "music a.ogg\n", bytes::manifestLimit.bytes + 1);
    constexpr bytes::ReadLimit tenBytes{"a test file", 10};
    const struct {
        const char* path;
        bytes::ReadLimit limit;
        const char* error;  // empty: read whole
    } cases[] = {
        {"fifo", bytes::anyFileLimit, "cannot read fifo: not a regular file"},
        {"zero", bytes::anyFileLimit, "cannot read zero: not a regular file"},
        {".", bytes::anyFileLimit, "cannot read .: Is a directory"},
        {"missing", bytes::anyFileLimit, "cannot read missing: No such file or directory"},
        {"ten", tenBytes, ""},
        {"eleven", tenBytes, "cannot read eleven: more than 10 bytes, the limit of a test file"},
        {"long.timeline", bytes::timelineLimit,
         "cannot read long.timeline: more than 4 MiB, the limit of a timeline"},
        {"manifest", bytes::manifestLimit,
         "cannot read manifest: more than 64 KiB, the limit of a show manifest"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> content;
        const testsupport::FifoCallOutcome outcome =
            testsupport::callBesideFifo("fifo", [&] { content = bytes::readFile(c.path, c.limit); });
        EXPECT_TRUE(outcome.returnedInTime) << c.path << ": the read waited";
        EXPECT_EQ(outcome.error, c.error) << c.path;
        if (std::string(c.error).empty()) {
            // Comparing with the limit works because the one accepted row, "ten", is exactly as
            // long as its limit; an accepted row with a shorter file would need its own expected
            // size.
            EXPECT_EQ(content.size(), c.limit.bytes) << c.path;
        }
    }
}

// The same rules for the readers that take a stdio stream, told apart by errno.
TEST_F(FileBytesTest, OpensARegularFileWithinItsLimitAsAStreamAndNothingElse) {
    testsupport::makeFifo("fifo");
    bytes::writeFile("three", std::vector<std::uint8_t>{1, 2, 3});
    const struct {
        const char* path;
        std::uint64_t limit;
        int error;  // 0: opens
    } cases[] = {
        {"three", 3, 0},    {"three", 2, EFBIG},      {"fifo", 100, EINVAL},
        {".", 100, EISDIR}, {"missing", 100, ENOENT},
    };
    for (const auto& c : cases) {
        std::FILE* file = nullptr;
        int error = 0;
        const testsupport::FifoCallOutcome outcome = testsupport::callBesideFifo("fifo", [&] {
            file = bytes::openRegularFile(c.path, {"a test file", c.limit});
            // Saved straight after the call and on the same thread, since errno is per thread and
            // later library calls may overwrite it.
            error = errno;
        });
        EXPECT_TRUE(outcome.returnedInTime) << c.path << ": the open waited";
        if (c.error != 0) {
            EXPECT_EQ(file, nullptr) << c.path;
            EXPECT_EQ(error, c.error) << c.path;
            continue;
        }
        ASSERT_NE(file, nullptr) << c.path;
        // One byte more than the file holds, so a count of 3 also shows that the stream ends
        // there.
        std::uint8_t read[4] = {};
        EXPECT_EQ(std::fread(read, 1, sizeof read, file), 3u);
        EXPECT_EQ(read[2], 3);
        std::fclose(file);
    }
}

// Directory order is unspecified, so comparing the result with a list is dependable only while at
// most one name is expected.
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
    // By default SIGXFSZ ends the process; ignored, it lets the oversized write fail with an error
    // that writeFile can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops. The hard limit stays, so the process may raise the soft one again
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // A non-fatal check, so that the limit and the handler are restored below even if nothing is
    // thrown.
    EXPECT_THROW(bytes::writeFile("out.bin", std::vector<std::uint8_t>(100000, 1)), std::runtime_error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(bytes::readFile("out.bin"), old) << "a full disk";
    EXPECT_EQ(filesHere(), std::vector<std::string>{"out.bin"});

    EXPECT_THROW(bytes::replaceFile("out.bin",
                                    [](const std::string& temporary) {
                                        // The temporary file exists by the time the writer throws,
                                        // so the listing below shows that replaceFile removed it.
                                        bytes::writeFile(temporary, std::vector<std::uint8_t>(3, 1));
                                        throw std::runtime_error("the writer gave up");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(bytes::readFile("out.bin"), old) << "a writer that failed";
    EXPECT_EQ(filesHere(), std::vector<std::string>{"out.bin"});

    bytes::replaceFile("out.bin", [](const std::string& temporary) {
        // A rename replaces the old file in one step only within one file system. The parent path
        // of "out.bin" is empty, so the temporary must be a bare name too.
        EXPECT_EQ(std::filesystem::path(temporary).parent_path(),
                  std::filesystem::path("out.bin").parent_path())
            << "renamed within its folder: " << temporary;
        bytes::writeFile(temporary, std::vector<std::uint8_t>{4, 5});
    });
    EXPECT_EQ(bytes::readFile("out.bin"), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(filesHere(), std::vector<std::string>{"out.bin"});
}

}  // namespace
