/*
 * Builds the tracks that lookups read, from files or from keys handed over in memory. A request
 * for a name first searches the device's list; a miss encodes the name into a path, opens the file
 * through the device's function pointers and decodes its keys. The track joins the list last, so a
 * failure leaves no half-made entry. Both ways in drop keys whose rows do not increase. Records
 * come from the C allocator and are released with free, while encoded paths sit in static buffers
 * that must be used or copied before the next call.
 */
#include "device.h"

#include <cstdlib>
#include <cstring>

#include "file_bytes.h"
#include "little_endian.h"

namespace {

using bytes::readLittleEndian32;

constexpr std::size_t pathCapacity = 4096;  // static result buffers, terminator included
constexpr std::size_t keyBytes = 9;

using ReadFunction = std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*);

// fopen's signature, taking only what a track file can be: a FIFO named like one would stall the thread that
// asks for the track (the drawing thread) until something writes to it, and a link to a device would be
// read for ever. Such a file reads as a missing one does: a track with no keys.
std::FILE* openTrackFile(const char* path, const char* /*mode: always "rb"*/) {
    return bytes::openRegularFile(path, bytes::trackFileLimit);
}

char* copyString(const char* text) {
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}

// `bytes` must hold 9 readable bytes: the row at 0, the value's bits at 4 and the type at 8. The
// type is sign-extended, so a byte of 0xFF becomes -1, which matches no interpolation.
sync_key decodeKey(const unsigned char* bytes) {
    sync_key key;
    key.row = static_cast<std::int32_t>(readLittleEndian32(bytes));
    const std::uint32_t valueBits = readLittleEndian32(bytes + 4);
    std::memcpy(&key.value, &valueBits, sizeof key.value);
    key.type = static_cast<std::int8_t>(bytes[8]);
    return key;
}

// The key array grows as complete keys arrive instead of being sized from the file's count, so a count
// larger than the file (or than memory) costs nothing beyond the keys really present.
int readKeys(ReadFunction read, std::FILE* file, sync_key** keysOut, std::int32_t* numKeysOut) {
    *keysOut = nullptr;
    *numKeysOut = 0;
    unsigned char countBytes[4];
    if (read(countBytes, 1, sizeof countBytes, file) != sizeof countBytes) {
        return 1;
    }
    const auto declared = static_cast<std::int32_t>(readLittleEndian32(countBytes));
    sync_key* keys = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    for (std::int32_t i = 0; i < declared; ++i) {
        unsigned char bytes[keyBytes];
        if (read(bytes, 1, keyBytes, file) != keyBytes) {
            break;
        }
        const sync_key key = decodeKey(bytes);
        // Compared with the last key kept, not the last one read: rows 0, 8, 4, 6, 12 keep 0, 8
        // and 12. The first key is kept whatever its row.
        if (count > 0 && key.row <= keys[count - 1].row) {
            continue;
        }
        if (count == capacity) {
            // Doubles from at most 64 but never past the declared count: 200 declared keys give
            // capacities 64, 128, 200. Testing against half of the count also keeps the doubling
            // from overflowing 32 bits.
            const std::int32_t grown = capacity == 0             ? (declared < 64 ? declared : 64)
                                       : capacity > declared / 2 ? declared
                                                                 : capacity * 2;
            auto* larger = static_cast<sync_key*>(std::realloc(keys, sizeof(sync_key) * grown));
            if (larger == nullptr) {
                // A failed realloc leaves the old block allocated, so it is freed here; the
                // outputs are still null and 0 from the start.
                std::free(keys);
                return 0;
            }
            keys = larger;
            capacity = grown;
        }
        keys[count++] = key;
    }
    *keysOut = keys;
    *numKeysOut = count;
    return 1;
}

// Also takes a half-built track: calloc left its unset pointers null, and free accepts null.
void freeTrack(sync_track* track) {
    std::free(track->name);
    std::free(track->keys);
    std::free(track);
}

}  // namespace

const char* path_encode(const char* path) {
    static char encoded[pathCapacity];
    static const char hexDigits[] = "0123456789ABCDEF";
    std::size_t written = 0;
    for (const char* p = path; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '.' || byte == '_' || byte == '/';
        if (plain) {
            if (written >= pathCapacity - 1) {
                break;
            }
            encoded[written++] = static_cast<char>(byte);
        } else {
            // An escape needs three characters and the terminator one, so it may start at 4092 at
            // the latest. A space becomes -20, and a minus itself becomes -2D, so that escapes
            // stay unambiguous.
            if (written > pathCapacity - 4) {
                break;
            }
            encoded[written++] = '-';
            encoded[written++] = hexDigits[byte / 16];
            encoded[written++] = hexDigits[byte % 16];
        }
    }
    encoded[written] = '\0';
    return encoded;
}

const char* sync_track_path(const char* base, const char* name) {
    static char path[pathCapacity];
    std::size_t written = 0;
    const auto append = [&](const char* text) {
        const std::size_t length = std::strlen(text);
        const std::size_t room = pathCapacity - 1 - written;
        const std::size_t taken = length < room ? length : room;
        std::memcpy(path + written, text, taken);
        written += taken;
    };
    append(base);
    append("_");
    // Only the name is encoded here: encoding `base` again would turn its minus signs into -2D.
    // The name "cam x" under assets/sync gives assets/sync_cam-20x.track.
    append(path_encode(name));
    append(".track");
    path[written] = '\0';
    return path;
}

sync_device* sync_create_device(const char* base) {
    if (base == nullptr || base[0] == '/') {
        return nullptr;
    }
    auto* d = static_cast<sync_device*>(std::calloc(1, sizeof(sync_device)));
    if (d == nullptr) {
        return nullptr;
    }
    // The encoded path is in path_encode's static buffer, which the next track name overwrites, so
    // the device keeps a copy.
    d->base = copyString(path_encode(base));
    if (d->base == nullptr) {
        std::free(d);
        return nullptr;
    }
    d->tracks = nullptr;
    d->num_tracks = 0;
    d->open = openTrackFile;
    d->read = std::fread;
    d->close = std::fclose;
    return d;
}

void sync_destroy_device(sync_device* d) {
    if (d == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < d->num_tracks; ++i) {
        freeTrack(d->tracks[i]);
    }
    std::free(d->tracks);
    std::free(d->base);
    std::free(d);
}

const sync_track* sync_get_track(sync_device* d, const char* name) {
    for (std::size_t i = 0; i < d->num_tracks; ++i) {
        if (std::strcmp(d->tracks[i]->name, name) == 0) {
            return d->tracks[i];
        }
    }

    auto* track = static_cast<sync_track*>(std::calloc(1, sizeof(sync_track)));
    if (track == nullptr) {
        return nullptr;
    }
    track->name = copyString(name);
    if (track->name == nullptr) {
        freeTrack(track);
        return nullptr;
    }
    // Room for the new pointer is made before the file is read, so that adding the finished track
    // cannot fail. If reading fails, the larger array stays, with num_tracks unchanged.
    auto** grown =
        static_cast<sync_track**>(std::realloc(d->tracks, sizeof(sync_track*) * (d->num_tracks + 1)));
    if (grown == nullptr) {
        freeTrack(track);
        return nullptr;
    }
    d->tracks = grown;

    std::FILE* file = d->open(sync_track_path(d->base, name), "rb");
    if (file != nullptr) {
        const int read = readKeys(d->read, file, &track->keys, &track->num_keys);
        d->close(file);
        if (read == 0) {
            freeTrack(track);
            return nullptr;
        }
    }
    d->tracks[d->num_tracks++] = track;
    return track;
}

int sync_set_keys(sync_device* d, const char* name, const sync_key* keys, std::int32_t num_keys) {
    if (sync_get_track(d, name) == nullptr) {
        return 0;
    }
    // sync_get_track returns a read-only pointer, so the same track is looked up again for
    // writing; it is in the list by now.
    sync_track* track = nullptr;
    for (std::size_t i = 0; i < d->num_tracks && track == nullptr; ++i) {
        if (std::strcmp(d->tracks[i]->name, name) == 0) {
            track = d->tracks[i];
        }
    }
    sync_key* copy = nullptr;
    std::int32_t kept = 0;
    if (num_keys > 0) {
        copy = static_cast<sync_key*>(std::malloc(sizeof(sync_key) * static_cast<std::size_t>(num_keys)));
        if (copy == nullptr) {
            return 0;
        }
        // The same rule as for a file: rows strictly increase, so a lookup's binary search holds.
        for (std::int32_t i = 0; i < num_keys; ++i) {
            if (kept == 0 || keys[i].row > copy[kept - 1].row) {
                copy[kept++] = keys[i];
            }
        }
    }
    // Freed only once the copy is complete, so `keys` may point into the track's own old keys. A
    // num_keys of zero or less leaves the track empty.
    std::free(track->keys);
    track->keys = copy;
    track->num_keys = kept;
    return 1;
}

int sync_read_keys(std::FILE* file, sync_key** keys, std::int32_t* num_keys) {
    return readKeys(std::fread, file, keys, num_keys);
}
