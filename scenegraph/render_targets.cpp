/*
 * Makes, shares and deletes off-screen targets. A request is first matched against the held
 * entries, and a target is created only when none fits. An entry's borrower count rises with lend
 * and falls with giveBack; at zero its GL objects are deleted and the entry leaves the list.
 */
#include "render_targets.h"

#include <algorithm>
#include <iterator>

namespace sceno {

RenderTarget createRenderTarget(rendo::Renderer& renderer, std::pair<int, int> size,
                                rendo::TextureFormat format, bool depth) {
    RenderTarget target;
    target.texture = renderer.createTexture2d(format, size.first, size.second);
    if (depth) {
        target.depth = renderer.createRenderBuffer2d(size.first, size.second);
    }
    target.frameBuffer = renderer.createFrameBuffer();
    renderer.framebufferTexture(target.frameBuffer, target.texture);
    if (depth) {
        renderer.framebufferRenderbuffer(target.frameBuffer, target.depth);
    }
    return target;
}

void deleteRenderTarget(rendo::Renderer& renderer, RenderTarget& target) {
    // The frame buffer first, so that no deleted attachment is ever left on a live one.
    renderer.deleteFrameBuffer(target.frameBuffer);
    renderer.deleteRenderBuffer(target.depth);
    renderer.deleteTexture(target.texture);
}

RenderTarget RenderTargets::lend(rendo::Renderer& renderer, std::pair<int, int> size,
                                 rendo::TextureFormat format, bool depth,
                                 std::vector<rendo::FrameBuffer> const& taken) {
    const auto free = [&](Held const& candidate) {
        const auto same = [&](rendo::FrameBuffer const& held) {
            return held.get() == candidate.target.frameBuffer.get();
        };
        // Depth must match both ways: a target with a depth buffer is not lent to a borrower that
        // asked for none.
        return candidate.size == size && candidate.format == format &&
               candidate.target.depth.isValid() == depth && std::none_of(taken.begin(), taken.end(), same);
    };
    auto found = std::find_if(held.begin(), held.end(), free);
    if (found == held.end()) {
        held.push_back({size, format, createRenderTarget(renderer, size, format, depth), 0});
        // push_back invalidates the old end iterator, so the new entry is looked up again.
        found = std::prev(held.end());
    }
    ++found->borrowers;
    return found->target;
}

void RenderTargets::giveBack(rendo::Renderer& renderer, rendo::FrameBuffer const& frameBuffer) {
    const auto found = std::find_if(held.begin(), held.end(), [&](Held const& candidate) {
        // An invalid handle matches no entry, so giving one back does nothing.
        return frameBuffer.isValid() && candidate.target.frameBuffer.get() == frameBuffer.get();
    });
    if (found == held.end()) {
        return;
    }
    // With two borrowers, the first return leaves a count of 1 and keeps the target; the second
    // reaches 0 and deletes it.
    if (--found->borrowers == 0) {
        deleteRenderTarget(renderer, found->target);
        held.erase(found);
    }
}

}  // namespace sceno
