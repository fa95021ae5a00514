#include "edit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "choreography_reload.h"
#include "display.h"
#include "file_bytes.h"
#include "file_error.h"
#include "file_watch.h"
#include "frame_loop.h"
#include "gl-wrapper.h"
#include "glyph_atlas.h"
#include "memory_mixer.h"
#include "music_reload.h"
#include "overlay_pass.h"
#include "scene_target.h"
#include "show_clock.h"
#include "show_music.h"
#include "text_canvas.h"
#include "timeline.h"
#include "transport.h"

namespace {

// How long a save that left a source empty must stay so before it is taken: longer than an editor's pause
// between cutting a file and writing it again, short enough for an author who meant to empty it.
constexpr Uint32 emptySourceQuietMs = 500;

constexpr overlay::Colour textColour{235, 235, 235, 255};
constexpr overlay::Colour dimColour{170, 170, 170, 255};
constexpr overlay::Colour errorColour{255, 80, 70, 255};
constexpr overlay::Colour panelColour{0, 0, 0, 160};
constexpr overlay::Colour stripColour{70, 70, 80, 200};
constexpr overlay::Colour stripAltColour{100, 100, 115, 200};
constexpr overlay::Colour playheadColour{255, 210, 60, 255};

// The arrangement of the sources, or none when there are none to watch.
std::string arrangementFileOf(const EditSettings& settings) {
    if (!settings.source.empty()) {
        return settings.source + "/choreography/arrangement.txt";
    }
    if (settings.showGiven) {
        return {};
    }
    return std::string(QUILLFEN_CONTENT_DIR) + "/choreography/arrangement.txt";
}

// The score of the music `musicFile` among the sources: its name with ".score" in music/, or none.
std::string scoreFileOf(const std::string& arrangementFile, const std::string& musicFile) {
    if (arrangementFile.empty()) {
        return {};
    }
    const std::filesystem::path sources = std::filesystem::path(arrangementFile).parent_path().parent_path();
    const std::filesystem::path score =
        sources / "music" / std::filesystem::path(musicFile).replace_extension(".score");
    std::error_code ignored;
    return std::filesystem::is_regular_file(score, ignored) ? score.string() : std::string();
}

// Whether the music made on `a` fits `b`: the same sections of the same lengths.
bool sameSections(const Arrangement& a, const Arrangement& b) {
    return std::equal(a.sections.begin(), a.sections.end(), b.sections.begin(), b.sections.end(),
                      [](const ArrangementSection& x, const ArrangementSection& y) {
                          return x.name == y.name && x.bars == y.bars;
                      });
}

// Every track the scenes and the timeline read, each once.
std::vector<std::string> showTracks() {
    std::vector<std::string> names = showContent(sceneTable()).tracks;
    if (std::find(names.begin(), names.end(), showclock::sceneTrackName) == names.end()) {
        names.insert(names.begin(), showclock::sceneTrackName);
    }
    return names;
}

ShowSections sectionsFromSceneTrack(ShowTimeline& timeline) {
    SceneTrackReading reading;
    reading.codeAt = [&](int row) { return timeline.codeAt(showclock::rowToTime(row)); };
    reading.nameOf = [](float code) {
        const SceneRow* row = findScene(sceneTable(), code);
        return row != nullptr ? std::string(row->name) : std::string("code ") + std::to_string(int(code));
    };
    reading.endCode = endSceneCode;
    reading.rowsSearched = sceneRowsSearched;
    return ShowSections::fromSceneTrack(reading);
}

std::string formatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string formatValue(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(value));
    return text;
}

// The median of the last frames' times, in milliseconds.
class FrameTimes {
  public:
    void add(double ms) {
        times.push_back(ms);
        if (times.size() > 30) {
            times.pop_front();
        }
    }
    double median() const {
        if (times.empty()) {
            return 0.0;
        }
        std::vector<double> sorted(times.begin(), times.end());
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }

  private:
    std::deque<double> times;
};

class EditSession {
  public:
    explicit EditSession(const EditSettings& settings)
        : display(gl, settings.window, false, true, true),
          renderer(*display.getContext()),
          timeline(display, settings.renderScale, ShowFiles::Music::InMemory),
          arrangementFile(arrangementFileOf(settings)),
          scoreFile(scoreFileOf(arrangementFile, timeline.showLayout().musicFile)),
          tracks(showTracks()),
          transport(initialSections()),
          target(renderer, display.getResolution()),
          canvas(atlas, display.getResolution().first, display.getResolution().second),
          pass(renderer) {
        if (!arrangementFile.empty()) {
            const std::filesystem::path folder = std::filesystem::path(arrangementFile).parent_path();
            watch.watch(folder.string(), {".txt", ".timeline"});
        }
        if (!scoreFile.empty()) {
            scoreWatch.watch(std::filesystem::path(scoreFile).parent_path().string(), {".score"});
        }
        watchAssets();
        if (!settings.from.empty()) {
            seek(transport.seek(parsePosition(settings.from, transport.sections())));
        }
        // The sources' choreography is the one being edited; it may differ from the built one already.
        reload();
        say();
    }

    // One frame; false once the user quit.
    bool frame() {
        const Uint32 start = SDL_GetTicks();
        const FrameEvents events = pumpEvents();
        if (events.quit) {
            return false;
        }
        for (const SDL_Keysym& key : events.pressed) {
            if (press(key)) {
                say();
            }
        }
        if (events.resized) {
            resize.changed(start);
        }
        if (resize.due(start)) {
            const std::pair<int, int> size = display.getResolution();
            timeline.resize(renderer, size);
            target.resize(size);
            canvas.resize(size.first, size.second);
        }
        // A closed or renamed file is complete: the sources are taken in the frame that sees the save. The
        // build writes many files, so the assets wait for it to be done.
        if (!arrangementFile.empty() && watch.poll(std::chrono::milliseconds(0))) {
            if (aSourceIsEmpty()) {
                emptySourceSince = start;
            } else {
                emptySourceSince.reset();
                reload();
            }
        } else if (emptySourceSince && start - *emptySourceSince >= emptySourceQuietMs) {
            emptySourceSince.reset();
            reload();
        }
        if (!scoreFile.empty() && scoreWatch.poll(std::chrono::milliseconds(0))) {
            remakeMusic();
        }
        sayMissingSources();
        swapMusicIn();
        if (assetsWatch->poll(std::chrono::milliseconds(200))) {
            rebuildFromAssets();
        }

        const double now = followMusic();
        followPause();
        draw(now);
        frameTimes.add(double(SDL_GetTicks() - start));
        display.Swap();
        SDL_Delay(frameDelay(start, SDL_GetTicks()));
        return true;
    }

  private:
    ShowSections initialSections() {
        if (!arrangementFile.empty()) {
            try {
                return ShowSections(parseArrangement(bytes::readText(arrangementFile), arrangementFile));
            } catch (const std::exception& error) {
                report(error.what());
            }
        }
        return sectionsFromSceneTrack(timeline);
    }

    void report(const std::string& message) {
        std::fprintf(stderr, "quillfen: %s\n", message.c_str());
        error = message;
    }

    void reload() {
        if (arrangementFile.empty()) {
            return;
        }
        try {
            Arrangement arrangement = reloadChoreography(arrangementFile, tracks, timeline.syncDevice(),
                                                         arrangementRules(sceneTable()));
            const double at = transport.position();
            const bool wasPaused = transport.isPaused();
            const bool wasLooping = transport.isLooping();
            transport = Transport(ShowSections(arrangement));
            transport.seek(at);
            if (wasPaused) {
                transport.togglePause();
            }
            if (wasLooping) {
                transport.toggleLoop();
            }
            error.clear();
            std::printf("edit: reloaded %s\n", arrangementFile.c_str());
            std::fflush(stdout);
            const bool musicFits = musicArrangement && sameSections(*musicArrangement, arrangement);
            current = std::move(arrangement);
            if (!musicArrangement) {
                // The music playing is the build's, made on the arrangement as it was then.
                musicArrangement = current;
            } else if (!musicFits) {
                remakeMusic();
            }
        } catch (const std::exception& failure) {
            report(failure.what());
        }
    }

    // A source folder deleted or moved away is watched again once it is back (file_watch.h), and its return
    // is a change like a save; meanwhile the author is told, once, on standard error and in the overlay.
    void sayMissingSources() {
        std::vector<std::string> gone = watch.missing();
        for (const std::string& folder : scoreWatch.missing()) {
            gone.push_back(folder);
        }
        if (gone != missingSources) {
            for (const std::string& folder : gone) {
                if (std::find(missingSources.begin(), missingSources.end(), folder) == missingSources.end()) {
                    report("cannot watch " + folder + ": it is missing; it is watched again once it is back");
                }
            }
            missingSources = std::move(gone);
        }
    }

    // Whether the arrangement or a choreography file it names is empty. Some editors save by cutting the
    // file to nothing, then writing it a moment later; an empty file reads as a timeline without keys, which
    // would show the show's resting camera until the write lands. Such a save is taken only once it has
    // stayed empty for emptySourceQuietMs. An arrangement that does not parse is no such case: the reload
    // names its error.
    bool aSourceIsEmpty() const {
        const auto isEmpty = [](const std::filesystem::path& path) {
            std::error_code failed;
            const auto size = std::filesystem::file_size(path, failed);
            return !failed && size == 0;
        };
        if (isEmpty(arrangementFile)) {
            return true;
        }
        try {
            const Arrangement arrangement =
                parseArrangement(bytes::readText(arrangementFile), arrangementFile);
            const std::filesystem::path folder = std::filesystem::path(arrangementFile).parent_path();
            return std::any_of(arrangement.sections.begin(), arrangement.sections.end(),
                               [&](const ArrangementSection& section) {
                                   return section.choreography != "-" &&
                                          isEmpty(folder / section.choreography);
                               });
        } catch (const std::exception&) {
            return false;
        }
    }

    void seek(double seconds) { timeline.memoryMixer().seek(seconds); }

    // The build replaces the assets folder as a whole (a rename in the show's folder) or, beside an author's
    // own files, file by file (renames inside it): both are watched. A watch on a folder that was replaced
    // follows the old one, so it is made afresh after each rebuild.
    void watchAssets() {
        assetsWatch = std::make_unique<FileWatch>();
        const std::filesystem::path assets = timeline.showLayout().assets;
        const std::string showFolder = assets.has_parent_path() ? assets.parent_path().string() : ".";
        assetsWatch->watch(showFolder, {assets.filename().string()});
        assetsWatch->watch(assets.string(), {".glb", ".pack"});
    }

    void rebuildFromAssets() {
        const Uint32 begun = SDL_GetTicks();
        try {
            timeline.reloadAssets(renderer);
            std::printf("edit: scenes rebuilt from the assets in %.1f s\n",
                        double(SDL_GetTicks() - begun) / 1000.0);
            std::fflush(stdout);
            error.clear();
        } catch (const std::exception& failure) {
            report(bytes::describeError(failure));
        }
        watchAssets();
    }

    // Starts making the music again from the score, on the arrangement that compiled last.
    void remakeMusic() {
        if (scoreFile.empty() || !current) {
            return;
        }
        music.start(scoreFile, *current, showclock::rowToTime(current->endRow) + showMusicTailSeconds);
        musicRequested = *current;
    }

    // A finished remake: the new music goes on from the sample the old one reached, paused if it was; a
    // score that did not compile is reported and the old music plays on.
    void swapMusicIn() {
        const std::optional<MusicReload::Result> made = music.poll();
        if (!made) {
            return;
        }
        if (!made->error.empty()) {
            report(made->error);
            return;
        }
        timeline.memoryMixer().swapMusic(made->samples);
        musicArrangement = musicRequested;
        error.clear();
        std::printf("edit: music remade in %.1f s\n", made->renderSeconds);
        std::fflush(stdout);
    }

    // The playhead from the music, which wraps a loop by itself at its section's last sample (the
    // transport's own seek back is for a loop set a moment after the music had passed the end); each wrap is
    // said on standard output.
    double followMusic() {
        MemoryMixer& mixer = timeline.memoryMixer();
        const ShowSection* looped = transport.loopedSection();
        if (looped != nullptr) {
            mixer.setLoop(showclock::rowToTime(looped->firstRow), showclock::rowToTime(looped->endRow()));
        } else {
            mixer.clearLoop();
        }
        const double heard = mixer.getMusicPosition();
        const MemoryMixer::Wraps wraps = mixer.takeWraps();
        const double now = transport.advance(heard);
        if (now != heard) {
            mixer.seek(now);
        }
        for (int wrap = 0; wrap < wraps.count; ++wrap) {
            sayLooped(wraps.toSeconds);
        }
        if (looped != nullptr && now < heard && now == showclock::rowToTime(looped->firstRow)) {
            sayLooped(now);
        }
        return now;
    }

    // "edit: looped SECTION from BAR:BEAT:ROW", the place the loop went back to. A wrap lands on the frame
    // nearest a section's first row, which the nearest row names whichever way the frame rounded.
    void sayLooped(double toSeconds) const {
        const ShowPlace place =
            transport.sections().placeOf(showclock::rowToTime(std::round(timeToRow(toSeconds))));
        std::printf("edit: looped %s from %lld:%d:%d\n",
                    place.sectionIndex >= 0 ? std::string(place.sectionName).c_str() : "(end)",
                    static_cast<long long>(place.at.bar), place.at.beat, place.at.row);
        std::fflush(stdout);
    }

    // The music pauses and plays as the transport does.
    void followPause() {
        MemoryMixer& mixer = timeline.memoryMixer();
        if (transport.isPaused() && !mixer.isPaused()) {
            mixer.pause();
            // The music went on for part of a frame since the playhead was last read: the picture holds
            // where the sound stopped.
            transport.seek(mixer.getMusicPosition());
        } else if (!transport.isPaused() && mixer.isPaused()) {
            mixer.resume();
        }
    }

    // Acts on one key; true when it moved or changed the playhead.
    bool press(const SDL_Keysym& key) {
        const bool shift = (key.mod & KMOD_SHIFT) != 0;
        switch (key.sym) {
            case SDLK_SPACE:
            case SDLK_p:
                transport.togglePause();
                followPause();
                return true;
            case SDLK_LEFT:
                seek(shift ? transport.barBack() : transport.beatBack());
                return true;
            case SDLK_RIGHT:
                seek(shift ? transport.barForward() : transport.beatForward());
                return true;
            case SDLK_PAGEUP:
                seek(transport.previousSection());
                return true;
            case SDLK_PAGEDOWN:
                seek(transport.nextSection());
                return true;
            case SDLK_HOME:
                seek(transport.home());
                return true;
            case SDLK_l:
                transport.toggleLoop();
                return true;
            case SDLK_r:
                reload();
                remakeMusic();
                rebuildFromAssets();
                return false;
            case SDLK_TAB:
                overlayShown = !overlayShown;
                return false;
            default:
                return false;
        }
    }

    // The playhead after a key, one line on standard output, for an author's record and for scripts:
    // "edit: SECTION BAR:BEAT:ROW SECONDS s paused|playing[ looping]".
    void say() const {
        const ShowPlace place = transport.place();
        std::printf("edit: %s %lld:%d:%d %.3f s %s%s\n",
                    place.sectionIndex >= 0 ? std::string(place.sectionName).c_str() : "(end)",
                    static_cast<long long>(place.at.bar), place.at.beat, place.at.row, transport.position(),
                    transport.isPaused() ? "paused" : "playing", transport.isLooping() ? " looping" : "");
        std::fflush(stdout);
    }

    void draw(double seconds) {
        renderer.clear(sceno::clearLevel, sceno::clearLevel, sceno::clearLevel);
        ShowRuntime& show = timeline.runtime();
        const ShowFrame now = show.frameAt(seconds);
        if (!overlayShown) {
            show.draw(now, renderer);
            return;
        }
        sceno::Scene* scene = show.update(now, renderer);
        if (scene != nullptr) {
            renderer.render(scene->drawFrame(seconds), target.getFrameBuffer());
        } else {
            rendo::DrawCommand clear;
            clear.clear = true;
            renderer.render({clear}, target.getFrameBuffer());
        }
        drawOverlay(now);
        pass.upload(canvas);
        // The window's depth is cleared with its colour, so nothing left there hides the full-screen draw.
        rendo::DrawCommand clearWindow;
        clearWindow.clear = true;
        renderer.render({clearWindow, pass.composite(target.getPicture())});
    }

    void drawOverlay(const ShowFrame& now) {
        canvas.clear();
        const int line = canvas.getLineHeight();
        const int margin = line / 2;
        std::vector<std::pair<std::string, overlay::Colour>> lines;

        const ShowPlace place = transport.place();
        char position[64];
        std::snprintf(position, sizeof position, "%lld:%d:%02d", static_cast<long long>(place.at.bar),
                      place.at.beat, place.at.row);
        const std::string section = place.sectionIndex >= 0 ? std::string(place.sectionName) : "the end";
        lines.push_back({section + "  " + position + "  " + formatSeconds(now.seconds), textColour});
        const SceneRow* row = findScene(sceneTable(), now.code);
        std::string state = row != nullptr ? std::string(row->name) : std::string("no scene");
        state += transport.isPaused() ? "  paused" : "  playing";
        if (transport.isLooping()) {
            state += "  looping";
        }
        char frameTime[48];
        std::snprintf(frameTime, sizeof frameTime, "  frame %.1f ms", frameTimes.median());
        lines.push_back({state + frameTime, textColour});
        if (row != nullptr) {
            for (const std::string& name : row->content().tracks) {
                const float value =
                    timeline.syncDevice().getValue(timeline.syncDevice().getTrack(name), now.row);
                lines.push_back({name + " " + formatValue(value), dimColour});
            }
        }
        if (music.busy()) {
            lines.push_back({"rendering music", textColour});
        }
        if (!error.empty()) {
            lines.push_back({error, errorColour});
        }

        int widest = 0;
        for (const auto& [text, colour] : lines) {
            widest = std::max(widest, canvas.textWidth(text));
        }
        canvas.fillRect(margin, margin, widest + 2 * margin, int(lines.size()) * line + margin, panelColour);
        int y = margin + margin / 2;
        for (const auto& [text, colour] : lines) {
            canvas.drawText(2 * margin, y, text, colour);
            y += line;
        }
        drawStrip(now.row, line);
    }

    // The sections as a strip along the bottom, each as wide as it is long, with the playhead at `playRow`.
    void drawStrip(double playRow, int line) {
        const int height = line;
        const int top = canvas.getHeight() - height - line / 2;
        const int width = canvas.getWidth();
        const ShowSections& sections = transport.sections();
        const double end = std::max(1.0, double(sections.endRow()));
        const auto xOf = [&](double row) { return int(std::lround(row / end * width)); };
        int index = 0;
        for (const ShowSection& section : sections.list()) {
            const int x0 = xOf(section.firstRow);
            const int x1 = xOf(section.endRow());
            canvas.fillRect(x0, top, std::max(1, x1 - x0), height,
                            index % 2 == 0 ? stripColour : stripAltColour);
            if (canvas.textWidth(section.name) + 4 < x1 - x0) {
                canvas.drawText(x0 + 2, top, section.name, dimColour);
            }
            ++index;
        }
        canvas.fillRect(std::clamp(xOf(playRow), 0, width - 2), top - 2, 2, height + 4, playheadColour);
    }

    rendo::GLWrapper gl;
    orvo::Display display;
    rendo::Renderer& renderer;
    ShowTimeline timeline;
    std::string arrangementFile;
    std::string scoreFile;
    std::vector<std::string> tracks;
    std::optional<Arrangement> current;           // as it compiled last
    std::optional<Arrangement> musicArrangement;  // the one the music playing was made on
    std::optional<Arrangement> musicRequested;    // the one the music being made is made on
    MusicReload music;
    FileWatch scoreWatch;
    std::unique_ptr<FileWatch> assetsWatch;
    std::string error;
    Transport transport;
    FileWatch watch;
    std::vector<std::string> missingSources;  // as sayMissingSources last told
    // When a save left a source empty (aSourceIsEmpty), in SDL ticks; none: no such save waits.
    std::optional<Uint32> emptySourceSince;
    ResizeFollow resize;
    FrameTimes frameTimes;
    bool overlayShown = true;
    overlay::GlyphAtlas atlas;
    overlay::SceneTarget target;
    overlay::TextCanvas canvas;
    overlay::OverlayPass pass;
};

}  // namespace

int runEdit(const EditSettings& settings) {
    endOnHangUpAsOnTerminate();
    EditSession session(settings);
    while (session.frame()) {
    }
    return 1;
}
