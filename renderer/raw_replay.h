// A frame's draw commands replayed through plain OpenGL calls with no renderer in between: the yardstick that
// says what the same draws cost when the GL alone does the work, against which the benchmark measures the
// engine's frame.
//
// What it replays is the engine's frame itself: the same targets, programs, vertex arrays, textures, uniform
// values and order, so it draws the same picture. What a hand-written GL program of these draws would not do,
// it leaves out:
// - no glUseProgram pair around each uniform: the command's program is made current once and its uniforms
//   are set on it, a vector array in one call;
// - nothing is unbound after a draw (vertex array, program, target) and the depth mask is not reset, except
//   that a clear writes depth (glClear obeys the mask); a texture unit is emptied only when a later draw
//   leaves it empty (the shaders may read it as empty), and the GL is put back as the renderer leaves it
//   once, at the end of the replay;
// - no per-command questions to the GL or the window: each target's size is read once, when the replay is
//   prepared;
// - no variants to visit and no validity checks at replay: invalid uniforms and textures are dropped, and
//   commands without geometry reduced to binding their target, while preparing.
// It caches no state either: every command binds everything it uses and sets every state it names (depth
// test, culling, scissor, clear colour), as the engine's commands do, so it makes the same draws over the
// same pixels.
//
// Call order: prepare one from the command list of a frame (Scene::drawFrame) on the thread of the renderer
// whose objects the commands name, then replay it as often as wanted while those objects live. Replay returns
// once the calls are issued; the caller waits for the GL (Renderer::finish) when it times them. The replay
// keeps copies of the values and none of the commands.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "draw-command.h"
#include "framebuffer.h"

namespace rendo {

class RawReplay {
  public:
    // windowTarget stands for the window, as in Renderer::render(commands, windowTarget): commands without a
    // target of their own draw into it, and the replay begins by clearing it with clearColor, as the frame
    // loop clears the window before a frame. An invalid windowTarget is the window itself, of windowSize
    // pixels.
    RawReplay(const std::vector<DrawCommand>& commands, FrameBuffer windowTarget,
              std::pair<int, int> windowSize, std::array<float, 3> clearColor);

    void replay() const;

  private:
    enum class UniformKind {
        Float,
        Int,
        Vec2,
        Vec3,
        Vec4,
        Mat4,
        FloatArray,
        Vec2Array,
        Vec3Array,
        Vec4Array
    };
    struct UniformStep {
        UniformKind kind;
        int location;
        int count;          // elements of an array
        int intValue;       // Int only
        std::size_t first;  // index of the first float in `values`
    };
    struct Step {
        bool clear = false;
        bool clearDepth = true;
        bool draws = false;
        bool depthWrite = false;
        DepthTest depthTest = DepthTest::Less;
        bool cullBackFaces = false;
        bool scissored = false;
        int scissor[4] = {0, 0, 0, 0};
        float clearColor[3] = {0.0f, 0.0f, 0.0f};
        unsigned frameBuffer = 0;
        int width = 0;
        int height = 0;
        unsigned program = 0;
        unsigned vertexArray = 0;
        int indexCount = 0;
        std::size_t firstUniform = 0;
        std::size_t uniformCount = 0;
        std::vector<std::pair<unsigned, std::pair<unsigned, unsigned>>> textures;  // unit, (target, name)
    };

    void addUniform(UniformKind kind, int location, int count, int intValue, const float* data,
                    std::size_t floats);

    std::vector<Step> steps;
    // (unit, texture target) of the units the last steps leave bound, emptied at the end of a replay.
    std::vector<std::pair<unsigned, unsigned>> unitsToEmpty;
    std::vector<UniformStep> uniforms;
    std::vector<float> values;
    unsigned windowFrameBuffer;
    int windowWidth;
    int windowHeight;
    std::array<float, 3> clearColor;
};

}  // namespace rendo
