// The overlay pass on a real GL (llvmpipe): the window shows the scene's picture to the level where the
// overlay is transparent and the overlay's colour where it is opaque, the canvas's top row at the window's
// top, uploads only of a changed canvas, and the scene target that stands between. One test writes a
// composited frame as PNG (in the system's temporary folder) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "gl_context.h"
#include "glyph_atlas.h"
#include "image.h"
#include "overlay_pass.h"
#include "scene_target.h"
#include "text_canvas.h"

namespace {

using overlay::Colour;
using overlay::OverlayPass;
using overlay::SceneTarget;
using overlay::TextCanvas;
using testsupport::GLContext;
using testsupport::Image;
using testsupport::Pixel;

constexpr int size = GLContext::width;
static_assert(GLContext::height == size);

const overlay::GlyphAtlas& atlas() {
    static const overlay::GlyphAtlas instance;
    return instance;
}

const char* const fullScreenVertex = R"glsl(#version 450 core
layout(location = 0) in vec3 in_position;
out vec2 position;
void main() {
    gl_Position = vec4(in_position, 1.0);
    position = (in_position.xy + 1.0) * 0.5;
}
)glsl";

// Many different levels, so that any change of a level (a gamma step, a filtered neighbour) would show.
const char* const patternFragment = R"glsl(#version 450 core
out vec4 colour;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    colour = vec4(float((p.x * 7 + p.y * 13) % 256), float((p.x * 3 + p.y * 29 + 50) % 256),
                  float((p.x * p.y + 100) % 256), 255.0) / 255.0;
}
)glsl";

// Something like a show's frame: a dusk sky over a floor, a sun and a bright band.
const char* const sceneFragment = R"glsl(#version 450 core
in vec2 position;
out vec4 colour;
void main() {
    vec3 sky = mix(vec3(0.95, 0.55, 0.30), vec3(0.20, 0.15, 0.45), position.y);
    vec3 floorColour = vec3(0.25, 0.22, 0.20) * (0.6 + 0.4 * position.y);
    vec3 c = position.y > 0.3 ? sky : floorColour;
    float sun = length((position - vec2(0.7, 0.6)) * vec2(16.0 / 9.0, 1.0));
    c = mix(vec3(1.0, 0.95, 0.8), c, smoothstep(0.10, 0.11, sun));
    c += vec3(0.3) * step(0.95, fract(position.x * 12.0)) * step(position.y, 0.3);
    colour = vec4(c, 1.0);
}
)glsl";

// A program of the test's own and the geometry to draw it on the whole of a target.
struct Painter {
    rendo::ShaderProgram program;
    rendo::VertexArray triangle;
};

Painter makePainter(rendo::Renderer& renderer, const char* fragment) {
    static const float positions[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    static const unsigned indices[] = {0, 1, 2};
    const rendo::Shader vertexShader = renderer.createShader(rendo::Shader::Vertex, fullScreenVertex);
    const rendo::Shader fragmentShader = renderer.createShader(rendo::Shader::Fragment, fragment);
    return Painter{renderer.createProgram(vertexShader, fragmentShader, nullptr),
                   renderer.createIndexedBuffer(positions, 9, indices, 3, nullptr, 0, nullptr, 0, nullptr, 0,
                                                nullptr, 0)};
}

rendo::DrawCommand clearOf(rendo::FrameBuffer target) {
    rendo::DrawCommand command;
    command.clear = true;
    command.frameBuffer = target;
    return command;
}

// Fills the scene target with the painter's picture (its frame buffer standing for the window, as the edit
// loop draws a scene) and gives that picture back, top row first.
Image paintScene(rendo::Renderer& renderer, const SceneTarget& target, const Painter& painter) {
    rendo::DrawCommand draw;
    draw.program = painter.program;
    draw.vertexArray = painter.triangle;
    renderer.clear(0.0f, 0.0f, 0.0f);
    renderer.render({clearOf(rendo::FrameBuffer()), draw}, target.getFrameBuffer());
    return capture::getImage(renderer, target.getFrameBuffer(), 0, 0, target.getSize().first,
                             target.getSize().second);
}

// Clears the window (or its stand-in) and composites into it, as an edit-mode frame ends; gives the picture.
Image compositeFrame(rendo::Renderer& renderer, OverlayPass& pass, const SceneTarget& scene,
                     rendo::FrameBuffer window = rendo::FrameBuffer(),
                     std::pair<int, int> windowSize = {size, size}) {
    renderer.render({clearOf(rendo::FrameBuffer()), pass.composite(scene.getPicture())}, window);
    return capture::getImage(renderer, window, 0, 0, windowSize.first, windowSize.second);
}

// out = overlay * a + scene * (1 - a), per channel, as the 8-bit target stores it.
Pixel over(Colour overlay, Pixel scene) {
    const float a = static_cast<float>(overlay.a) / 255.0f;
    const auto mix = [a](std::uint8_t o, std::uint8_t s) {
        return static_cast<std::uint8_t>(
            std::lround(static_cast<float>(o) * a + static_cast<float>(s) * (1.0f - a)));
    };
    return Pixel{mix(overlay.r, scene.r), mix(overlay.g, scene.g), mix(overlay.b, scene.b), 255};
}

bool samePixel(Pixel a, Pixel b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Every pixel of the window against the scene picture and the canvas: equal to the scene to the level where
// the canvas is transparent, equal to the canvas where it is opaque, and the "over" mix (within a level)
// between.
TEST(OverlayPass, WindowIsTheScenePictureWhereTransparentAndTheOverlayWhereOpaque) {
    auto& renderer = GLContext::get().renderer();
    const SceneTarget scene(renderer, {size, size});
    const Image picture = paintScene(renderer, scene, makePainter(renderer, patternFragment));
    OverlayPass pass(renderer);

    TextCanvas canvas(atlas(), size, size);
    canvas.fillRect(0, 0, 24, size, Colour{10, 20, 200, 255});    // opaque
    canvas.fillRect(32, 32, 32, 32, Colour{255, 255, 255, 128});  // translucent
    canvas.fillRect(40, 0, 20, 10, Colour{0, 0, 0, 170});         // a dark panel
    canvas.drawText(40, 0, "ok", Colour{255, 255, 255, 255});     // text on the panel
    ASSERT_TRUE(pass.upload(canvas));
    const Image window = compositeFrame(renderer, pass, scene);

    int transparent = 0, opaque = 0, between = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Colour o = canvas.at(x, y);
            const Pixel s = picture.at(x, y);
            const Pixel w = window.at(x, y);
            const std::string where = std::to_string(x) + "," + std::to_string(y) + ": window " +
                                      testsupport::describe(w) + ", scene " + testsupport::describe(s);
            if (o.a == 0) {
                ASSERT_TRUE(samePixel(w, s)) << where;
                ++transparent;
            } else if (o.a == 255) {
                ASSERT_TRUE(samePixel(w, Pixel{o.r, o.g, o.b, 255})) << where;
                ++opaque;
            } else {
                ASSERT_TRUE(testsupport::near(w, over(o, s), 1)) << where << ", alpha " << int(o.a);
                ++between;
            }
        }
    }
    EXPECT_GT(transparent, 1000);
    EXPECT_GT(opaque, 1000);
    EXPECT_GT(between, 500);
}

// Text drawn at the canvas's top-left shows at the window's top-left, the right way up: over a black scene
// the window's picture (top row first) is the canvas's coverage, pixel for pixel.
TEST(OverlayPass, TextAtTheTopLeftShowsAtTheTopLeftTheRightWayUp) {
    auto& renderer = GLContext::get().renderer();
    const SceneTarget scene(renderer, {size, size});
    paintScene(
        renderer, scene,
        makePainter(renderer, "#version 450 core\nout vec4 c;\nvoid main() { c = vec4(0, 0, 0, 1); }\n"));
    OverlayPass pass(renderer);
    TextCanvas canvas(atlas(), size, size);
    canvas.drawText(1, 0, "F", Colour{255, 255, 255, 255});
    pass.upload(canvas);
    const Image window = compositeFrame(renderer, pass, scene);

    int topInk = 0;
    int bottomInk = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t alpha = canvas.at(x, y).a;
            ASSERT_TRUE(testsupport::near(window.at(x, y), Pixel{alpha, alpha, alpha, 255}, 0))
                << x << "," << y << ": " << testsupport::describe(window.at(x, y)) << " for alpha "
                << int(alpha);
            (y < size / 2 ? topInk : bottomInk) += window.at(x, y).r > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(topInk, 20);
    EXPECT_EQ(bottomInk, 0);
    // The F's bar is at its top: the first inked row is wider than the last.
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (window.at(x, y).r > 128) {
                lastRow = y;
                firstRow = firstRow < 0 ? y : firstRow;
            }
        }
    }
    const auto inkAcross = [&](int y) {
        int ink = 0;
        for (int x = 0; x < size; ++x) {
            ink += window.at(x, y).r > 128 ? 1 : 0;
        }
        return ink;
    };
    ASSERT_GE(firstRow, 0);
    EXPECT_GT(inkAcross(firstRow), inkAcross(lastRow));
}

TEST(OverlayPass, UploadsOnlyACanvasItHasNotSentAndShowsTheSceneAloneBeforeTheFirst) {
    auto& renderer = GLContext::get().renderer();
    const SceneTarget scene(renderer, {size, size});
    const Image picture = paintScene(renderer, scene, makePainter(renderer, patternFragment));
    OverlayPass pass(renderer);
    EXPECT_EQ(compositeFrame(renderer, pass, scene).rgba, picture.rgba) << "before any upload";

    TextCanvas canvas(atlas(), size, size);
    TextCanvas other(atlas(), size, size);
    other.fillRect(0, 0, size, size, Colour{255, 0, 0, 255});
    struct Step {
        const char* label;
        std::function<void()> change;
        const TextCanvas* upload;
        bool sent;
    };
    const Step steps[] = {
        {"first", [] {}, &canvas, true},
        {"unchanged", [] {}, &canvas, false},
        {"text drawn",
         [&] {
             canvas.drawText(0, 0, "x", Colour{255, 255, 255, 255});
         },
         &canvas, true},
        {"unchanged again", [] {}, &canvas, false},
        {"another canvas", [] {}, &other, true},
        {"back to the first", [] {}, &canvas, true},
        {"resized", [&] { canvas.resize(size, size); }, &canvas, true},
        {"cleared", [&] { canvas.clear(); }, &canvas, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        EXPECT_EQ(pass.upload(*step.upload), step.sent);
    }
    EXPECT_EQ(compositeFrame(renderer, pass, scene).rgba, picture.rgba) << "a cleared canvas";
    pass.upload(other);
    const Image red = compositeFrame(renderer, pass, scene);
    EXPECT_TRUE(samePixel(red.at(0, 0), Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(samePixel(red.at(size - 1, size - 1), Pixel{255, 0, 0, 255}));

    TextCanvas empty(atlas(), 0, 0);
    EXPECT_TRUE(pass.upload(empty));
    EXPECT_EQ(compositeFrame(renderer, pass, scene).rgba, picture.rgba) << "an empty canvas";
}

// A canvas or a scene picture of another size than the window is stretched over it by nearest texel, the
// canvas's top-left texel at the window's top-left.
TEST(OverlayPass, PicturesOfAnotherSizeStretchOverTheWindow) {
    auto& renderer = GLContext::get().renderer();
    const SceneTarget scene(renderer, {size / 4, size / 4});
    const Image picture = paintScene(renderer, scene, makePainter(renderer, patternFragment));
    OverlayPass pass(renderer);
    TextCanvas canvas(atlas(), size / 2, size / 2);
    canvas.fillRect(0, 0, 1, 1, Colour{0, 255, 0, 255});
    pass.upload(canvas);
    const Image window = compositeFrame(renderer, pass, scene);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Pixel expected = x < 2 && y < 2 ? Pixel{0, 255, 0, 255} : picture.at(x / 4, y / 4);
            ASSERT_TRUE(samePixel(window.at(x, y), expected))
                << x << "," << y << ": " << testsupport::describe(window.at(x, y));
        }
    }
}

TEST(SceneTarget, ResizeRemakesItAtTheNewSizeOnlyWhenTheSizeChanges) {
    auto& renderer = GLContext::get().renderer();
    SceneTarget target(renderer, {16, 8});
    const Painter pattern = makePainter(renderer, patternFragment);
    EXPECT_EQ(paintScene(renderer, target, pattern).at(3, 2).a, 255);
    const rendo::Texture before = target.getPicture();
    target.resize({16, 8});
    EXPECT_EQ(target.getPicture().get(), before.get()) << "same size, same texture";
    target.resize({40, 20});
    EXPECT_EQ(target.getSize(), (std::pair<int, int>{40, 20}));
    const Image picture = paintScene(renderer, target, pattern);
    // The pattern's level at GL pixel (x, y) is (7x + 13y) % 256 in red; the image's rows are top first.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {39, 0}, {39, 19}, {17, 11}}) {
        EXPECT_EQ(picture.at(x, 19 - y).r, (x * 7 + y * 13) % 256) << x << "," << y;
    }
}

// A frame as the edit mode shows it, at 640x360, written as PNG to look at: white text on a dark translucent
// panel at the top-left, a red error line, and the strip of sections with its playhead along the bottom.
TEST(OverlayPass, ACompositedFrameReadsWell) {
    auto& renderer = GLContext::get().renderer();
    constexpr int width = 640;
    constexpr int height = 360;
    const SceneTarget scene(renderer, {width, height});
    const SceneTarget window(renderer, {width, height});  // stands in for a window of that size
    const Image picture = paintScene(renderer, scene, makePainter(renderer, sceneFragment));
    OverlayPass pass(renderer);

    TextCanvas canvas(atlas(), width, height);
    const Colour white{255, 255, 255, 255};
    const Colour panel{0, 0, 0, 170};
    const std::vector<std::string> lines = {"EDIT  bottle  00:42.125  bar 17 beat 3",
                                            "space play/pause  [ ] section  r reload"};
    const std::string error = "error: bottle.timeline:12: unknown track 'cam.fov'";
    const int line = canvas.getLineHeight();
    const int panelWidth =
        std::max(canvas.textWidth(lines[0] + "\n" + lines[1]), canvas.textWidth(error)) + 16;
    canvas.fillRect(4, 4, panelWidth, 3 * line + 12, panel);
    canvas.drawText(12, 10, lines[0], white);
    canvas.drawText(12, 10 + line, lines[1], Colour{200, 200, 200, 255});
    canvas.drawText(12, 10 + 2 * line, error, Colour{255, 80, 80, 255});
    const int stripTop = height - 22;
    canvas.fillRect(0, stripTop - 4, width, 26, panel);
    const Colour sections[] = {
        {90, 140, 230, 220}, {230, 160, 70, 220}, {120, 200, 120, 220}, {200, 100, 180, 220}};
    const int sectionEnds[] = {0, 150, 330, 470, width};
    for (int i = 0; i < 4; ++i) {
        canvas.fillRect(sectionEnds[i] + 1, stripTop, sectionEnds[i + 1] - sectionEnds[i] - 2, 14,
                        sections[i]);
    }
    canvas.fillRect(372, stripTop - 4, 2, 26, white);
    canvas.drawText(sectionEnds[2] + 6, stripTop - 3, "drop", Colour{0, 0, 0, 255});
    pass.upload(canvas);
    const Image frame = compositeFrame(renderer, pass, scene, window.getFrameBuffer(), {width, height});

    const std::string path = testing::TempDir() + "overlay_composite.png";
    testsupport::writePng(frame, path);
    std::cout << "composited frame: " << path << "\n";

    // The panel darkens the scene by its alpha; the playhead and a full glyph pixel are white; right of the
    // panel and above the strip the scene is untouched.
    const Pixel underPanel = picture.at(8, 8);
    EXPECT_TRUE(testsupport::near(frame.at(8, 8), over(panel, underPanel), 1));
    EXPECT_TRUE(samePixel(frame.at(372, height - 2), Pixel{255, 255, 255, 255}));
    EXPECT_TRUE(samePixel(frame.at(width - 10, height / 2), picture.at(width - 10, height / 2)));
    int whiteText = 0;
    for (int y = 10; y < 10 + line; ++y) {
        for (int x = 12; x < 12 + canvas.textWidth(lines[0]); ++x) {
            whiteText += samePixel(frame.at(x, y), Pixel{255, 255, 255, 255}) ? 1 : 0;
        }
    }
    EXPECT_GT(whiteText, 100);
}

}  // namespace
