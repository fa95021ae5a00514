// Textures shown by several scenes (sceno::SharedTextures), on the GL: made once per key, left alone by the
// scenes that show them when those give back their objects, deleted once by the set.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "gl_context.h"
#include "sceno.h"

namespace {

using testsupport::GLContext;

TEST(SharedTextures, MakesEachOnceAndIsItsOneOwner) {
    auto& renderer = GLContext::get().renderer();
    const rendo::LiveObjects before = renderer.getLiveObjects();
    const auto shared = std::make_shared<sceno::SharedTextures>();
    int made = 0;
    const auto make = [&] {
        ++made;
        return renderer.createTexture2d(rendo::TextureFormat::RGB8, 4, 4);
    };
    const rendo::Texture sofa = shared->get("sofa.dds 4x4", make);
    EXPECT_EQ(shared->get("sofa.dds 4x4", make).get(), sofa.get());
    const rendo::Texture beer = shared->get("beer.dds 4x4", make);
    EXPECT_NE(beer.get(), sofa.get());
    EXPECT_EQ(made, 2);
    EXPECT_THROW(shared->get("broken.dds 4x4", []() -> rendo::Texture { throw std::runtime_error("bad"); }),
                 std::runtime_error);
    EXPECT_EQ(shared->size(), 2u) << "nothing kept for a texture that failed";
    EXPECT_TRUE(shared->holds(sofa));
    EXPECT_FALSE(shared->holds(rendo::Texture()));

    sceno::SceneSettings settings;
    settings.textures = shared;
    {
        sceno::Scene one;
        sceno::Scene two;
        for (sceno::Scene* scene : {&one, &two}) {
            scene->setSettings(renderer, settings);
            scene->init(renderer, {8, 8});
            sceno::DisplayObject object{};
            object.colorTexture = sofa;
            // A texture of the scene's own beside the shared one.
            object.normalTexture = renderer.createTexture2d(rendo::TextureFormat::RGB8, 4, 4);
            scene->addObject("sofa", std::move(object));
        }
        one.deleteGpuObjects(renderer);
        two.deleteGpuObjects(renderer);
    }
    const rendo::LiveObjects scenesGone = renderer.getLiveObjects();
    EXPECT_EQ(scenesGone.textures, before.textures + 2) << "the shared two stay, the scenes' own went";
    shared->deleteGpuObjects(renderer);
    EXPECT_EQ(shared->size(), 0u);
    EXPECT_EQ(renderer.getLiveObjects(), before);
}

}  // namespace
