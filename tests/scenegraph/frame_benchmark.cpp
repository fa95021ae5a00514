// The CPU cost of building one frame's command list (traversal, item commands with the standard material's
// uniform lists, post chain), without GL; run by hand, not by ctest.
#include <benchmark/benchmark.h>

#include <string>

#include "recording_renderer.h"
#include "sceno.h"

namespace {

void BM_DrawFrame(benchmark::State& state) {
    testsupport::RecordingRenderer renderer;
    sceno::Scene scene;
    scene.init(renderer, {1920, 1080});
    sceno::DisplayObject object{};
    object.modelTransform = glm::mat4(1.0f);
    object.vertexArray = renderer.genVertexArray(36);
    scene.addObject("model", std::move(object));
    for (int light = 0; light < 4; ++light) {
        scene.addLight({glm::vec3(static_cast<float>(light)), glm::vec3(1.0f), glm::vec3(1.0f)});
    }
    const auto items = static_cast<int>(state.range(0));
    for (int i = 0; i < items; ++i) {
        // Groups of ten under one parent, as the scenes nest their models.
        const std::string group = "group" + std::to_string(i / 10);
        scene.getGraph().addNode(
            group, sceno::DisplayListItem("", glm::vec3(0), glm::quat(0, 0, 0, 0), glm::vec3(1)));
        scene.getGraph().getNode(group)->addNode(
            std::to_string(i), sceno::DisplayListItem("model", glm::vec3(static_cast<float>(i), 0, 0),
                                                      glm::quat(0, 0, 0, 0), glm::vec3(1)));
    }
    scene.lookAt(glm::vec3(0, 1, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    for (auto _ : state) {
        auto commands = scene.drawFrame(1.0);
        benchmark::DoNotOptimize(commands.data());
    }
    state.SetItemsProcessed(state.iterations() * items);
}

BENCHMARK(BM_DrawFrame)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
