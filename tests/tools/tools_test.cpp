// Runs the built tools as their users do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "process.h"
#include "temporary_folder.h"
#include "timeline_text.h"

namespace {

// Runs the built executables as child processes and checks only what a user could see: exit
// status, the two output streams and the files left behind. The tests go through run, directly or
// by way of packtool and tracktool, which put the program's path in front of the arguments, and
// get a ToolRun back. Inputs are written first under relative names, so the tests rely on the
// fixture's working directory, which one of them needs to be empty at the start. The expected
// messages are compared as text, whole or by their beginning, so a change of wording in a tool has
// to be matched here.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// The first element of argv is the program's path. The wait is a statement of its own before the
// return, so both outputs are asked for only after it has returned.
ToolRun run(const std::vector<std::string>& argv) {
    testsupport::Process process(argv);
    const int status = process.wait(10000);
    return {status, process.standardOutput(), process.standardError()};
}

// Takes the arguments without the program's name; the path is a macro set at build time and
// becomes the first element of argv.
ToolRun packtool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {PACKTOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

ToolRun tracktool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TRACKTOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

using bytes::readText;

// Replaces any file already at path but creates no folders, so tests make those first. Binary mode
// and a std::string keep zero bytes and line ends as given. The stream is a temporary, closed at
// the end of the statement, so a tool started on the next line reads the complete file.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ToolsTest : public testsupport::ScratchDirectoryTest {};

// Every tool runs in the one shell (cli.h): --help on standard output with status 0, and arguments it
// cannot use as one "<tool>: ..." line on standard error that names what is wrong, with status 2.
TEST_F(ToolsTest, EveryToolHelpsAndRefusesBadArgumentsWithOneLine) {
    // One command line the tool must refuse, without the program's path.
    struct Refused {
        std::vector<std::string> args;
        std::string named;  // a word of the message
    };
    // The name is listed apart from the path because it is what the tool must print in its usage
    // and error lines. In the rows about an output that is also an input, "./in.dds" against
    // "in.dds" shows that another spelling of the same file has to be caught too.
    const struct {
        const char* path;
        const char* name;
        std::vector<Refused> refused;
    } tools[] = {
        {PACKTOOL_PATH,
         "packtool",
         {{{}, "subcommand"},
          {{"frobnicate"}, "frobnicate"},
          {{"--help", "extra"}, "extra"},
          {{"list", "a", "b"}, "b"},
          {{"extract", "p.pack", "a"}, "OUT is required (see packtool extract --help)"},
          {{"create", "in.dds", "in.dds"}, "OUT.pack in.dds is also an input"},
          {{"extract", "in.dds", "a", "./in.dds"}, "OUT ./in.dds is also an input"}}},
        {TRACKTOOL_PATH,
         "tracktool",
         {{{"list"}, "list"},
          {{"-x"}, "-x"},
          {{"get", "t.track", "1", "2"}, "2"},
          {{"plot", "o.png"}, "FILE.track"},
          {{"plot", "in.track", "a.track", "in.track"}, "OUT.png in.track is also an input"}}},
        {MAKE_FIXTURE_ASSETS_PATH,
         "make_fixture_assets",
         {{{"--bogus", "out"}, "--bogus"}, {{"--show-seconds"}, "--show-seconds"}}},
        {MAKE_SHOW_ASSETS_PATH,
         "make_show_assets",
         {{{"a", "out"}, "--score"}, {{"--score", "s", "--music", "m", "a", "out"}, "2 were given"}}},
        {MAKE_SCENE_ASSETS_PATH,
         MAKE_SCENE_ASSETS_NAME,
         {{{}, "GROUPDIR"}, {{"--threads", "many", "out"}, "--threads"}, {{"a", "b"}, "b"}}},
        {MAKE_SHOW_TRACKS_PATH, "make_show_tracks", {{{"a"}, "GROUPDIR"}, {{"a", "b", "c"}, "c"}}},
        {MAKE_SHOW_MUSIC_PATH,
         "make_show_music",
         {{{"a", "out"}, "--score"}, {{"--score", "s", "--music", "m", "a", "out"}, "2 were given"}}},
        {ASSEMBLE_SHOW_ASSETS_PATH,
         "assemble_show_assets",
         {{{"out"}, "GROUPDIR"}, {{"--music", "m"}, "--music"}}},
        {SCORETOOL_PATH, "scoretool", {{{"tunes"}, "tunes"}, {{"notes", "s"}, "ARRANGEMENT"}}},
        {MODELSHEET_PATH,
         "modelsheet",
         {{{"--bogus"}, "--bogus"}, {{"--cell", "0x3"}, "--cell 0x3"}, {{"--columns", "0"}, "--columns 0"}}},
        {MUSICPICTURE_PATH,
         "musicpicture",
         {{{"a", "b"}, "OUT.png"},
          {{"a", "b", "c", "d"}, "d"},
          {{"a", "in.ogg", "in.ogg"}, "OUT.png in.ogg is also an input"}}},
    };
    // Inputs that an output must not replace.
    for (const char* input : {"in.dds", "in.track", "in.ogg"}) {
        writeText(input, "the input");
    }
    for (const auto& tool : tools) {
        const ToolRun help = run({tool.path, "--help"});
        EXPECT_EQ(help.status, 0) << tool.name;
        // rfind with position 0 can match only at the very start, so a result of 0 means "starts
        // with" and npos means it does not. The other message checks use the same form.
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + tool.name + " ", 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
        // A help that cannot be written (a full disk) is a failure, not a success with nothing to show.
        const ToolRun lost =
            run({"/bin/sh", "-c", std::string("exec '") + tool.path + "' --help >/dev/full"});
        // Every write to /dev/full fails as if the disk were full. The exec replaces the shell
        // with the tool, so the status and the message are the tool's own. Status 1 keeps a
        // failure while running apart from the 2 for bad arguments.
        EXPECT_EQ(lost.status, 1) << tool.name;
        EXPECT_EQ(lost.err.rfind(std::string(tool.name) + ": cannot write standard output", 0), 0u)
            << lost.err;
        EXPECT_EQ(std::count(lost.err.begin(), lost.err.end(), '\n'), 1) << lost.err;
        for (const Refused& bad : tool.refused) {
            std::vector<std::string> argv = {tool.path};
            argv.insert(argv.end(), bad.args.begin(), bad.args.end());
            const ToolRun refused = run(argv);
            EXPECT_EQ(refused.status, 2) << tool.name << ": " << bad.named;
            EXPECT_EQ(refused.out, "") << tool.name << ": " << bad.named;
            EXPECT_EQ(refused.err.rfind(std::string(tool.name) + ": ", 0), 0u) << refused.err;
            // Exactly one newline, together with the prefix checked above, means the refusal is a
            // single line with no usage text after it.
            EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
            EXPECT_NE(refused.err.find(bad.named), std::string::npos) << refused.err;
        }
    }
    // The refused commands gave these files as input and output at once; unchanged text shows that
    // they were refused before the output was replaced.
    for (const char* input : {"in.dds", "in.track", "in.ogg"}) {
        EXPECT_EQ(readText(input), "the input") << input;
    }
}

// Every tool answers --version alone, as its --help names it, and does none of its work: no file is written
// and nothing is asked of the arguments a command needs.
TEST_F(ToolsTest, EveryToolPrintsItsVersionAndDoesNothingElse) {
    const struct {
        const char* path;
        const char* name;
    } tools[] = {
        {PACKTOOL_PATH, "packtool"},
        {TRACKTOOL_PATH, "tracktool"},
        {MAKE_FIXTURE_ASSETS_PATH, "make_fixture_assets"},
        {MAKE_SHOW_ASSETS_PATH, "make_show_assets"},
        {MAKE_SCENE_ASSETS_PATH, MAKE_SCENE_ASSETS_NAME},
        {MAKE_SHOW_TRACKS_PATH, "make_show_tracks"},
        {MAKE_SHOW_MUSIC_PATH, "make_show_music"},
        {ASSEMBLE_SHOW_ASSETS_PATH, "assemble_show_assets"},
        {SCORETOOL_PATH, "scoretool"},
        {MODELSHEET_PATH, "modelsheet"},
        {MUSICPICTURE_PATH, "musicpicture"},
    };
    for (const auto& tool : tools) {
        const ToolRun version = run({tool.path, "--version"});
        EXPECT_EQ(version.status, 0) << tool.name << ": " << version.err;
        // The version macro has to be a string literal: it is joined to the literals on either
        // side of it at compile time.
        EXPECT_EQ(version.out, std::string(tool.name) + " " QUILLFEN_VERSION "\n");
        EXPECT_EQ(version.err, "");
        const ToolRun help = run({tool.path, "--help"});
        // The seven spaces are the width of "usage: ", so the --version form must stand on a line
        // of its own, aligned under the first usage line.
        EXPECT_NE(help.out.find(std::string("\n       ") + tool.name + " --version\n"), std::string::npos)
            << help.out;
    }
    // This holds only because the test itself writes nothing into the working directory; an input
    // file added above would break it.
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "a tool wrote a file for --version";
}

TEST_F(ToolsTest, TimelineTextCompilesToTracksThatDumpBackToTheSameKeys) {
    // The faulty line is the sixth, counting the comment line, and that is the number the message
    // must give. A complete track comes before it, so a compiler that wrote each track as it was
    // read would leave a file behind.
    const std::string timeline =
        "# two tracks\n"
        "track scene\n"
        "0 4 step\n"
        "1:0:0 5 linear   # bar 1\n"
        "2:3:15 0.1 smooth\n"
        "track cam pos\n";  // a name of two words
    writeText("bad.timeline", timeline);
    // The folder has to exist before the check below, since is_empty throws on a missing path.
    std::filesystem::create_directories("out");
    const ToolRun refused = tracktool({"compile", "bad.timeline", "out/sync"});
    EXPECT_NE(refused.status, 0);
    EXPECT_EQ(refused.err, "tracktool: bad.timeline:6: expected 'track NAME' with a one-word name\n");
    EXPECT_TRUE(std::filesystem::is_empty("out")) << "nothing is written when any line is wrong";

    // Covers both ways to write a row, a plain number and bar:beat:row, along with a negative row,
    // a value with an exponent, a name with a colon and a track without keys.
    writeText("show.timeline",
              "track scene\n0 4 step\n1:0:0 5 linear\n2:3:15 0.1 smooth\n"
              "track cam:pos\n-16 -2.5e-7 ramp\n3 1 step\n"
              "track unused\n");
    const ToolRun compiled = tracktool({"compile", "show.timeline", "out/sync"});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.out + compiled.err, "");
    EXPECT_TRUE(std::filesystem::exists("out/sync_scene.track"));
    // The colon is written in the file name as a dash and its hexadecimal character code, 3A.
    EXPECT_TRUE(std::filesystem::exists("out/sync_cam-3Apos.track"));
    // A track without keys is still written, as nothing but its four-byte key count.
    EXPECT_EQ(std::filesystem::file_size("out/sync_unused.track"), 4u);

    std::string dumped;
    // The files are dumped in the timeline's order, so the joined text can be compared and parsed
    // as one timeline. Each dump is given the track's name as an argument.
    for (const auto& [file, name] :
         {std::pair{"out/sync_scene.track", "scene"}, std::pair{"out/sync_cam-3Apos.track", "cam:pos"},
          std::pair{"out/sync_unused.track", "unused"}}) {
        const ToolRun dump = tracktool({"dump", file, name});
        ASSERT_EQ(dump.status, 0) << dump.err;
        dumped += dump.out;
    }
    // Rows come back as plain numbers, with 16 rows to a beat and 4 beats to a bar: 1:0:0 is 64,
    // and 2:3:15 is 2 * 64 + 3 * 16 + 15 = 191.
    EXPECT_EQ(dumped,
              "track scene\n0 4 step\n64 5 linear\n191 0.1 smooth\n"
              "track cam:pos\n-16 -2.5e-07 ramp\n3 1 step\n"
              "track unused\n");
    // The dump may spell a key differently, as with -2.5e-7 and -2.5e-07, so the parsed keys are
    // compared as well. Values must be exactly equal, which fails if the dump prints too few
    // digits.
    const Timeline original = parseTimeline(readText("show.timeline"), "show.timeline");
    const Timeline back = parseTimeline(dumped, "dumped");
    ASSERT_EQ(back.tracks.size(), original.tracks.size());
    for (std::size_t t = 0; t < back.tracks.size(); ++t) {
        EXPECT_EQ(back.tracks[t].name, original.tracks[t].name);
        ASSERT_EQ(back.tracks[t].keys.size(), original.tracks[t].keys.size());
        for (std::size_t k = 0; k < back.tracks[t].keys.size(); ++k) {
            EXPECT_EQ(back.tracks[t].keys[k].row, original.tracks[t].keys[k].row);
            EXPECT_EQ(back.tracks[t].keys[k].value, original.tracks[t].keys[k].value);
            EXPECT_EQ(back.tracks[t].keys[k].type, original.tracks[t].keys[k].type);
        }
    }
}

TEST_F(ToolsTest, GetPrintsTheValueAtAFractionalRowWithNineSignificantDigits) {
    writeText("t.timeline", "track t\n0 0 linear\n3 1 smooth\n6 2 step\n");
    ASSERT_EQ(tracktool({"compile", "t.timeline", "t"}).status, 0);
    // Rows 0 to 3 rise linearly from 0 to 1, so row 1 gives 1/3 and row 1.5 gives 0.5. Row 4.5 is
    // halfway through the smooth stretch from 1 to 2, where the curve is at 1.5. Before the first
    // key and after the last, the nearest key's value holds: 0 at row -5 and 2 at row 1e9.
    const struct {
        const char* row;
        const char* printed;
    } cases[] = {{"1", "0.333333333\n"}, {"-5", "0\n"},  {"1.5", "0.5\n"},
                 {"4.5", "1.5\n"},       {"1e9", "2\n"}, {"3", "1\n"}};
    for (const auto& c : cases) {
        const ToolRun get = tracktool({"get", "t_t.track", c.row});
        EXPECT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(get.out, c.printed) << "row " << c.row;
    }
    // The usual C parsing functions accept "nan" and "inf", and read "1.5x" as 1.5, so the tool
    // has to check that the whole text was used and that the number is finite.
    for (const char* row : {"x", "nan", "inf", "1.5x", ""}) {
        const ToolRun refused = tracktool({"get", "t_t.track", row});
        EXPECT_NE(refused.status, 0) << "row " << row;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, std::string("tracktool: bad row '") + row + "' (a finite decimal number)\n");
    }
    const ToolRun missing = tracktool({"dump", "missing.track"});
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.err, "tracktool: cannot read missing.track: No such file or directory\n");
}

TEST_F(ToolsTest, FilesPackedAndExtractedComeBackByteForByte) {
    std::filesystem::create_directories("in/deeper");
    // 255 characters is the longest file name common Linux file systems allow, and with a closing
    // zero byte it fills the 256 bytes in front of the size in an entry's header.
    const std::string longName(255, 'L');
    // title.dds and Title.dds differ only in case and must stay two entries. The explicit length
    // of 4 is needed because a string made from the bare literal would end at its first zero byte.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"in/title.dds", std::string(300, '\x7f') + "end"},
        {"in/empty.bin", ""},
        {"in/deeper/Title.dds", std::string("\0\1\2\3", 4)},
        {"in/" + longName, "long"},
    };
    std::vector<std::string> args = {"create", "out.pack"};
    for (const auto& [path, content] : files) {
        writeText(path, content);
        args.push_back(path);
    }
    const ToolRun created = packtool(args);
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out + created.err, "");

    const ToolRun listed = packtool({"list", "out.pack"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Each line is name, offset and size, with offsets counted from the start of the data area.
    // The first file is 300 + 3 = 303 bytes; the empty one takes no room, so the next also starts
    // at 303, and the last at 303 + 4 = 307. Folders are dropped from the names.
    EXPECT_EQ(listed.out,
              "title.dds\t0\t303\nempty.bin\t303\t0\nTitle.dds\t303\t4\n" + longName + "\t307\t4\n");

    for (const auto& [path, content] : files) {
        const std::string name = std::filesystem::path(path).filename().string();
        // Every entry is extracted over the same file, so the empty one must cut the 303 bytes
        // left by title.dds down to nothing.
        const ToolRun extracted = packtool({"extract", "out.pack", name, "back"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        EXPECT_EQ(extracted.out, "");
        EXPECT_EQ(readText("back"), content) << name;
    }
}

TEST_F(ToolsTest, PacktoolRefusesRepeatedNamesMissingFilesAndUnknownEntries) {
    std::filesystem::create_directories("a");
    std::filesystem::create_directories("b");
    writeText("a/x.dds", "1");
    writeText("b/x.dds", "2");
    // The two x.dds files lie in different folders but would get the same entry name. In the
    // second case the unreadable file follows a good one, so a pack written while its inputs were
    // still being read would be left half done.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"create", "out.pack", "a/x.dds", "b/x.dds"}, "packtool: pack entry name repeated: x.dds\n"},
        {{"create", "out.pack", "a/x.dds", "nowhere.dds"},
         "packtool: cannot read nowhere.dds: No such file or directory\n"},
        {{"list", "nowhere.pack"},
         "packtool: Failed to open packfile: No such file or directory: nowhere.pack\n"},
        {{"list", "a/x.dds"}, "packtool: invalid packfile: a/x.dds\n"},
    };
    for (const auto& c : cases) {
        const ToolRun refused = packtool(c.args);
        EXPECT_NE(refused.status, 0) << c.error;
        EXPECT_EQ(refused.err, c.error);
    }
    EXPECT_FALSE(std::filesystem::exists("out.pack")) << "a refused pack is not written";

    ASSERT_EQ(packtool({"create", "out.pack", "a/x.dds"}).status, 0);
    // Entry names are matched by case: the pack holds x.dds, not X.dds.
    const ToolRun unknown = packtool({"extract", "out.pack", "X.dds", "back"});
    EXPECT_NE(unknown.status, 0);
    EXPECT_EQ(unknown.err, "packtool: No such file in pack: X.dds\n");
    EXPECT_FALSE(std::filesystem::exists("back"));
}

// Damaged input ends in a message and a failure status, never in output that looks right.
TEST_F(ToolsTest, DamagedPacksAndTrackFilesFailWithAMessageAndWriteNothing) {
    writeText("a.dds", std::string(100, 'a'));
    writeText("b.dds", std::string(50, 'b'));
    ASSERT_EQ(packtool({"create", "whole.pack", "a.dds", "b.dds"}).status, 0);
    // The pack is 3 bytes, two headers of 265 and 150 bytes of data. Cutting 20 off the end leaves
    // b.dds 30 of its 50 bytes, while its header still says 50.
    const std::string whole = readText("whole.pack");
    // b's data starts 100 bytes into the data area, after both 265-byte headers.
    writeText("cut.pack", whole.substr(0, whole.size() - 20));
    std::string pastEnd = whole;
    // Skips the 3 leading bytes and a's header, then goes to the second byte of the little-endian
    // offset at byte 260 of b's header. The offset becomes 16484, far beyond the 150 bytes of
    // data.
    pastEnd[3 + 265 + 260 + 1] = '\x40';  // b's offset becomes 100 + 0x4000
    writeText("past.pack", pastEnd);
    std::string unsized = pastEnd;
    // Sets b's size, the four bytes at 256 in its header, to zero but keeps the bad offset: an
    // entry with nothing to read must still be refused when it starts past the end.
    unsized.replace(3 + 265 + 256, 4, std::string(4, '\0'));
    writeText("unsized.pack", unsized);

    // A folder exists under the name but cannot be read as a file. The expected text stops before
    // the system's reason.
    std::filesystem::create_directories("folder.track");
    writeText("empty.track", "");
    // Two bytes, too few for the four-byte count.
    writeText("three.track", std::string("\3\0", 2));
    // A count of 2 with one key's 9 bytes, and a negative count.
    writeText("short.track", std::string("\2\0\0\0", 4) + std::string(9, '\0'));
    // All bits set is -1 as a signed count; read as unsigned it would ask for over four billion
    // keys.
    writeText("negative.track", std::string("\xff\xff\xff\xff", 4));

    // The first argument only picks the helper below and is not passed on to the tool.
    const struct {
        std::vector<std::string> args;
        const char* error;  // the start of the one line on standard error
    } cases[] = {
        {{"packtool", "extract", "cut.pack", "b.dds", "out"}, "packtool: pack entry cut short: b.dds"},
        {{"packtool", "extract", "past.pack", "b.dds", "out"}, "packtool: Pack entry lies past the end"},
        {{"packtool", "extract", "unsized.pack", "b.dds", "out"}, "packtool: Pack entry lies past the end"},
        {{"tracktool", "dump", "folder.track"}, "tracktool: cannot read folder.track: "},
        {{"tracktool", "dump", "empty.track"}, "tracktool: not a track file: empty.track"},
        {{"tracktool", "get", "three.track", "1"}, "tracktool: not a track file: three.track"},
        {{"tracktool", "dump", "short.track"}, "tracktool: not a track file: short.track"},
        {{"tracktool", "get", "negative.track", "0"}, "tracktool: not a track file: negative.track"},
    };
    for (const auto& c : cases) {
        // Written afresh for each case, so one case's result cannot hide or cause a failure in the
        // next.
        writeText("out", "before");
        // The braces build a new argument list from the iterator range that leaves out the tool's
        // name.
        const ToolRun refused = c.args[0] == "packtool" ? packtool({c.args.begin() + 1, c.args.end()})
                                                        : tracktool({c.args.begin() + 1, c.args.end()});
        EXPECT_NE(refused.status, 0) << c.error;
        EXPECT_EQ(refused.out, "") << c.error;
        EXPECT_EQ(refused.err.rfind(c.error, 0), 0u) << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_EQ(readText("out"), "before") << c.error << ": a failed extract leaves the old file as it was";
    }
}

}  // namespace
