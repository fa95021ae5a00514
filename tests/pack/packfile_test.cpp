/*
 * Checks the pack reader and the pack writer against each other and against damaged input. Reader
 * tests mostly start from a valid pack encoded in memory, patch single header bytes, save the
 * result as a file through the fixture and open it as a Packfile, so patches have to be made
 * before the file is written. The expected numbers are worked out from the byte layout by hand,
 * which catches a mistake that reader and writer share. Later tests change or remove the file
 * behind an open pack, and the final one drives the writer alone, in memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "file_error.h"
#include "pack_writer.h"
#include "packfile.h"
#include "temporary_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the characters alone, without a terminating NUL, so "first" becomes an entry of exactly 5
// bytes.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The values count up from `first` and wrap after 255, so a byte tells its position: filled(200,
// 1) holds 129 at index 128. A read from a wrong start therefore shows up as a wrong value.
std::vector<std::uint8_t> filled(std::size_t size, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// Returns a modifiable copy, so that a test can damage one field and leave the rest of the pack
// valid.
Bytes encode(const std::vector<pack::PackEntry>& entries) {
    const std::vector<std::uint8_t> bytes = pack::encodePack(entries);
    return {bytes.begin(), bytes.end()};
}

// A pack is 3 magic bytes, then headers of 265 bytes each, then the data. Within a header the name
// field takes bytes 0 to 255, the size starts at 256, the data offset at 260, and byte 264 marks
// the last header. Nothing checks `index` against the pack, and the pointer is good only until the
// vector is resized.
std::uint8_t* headerOf(Bytes& pack, std::size_t index) {
    return pack.data() + 3 + 265 * index;
}

// Stored least significant byte first: offset 5000 (0x1388) becomes 88 13 00 00. The offset counts
// from the start of the data area, not of the file.
void setOffset(Bytes& pack, std::size_t index, std::uint32_t offset) {
    for (int i = 0; i < 4; ++i) {
        headerOf(pack, index)[260 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    }
}

class PackfileTest : public testsupport::ScratchDirectoryTest {
  protected:
    // Writes `bytes` as a pack file and returns its path.
    std::string packOf(const Bytes& bytes) {
        // The counter gives each pack of a test its own file, so writing a second one leaves a
        // pack that is still open untouched.
        const std::string path = "test" + std::to_string(++made) + ".pack";
        writeBytes(path, bytes);
        return path;
    }

  private:
    int made = 0;
};

TEST_F(PackfileTest, RejectsMalformedFilesWithTheirMessages) {
    const Bytes twoEntries = encode({{"a.dds", filled(4, 0)}, {"b.dds", filled(4, 9)}});
    // Keeps the magic and the first header only. With its last flag at 0 the reader has to go on
    // to a second header, and the data ends there.
    Bytes unflagged(twoEntries.begin(), twoEntries.begin() + 3 + 265);
    headerOf(unflagged, 0)[264] = 0;
    Bytes nameRunsOn = encode({{"title.dds", filled(4, 0)}});
    headerOf(nameRunsOn, 0)[255] = 'x';  // an earlier NUL ends the name, but the field must end with NUL
    Bytes secondNameRunsOn = twoEntries;
    headerOf(secondNameRunsOn, 1)[255] = 'x';
    Bytes secondCut = twoEntries;
    headerOf(secondCut, 0)[264] = 0;
    // Ends at byte 532, one short of the 533 where the second header would be complete.
    secondCut.resize(3 + 265 + 264);

    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty file", {}, "packfile is empty"},
        {"one byte", {'p'}, "invalid packfile"},
        {"two bytes of the magic", {'p', 'k'}, "invalid packfile"},
        {"wrong magic", {'p', 'k', 'g', 0, 0, 0}, "invalid packfile"},
        {"upper-case magic", Bytes{'P', 'K', 'F'}, "invalid packfile"},
        {"magic only", {'p', 'k', 'f'}, "failed to read chunk, unexpected end of data"},
        {"header one byte short", Bytes(twoEntries.begin(), twoEntries.begin() + 3 + 264),
         "failed to read chunk, unexpected end of data"},
        {"no header flagged last", unflagged, "failed to read chunk, unexpected end of data"},
        {"second header cut short", secondCut, "failed to read chunk, unexpected end of data"},
        {"name field not NUL-terminated", nameRunsOn, "failed to read name"},
        {"second name field not NUL-terminated", secondNameRunsOn, "failed to read name"},
    };
    for (const auto& c : cases) {
        const std::string path = packOf(c.bytes);
        try {
            pack::Packfile pack(path);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::system_error& error) {
            ADD_FAILURE() << c.what << ": system error " << error.what();
        } catch (const std::runtime_error& error) {
            // The fixed text alone, the file it is about beside it.
            EXPECT_STREQ(error.what(), c.message) << c.what;
            EXPECT_EQ(bytes::describeError(error), std::string(c.message) + ": " + path) << c.what;
        }
    }
}

TEST_F(PackfileTest, FailedSystemCallsThrowSystemErrorsWithErrno) {
    try {
        pack::Packfile pack("missing.pack");
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& error) {
        // Comparing two error codes compares their categories too, so the same number in the
        // system category would fail here.
        EXPECT_EQ(error.code(), std::error_code(ENOENT, std::generic_category()));
        // what() holds the action and the errno text without the path; describeError adds the path
        // at the end.
        EXPECT_EQ(std::string(error.what()),
                  std::string("Failed to open packfile: ") + std::strerror(ENOENT));
        EXPECT_EQ(bytes::describeError(error),
                  std::string("Failed to open packfile: ") + std::strerror(ENOENT) + ": missing.pack");
    }

    // A directory opens and stats, but cannot be mapped ("No such device"): it is reported as what it is.
    std::filesystem::create_directories("folder.pack");
    try {
        pack::Packfile pack("folder.pack");
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::error_code(EISDIR, std::generic_category()));
        EXPECT_EQ(std::string(error.what()),
                  std::string("Failed to open packfile: ") + std::strerror(EISDIR));
        // A cross-cast from the standard exception to the file context thrown with it. On a
        // reference it throws std::bad_cast if the exception carries no such context, which fails
        // the test as well.
        EXPECT_EQ(dynamic_cast<const bytes::FileContext&>(error).path(), "folder.pack");
    }
}

TEST_F(PackfileTest, PlacesTheDataAreaAfterTheHeaders) {
    const pack::Packfile one(packOf(encode({{"title.dds", filled(200, 1)}})));
    // One header: 3 + 265 = 268. Passing true starts 128 bytes further on, at 396, where the fill
    // has reached 1 + 128 = 129 and 200 - 128 = 72 bytes remain.
    EXPECT_EQ(one.getDataOffset(), 268u);
    EXPECT_EQ(one.getFile("title.dds", false) - one.getData(), 268);
    EXPECT_EQ(one.getFile("title.dds", true) - one.getData(), 396);
    EXPECT_EQ(*one.getFile("title.dds", true), 129);
    EXPECT_EQ(one.getBytesToEnd("title.dds", false), 200u);
    EXPECT_EQ(one.getBytesToEnd("title.dds", true), 72u);

    const pack::Packfile two(packOf(encode({{"a.dds", filled(10, 0)}, {"b.dds", filled(5, 50)}})));
    // Two headers: 3 + 2 * 265 = 533. The second entry follows the 10 bytes of the first without
    // padding, at 543.
    EXPECT_EQ(two.getDataOffset(), 533u);
    EXPECT_EQ(two.getFile("a.dds", false) - two.getData(), 533);
    EXPECT_EQ(two.getFile("b.dds", false) - two.getData(), 543);
    EXPECT_EQ(*two.getFile("b.dds", false), 50);
    EXPECT_EQ(two.getBytesToEnd("b.dds", false), 5u);
}

TEST_F(PackfileTest, StopsAtTheFirstHeaderFlaggedLast) {
    Bytes bytes = encode({{"a.dds", filled(300, 0)}, {"b.dds", filled(4, 0)}});
    headerOf(bytes, 0)[264] = 7;  // any non-zero flag ends the table; the header behind it is data now
    const pack::Packfile pack(packOf(bytes));
    EXPECT_EQ(pack.getChunks().size(), 1u);
    EXPECT_EQ(pack.getDataOffset(), 268u);
    // The flag is kept as it was read, not reduced to 1.
    EXPECT_EQ(pack.getChunks().at("a.dds").last, 7);
    EXPECT_THROW(pack.getFile("b.dds", false), std::out_of_range);
}

TEST_F(PackfileTest, ReadsNamesUpToTheirFirstNulAndLooksThemUpExactly) {
    // 255 characters are the longest name the 256-byte field can hold with its closing NUL.
    Bytes bytes = encode({{"title.dds", filled(4, 0)}, {std::string(255, 'n'), filled(4, 0)}});
    // Fills bytes 20 to 26, behind the NUL at byte 9, and leaves byte 255 at zero, without which
    // the header would be refused.
    std::memcpy(headerOf(bytes, 0) + 20, "garbage", 7);  // after the name's NUL: ignored
    const pack::Packfile pack(packOf(bytes));
    EXPECT_EQ(pack.getChunks().count("title.dds"), 1u);
    EXPECT_EQ(pack.getChunks().at("title.dds").name, "title.dds");
    EXPECT_EQ(pack.getChunks().count(std::string(255, 'n')), 1u);

    // Each of these differs from the stored name in case, length or a trailing space, so a lookup
    // that folded or trimmed names would find an entry.
    for (const std::string name : {"Title.dds", "title", "title.dds ", "TITLE.DDS", ""}) {
        try {
            pack.getFile(name, true);
            ADD_FAILURE() << name << ": no exception";
        } catch (const std::out_of_range& error) {
            EXPECT_EQ(std::string(error.what()), "No such file in pack: " + name);
        }
    }
}

TEST_F(PackfileTest, ARepeatedNameKeepsTheFirstEntryAndTheDataAreaAfterAllHeaders) {
    Bytes bytes =
        encode({{"a.dds", bytesOf("first")}, {"b.dds", bytesOf("second")}, {"c.dds", bytesOf("third")}});
    headerOf(bytes, 1)[0] = 'a';  // the second header now repeats "a.dds"
    const pack::Packfile pack(packOf(bytes));
    EXPECT_EQ(pack.getChunks().size(), 2u);
    // 798, with the repeated header counted. Worked out from the two distinct names it would be
    // 533, and "c.dds" would be read 265 bytes too early.
    EXPECT_EQ(pack.getDataOffset(), 3u + 265 * 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pack.getFile("a.dds", false)), 5), "first");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pack.getFile("c.dds", false)), 5), "third");
}

TEST_F(PackfileTest, NeverHandsOutAPointerAtOrPastTheEndOfTheFile) {
    // The single entry holds 200 bytes, so the data area ends at offset 200. With the 128-byte
    // skip the last usable offset is 71, as 71 + 128 = 199. In 32 bits 0xFFFFFFF0 + 128 would wrap
    // to 112, and 0xFFFFFFFF plus the data offset of 268 to 267, both inside the file, so the sums
    // must be made in a wider type.
    const struct {
        const char* what;
        std::uint32_t offset;
        bool skipHeader;
        std::uint64_t bytesToEnd;  // 0: getFile must throw
    } cases[] = {
        {"first byte", 0, false, 200},
        {"last byte", 199, false, 1},
        {"at the end", 200, false, 0},
        {"past the end", 5000, false, 0},
        {"last byte after the skip", 71, true, 1},
        {"at the end after the skip", 72, true, 0},
        {"an offset that would wrap in 32 bits with the skip", 0xFFFFFFF0u, true, 0},
        {"the largest offset", 0xFFFFFFFFu, false, 0},
    };
    for (const auto& c : cases) {
        Bytes bytes = encode({{"t.dds", filled(200, 0)}});
        setOffset(bytes, 0, c.offset);
        const pack::Packfile pack(packOf(bytes));
        if (c.bytesToEnd == 0) {
            try {
                pack.getFile("t.dds", c.skipHeader);
                ADD_FAILURE() << c.what << ": no exception";
            } catch (const std::out_of_range& error) {
                // Only the entry's name is looked for, which leaves the wording of the message
                // free.
                EXPECT_NE(std::string(error.what()).find("t.dds"), std::string::npos) << c.what;
            }
            EXPECT_THROW(pack.getBytesToEnd("t.dds", c.skipHeader), std::out_of_range) << c.what;
        } else {
            // The start and the count must meet exactly at the end of the file, which ties the two
            // methods to each other as well as to the table.
            EXPECT_EQ(pack.getFile("t.dds", c.skipHeader) + pack.getBytesToEnd("t.dds", c.skipHeader),
                      pack.getData() + pack.getSize())
                << c.what;
            EXPECT_EQ(pack.getBytesToEnd("t.dds", c.skipHeader), c.bytesToEnd) << c.what;
        }
    }
}

// An entry's stored size ends it, so that a caller cannot take the next entry's bytes; a size of 0 (a writer
// that stores none) leaves only the end of the file.
TEST_F(PackfileTest, TheStoredSizeEndsAnEntryAndZeroMeansTheEndOfTheFile) {
    // The data area holds 150 + 50 = 200 bytes. A stored 150 leaves 150 - 128 = 22 after the skip,
    // while 0 leaves 200 - 128 = 72. A stored 100 is less than the skip and must give 0, where an
    // unsigned 100 - 128 would wrap to a huge count. A stored 5000 is capped at the 200 bytes
    // present.
    const struct {
        const char* what;
        std::uint32_t storedSize;
        bool skipHeader;
        std::uint64_t available;
    } cases[] = {
        {"as written", 150, false, 150},
        {"as written, header skipped", 150, true, 22},
        {"no size stored", 0, false, 200},
        {"no size stored, header skipped", 0, true, 72},
        {"a size shorter than the skipped header", 100, true, 0},
        {"a size past the end of the file", 5000, false, 200},
    };
    for (const auto& c : cases) {
        Bytes bytes = encode({{"a.dds", filled(150, 0)}, {"b.dds", filled(50, 1)}});
        // Overwrites the size field, least significant byte first; the offsets stay as written, so
        // the entry still starts at the front of the data area.
        for (int i = 0; i < 4; ++i) {
            headerOf(bytes, 0)[256 + i] = static_cast<std::uint8_t>(c.storedSize >> (8 * i));
        }
        const pack::Packfile pack(packOf(bytes));
        // The chunk reports the size as stored, even 0 or 5000; the limits apply only in
        // getBytesAvailable.
        EXPECT_EQ(pack.getChunks().at("a.dds").size, c.storedSize) << c.what;
        EXPECT_EQ(pack.getBytesAvailable("a.dds", c.skipHeader), c.available) << c.what;
    }
}

TEST_F(PackfileTest, TheWriterLaysEntriesOutInOrderAndTheReaderFindsTheirBytes) {
    const std::vector<pack::PackEntry> entries = {{"title.dds", filled(300, 3)},
                                                  {"empty.bin", {}},
                                                  {"x", bytesOf("xyz")},
                                                  {std::string(255, 'L'), {9}}};
    Bytes bytes = encode(entries);
    // An empty entry still costs a full header, though it adds nothing to the data area.
    EXPECT_EQ(bytes.size(), 3u + 265 * 4 + 300 + 0 + 3 + 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "pkf");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(headerOf(bytes, i)[264], i + 1 == entries.size() ? 1 : 0) << "header " << i;
        EXPECT_EQ(headerOf(bytes, i)[255], 0) << "header " << i;
        // The unused field holds the entry's size.
        EXPECT_EQ(headerOf(bytes, i)[256] | headerOf(bytes, i)[257] << 8,
                  static_cast<int>(entries[i].bytes.size()));
    }
    const pack::Packfile pack(packOf(bytes));
    for (const auto& entry : entries) {
        // There are no bytes to compare, and a stored size of 0 reads as no size at all.
        if (entry.bytes.empty()) {
            continue;
        }
        const std::uint8_t* start = pack.getFile(entry.name, false);
        EXPECT_EQ(std::vector<std::uint8_t>(start, start + entry.bytes.size()), entry.bytes) << entry.name;
    }
}

TEST_F(PackfileTest, ReleasedPagesReadTheSameBytesAgain) {
    // Several pages, so that pages already read and pages never touched are both released.
    const std::vector<pack::PackEntry> entries = {{"first", filled(20000, 5)}, {"second", filled(9000, 7)}};
    const pack::Packfile pack(packOf(encode(entries)));
    const std::uint8_t* first = pack.getFile("first", false);
    // Copying the bytes reads all pages of the first entry before the release; the second entry is
    // not looked at until afterwards.
    const std::vector<std::uint8_t> before(first, first + 20000);
    pack.releaseResidentPages();
    // Uses the pointer taken before the release, which must stay valid: the release may drop pages
    // but not move the data.
    EXPECT_EQ(std::vector<std::uint8_t>(first, first + 20000), before);
    const std::uint8_t* second = pack.getFile("second", false);
    EXPECT_EQ(std::vector<std::uint8_t>(second, second + 9000), entries[1].bytes);
}

// A pack held as a private copy reads as it was opened whatever happens to the file afterwards: overwritten
// in place with something shorter (where the file's own mapping would fault past the new end), or removed.
TEST_F(PackfileTest, APrivateCopyReadsAsItWasOpenedWhateverHappensToTheFile) {
    const std::vector<pack::PackEntry> entries = {{"first", filled(20000, 5)}, {"second", filled(9000, 7)}};
    // The pack is 3 + 2 * 265 + 29000 = 29533 bytes long, so the 40000 bytes of 0xee cover all of
    // it, and a single byte still read from the file would differ.
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"cut short in place",
         [](const std::string& path) {
             writeBytes(path, Bytes{'p', 'k', 'f'});
         }},
        {"overwritten in place", [](const std::string& path) { writeBytes(path, Bytes(40000, 0xee)); }},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
    };
    for (const auto& change : cases) {
        SCOPED_TRACE(change.what);
        const std::string path = packOf(encode(entries));
        // The pack must be open before the change is made, since the copy holds what the file
        // contained at opening.
        const pack::Packfile pack(path, pack::Packfile::Source::PrivateCopy);
        change.change(path);
        // Released, the pages are read again from what the pack holds, not from the file.
        pack.releaseResidentPages();
        for (const auto& entry : entries) {
            const std::uint8_t* start = pack.getFile(entry.name, false);
            // Asserted rather than expected, because the next check reads that many bytes from
            // `start`.
            ASSERT_EQ(pack.getBytesAvailable(entry.name, false), entry.bytes.size()) << entry.name;
            EXPECT_EQ(std::vector<std::uint8_t>(start, start + entry.bytes.size()), entry.bytes)
                << entry.name;
        }
    }
}

// The copy is checked as the file would be, with the same messages.
TEST_F(PackfileTest, APrivateCopyRefusesWhatTheMappedFileRefuses) {
    const struct {
        Bytes bytes;
        std::string message;
    } cases[] = {
        {{}, "packfile is empty"},
        {{'p'}, "invalid packfile"},
        {{'p', 'k', 'f'}, "failed to read chunk, unexpected end of data"},
    };
    for (const auto& bad : cases) {
        const std::string path = packOf(bad.bytes);
        try {
            const pack::Packfile pack(path, pack::Packfile::Source::PrivateCopy);
            ADD_FAILURE() << "accepted a pack for " << bad.message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), bad.message);
            EXPECT_NE(bytes::describeError(error).find(path), std::string::npos)
                << bytes::describeError(error);
        }
    }
}

// Needs no scratch folder, as encodePack builds the pack in memory.
TEST(PackWriter, RefusesWhatAPackCannotHold) {
    // The repeated "a" is not next to the first one, so comparing neighbours would miss it. The
    // name with a NUL is built with an explicit length of 3, since a plain literal would end at
    // the NUL and be a valid "a"; the expected message shows that name only up to its NUL.
    const struct {
        const char* what;
        std::vector<pack::PackEntry> entries;
        std::string message;
    } cases[] = {
        {"no entries", {}, "a pack needs at least one entry"},
        {"repeated name", {{"a", {}}, {"b", {}}, {"a", {}}}, "pack entry name repeated: a"},
        {"name of 256 bytes",
         {{std::string(256, 'n'), {}}},
         "pack entry name is longer than 255 bytes: " + std::string(256, 'n')},
        {"empty name", {{"", {1}}}, "pack entry name is empty"},
        {"NUL in a name", {{std::string("a\0b", 3), {1}}}, "pack entry name holds a NUL byte: a"},
    };
    for (const auto& c : cases) {
        try {
            pack::encodePack(c.entries);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.what;
        }
    }
}

}  // namespace
