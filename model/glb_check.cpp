/*
 * Checks a binary glTF file and answers with the first problem found, or with an empty string. The
 * bytes are split into chunks, the nesting of the JSON text is measured before a parser sees it,
 * the parsed tree is searched for repeated names, and constructing a Document then runs the checks
 * on the model itself. Later checks index lists and follow members that earlier ones have
 * verified, so their order matters. A failed check throws a Refusal with its message, which
 * glbProblem() turns into the result. Buffer data is viewed through spans into the caller's bytes
 * or into decoded base64, and both have to outlive those spans.
 */
#include "glb_check.h"

#include "little_endian.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using rapidjson::Value;

// Carries a message from a failed check to glbProblem(). It is a type of its own, so that other
// exceptions, such as a failed allocation, are not reported as a problem of the file.
struct Refusal {
    std::string what;
};

// Being [[noreturn]], it lets callers use a pointer or optional straight after the test that
// refuses its absence.
[[noreturn]] void refuse(std::string what) {
    throw Refusal{std::move(what)};
}

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

// The tags are written as they read in little-endian order: the bytes 67 6C 54 46 of "glTF" make
// 0x46546C67.
constexpr std::uint32_t magicGltf = 0x46546C67;  // "glTF"
constexpr std::uint32_t chunkJson = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t chunkBin = 0x004E4942;   // "BIN\0"
// Assimp's JSON parser and its node import both recurse: deep nesting would overflow their stacks.
constexpr int maxJsonDepth = 64;
// Counts the links from a node up to its root: 256 are accepted, the 257th is refused.
constexpr int maxNodeDepth = 256;

// Does no bounds check: the caller has to know that four bytes are there from `at` on.
std::uint32_t littleEndian32(std::span<const std::uint8_t> file, std::size_t at) {
    return bytes::readLittleEndian32(file.data() + at);
}

// `json` is a copy, `bin` a view into the caller's file. An absent `bin` means there is no BIN
// chunk, which differs from a chunk of length 0.
struct Container {
    std::string json;
    std::optional<std::span<const std::uint8_t>> bin;
};

// Reads the 12-byte header, then the JSON chunk (length at 12, tag at 16, text from 20), then an
// optional BIN chunk. Each size test stands before the reads that depend on it; the || operators
// keep a short file from being read past its end.
Container readContainer(std::span<const std::uint8_t> file) {
    if (file.size() < 12 || littleEndian32(file, 0) != magicGltf) {
        refuse("not a binary glTF file");
    }
    if (const std::uint32_t version = littleEndian32(file, 4); version != 2) {
        refuse("glTF version " + number(version) + ", not 2");
    }
    // An exact match is asked for, so bytes appended after the stated length are refused as well
    // as a truncated file.
    if (const std::uint32_t stated = littleEndian32(file, 8); stated != file.size()) {
        refuse("the header gives a length of " + number(stated) + " bytes, the file holds " +
               number(file.size()));
    }
    if (file.size() < 20 || littleEndian32(file, 16) != chunkJson) {
        refuse("the first chunk is not JSON");
    }
    // Held in 64 bits, so that rounding up to a multiple of four below cannot wrap.
    const std::uint64_t jsonLength = littleEndian32(file, 12);
    // The file has at least 20 bytes by now, so the subtraction cannot go below zero.
    if (jsonLength > file.size() - 20) {
        refuse("the JSON chunk runs past the end of the file");
    }
    Container container;
    // Assimp parses the chunk as a C string: the text it sees ends at the first NUL.
    const char* text = reinterpret_cast<const char*>(file.data() + 20);
    // The search is bounded by the chunk's length, because the text need not contain a NUL at all.
    container.json.assign(text, ::strnlen(text, jsonLength));
    // The next chunk starts after the JSON's padding to four bytes, where Assimp looks for it.
    const std::uint64_t next = 20 + (jsonLength + 3) / 4 * 4;
    // With fewer than eight bytes left there is no room for a chunk header, and the file counts as
    // having no BIN chunk.
    if (next + 8 <= file.size()) {
        if (littleEndian32(file, next + 4) != chunkBin) {
            refuse("the second chunk is not BIN");
        }
        const std::uint64_t binLength = littleEndian32(file, next);
        // Compared by subtraction, which the test above keeps from going below zero.
        if (binLength > file.size() - next - 8) {
            refuse("the BIN chunk runs past the end of the file");
        }
        container.bin = file.subspan(next + 8, binLength);
    }
    return container;
}

// Counted outside strings, so that no parse is needed to refuse what would overflow a parser's stack.
void checkNesting(std::string_view json) {
    // A stray closing bracket takes this below zero; the parser gets no further than that bracket,
    // so the count behind it does not matter.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            // The character after a backslash is skipped whatever it is: in \" the quote does not
            // end the string, while in \\" the second backslash is used up and the quote does.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxJsonDepth) {
                refuse("the JSON nests deeper than " + number(maxJsonDepth) + " levels");
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// A member named twice is read as the first by one reader and the last by another: refused, so that every
// reader sees one document.
void checkNamesOnce(const Value& root) {
    // A work list in place of recursion, so the walk takes no call stack however the values nest.
    // The pointers stay valid because the tree is not changed meanwhile.
    std::vector<const Value*> pending{&root};
    std::vector<std::string_view> names;
    while (!pending.empty()) {
        const Value& value = *pending.back();
        pending.pop_back();
        if (value.IsObject()) {
            names.clear();
            for (const auto& member : value.GetObject()) {
                // Built with the stated length, so names that contain a NUL are compared in full.
                names.emplace_back(member.name.GetString(), member.name.GetStringLength());
                pending.push_back(&member.value);
            }
            // Sorting puts equal names side by side: a, b, a becomes a, a, b, and one pass over
            // neighbours finds the pair.
            std::sort(names.begin(), names.end());
            if (const auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end()) {
                refuse("an object of the JSON names \"" + std::string(*twice) + "\" twice");
            }
        } else if (value.IsArray()) {
            for (const Value& element : value.GetArray()) {
                pending.push_back(&element);
            }
        }
    }
}

// `object` has to be a JSON object, which callers establish first. Absence gives a null pointer; a
// member that is present with the value null gives a pointer to that value.
const Value* member(const Value& object, const char* name) {
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// The objects of a top-level list; none when it is absent.
std::vector<const Value*> objects(const Value& root, const char* name) {
    std::vector<const Value*> result;
    if (const Value* list = member(root, name)) {
        if (!list->IsArray()) {
            refuse(std::string(name) + " is not a list");
        }
        for (const Value& element : list->GetArray()) {
            if (!element.IsObject()) {
                refuse(std::string(name) + " holds something that is not an object");
            }
            // An unsuitable element refuses the file instead of being skipped, so positions here
            // equal positions in the JSON list and its indices can be used directly.
            result.push_back(&element);
        }
    }
    return result;
}

// Assimp reads numbers of these fields only when they are unsigned 32-bit integers and otherwise takes its
// default (no buffer view, a count of 0): anything else present is refused rather than read as absent.
std::optional<std::uint64_t> optionalNumber(const Value& object, const char* name, const std::string& where) {
    const Value* value = member(object, name);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Refuses negative and fractional numbers, and also 5.0, which RapidJSON stores as a double.
    if (!value->IsUint()) {
        refuse(where + ": " + name + " is not a whole number from 0 to 4294967295");
    }
    // Widened to 64 bits: two such values can be added or multiplied without wrapping, and the
    // range checks further down count on that.
    return value->GetUint();
}

// Absence is refused here; a value of the wrong kind has already been refused by optionalNumber().
std::uint64_t requiredNumber(const Value& object, const char* name, const std::string& where) {
    const auto value = optionalNumber(object, name, where);
    if (!value) {
        refuse(where + ": it has no " + name);
    }
    return *value;
}

// `limit` is the size of the list the index points into, so the highest index accepted is limit -
// 1 and an empty list accepts none.
std::optional<std::uint64_t> optionalIndex(const Value& object, const char* name, std::size_t limit,
                                           const char* kind, const std::string& where) {
    const auto index = optionalNumber(object, name, where);
    if (index && *index >= limit) {
        refuse(where + ": " + name + " " + number(*index) + " names no " + kind + " (there are " +
               number(limit) + ")");
    }
    return index;
}

std::uint64_t requiredIndex(const Value& object, const char* name, std::size_t limit, const char* kind,
                            const std::string& where) {
    const auto index = optionalIndex(object, name, limit, kind, where);
    if (!index) {
        refuse(where + ": it has no " + name);
    }
    return *index;
}

// An absent list and an empty one both give an empty result; a caller that needs entries tests for
// that itself, as checkSkins() does. Repeated indices are kept.
std::vector<std::uint64_t> indexList(const Value& object, const char* name, std::size_t limit,
                                     const char* kind, const std::string& where) {
    std::vector<std::uint64_t> result;
    const Value* list = member(object, name);
    if (list == nullptr) {
        return result;
    }
    if (!list->IsArray()) {
        refuse(where + ": " + name + " is not a list");
    }
    for (const Value& element : list->GetArray()) {
        if (!element.IsUint() || element.GetUint() >= limit) {
            refuse(where + ": " + name + " holds something that names no " + kind + " (there are " +
                   number(limit) + ")");
        }
        result.push_back(element.GetUint());
    }
    return result;
}

// A null result means absent and nothing else, so callers may pass a non-null one straight to
// member().
const Value* optionalObject(const Value& object, const char* name, const std::string& where) {
    const Value* value = member(object, name);
    if (value != nullptr && !value->IsObject()) {
        refuse(where + ": " + name + " is not an object");
    }
    return value;
}

// Holds exactly the stated length, which can be less than its source: padding at the end of the
// BIN chunk is cut off.
struct Buffer {
    std::span<const std::uint8_t> bytes;  // byteLength of them
};

// The slice of a buffer that accessors address, with offsets counted from its start.
struct View {
    std::span<const std::uint8_t> bytes;
    std::uint64_t stride = 0;  // 0: elements packed
};

// A description of typed elements whose extents readAccessor() has compared with the views, so
// later checks read through it without testing bounds again.
struct Accessor {
    // Empty when the elements are zeros apart from the sparse values.
    std::optional<std::uint64_t> view;
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    std::uint64_t componentType = 0;
    std::uint64_t componentSize = 0;
    std::uint64_t components = 0;
    // Bytes from one element to the next, the element size when the view is packed. It stays 0
    // without a view.
    std::uint64_t stride = 0;
    std::string type;
    // Sparse values, when there are any.
    std::uint64_t sparseCount = 0;
    // Packed replacement elements, sparseCount times elementSize() bytes.
    std::span<const std::uint8_t> sparseValues;

    std::uint64_t elementSize() const { return componentSize * components; }
};

// Gives 0 for a type it does not know, which readAccessor() turns into a refusal. 5124 falls there
// too, as glTF has no signed 32-bit component.
std::uint64_t componentSize(std::uint64_t componentType) {
    switch (componentType) {
        case 5120:  // byte
        case 5121:  // unsigned byte
            return 1;
        case 5122:  // short
        case 5123:  // unsigned short
            return 2;
        case 5125:  // unsigned int
        case 5126:  // float
            return 4;
        default:
            return 0;
    }
}

bool isUnsignedInteger(std::uint64_t componentType) {
    return componentType == 5121 || componentType == 5123 || componentType == 5125;
}

// Gives 0 for an unknown name, as componentSize() does. The comparison is exact, so "vec3" is
// unknown.
std::uint64_t componentsOf(std::string_view type) {
    const std::pair<std::string_view, std::uint64_t> types[] = {
        {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16},
    };
    for (const auto& [name, components] : types) {
        if (name == type) {
            return components;
        }
    }
    return 0;
}

// Assembles a little-endian value byte by byte, so `at` needs no alignment: bytes 34 12 with size
// 2 give 0x1234. The caller guarantees that at + size lies within `bytes`.
std::uint64_t readUnsigned(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint64_t size) {
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < size; ++i) {
        value |= std::uint64_t(bytes[at + i]) << (8 * i);
    }
    return value;
}

// The constructor does all the work: an instance comes into being only when no check has refused
// the model.
class Document {
  public:
    Document(const Value& root, const std::optional<std::span<const std::uint8_t>>& bin) : root(root) {
        // Views are cut from buffers and accessors are measured against views, so these three run
        // in this order.
        readBuffers(bin);
        readViews();
        readAccessors();
        // All three lists are gathered before any check, because skins name nodes while nodes name
        // meshes and skins.
        nodes = objects(root, "nodes");
        meshes = objects(root, "meshes");
        skins = objects(root, "skins");
        // Has to precede checkNodes(), whose checkJoints() follows primitives and attributes
        // without testing them.
        checkMeshes();
        // Fills jointCounts, which checkNodes() looks up by skin index.
        checkSkins();
        checkNodes();
        checkScenes();
        checkAnimations();
        checkImages();
    }

  private:
    void readBuffers(const std::optional<std::span<const std::uint8_t>>& bin) {
        const auto list = objects(root, "buffers");
        decoded.reserve(list.size());  // the spans below point into it
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "buffer " + number(i);
            const std::uint64_t length = requiredNumber(*list[i], "byteLength", where);
            std::span<const std::uint8_t> bytes;
            const Value* uri = member(*list[i], "uri");
            if (uri == nullptr) {
                // Only the first buffer may go without a uri, and then the file has to have a BIN
                // chunk.
                if (i != 0 || !bin) {
                    refuse(where + ": it has no uri, and only buffer 0 can be the file's BIN chunk");
                }
                bytes = *bin;
            } else {
                const std::string_view text =
                    uri->IsString() ? std::string_view(uri->GetString(), uri->GetStringLength()) : "";
                const std::size_t comma = text.find(',');
                // rfind() from position 0 tests for a prefix. The base64 marker has to stand
                // before the first comma, where the data begins; a path to another file fails
                // here.
                if (text.rfind("data:", 0) != 0 || comma == std::string_view::npos ||
                    text.substr(0, comma).find(";base64") == std::string_view::npos) {
                    refuse(where + ": its data is not in the file (a model is one file)");
                }
                auto data = decodeBase64(text.substr(comma + 1));
                if (!data) {
                    refuse(where + ": its data URI is not base64");
                }
                decoded.push_back(std::move(*data));
                bytes = decoded.back();
            }
            // Holding more than stated is accepted, since the BIN chunk may be padded. Only the
            // stated part is kept, and views are measured against that.
            if (bytes.size() < length) {
                refuse(where + ": it states " + number(length) + " bytes and holds " + number(bytes.size()));
            }
            buffers.push_back({bytes.first(length)});
            // The sum later caps how many zeros an accessor without a view may ask for.
            totalBytes += length;
        }
    }

    void readViews() {
        const auto list = objects(root, "bufferViews");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "buffer view " + number(i);
            const Value& object = *list[i];
            const Buffer& buffer = buffers[requiredIndex(object, "buffer", buffers.size(), "buffer", where)];
            const std::uint64_t offset = optionalNumber(object, "byteOffset", where).value_or(0);
            const std::uint64_t length = requiredNumber(object, "byteLength", where);
            // Both values come from 32-bit numbers, so their 64-bit sum cannot wrap. A view may
            // end exactly where its buffer does.
            if (offset + length > buffer.bytes.size()) {
                refuse(where + ": bytes " + number(offset) + " to " + number(offset + length) +
                       " lie past the end of its buffer of " + number(buffer.bytes.size()));
            }
            View view{buffer.bytes.subspan(offset, length)};
            if (const auto stride = optionalNumber(object, "byteStride", where)) {
                // A stated stride of 0 is refused too, which leaves 0 in View free to mean that
                // none was given.
                if (*stride < 4 || *stride > 252 || *stride % 4 != 0) {
                    refuse(where + ": a byte stride of " + number(*stride) + ", not 4 to 252 in steps of 4");
                }
                view.stride = *stride;
            }
            views.push_back(view);
        }
    }

    void readAccessors() {
        const auto list = objects(root, "accessors");
        for (std::size_t i = 0; i < list.size(); ++i) {
            accessors.push_back(readAccessor(*list[i], "accessor " + number(i)));
        }
    }

    // Every element an accessor states lies in its view (or in its sparse values), and no count exceeds what
    // the file's bytes can hold.
    Accessor readAccessor(const Value& object, const std::string& where) {
        Accessor accessor;
        accessor.componentType = requiredNumber(object, "componentType", where);
        accessor.componentSize = componentSize(accessor.componentType);
        if (accessor.componentSize == 0) {
            refuse(where + ": component type " + number(accessor.componentType) + " is not one of glTF's");
        }
        const Value* type = member(object, "type");
        accessor.type = type != nullptr && type->IsString() ? type->GetString() : "";
        accessor.components = componentsOf(accessor.type);
        if (accessor.components == 0) {
            refuse(where + ": its type is not one of glTF's");
        }
        accessor.count = requiredNumber(object, "count", where);
        // Beyond being useless, a count of 0 would make `count - 1` wrap in the size computed
        // below.
        if (accessor.count == 0) {
            refuse(where + ": a count of 0");
        }
        accessor.offset = optionalNumber(object, "byteOffset", where).value_or(0);
        accessor.view = optionalIndex(object, "bufferView", views.size(), "buffer view", where);
        const std::uint64_t elementSize = accessor.elementSize();
        if (accessor.view) {
            const View& view = views[*accessor.view];
            // A packed view gets the element size as its stride, so the code that reads elements
            // needs no second case.
            accessor.stride = view.stride != 0 ? view.stride : elementSize;
            if (accessor.stride < elementSize) {
                refuse(where + ": its view's stride of " + number(accessor.stride) +
                       " is shorter than its elements of " + number(elementSize) + " bytes");
            }
            // The last element needs its own size, not a full stride: offset 12, count 3, stride
            // 16 and elements of 12 bytes need 12 + 2 x 16 + 12 = 56 bytes, where three full
            // strides would ask for 60.
            const std::uint64_t end = accessor.offset + (accessor.count - 1) * accessor.stride + elementSize;
            if (end > view.bytes.size()) {
                refuse(where + ": its " + number(accessor.count) + " elements need " + number(end) +
                       " bytes of buffer view " + number(*accessor.view) + ", which holds " +
                       number(view.bytes.size()));
            }
        }
        const Value* sparse = optionalObject(object, "sparse", where);
        if (sparse != nullptr) {
            // Needs the count, component size and component number set above: they bound the
            // indices and give the size of the values.
            readSparse(accessor, *sparse, where + " (sparse)");
        } else if (!accessor.view) {
            refuse(where + ": it has neither a buffer view nor sparse values");
        }
        // Without a view the accessor is zeros, made in memory: as many as the file's buffers could hold.
        if (!accessor.view && accessor.count * elementSize > totalBytes) {
            refuse(where + ": " + number(accessor.count) + " elements of zeros, " +
                   number(accessor.count * elementSize) + " bytes, more than the file's buffers hold (" +
                   number(totalBytes) + ")");
        }
        return accessor;
    }

    // Sparse storage lists the elements to replace as two packed arrays, the element indices and
    // the new values. The accessor's sparse fields are set only after both have been checked.
    void readSparse(Accessor& accessor, const Value& sparse, const std::string& where) {
        const std::uint64_t count = requiredNumber(sparse, "count", where);
        // The indices have to rise strictly, so there can be no more of them than elements.
        if (count == 0 || count > accessor.count) {
            refuse(where + ": a count of " + number(count) + " for an accessor of " + number(accessor.count) +
                   " elements");
        }
        const Value* indices = optionalObject(sparse, "indices", where);
        const Value* values = optionalObject(sparse, "values", where);
        if (indices == nullptr || values == nullptr) {
            refuse(where + ": it lacks its indices or its values");
        }
        const std::string indicesWhere = where + " indices";
        const View& indexView =
            views[requiredIndex(*indices, "bufferView", views.size(), "buffer view", indicesWhere)];
        const std::uint64_t indexOffset = optionalNumber(*indices, "byteOffset", indicesWhere).value_or(0);
        const std::uint64_t indexType = requiredNumber(*indices, "componentType", indicesWhere);
        if (!isUnsignedInteger(indexType)) {
            refuse(indicesWhere + ": component type " + number(indexType) + ", not an unsigned integer");
        }
        const std::uint64_t indexSize = componentSize(indexType);
        // The size is reckoned as tightly packed, matching the read below; a stride of the view
        // plays no part.
        if (indexOffset + count * indexSize > indexView.bytes.size()) {
            refuse(indicesWhere + ": " + number(count) + " indices need " +
                   number(indexOffset + count * indexSize) + " bytes of a view of " +
                   number(indexView.bytes.size()));
        }
        const std::string valuesWhere = where + " values";
        const View& valueView =
            views[requiredIndex(*values, "bufferView", views.size(), "buffer view", valuesWhere)];
        const std::uint64_t valueOffset = optionalNumber(*values, "byteOffset", valuesWhere).value_or(0);
        // The values have the accessor's own type: 10 replaced elements of float VEC3 take 120
        // bytes.
        const std::uint64_t valueBytes = count * accessor.elementSize();
        if (valueOffset + valueBytes > valueView.bytes.size()) {
            refuse(valuesWhere + ": " + number(count) + " values need " + number(valueOffset + valueBytes) +
                   " bytes of a view of " + number(valueView.bytes.size()));
        }
        std::uint64_t previous = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t index = readUnsigned(indexView.bytes, indexOffset + i * indexSize, indexSize);
            // The test on `i` lets the first index be 0, which is not above the initial
            // `previous`. Of 0, 3, 3 the second 3 is refused, so no element is replaced twice.
            if (index >= accessor.count || (i > 0 && index <= previous)) {
                refuse(indicesWhere + ": index " + number(index) + " is past the accessor's " +
                       number(accessor.count) + " elements or not above the one before");
            }
            previous = index;
        }
        accessor.sparseCount = count;
        accessor.sparseValues = valueView.bytes.subspan(valueOffset, valueBytes);
    }

    // Usable only once readAccessors() has finished, as it looks into the complete list.
    const Accessor& accessorAt(const Value& object, const char* name, const std::string& where) {
        return accessors[requiredIndex(object, name, accessors.size(), "accessor", where)];
    }

    // The largest component of an accessor of unsigned integers, its sparse values included.
    std::uint64_t largestValue(const Accessor& accessor, const std::string& where) const {
        if (!isUnsignedInteger(accessor.componentType)) {
            refuse(where + ": not unsigned integers");
        }
        const std::uint64_t size = accessor.componentSize;
        std::uint64_t largest = 0;
        // Elements that a sparse value replaces are counted as well, so the result can be higher
        // than what a reader ends up with, but not lower. Without a view the base elements are
        // zeros, which the starting value covers.
        if (accessor.view) {
            const auto bytes = views[*accessor.view].bytes;
            for (std::uint64_t i = 0; i < accessor.count; ++i) {
                for (std::uint64_t c = 0; c < accessor.components; ++c) {
                    largest = std::max(
                        largest, readUnsigned(bytes, accessor.offset + i * accessor.stride + c * size, size));
                }
            }
        }
        // The values are packed and their length is a multiple of the component size, so stepping
        // by `size` visits each component once.
        for (std::uint64_t at = 0; at < accessor.sparseValues.size(); at += size) {
            largest = std::max(largest, readUnsigned(accessor.sparseValues, at, size));
        }
        return largest;
    }

    // Establishes what checkJoints() relies on: each mesh has a list of primitives, each primitive
    // an object with attributes, and each attribute the index of an existing accessor.
    void checkMeshes() {
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            const Value* primitives = member(*meshes[m], "primitives");
            if (primitives == nullptr || !primitives->IsArray()) {
                refuse("mesh " + number(m) + ": it has no list of primitives");
            }
            for (rapidjson::SizeType p = 0; p < primitives->Size(); ++p) {
                const std::string where = "mesh " + number(m) + " primitive " + number(p);
                if (!(*primitives)[p].IsObject()) {
                    refuse(where + ": not an object");
                }
                checkPrimitive((*primitives)[p], where);
            }
        }
    }

    // Assimp sizes a mesh's arrays by its positions and fills them from every attribute.
    void checkSameCount(const Value& attributes, std::uint64_t vertices, const std::string& where) {
        for (const auto& attribute : attributes.GetObject()) {
            const std::string name = attribute.name.GetString();
            // Tested here, so that checkJoints() can later use the same number as an index without
            // a test.
            if (!attribute.value.IsUint() || attribute.value.GetUint() >= accessors.size()) {
                refuse(where + ": its " + name + " names no accessor");
            }
            const Accessor& accessor = accessors[attribute.value.GetUint()];
            if (accessor.count != vertices) {
                refuse(where + ": its " + name + " has " + number(accessor.count) +
                       " elements, its positions " + number(vertices));
            }
        }
    }

    void checkPrimitive(const Value& primitive, const std::string& where) {
        const Value* attributes = optionalObject(primitive, "attributes", where);
        const Value* position = attributes != nullptr ? member(*attributes, "POSITION") : nullptr;
        if (position == nullptr) {
            refuse(where + ": it has no POSITION attribute");
        }
        if (!position->IsUint() || position->GetUint() >= accessors.size()) {
            refuse(where + ": its POSITION names no accessor");
        }
        // The number of positions is the number of vertices, the measure for the other attributes,
        // the morph targets and the indices.
        const std::uint64_t vertices = accessors[position->GetUint()].count;
        checkSameCount(*attributes, vertices, where);
        if (const Value* targets = member(primitive, "targets")) {
            if (!targets->IsArray()) {
                refuse(where + ": its targets are not a list");
            }
            for (const Value& target : targets->GetArray()) {
                if (!target.IsObject()) {
                    refuse(where + ": a morph target is not an object");
                }
                // A morph target holds one offset per vertex, so the counts have to agree as they
                // do for attributes.
                checkSameCount(target, vertices, where + " morph target");
            }
        }
        // glTF's default mode is 4, separate triangles; 0 is points, 1 to 3 are kinds of lines, 5
        // and 6 are triangle strips and fans.
        const std::uint64_t mode = optionalNumber(primitive, "mode", where).value_or(4);
        if (mode > 6) {
            refuse(where + ": mode " + number(mode) + " is not one of glTF's");
        }
        // Without indices the vertices are used in order, each once; with indices each index is a
        // corner.
        std::uint64_t corners = vertices;
        if (const auto indices = optionalIndex(primitive, "indices", accessors.size(), "accessor", where)) {
            const Accessor& accessor = accessors[*indices];
            if (accessor.components != 1) {
                refuse(where + ": its indices are not scalars");
            }
            const std::uint64_t largest = largestValue(accessor, where + " indices");
            // At least one vertex exists, as accessors with a count of 0 have been refused.
            if (largest >= vertices) {
                refuse(where + ": index " + number(largest) + " names no vertex (there are " +
                       number(vertices) + ")");
            }
            corners = accessor.count;
        }
        // Separate triangles need a multiple of 3 corners and separate lines a multiple of 2,
        // while the connected modes take any number from the minimum below on. Seven corners pass
        // as a strip (mode 5) and fail as triangles (mode 4).
        const bool whole = mode == 4 ? corners % 3 == 0 : mode == 1 ? corners % 2 == 0 : true;
        const std::uint64_t least = mode >= 4 ? 3 : mode >= 1 ? 2 : 1;
        if (!whole || corners < least) {
            refuse(where + ": " + number(corners) + " corners do not make whole faces of mode " +
                   number(mode));
        }
        if (const Value* extensions = optionalObject(primitive, "extensions", where)) {
            // Refused wherever the extension appears, even when the primitive also describes
            // ordinary accessors.
            if (member(*extensions, "KHR_draco_mesh_compression") != nullptr) {
                refuse(where + ": Draco-compressed, which is not read");
            }
        }
    }

    void checkSkins() {
        for (std::size_t s = 0; s < skins.size(); ++s) {
            const std::string where = "skin " + number(s);
            const auto joints = indexList(*skins[s], "joints", nodes.size(), "node", where);
            if (joints.empty()) {
                refuse(where + ": it has no joints");
            }
            // One entry per skin, in the order of the skins, so that a node's skin index finds its
            // count.
            jointCounts.push_back(joints.size());
            // Called for its refusal alone; the index itself is not needed.
            optionalIndex(*skins[s], "skeleton", nodes.size(), "node", where);
            // Absent matrices are allowed, so presence is tested before accessorAt(), which would
            // refuse absence.
            if (optionalNumber(*skins[s], "inverseBindMatrices", where)) {
                const Accessor& matrices = accessorAt(*skins[s], "inverseBindMatrices", where);
                // 5126 is float. More matrices than joints are accepted, fewer are not.
                if (matrices.type != "MAT4" || matrices.componentType != 5126 ||
                    matrices.count < joints.size()) {
                    refuse(where + ": its inverse bind matrices are not a float MAT4 for each of its " +
                           number(joints.size()) + " joints");
                }
            }
        }
    }

    void checkNodes() {
        // The parent of each node, by index; it stays empty for a node that no other names as its
        // child.
        std::vector<std::optional<std::size_t>> parents(nodes.size());
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const std::string where = "node " + number(n);
            for (const std::uint64_t child : indexList(*nodes[n], "children", nodes.size(), "node", where)) {
                // A child that the same node lists twice is refused as well, since the first
                // mention has already set its parent.
                if (child == n || parents[child]) {
                    refuse(where + ": its child " + number(child) + " is itself or has another parent");
                }
                parents[child] = n;
            }
            const auto mesh = optionalIndex(*nodes[n], "mesh", meshes.size(), "mesh", where);
            const auto skin = optionalIndex(*nodes[n], "skin", skins.size(), "skin", where);
            // Joint numbers mean something only together with a skin. A mesh used by several nodes
            // is checked for each, as their skins may differ in size.
            if (mesh && skin) {
                checkJoints(*meshes[*mesh], jointCounts[*skin], where);
            }
        }
        // With one parent each, a walk up ends at a root unless the nodes go round in a circle.
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            int depth = 0;
            // Nodes 0 and 1 that name each other as child have one parent each, yet the walk never
            // meets a root; the depth limit ends it. The limit also keeps the cost to at most 257
            // steps per node.
            for (auto up = parents[n]; up; up = parents[*up]) {
                if (++depth > maxNodeDepth) {
                    refuse("node " + number(n) + ": deeper than " + number(maxNodeDepth) +
                           " levels, or in a circle of nodes");
                }
            }
        }
    }

    // Assimp files each vertex's weights under the bone its joint index names.
    void checkJoints(const Value& mesh, std::uint64_t joints, const std::string& where) {
        // Follows the members without testing them, because checkMeshes() has already refused a
        // mesh where they are missing or of another kind.
        for (const Value& primitive : member(mesh, "primitives")->GetArray()) {
            for (const auto& attribute : member(primitive, "attributes")->GetObject()) {
                const std::string name = attribute.name.GetString();
                // Matches the prefix, so JOINTS_1 and higher sets are checked as well as JOINTS_0.
                if (name.rfind("JOINTS_", 0) == 0) {
                    const std::uint64_t largest =
                        largestValue(accessors[attribute.value.GetUint()], where + " " + name);
                    // Weights are not consulted: a joint number out of range is refused even where
                    // its weight is 0.
                    if (largest >= joints) {
                        refuse(where + ": its mesh names joint " + number(largest) + " of a skin of " +
                               number(joints));
                    }
                }
            }
        }
    }

    void checkScenes() {
        const auto scenes = objects(root, "scenes");
        for (std::size_t s = 0; s < scenes.size(); ++s) {
            // The list is dropped; what counts is that each entry names an existing node.
            indexList(*scenes[s], "nodes", nodes.size(), "node", "scene " + number(s));
        }
        optionalIndex(root, "scene", scenes.size(), "scene", "the file");
    }

    void checkAnimations() {
        const auto animations = objects(root, "animations");
        for (std::size_t a = 0; a < animations.size(); ++a) {
            const std::string where = "animation " + number(a);
            const Value* samplers = member(*animations[a], "samplers");
            // A missing list of samplers counts as empty, so a channel in such an animation is
            // refused for naming no sampler.
            const std::size_t samplerCount =
                samplers != nullptr && samplers->IsArray() ? samplers->Size() : 0;
            for (std::size_t s = 0; s < samplerCount; ++s) {
                const Value& sampler = (*samplers)[rapidjson::SizeType(s)];
                const std::string samplerWhere = where + " sampler " + number(s);
                if (!sampler.IsObject()) {
                    refuse(samplerWhere + ": not an object");
                }
                const Accessor& input = accessorAt(sampler, "input", samplerWhere);
                const Accessor& output = accessorAt(sampler, "output", samplerWhere);
                const Value* interpolation = member(sampler, "interpolation");
                const bool cubic = interpolation != nullptr && interpolation->IsString() &&
                                   std::string_view(interpolation->GetString()) == "CUBICSPLINE";
                // A cubic spline stores an in-tangent, a value and an out-tangent per key, so 10
                // inputs need 30 outputs. More outputs are accepted, as morph weights have several
                // per key.
                if (output.count < input.count * (cubic ? 3 : 1)) {
                    refuse(samplerWhere + ": " + number(output.count) + " outputs for " +
                           number(input.count) + " inputs");
                }
            }
            if (const Value* channels = member(*animations[a], "channels"); channels != nullptr) {
                if (!channels->IsArray()) {
                    refuse(where + ": its channels are not a list");
                }
                for (const Value& channel : channels->GetArray()) {
                    if (!channel.IsObject()) {
                        refuse(where + ": a channel is not an object");
                    }
                    requiredIndex(channel, "sampler", samplerCount, "sampler", where + " channel");
                    // The target and its node may both be absent; only a node that is given has to
                    // exist.
                    if (const Value* target = optionalObject(channel, "target", where + " channel")) {
                        optionalIndex(*target, "node", nodes.size(), "node", where + " channel");
                    }
                }
            }
        }
    }

    void checkImages() {
        const auto images = objects(root, "images");
        for (std::size_t i = 0; i < images.size(); ++i) {
            // Checks just that the image's bytes can be found; the picture data is not examined.
            // An image without a buffer view passes.
            optionalIndex(*images[i], "bufferView", views.size(), "buffer view", "image " + number(i));
        }
    }

    // Refers to the parsed tree, which has to outlive this object, as do the pointers to nodes,
    // meshes and skins below.
    const Value& root;
    // Owns the bytes of buffers given as data URIs, in order of appearance. Its positions need not
    // match those in `buffers`, since the BIN chunk adds nothing here.
    std::vector<std::vector<std::uint8_t>> decoded;
    std::vector<Buffer> buffers;
    std::uint64_t totalBytes = 0;
    std::vector<View> views;
    std::vector<Accessor> accessors;
    std::vector<const Value*> nodes;
    std::vector<const Value*> meshes;
    std::vector<const Value*> skins;
    std::vector<std::uint64_t> jointCounts;
};

}  // namespace

// Runs the stages from raw bytes to model and stops at the first refusal, so a file with several
// faults reports one. Exceptions other than Refusal pass through to the caller.
std::string glbProblem(std::span<const std::uint8_t> file) {
    try {
        const Container container = readContainer(file);
        checkNesting(container.json);
        rapidjson::Document json;
        // The iterative parser keeps its state on the heap and not on the call stack. The length
        // is passed, so the text is not measured again.
        json.Parse<rapidjson::kParseIterativeFlag>(container.json.data(), container.json.size());
        if (json.HasParseError()) {
            refuse(std::string("the JSON does not parse: ") +
                   rapidjson::GetParseError_En(json.GetParseError()) + " (byte " +
                   number(json.GetErrorOffset()) + ")");
        }
        // member() and objects() look names up in the root, which is only possible in an object.
        if (!json.IsObject()) {
            refuse("the JSON is not an object");
        }
        checkNamesOnce(json);
        // The variable is not used again: constructing it is what runs the checks.
        Document document(json, container.bin);
    } catch (const Refusal& refusal) {
        return refusal.what;
    }
    return {};
}

// Collects six bits per character and releases a byte whenever eight are held: "TWFu" gives the
// three bytes of "Man". Nothing is returned if a character outside the alphabet turns up, white
// space included.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t end = text.size();
    // Padding is optional and not counted. A '=' that is followed by other characters is not
    // stripped and is refused in the loop.
    while (end > 0 && text[end - 1] == '=') {
        --end;
    }
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        int value = -1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else {
            return std::nullopt;
        }
        // Bits already released move up and fall off the top, which is well defined for an
        // unsigned value; only the lowest `held` bits still matter, 12 at most.
        bits = bits << 6 | std::uint32_t(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            // The cast keeps the lowest eight bits after the shift, which drops the bits of bytes
            // already written.
            bytes.push_back(std::uint8_t(bits >> held));
        }
    }
    // Bits short of a whole byte are dropped: "TQ==" holds 12 bits and gives the one byte of "M".
    return bytes;
}
