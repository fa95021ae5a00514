// packtool: makes, lists and unpacks asset packs.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli.h"
#include "file_bytes.h"
#include "pack_listing.h"
#include "pack_writer.h"
#include "packfile.h"

namespace {

const char* const packHelp =
    "Entry names are case-sensitive, unique within a pack and at most 255 bytes long. An entry holds\n"
    "the size stored in its header; in packs that store none, it runs up to the next entry, or to the end\n"
    "of the file for the last one. list prints its fields separated by tabs; extract refuses an entry that\n"
    "lies past the end of the file or is cut short by it.";

// Reads every file into memory before the writer is called. An entry drops its file's folder:
// art/wall.png is packed as wall.png, so files of one base name from two folders ask for the same
// entry name.
void create(const std::string& out, const std::vector<std::string>& files) {
    std::vector<pack::PackEntry> entries;
    for (const std::string& file : files) {
        entries.push_back({std::filesystem::path(file).filename().string(), bytes::readFile(file)});
    }
    pack::writePack(out, entries);
}

void list(const std::string& path) {
    const pack::Packfile pack(path);
    for (const PackListing& entry : listPack(pack)) {
        std::printf("%s\t%u\t%llu\n", entry.name.c_str(), static_cast<unsigned>(entry.offset),
                    static_cast<unsigned long long>(entry.bytes));
    }
}

// Takes the entry whose name matches exactly and makes both refusals before OUT is touched, so a
// refused extraction leaves an existing file there as it was.
void extract(const std::string& path, const std::string& name, const std::string& out) {
    const pack::Packfile pack(path);
    for (const PackListing& entry : listPack(pack)) {
        if (entry.name == name) {
            // An empty entry may sit right at the end of the file, not past it.
            if (pack.getDataOffset() + entry.offset > pack.getSize() ||
                (entry.bytes > 0 && pack.getDataOffset() + entry.offset == pack.getSize())) {
                // With the data area at byte 100 of a 150-byte file, offset 60 starts at 160. If
                // no size is stored, listPack gives such an entry 0 bytes and 0 held, which the
                // cut-short test below would let through.
                throw std::out_of_range("Pack entry lies past the end of the file: " + name);
            }
            // In that same file, 20 bytes at offset 40 start at 140, so only 10 are held and the
            // entry is refused.
            if (entry.held < entry.bytes) {
                throw std::runtime_error("pack entry cut short: " + name + " holds " +
                                         std::to_string(entry.held) + " of its " +
                                         std::to_string(entry.bytes) + " bytes");
            }
            // An empty entry needs no lookup: a null start with length 0 makes a valid empty span.
            const std::uint8_t* start = entry.bytes == 0 ? nullptr : pack.getFile(name, false);
            bytes::writeFile(out, {start, entry.bytes});
            return;
        }
    }
    throw std::out_of_range("No such file in pack: " + name);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("", "packtool");
    // Set before the subcommands are added, because CLI11 copies the parent's footer into each
    // subcommand as it is created.
    app.footer(packHelp);
    app.require_subcommand(1);

    // The subcommands share this variable, which works because exactly one of them is accepted per
    // run. The callbacks refer to these locals, so they must outlive the runTool call.
    std::string packPath;
    std::vector<std::string> files;
    CLI::App* createCommand =
        app.add_subcommand("create", "pack the files; each entry is named after its file's base name");
    createCommand->add_option("OUT.pack", packPath)->required();
    createCommand->add_option("FILE", files)->required();
    createCommand->callback([&] {
        cli::refuseOutputAmongInputs("OUT.pack", packPath, files);
        create(packPath, files);
    });

    CLI::App* listCommand =
        app.add_subcommand("list", "print each entry: name, offset from the data area, bytes");
    listCommand->add_option("PACK", packPath)->required();
    listCommand->callback([&] { list(packPath); });

    std::string name;
    std::string outPath;
    CLI::App* extractCommand = app.add_subcommand("extract", "write entry NAME of PACK to the file OUT");
    extractCommand->add_option("PACK", packPath)->required();
    extractCommand->add_option("NAME", name)->required();
    extractCommand->add_option("OUT", outPath)->required();
    extractCommand->callback([&] {
        // Extracting onto PACK itself would replace the whole pack with one entry.
        cli::refuseOutputAmongInputs("OUT", outPath, {packPath});
        extract(packPath, name, outPath);
    });

    return cli::runTool(app, argc, argv);
}
