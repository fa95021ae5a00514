// The abstract renderer: the one road from the rest of the program to the GPU.
//
// Its only implementation, RendererImpl, is made and owned by the display and lives for the whole run. All
// calls must come from the thread that created it (the GL context is current only there). The frame loop
// calls clear once a frame; everything else serves the scene code.
#pragma once

namespace rendo {

class Renderer {
  public:
    virtual ~Renderer() = default;

    // glClearColor(r, g, b, 1) and a clear of colour and depth, on whatever frame buffer is bound.
    virtual void clear(float r, float g, float b) = 0;
    // Blocks until the GL has finished every command given so far.
    virtual void finish() = 0;
};

}  // namespace rendo
