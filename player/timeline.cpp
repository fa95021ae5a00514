#include "timeline.h"

#include <cstdio>
#include <stdexcept>

#include "frame_loop.h"

ShowTimeline::ShowTimeline(orvo::Display& display, RenderScale scale, ShowFiles::Music music,
                           pack::Packfile::Source packSource)
    : show(readShowLayout(), music, packSource), renderScale(scale.scale) {
    rendo::Renderer& renderer = *display.getContext();
    show.buildScenes(renderer, display.getResolution(), renderScale);
    show.drawEachOnce(renderer);
    if (scale.automatic) {
        // Five draws a scene: an odd count, so that the median is one of them.
        const RenderScaleChoice choice = chooseRenderScale(
            [&](double step) {
                if (step != renderScale) {
                    renderScale = step;
                    resize(renderer, display.getResolution());
                }
                return show.timeEach(renderer, 5);
            },
            frameBudgetMs);
        std::printf("quillfen: %s\n", describeRenderScale(choice, frameBudgetMs).c_str());
        std::fflush(stdout);
    }
    // Only now: loading must not eat into the timeline.
    if (show.files().memoryMixer) {
        memoryMixer().playMusic();
    } else {
        mixer().playMusic();
    }
}

bool ShowTimeline::frame(rendo::Renderer& renderer) {
    // Asked before the position is read, so that a stopped music's last position is still looked at for the
    // end code.
    const bool playing = mixer().isPlaying();
    const ShowFrame now = show.frameAt(mixer().getMusicPosition());
    if (!playing && !now.ends()) {
        throw std::runtime_error("the music ended before the timeline did");
    }
    return show.draw(now, renderer);
}

float ShowTimeline::codeAt(double seconds) const {
    return show.frameAt(seconds).code;
}

void ShowTimeline::resize(rendo::Renderer& renderer, std::pair<int, int> drawable) {
    // Two sets of scenes at once would hold the pack's textures twice on the GPU; the runtime gives the old
    // set's GL objects back before it builds the next, or every resize would keep them until the context
    // goes.
    show.buildScenes(renderer, drawable, renderScale);
    show.drawEachOnce(renderer);
}

void ShowTimeline::replaceScenes(rendo::Renderer& renderer, std::pair<int, int> drawable, bool freshPack) {
    show.replaceScenes(renderer, drawable, renderScale, freshPack);
    show.drawEachOnce(renderer);
}
