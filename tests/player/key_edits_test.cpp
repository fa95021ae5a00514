// The record of key edits: an edit is written to its file, undo writes the text from before it back byte
// for byte and redo the edit again, a new edit drops what was undone, and a file saved from an editor in
// between is never overwritten by an undo or a redo.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "key_edits.h"
#include "temporary_folder.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(KeyEdits, UndoAndRedoWriteTheTextsBackByteForByte) {
    testsupport::TemporaryFolder folder("key-edits");
    const std::string file = folder.file("room.timeline");
    // CRLF, a comment and no last line end: undo must give them back as they were.
    const std::string original =
        "# the camera\r\ntrack camera_pos_x\r\n0:0:0   1.5  step  # wide\r\n4:0:0 2 linear";
    writeAll(file, original);
    const auto insert = [&](int row) {
        return [=](std::string_view text) {
            return insertKey(text, file, "camera_pos_x", sync_key{row, 3.0f, 1});
        };
    };

    KeyEdits edits;
    EXPECT_FALSE(edits.canUndo());
    const KeyEdits::Change first = edits.apply(file, insert(32), "inserted");
    EXPECT_EQ(first.before, original);
    EXPECT_EQ(readAll(file), first.after);
    const std::string once = first.after;
    edits.apply(file, insert(40), "inserted again");

    ASSERT_TRUE(edits.undo());
    EXPECT_EQ(readAll(file), once);
    ASSERT_TRUE(edits.undo());
    EXPECT_EQ(readAll(file), original);
    EXPECT_FALSE(edits.undo());
    ASSERT_TRUE(edits.redo());
    EXPECT_EQ(readAll(file), once);
    // A new edit drops the one undone.
    edits.apply(
        file, [&](std::string_view text) { return deleteKey(text, file, "camera_pos_x", 0); }, "deleted");
    EXPECT_FALSE(edits.canRedo());
    ASSERT_TRUE(edits.undo());
    EXPECT_EQ(readAll(file), once);
    ASSERT_TRUE(edits.undo());
    EXPECT_EQ(readAll(file), original);
}

TEST(KeyEdits, AFileSavedMeanwhileIsNeverOverwritten) {
    testsupport::TemporaryFolder folder("key-edits");
    const std::string file = folder.file("room.timeline");
    writeAll(file, "track camera_pos_x\n0 1 step\n");
    KeyEdits edits;
    edits.apply(
        file, [&](std::string_view text) { return setKeyValue(text, file, "camera_pos_x", 0, 2.0f); }, "set");
    const std::string saved = "track camera_pos_x\n0 7 step\n";
    writeAll(file, saved);
    EXPECT_THROW(edits.undo(), std::runtime_error);
    EXPECT_EQ(readAll(file), saved);
    EXPECT_FALSE(edits.canUndo());  // the record starts again from the file as it is
    // An edit that changes nothing is not recorded; one that fails writes nothing.
    edits.apply(
        file, [&](std::string_view text) { return setKeyValue(text, file, "camera_pos_x", 0, 7.0f); }, "set");
    EXPECT_FALSE(edits.canUndo());
    EXPECT_THROW(
        edits.apply(
            file, [&](std::string_view text) { return deleteKey(text, file, "camera_pos_x", 5); }, "x"),
        TimelineError);
    EXPECT_EQ(readAll(file), saved);
}

}  // namespace
