// libFuzzer target: arbitrary bytes as a model file, loaded as a scene loads it (on a renderer that records
// what it is given instead of drawing). The loader checks a glb before Assimp sees it, so Assimp is given
// only what the check passes, as in the player: a crash or a huge allocation inside Assimp here is one the
// player can meet, and fails the run like any other. What the check refuses the loader refuses, as its
// import error; what loads uploads whole vertices, every index naming one of them; anything else is refused
// with std::runtime_error.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "fuzz_check.h"
#include "glb_check.h"
#include "model_loader.h"
#include "recording_renderer.h"

namespace {

void check(bool condition, const char* what) {
    fuzzCheck(condition, "glb", what);
}

// Assimp picks its importer by the file's extension: the input goes to a .glb of this process's own.
const std::string& inputPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("glb_fuzzer-" + std::to_string(::getpid()) + ".glb"))
            .string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loader's summary of every mesh would drown libFuzzer's own lines.
    check(std::freopen("/dev/null", "w", stdout) != nullptr, "cannot silence standard output");
    inputPath();  // made before the handler is registered, so it is destroyed after the handler runs
    std::atexit([] { std::filesystem::remove(inputPath()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(inputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(bool(out.flush()), "cannot write the input");
    }
    const bool checked = glbProblem({data, size}).empty();
    testsupport::RecordingRenderer renderer;
    try {
        loadModel(renderer, inputPath(), false);
    } catch (const std::runtime_error& error) {
        check(renderer.geometry.empty(), "uploaded before refusing");
        check(checked || std::string(error.what()) == "failed to import model",
              "a file the check refuses was not refused as an import failure");
        return 0;
    }
    check(checked, "loaded a file the check refuses");
    check(renderer.geometry.size() == 1, "not one upload");
    const auto& geometry = renderer.geometry.begin()->second;
    const std::size_t vertices = geometry.positions.size() / 3;
    check(geometry.positions.size() % 3 == 0 && geometry.uvs.size() == 2 * vertices &&
              geometry.normals.size() == 3 * vertices && geometry.tangents.size() == 3 * vertices,
          "arrays of different vertex counts");
    for (const unsigned index : geometry.indices) {
        check(index < vertices, "an index past the vertices");
    }
    try {
        readModelBounds(inputPath());
    } catch (const std::runtime_error&) {
        check(false, "bounds refused a model that loads");
    }
    return 0;
}
