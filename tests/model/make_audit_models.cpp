// Writes the models the loader audit (model_audit.sh) feeds to the asset check and to --shot: every glTF 2
// file of a folder packed as one glb (its buffers, files or data URIs, put into the BIN chunk; .glb files
// copied as they are), and mutated copies of the show's own models (numbers of the JSON swapped for
// troublesome ones, bytes of the BIN chunk changed, files cut short), the same every run for a seed.
// Usage: make_audit_models OUT GLTF_FOLDER SHOW_ASSETS MUTANTS_PER_MODEL. Writes OUT/outside/*.glb and
// OUT/mutated/*.glb.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "fixtures.h"
#include "glb_check.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The glTF at `path` with its buffers in one BIN chunk; empty when it cannot be packed.
Bytes pack(const fs::path& path) {
    rapidjson::Document json;
    const std::string text = bytes::readText(path.string());
    json.Parse(text.c_str());
    // An empty result tells main to leave the file out. The root has to be an object before
    // HasMember is called, because RapidJSON asserts on other kinds of value.
    if (json.HasParseError() || !json.IsObject()) {
        return {};
    }
    Bytes bin;
    std::vector<std::uint64_t> starts;
    if (json.HasMember("buffers") && json["buffers"].IsArray()) {
        for (auto& buffer : json["buffers"].GetArray()) {
            // A buffer without a string uri names no bytes to fetch, so the whole glTF is given up
            // rather than packed with a gap.
            if (!buffer.IsObject() || !buffer.HasMember("uri") || !buffer["uri"].IsString()) {
                return {};
            }
            const std::string uri = buffer["uri"].GetString();
            Bytes data;
            if (uri.rfind("data:", 0) == 0) {
                // The payload begins after the first comma; the media type and encoding before it
                // are dropped.
                auto decoded = decodeBase64(uri.substr(uri.find(',') + 1));
                if (!decoded) {
                    return {};
                }
                data = *decoded;
            } else {
                try {
                    data = bytes::readFile((path.parent_path() / uri).string());
                } catch (const std::exception&) {
                    return {};
                }
            }
            // Zeros round the chunk up to a multiple of four before the next buffer goes in, so
            // five bytes already there become eight. Offsets aligned within their old buffer
            // therefore stay aligned in the joined one, and the start has to be noted after the
            // padding.
            bin.resize((bin.size() + 3) / 4 * 4, 0);
            starts.push_back(bin.size());
            bin.insert(bin.end(), data.begin(), data.end());
        }
        // The old entries go only after the loop has read them. The one left has no uri, which in
        // a glb means the BIN chunk.
        json["buffers"].SetArray();
        rapidjson::Value one(rapidjson::kObjectType);
        one.AddMember("byteLength", rapidjson::Value(std::uint64_t(bin.size())), json.GetAllocator());
        json["buffers"].PushBack(one, json.GetAllocator());
    }
    if (json.HasMember("bufferViews") && json["bufferViews"].IsArray()) {
        for (auto& view : json["bufferViews"].GetArray()) {
            // The index is checked against the buffers really read, since it is used to look up a
            // start. A document with views but no buffers array is refused here too.
            if (!view.IsObject() || !view.HasMember("buffer") || !view["buffer"].IsUint() ||
                view["buffer"].GetUint() >= starts.size()) {
                return {};
            }
            // The start must be taken before the index is overwritten with 0. With buffers of 5
            // and 12 bytes the starts are 0 and 8, so a view at offset 4 of buffer 1 ends up at
            // offset 12 of buffer 0.
            const std::uint64_t start = starts[view["buffer"].GetUint()];
            view["buffer"] = 0u;
            const std::uint64_t offset = view.HasMember("byteOffset") && view["byteOffset"].IsUint64()
                                             ? view["byteOffset"].GetUint64()
                                             : 0;
            // An existing member is assigned to, because AddMember would append a second member of
            // the same name. A view without an offset counts as starting at 0 and gets one.
            if (view.HasMember("byteOffset")) {
                view["byteOffset"] = rapidjson::Value(offset + start);
            } else {
                view.AddMember("byteOffset", rapidjson::Value(offset + start), json.GetAllocator());
            }
        }
    }
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    json.Accept(writer);
    return modeltest::glbFile(std::string_view(out.GetString(), out.GetSize()), bin);
}

// The offsets of the JSON's numbers, outside strings.
std::vector<std::pair<std::size_t, std::size_t>> numbersIn(const std::string& json) {
    // Each pair is an offset and a length: in {"a":12} the number is at 5 with length 2.
    std::vector<std::pair<std::size_t, std::size_t>> numbers;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if ((c >= '0' && c <= '9') || c == '-') {
            std::size_t end = i;
            // Signs, points and exponents belong to the run, so -1.5e3 is one entry. The index
            // then stops on the last character of the run, as the loop itself steps past it.
            while (end < json.size() &&
                   std::string_view("0123456789.eE+-").find(json[end]) != std::string::npos) {
                ++end;
            }
            numbers.push_back({i, end - i});
            i = end - 1;
        }
    }
    return numbers;
}

// Works on the JSON written out again as text and on a copy of the BIN chunk, then builds a new
// glb from both; the original is not touched. The generator is passed by reference and moves on
// with each draw, so the result depends on all the draws made before.
Bytes mutate(const Bytes& original, std::mt19937& random) {
    const modeltest::GlbParts parts = modeltest::readGlbParts(original);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    parts.json.Accept(writer);
    std::string json(out.GetString(), out.GetSize());
    Bytes bin = parts.bin;
    const char* troublesome[] = {"0",    "-1",    "1",          "3",          "4",          "7",
                                 "255",  "65535", "2147483647", "4294967295", "4294967296", "1000000",
                                 "5120", "5125",  "5126",       "1.5",        "1e30"};
    // One to three changes are made. Of the six cases, three swap a number, two change bytes and
    // one cuts the file short.
    const int changes = 1 + int(random() % 3);
    for (int c = 0; c < changes; ++c) {
        switch (random() % 6) {
            case 0:
            case 1:
            case 2: {
                // The numbers are looked up again in each round, because a replacement of another
                // length shifts those behind it. Swapping a number for a number keeps the JSON
                // parseable.
                const auto numbers = numbersIn(json);
                if (!numbers.empty()) {
                    const auto [at, length] = numbers[random() % numbers.size()];
                    json.replace(at, length, troublesome[random() % std::size(troublesome)]);
                }
                break;
            }
            case 3:
            case 4:
                // The test for an empty chunk also keeps the remainder from dividing by zero. A
                // byte may be hit twice or get its old value back.
                for (int k = 0; k < 8 && !bin.empty(); ++k) {
                    bin[random() % bin.size()] = std::uint8_t(random());
                }
                break;
            default: {
                // Cutting ends the rounds at once but keeps the changes made so far. Less than
                // half is removed: a file of 1000 bytes keeps between 501 and 1000.
                Bytes file = modeltest::glbFile(json, bin);
                file.resize(file.size() - random() % (file.size() / 2));
                return file;
            }
        }
    }
    return modeltest::glbFile(json, bin);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: make_audit_models OUT GLTF_FOLDER SHOW_ASSETS MUTANTS_PER_MODEL\n", stderr);
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out / "outside");
    fs::create_directories(out / "mutated");
    int outside = 0;
    for (const auto& entry : fs::recursive_directory_iterator(argv[2])) {
        const std::string extension = entry.path().extension().string();
        Bytes file;
        if (extension == ".gltf") {
            file = pack(entry.path());
        } else if (extension == ".glb") {
            file = bytes::readFile(entry.path().string());
        }
        if (!file.empty()) {
            // The running number keeps models of the same name in different folders from
            // overwriting each other.
            bytes::writeFile(
                (out / "outside" / (entry.path().stem().string() + "-" + std::to_string(outside) + ".glb"))
                    .string(),
                file);
            ++outside;
        }
    }
    // One generator serves all the models in turn, so another number of mutants per model also
    // changes what the later models get.
    std::mt19937 random(31);
    int mutated = 0;
    const int each = std::stoi(argv[4]);
    std::vector<fs::path> models;
    for (const auto& entry : fs::directory_iterator(argv[3])) {
        if (entry.path().extension() == ".glb") {
            models.push_back(entry.path());
        }
    }
    // A directory is listed in no particular order. Without sorting, the same seed could give a
    // model different mutants on another machine.
    std::sort(models.begin(), models.end());
    for (const fs::path& model : models) {
        const Bytes original = bytes::readFile(model.string());
        for (int k = 0; k < each; ++k) {
            bytes::writeFile(
                (out / "mutated" / (model.stem().string() + "-" + std::to_string(k) + ".glb")).string(),
                mutate(original, random));
            ++mutated;
        }
    }
    std::printf("make_audit_models: %d outside models, %d mutated show models\n", outside, mutated);
    return 0;
}
