// The model check on the writer's own cube and on copies of it damaged one way each: the cube passes, and
// each damage is refused with the reason that names the part at fault.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "glb_check.h"

namespace {

using modeltest::GlbParts;
using rapidjson::Value;

using Bytes = std::vector<std::uint8_t>;

// The writer's cube unchanged (fixtures.h gives its layout).
Bytes cube() {
    // Even with nothing changed the file is split and joined again, so the lengths expected below
    // are those of the rejoined file, 2132 bytes in all.
    return modeltest::changedCubeGlb([](GlbParts&) {});
}

// The reference points into parts.json, so what is set through it ends up in the rebuilt file. Do
// not hold it while the accessors array grows, since growing may move the elements.
Value& accessor(GlbParts& parts, unsigned index) {
    return parts.json["accessors"][index];
}

// Wraps a change as a function that makes the file when called. The table of cases is built during
// static initialisation, so no cube is written or parsed until a test asks for its file. The
// change is captured by value because the returned function outlives this call.
std::function<Bytes()> edited(std::function<void(GlbParts&)> change) {
    return [change] { return modeltest::changedCubeGlb(change); };
}

// The value is JSON text: a number is given as it is, but a string needs quotes of its own inside
// the text, or setMember throws std::invalid_argument.
void set(GlbParts& parts, Value& object, const char* name, std::string_view json) {
    modeltest::setMember(parts, object, name, json);
}

// Returns a change rather than making it, so it can be given to edited() or called at once inside
// a larger change. The closure keeps the json pointer, not a copy of the text, so pass string
// literals.
std::function<void(GlbParts&)> sparse(unsigned index, const char* json) {
    return [=](GlbParts& parts) { set(parts, accessor(parts, index), "sparse", json); };
}

// Turns three bytes into four digits of six bits each, with = filling up a short last group. The
// single byte 77 gives 010011 and 010000, digits 19 and 16, so the text is TQ==.
std::string base64(const Bytes& data) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::size_t left = data.size() - i;
        // Missing bytes of the last group count as zero bits, and the tests on left keep the reads
        // inside data.
        const std::uint32_t group = std::uint32_t(data[i]) << 16 |
                                    (left > 1 ? std::uint32_t(data[i + 1]) << 8 : 0) |
                                    (left > 2 ? std::uint32_t(data[i + 2]) : 0);
        text += digits[(group >> 18) & 63];
        text += digits[(group >> 12) & 63];
        text += left > 1 ? digits[(group >> 6) & 63] : '=';
        text += left > 2 ? digits[group & 63] : '=';
    }
    return text;
}

// The file is a function, so each case builds its bytes when its test runs. The problem is
// compared as a whole, numbers included, so rewording a message in the checker means changing it
// here.
struct Case {
    const char* label;
    std::function<Bytes()> file;
    const char* problem;  // "" when it passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.label;
}

// The expected numbers follow from the cube's layout, so a change to the cube or its writer moves
// them. An offset of 8 before 24 uvs of 8 bytes needs 8 + 192 = 200 bytes of a view of 192; sparse
// indices at 100 need 100 + 24 * 4 = 196. The unfinished JSON is 9 characters, padded with spaces
// to 12, which is why its error is at byte 12. A file should break one rule only, or another
// message may come first.
const Case cases[] = {
    {"the writer's cube", [] { return cube(); }, ""},
    {"a sparse accessor inside its views",
     edited(sparse(0, R"({"count": 3, "indices": {"bufferView": 3, "componentType": 5125},
                          "values": {"bufferView": 0}})")),
     ""},
    {"a buffer as a data URI", edited([](GlbParts& parts) {
         // Must be built before the bytes are cleared below. The cube's 912 bytes make 304 whole
         // groups, so 1216 digits and no padding.
         const std::string uri = "data:application/octet-stream;base64," + base64(parts.bin);
         set(parts, parts.json["buffers"][0], "uri", "\"" + uri + "\"");
         // With bin empty no BIN chunk is written, so the URI is the one place the buffer's data
         // can come from.
         parts.bin.clear();
     }),
     ""},
    // The container.
    {"not a glb", [] { return Bytes(64, 'x'); }, "not a binary glTF file"},
    {"version 1",
     [] {
         // Byte 4 is the low byte of the little-endian version, after the four letters of the
         // magic; the other three are zero, so the version reads as 1.
         Bytes file = cube();
         file[4] = 1;
         return file;
     },
     "glTF version 1, not 2"},
    {"cut short",
     [] {
         // The length field in the header keeps its 2132, while 2132 - 100 = 2032 bytes remain.
         Bytes file = cube();
         file.resize(file.size() - 100);
         return file;
     },
     "the header gives a length of 2132 bytes, the file holds 2032"},
    {"a BIN chunk past the end, the header's length agreeing",
     [] {
         // The same cut as above, but the total length at byte 8 is rewritten to 2032. The
         // container's length then agrees, and what remains wrong is the BIN chunk, which still
         // states 912 bytes. The memcpy relies on a little-endian host to match the format's byte
         // order.
         Bytes file = cube();
         file.resize(file.size() - 100);
         const std::uint32_t length = static_cast<std::uint32_t>(file.size());
         std::memcpy(file.data() + 8, &length, 4);
         return file;
     },
     "the BIN chunk runs past the end of the file"},
    {"a JSON chunk past the end",
     [] {
         // Bytes 12 to 15 hold the JSON chunk's length, and byte 15 is its highest, so the length
         // becomes over two thousand million. The header's total length is untouched and still
         // matches the file.
         Bytes file = cube();
         file[15] = 0x7f;
         return file;
     },
     "the JSON chunk runs past the end of the file"},
    {"JSON that does not parse", [] { return modeltest::glbFile("{\"asset\":", {}); },
     "the JSON does not parse: Invalid value. (byte 12)"},
    {"JSON nested 100 deep",
     [] {
         // The brackets balance, so the text is valid JSON and its depth is the fault: 100 arrays
         // inside one object.
         return modeltest::glbFile("{\"extras\":" + std::string(100, '[') + std::string(100, ']') + "}", {});
     },
     "the JSON nests deeper than 64 levels"},
    {"a member named twice",
     [] {
         // The JSON is written out by hand because setMember replaces a member that exists and so
         // cannot make a duplicate. The two values disagree: a reader taking the first sees no
         // scene, one taking the last sees one.
         const GlbParts parts = modeltest::readGlbParts(cube());
         return modeltest::glbFile(
             "{\"scenes\":[],\"scenes\":[{\"nodes\":[0]}],\"asset\":{\"version\":\"2.0\"}}", parts.bin);
     },
     "an object of the JSON names \"scenes\" twice"},
    // Buffers and their views.
    {"a buffer longer than the BIN chunk",
     edited([](GlbParts& parts) { set(parts, parts.json["buffers"][0], "byteLength", "5000"); }),
     "buffer 0: it states 5000 bytes and holds 912"},
    {"a buffer in another file",
     edited([](GlbParts& parts) { set(parts, parts.json["buffers"][0], "uri", R"("cube.bin")"); }),
     "buffer 0: its data is not in the file (a model is one file)"},
    {"a view past its buffer",
     edited([](GlbParts& parts) { set(parts, parts.json["bufferViews"][3], "byteLength", "1000"); }),
     "buffer view 3: bytes 768 to 1768 lie past the end of its buffer of 912"},
    {"a stride not in steps of 4",
     edited([](GlbParts& parts) { set(parts, parts.json["bufferViews"][0], "byteStride", "14"); }),
     "buffer view 0: a byte stride of 14, not 4 to 252 in steps of 4"},
    // Accessors.
    {"a count past its view",
     edited([](GlbParts& parts) { set(parts, accessor(parts, 0), "count", "1000000"); }),
     "accessor 0: its 1000000 elements need 12000000 bytes of buffer view 0, which holds 288"},
    {"an offset past its view",
     edited([](GlbParts& parts) { set(parts, accessor(parts, 2), "byteOffset", "8"); }),
     "accessor 2: its 24 elements need 200 bytes of buffer view 2, which holds 192"},
    {"a stride shorter than the elements",
     edited([](GlbParts& parts) { set(parts, parts.json["bufferViews"][0], "byteStride", "8"); }),
     "accessor 0: its view's stride of 8 is shorter than its elements of 12 bytes"},
    {"a view index of -1",
     edited([](GlbParts& parts) { set(parts, accessor(parts, 0), "bufferView", "-1"); }),
     "accessor 0: bufferView is not a whole number from 0 to 4294967295"},
    {"a view index past the views",
     edited([](GlbParts& parts) { set(parts, accessor(parts, 0), "bufferView", "9"); }),
     "accessor 0: bufferView 9 names no buffer view (there are 4)"},
    {"an unknown component type",
     edited([](GlbParts& parts) { set(parts, accessor(parts, 0), "componentType", "5124"); }),
     "accessor 0: component type 5124 is not one of glTF's"},
    {"no data at all", edited([](GlbParts& parts) { accessor(parts, 1).RemoveMember("bufferView"); }),
     "accessor 1: it has neither a buffer view nor sparse values"},
    {"zeros beyond what the buffers hold", edited([](GlbParts& parts) {
         // Without a view the elements are zeros that no bytes in the file back: 100000000 of 12
         // bytes are 1200000000.
         accessor(parts, 1).RemoveMember("bufferView");
         set(parts, accessor(parts, 1), "count", "100000000");
         // The sparse part is needed, as an accessor with neither view nor sparse values is
         // refused for that instead. Its one index and one value fit their views, which leaves the
         // count as the fault.
         sparse(1, R"({"count": 1, "indices": {"bufferView": 3, "componentType": 5125},
                       "values": {"bufferView": 1}})")(parts);
     }),
     "accessor 1: 100000000 elements of zeros, 1200000000 bytes, more than the file's buffers hold (912)"},
    // Sparse accessors.
    {"a sparse count of 2147483647",
     edited(sparse(0, R"({"count": 2147483647, "indices": {"bufferView": 3, "componentType": 5125},
                          "values": {"bufferView": 0}})")),
     "accessor 0 (sparse): a count of 2147483647 for an accessor of 24 elements"},
    {"sparse values past their view",
     edited(sparse(0, R"({"count": 24, "indices": {"bufferView": 3, "componentType": 5125},
                          "values": {"bufferView": 2}})")),
     "accessor 0 (sparse) values: 24 values need 288 bytes of a view of 192"},
    {"sparse indices past their view",
     edited(sparse(0, R"({"count": 24, "indices": {"bufferView": 2, "byteOffset": 100, "componentType": 5125},
                          "values": {"bufferView": 0}})")),
     "accessor 0 (sparse) indices: 24 indices need 196 bytes of a view of 192"},
    {"sparse indices of floats",
     edited(sparse(0, R"({"count": 3, "indices": {"bufferView": 3, "componentType": 5126},
                          "values": {"bufferView": 0}})")),
     "accessor 0 (sparse) indices: component type 5126, not an unsigned integer"},
    // The cube's indices begin 0, 1, 2, 2, 3, 0: from the third on they do not increase.
    {"sparse indices out of order",
     edited(sparse(0, R"({"count": 3, "indices": {"bufferView": 3, "byteOffset": 8, "componentType": 5125},
                          "values": {"bufferView": 0}})")),
     "accessor 0 (sparse) indices: index 2 is past the accessor's 24 elements or not above the one before"},
    {"a sparse view index past the views",
     edited(sparse(0, R"({"count": 3, "indices": {"bufferView": 3, "componentType": 5125},
                          "values": {"bufferView": 7}})")),
     "accessor 0 (sparse) values: bufferView 7 names no buffer view (there are 4)"},
    // Meshes.
    {"an attribute of another count",
     edited([](GlbParts& parts) { set(parts, accessor(parts, 2), "count", "23"); }),
     "mesh 0 primitive 0: its TEXCOORD_0 has 23 elements, its positions 24"},
    {"an index past the vertices", edited([](GlbParts& parts) { parts.bin[768] = 24; }),
     "mesh 0 primitive 0: index 24 names no vertex (there are 24)"},
    {"indices of floats",
     edited([](GlbParts& parts) { set(parts, accessor(parts, 3), "componentType", "5126"); }),
     "mesh 0 primitive 0 indices: not unsigned integers"},
    {"triangles of 35 corners",
     edited([](GlbParts& parts) { set(parts, accessor(parts, 3), "count", "35"); }),
     "mesh 0 primitive 0: 35 corners do not make whole faces of mode 4"},
    {"Draco compression", edited([](GlbParts& parts) {
         set(parts, parts.json["meshes"][0]["primitives"][0], "extensions",
             R"({"KHR_draco_mesh_compression": {"bufferView": 0}})");
     }),
     "mesh 0 primitive 0: Draco-compressed, which is not read"},
    // Nodes, skins, animations.
    {"a node its own child",
     edited([](GlbParts& parts) { set(parts, parts.json["nodes"][0], "children", "[0]"); }),
     "node 0: its child 0 is itself or has another parent"},
    {"a node of two parents", edited([](GlbParts& parts) {
         // The cube has one node, so the new ones are 1 and 2. Node 1 claims node 0 first, and the
         // fault is reported at node 2, the second to claim it.
         for (unsigned i = 0; i < 2; ++i) {
             parts.json["nodes"].PushBack(Value(rapidjson::kObjectType), parts.json.GetAllocator());
             set(parts, parts.json["nodes"][i + 1], "children", "[0]");
         }
     }),
     "node 2: its child 0 is itself or has another parent"},
    {"nodes in a circle", edited([](GlbParts& parts) {
         // Both nodes are added before either is linked. Each then has exactly one parent and is
         // not its own child, so the rule on parents holds and the circle shows up as endless
         // depth. Node 0 stays outside it.
         for (unsigned i = 1; i <= 2; ++i) {
             parts.json["nodes"].PushBack(Value(rapidjson::kObjectType), parts.json.GetAllocator());
         }
         set(parts, parts.json["nodes"][1], "children", "[2]");
         set(parts, parts.json["nodes"][2], "children", "[1]");
     }),
     "node 1: deeper than 256 levels, or in a circle of nodes"},
    {"a skin with too few matrices", edited([](GlbParts& parts) {
         set(parts, parts.json, "skins", R"([{"joints": [0], "inverseBindMatrices": 0}])");
     }),
     "skin 0: its inverse bind matrices are not a float MAT4 for each of its 1 joints"},
    {"an animation with fewer outputs than inputs", edited([](GlbParts& parts) {
         set(parts, parts.json, "animations", R"([{"samplers": [{"input": 3, "output": 2}],
             "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}]}])");
     }),
     "animation 0 sampler 0: 24 outputs for 36 inputs"},
};

class GlbCheck : public testing::TestWithParam<Case> {};

TEST_P(GlbCheck, RefusesEachDamageNamingThePartAtFault) {
    // An empty problem means the file must pass, so the valid cases and the damaged ones share
    // this one comparison.
    EXPECT_EQ(glbProblem(GetParam().file()), GetParam().problem);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique:
// "cut short" becomes cut_short. Two labels that differ only in punctuation would therefore clash.
INSTANTIATE_TEST_SUITE_P(Files, GlbCheck, testing::ValuesIn(cases), [](const auto& info) {
    std::string name = info.param.label;
    for (auto& c : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can have.
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

}  // namespace
