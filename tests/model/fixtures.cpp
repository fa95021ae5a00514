/*
 * Builds small meshes in code and takes binary glTF files apart and puts them together again, so
 * that a test can damage one detail. A changed cube goes from mesh to the project's writer, to
 * bytes, to a JSON document and BIN bytes, through the caller's change, and back to one file.
 * Joining computes the chunk and file lengths afresh, but lengths and counts inside the JSON stay
 * as the change left them. The bytes of the written cube are shared by later calls, while the
 * parts are made anew each time.
 */
#include "fixtures.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <stdexcept>

#include "file_bytes.h"
#include "little_endian.h"
#include "temporary_folder.h"

namespace modeltest {

MeshDescription cubeMesh(float half) {
    MeshDescription mesh;
    // Each face: its outward normal and two in-plane axes u, v with u x v = normal.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& [normal, u, v] : faces) {
        const auto first = static_cast<unsigned>(mesh.positions.size());
        for (const auto& corner : corners) {
            // Corner coordinates 0 and 1 become -1 and 1 along u and v. For the +x face with half
            // 0.5, corner (1, 0) gives (0.5, -0.5, -0.5).
            mesh.positions.push_back(half * (normal + (corner.x * 2 - 1) * u + (corner.y * 2 - 1) * v));
            mesh.normals.push_back(normal);
            mesh.uvs.push_back(corner);
        }
        // Both triangles share the diagonal from corner 0 to 2. The second face starts at vertex
        // 4, so its indices are 4, 5, 6, 6, 7, 4.
        for (unsigned index : {0u, 1u, 2u, 2u, 3u, 0u}) {
            mesh.indices.push_back(first + index);
        }
    }
    return mesh;
}

MeshDescription triangleMesh() {
    MeshDescription mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.uvs = {{0, 0}, {1, 0}, {0.25f, 0.75f}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

}  // namespace modeltest

namespace modeltest {

GlbParts readGlbParts(std::span<const std::uint8_t> file) {
    // Only for the writer's own files, whose layout is known: header, JSON chunk, BIN chunk.
    const std::uint32_t jsonLength = bytes::readLittleEndian32(file.data() + 12);
    GlbParts parts;
    // The text starts after the 12-byte header and the chunk's length and type, 8 bytes more. It
    // has no terminating zero, so its length must be passed.
    parts.json.Parse(reinterpret_cast<const char*>(file.data() + 20), jsonLength);
    if (parts.json.HasParseError()) {
        throw std::runtime_error("the writer's glb holds JSON that does not parse");
    }
    const std::size_t bin = 20 + jsonLength;
    // Without a BIN chunk, bin stays empty.
    if (bin + 8 <= file.size()) {
        const std::uint32_t binLength = bytes::readLittleEndian32(file.data() + bin);
        parts.bin.assign(file.begin() + static_cast<std::ptrdiff_t>(bin + 8),
                         file.begin() + static_cast<std::ptrdiff_t>(bin + 8 + binLength));
    }
    return parts;
}

std::vector<std::uint8_t> glbFile(std::string_view json, std::span<const std::uint8_t> bin) {
    std::string text(json);
    // Rounds up to a multiple of four: 13 characters become 16, and 12 stay 12.
    text.resize((text.size() + 3) / 4 * 4, ' ');
    std::vector<std::uint8_t> binPadded(bin.begin(), bin.end());
    binPadded.resize((binPadded.size() + 3) / 4 * 4, 0);
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    bytes::appendLittleEndian32(out, 2);
    // For the unchanged cube this is 12 + 8 + 1192 + 8 + 912 = 2132. An empty bin adds no chunk at
    // all, not even a chunk header.
    bytes::appendLittleEndian32(
        out, static_cast<std::uint32_t>(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + binPadded.size())));
    bytes::appendLittleEndian32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), text.begin(), text.end());
    if (!bin.empty()) {
        bytes::appendLittleEndian32(out, static_cast<std::uint32_t>(binPadded.size()));
        out.insert(out.end(), {'B', 'I', 'N', 0});
        out.insert(out.end(), binPadded.begin(), binPadded.end());
    }
    return out;
}

std::vector<std::uint8_t> glbFile(const GlbParts& parts) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    parts.json.Accept(writer);
    return glbFile(std::string_view(text.GetString(), text.GetSize()), parts.bin);
}

}  // namespace modeltest

namespace modeltest {

void setMember(GlbParts& parts, rapidjson::Value& object, const char* name, std::string_view json) {
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    if (document.HasParseError()) {
        throw std::invalid_argument("setMember: the value's JSON does not parse");
    }
    // The parsed document dies with this call, so the value is copied into memory owned by
    // parts.json.
    rapidjson::Value value(document, parts.json.GetAllocator());
    // AddMember does not look for an existing name, so without this test a second call would leave
    // the member in the object twice.
    if (object.HasMember(name)) {
        object[name] = value;
    } else {
        object.AddMember(rapidjson::Value(name, parts.json.GetAllocator()), value, parts.json.GetAllocator());
    }
}

std::vector<std::uint8_t> changedCubeGlb(const std::function<void(GlbParts&)>& change) {
    // Written once, on the first call, then kept in memory for the process.
    static const std::vector<std::uint8_t> cube = [] {
        testsupport::TemporaryFolder folder{"cube-glb"};
        const std::string path = folder.file("cube.glb");
        writeModel(path, {{cubeMesh()}, glm::mat4(1.0f)});
        return bytes::readFile(path);
    }();
    GlbParts parts = readGlbParts(cube);
    change(parts);
    return glbFile(parts);
}

}  // namespace modeltest
