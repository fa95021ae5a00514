// pack::Packfile reads the asset pack: a file of named entries that the demo maps into memory once and hands
// out as pointers into the mapping, so entry bytes reach their user (the texture upload) without a copy.
//
// Layout, little-endian, no alignment: the magic "pkf"; 265-byte entry headers (a 256-byte NUL-terminated
// name whose byte 255 is always NUL, a 32-bit entry size, a 32-bit offset from the data area, a last-header
// flag), up to and including the first header whose flag is set; then the data area. The first header with a
// name wins; a later header repeating that name is skipped. The data area starts after every header read.
// The caller takes the bytes it knows the entry to hold; getBytesAvailable says how many it may take at most.
// Our writer stores each entry's size, so an entry ends there; a size of 0 (packs of writers that store
// none) says nothing, and such an entry is known to end only at the end of the file.
//
// Open the pack (the constructor maps and indexes the whole file), look entries up, destroy it: every pointer
// handed out lives as long as the Packfile and points into read-only memory. The pack never changes after
// construction. The writer of packs is pack_writer.h.
//
// A mapping of the file itself is the file: a pack overwritten in place shows the new bytes, and one cut
// shorter makes a read past its new end fault (SIGBUS). That suits a program whose files stay as they are.
// One that goes on from a pack while the files are rebuilt under it (the edit mode) opens it as a private
// copy: the file's bytes are copied once into an unnamed file of the temporary folder ($TMPDIR, else /tmp),
// which nothing else can reach, and that is mapped. It costs the copy's time and its room on that disk
// while the pack is open, and no more memory than the mapping of the file; its pages are let go alike.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pack {

class Packfile {
  public:
    struct Chunk {
        std::string name;
        std::uint32_t offset;    // of the entry's first byte from the start of the data area
        std::uint8_t last;       // non-zero on the last header
        std::uint32_t size = 0;  // the entry's bytes as its writer stored them; 0 when it stored none
    };

    static constexpr std::uint64_t magicSize = 3;
    static constexpr std::uint64_t headerSize = 265;
    static constexpr std::uint64_t nameFieldSize = 256;
    // What skipHeader skips: the magic and header of a DDS file, in front of its texel data.
    static constexpr std::uint64_t skippedHeaderSize = 128;

    // Opens, maps and indexes the pack at `path`. Throws std::system_error with errno, its what() "Failed to
    // open packfile", "failed to stat packfile" or "failed to mmap packfile" then ": " and the reason, or
    // std::runtime_error "packfile is empty", "invalid packfile", "failed to read chunk, unexpected end of
    // data" or "failed to read name"; either as a bytes::FileError with `path` beside the message
    // (file_error.h). Nothing stays open or mapped after a throw.
    explicit Packfile(const std::string& path);
    // How the pack's bytes are held: the file mapped, or a private copy of it mapped (above).
    enum class Source { MappedFile, PrivateCopy };
    // As Packfile(path) with Source::MappedFile; with Source::PrivateCopy, what is indexed and handed out is
    // the file as it was copied (a file cut short during the copy is taken as far as it went), and a copy
    // that cannot be made throws std::system_error "failed to copy packfile: " and the reason, as a
    // bytes::FileError with `path`.
    Packfile(const std::string& path, Source source);
    ~Packfile();
    Packfile(const Packfile&) = delete;
    Packfile& operator=(const Packfile&) = delete;

    // The first byte of entry `name` (exact, case-sensitive), or 128 bytes further on with skipHeader.
    // Throws std::out_of_range "No such file in pack: NAME" for an unknown name, and std::out_of_range
    // naming the entry when that byte lies at or past the end of the file.
    const std::uint8_t* getFile(const std::string& name, bool skipHeader) const;
    // The number of bytes from getFile's pointer for the same arguments to the end of the file (at least 1);
    // throws as getFile does. A caller checks that what it will read fits before reading it.
    std::uint64_t getBytesToEnd(const std::string& name, bool skipHeader) const;
    // The number of bytes from getFile's pointer for the same arguments that belong to the entry: up to its
    // stored size (0 when that ends before the pointer) or, without one, to the end of the file; never past
    // the end of the file. Throws as getFile does.
    std::uint64_t getBytesAvailable(const std::string& name, bool skipHeader) const;

    // Lets the pages of the mapping that reads have brought into memory go (they are the file's: nothing is
    // lost). Every pointer stays valid and reads the same bytes, from the file again. For the end of loading:
    // the uploads have copied what they needed, and the pages need not count against the process's memory.
    void releaseResidentPages() const;

    const std::unordered_map<std::string, Chunk>& getChunks() const { return chunks; }
    const std::uint8_t* getData() const { return data; }
    std::uint64_t getSize() const { return size; }
    std::uint64_t getDataOffset() const { return dataOffset; }

    // Every header in file order, repeated names included; the count sets where the data area starts.
    static std::vector<Chunk> readHeaders(const std::uint8_t* bytes, std::uint64_t count);
    // The index of distinct names that the constructor builds from readHeaders.
    static std::unordered_map<std::string, Chunk> readHeader(const std::uint8_t* bytes, std::uint64_t count);
    // One header at `header`, with `available` bytes from there to the end of the file.
    static Chunk readChunk(const std::uint8_t* header, std::uint64_t available);

  private:
    // Offset of the byte getFile returns, checked against the end of the file.
    std::uint64_t entryStart(const std::string& name, bool skipHeader) const;

    std::unordered_map<std::string, Chunk> chunks;
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t dataOffset = 0;
};

}  // namespace pack
