// The off-screen render targets that the scenes of a show draw their post passes through, one set for all of
// them: one scene draws a frame, so the scenes that draw in turn can all draw through the same targets, and
// the show holds one scene's worth of them instead of one per scene.
//
// A target is an RGB16F (or other format) colour texture of one size, with or without a 24-bit depth buffer,
// attached to a frame buffer of its own. A scene borrows the targets of its chain with lend, naming the ones
// it holds already, so that no two of its own passes (which read one target while writing the next) ever get
// the same target; another scene may be lent that very target. What a target holds between two frames is
// whatever the scene drawn last left there: a borrower must write every pixel it reads within the frame that
// reads it (the scenes' frames do: the first target is cleared, each later one covered by its pass before it
// is read), never keep a picture in it from one frame to the next.
//
// Ownership: the set owns every target it made and deletes one, through the renderer given back with it, when
// its last borrower gives it back; a borrower never deletes a lent handle itself. Targets still lent when the
// set is destroyed go with the GL context, as a scene's own do. The set is shared (std::shared_ptr) by the
// scenes that borrow from it and whoever builds them, and may outlive any set of scenes: two sets of scenes
// at once (an old one and its replacement) borrow the same targets.
//
// Errors: those of the renderer's creation operations, thrown out of lend before the target is counted; a
// frame buffer given back that the set did not lend is ignored.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "renderer.h"
#include "textureformat.h"

namespace sceno {

// One render target: a colour texture of `size`, an optional depth buffer of the same size (invalid without),
// and the frame buffer with both attached.
struct RenderTarget {
    rendo::Texture texture;
    rendo::RenderBuffer depth;
    rendo::FrameBuffer frameBuffer;
};

// Makes a target: createTexture2d(format, size), createRenderBuffer2d(size) when depth is wanted,
// createFrameBuffer, then framebufferTexture and framebufferRenderbuffer, in that order.
RenderTarget createRenderTarget(rendo::Renderer& renderer, std::pair<int, int> size,
                                rendo::TextureFormat format, bool depth);

// Deletes the frame buffer, then the depth buffer and the texture, and leaves the handles invalid.
void deleteRenderTarget(rendo::Renderer& renderer, RenderTarget& target);

class RenderTargets {
  public:
    RenderTargets() = default;
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    // A target of `size` and `format`, with a depth buffer or without, whose frame buffer is none of `taken`
    // (the targets the borrower holds already): the first such target the set holds, or else a new one. Each
    // call counts one more borrower of the target returned, until giveBack.
    RenderTarget lend(rendo::Renderer& renderer, std::pair<int, int> size, rendo::TextureFormat format,
                      bool depth, std::vector<rendo::FrameBuffer> const& taken);
    // One borrower of the target of `frameBuffer` is done with it; the last one's giving back deletes the
    // target through renderer. Copies of its handles then name dead objects.
    void giveBack(rendo::Renderer& renderer, rendo::FrameBuffer const& frameBuffer);

    // How many targets the set holds (lent at least once and not yet deleted).
    std::size_t size() const { return held.size(); }

  private:
    struct Held {
        std::pair<int, int> size;
        rendo::TextureFormat format;
        RenderTarget target;
        int borrowers = 0;
    };
    std::vector<Held> held;
};

}  // namespace sceno
