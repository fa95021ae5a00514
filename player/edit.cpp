#include "edit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "choreography_reload.h"
#include "content_hash.h"
#include "display.h"
#include "file_bytes.h"
#include "file_error.h"
#include "file_watch.h"
#include "frame_loop.h"
#include "gl-wrapper.h"
#include "glyph_atlas.h"
#include "key_edits.h"
#include "memory_mixer.h"
#include "music_envelope.h"
#include "music_reload.h"
#include "ogg_reader.h"
#include "overlay_pass.h"
#include "packfile.h"
#include "scene_target.h"
#include "show_clock.h"
#include "show_music.h"
#include "show_sources.h"
#include "text_canvas.h"
#include "timeline.h"
#include "timeline_text.h"
#include "track_view.h"
#include "transport.h"

namespace {

// How long a save that left a source empty must stay so before it is taken: longer than an editor's pause
// between cutting a file and writing it again, short enough for an author who meant to empty it.
constexpr Uint32 emptySourceQuietMs = 500;

constexpr overlay::Colour textColour{235, 235, 235, 255};
constexpr overlay::Colour dimColour{170, 170, 170, 255};
constexpr overlay::Colour errorColour{255, 80, 70, 255};
constexpr overlay::Colour panelColour{0, 0, 0, 160};
constexpr overlay::Colour noteColour{255, 210, 60, 255};

constexpr const char* helpText =
    "Space pause  Left/Right beat (Shift bar)  PgUp/PgDn section  Home start  l loop  r reload  Tab overlay  "
    "v track view  h help  c print values\n"
    "In the track view: Up/Down track  i insert  Del delete  ,/. move a row (Shift beat, Ctrl bar)  "
    "+/- value (Shift fine)  t interpolation  Ctrl+Z undo  Ctrl+Shift+Z redo  click seek  wheel zoom";

// The overlay's font grows with the window: 16 pixels at 720 lines, never below 11, where DejaVu Sans Mono
// still reads at 640x360.
int overlayPixelSize(int height) {
    return std::clamp(int(std::lround(height / 45.0)), 11, 32);
}

// The music's outline for the waveform, a few milliseconds a bucket: the finest a 1-bar view at 1920 pixels
// shows.
constexpr double envelopeBucketSeconds = 0.002;

MusicEnvelope envelopeOf(const std::string& musicFile) {
    try {
        return MusicEnvelope(readOggVorbis(musicFile), envelopeBucketSeconds);
    } catch (const std::exception&) {
        // The player reports music it cannot play; a waveform that cannot be drawn is left empty.
        return {};
    }
}

// A whole row as "BAR:BEAT:ROW", as the timelines write positions.
std::string formatRow(std::int64_t row) {
    const showclock::BarBeatRow at = showclock::barBeatRowOf(row);
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%d:%d", static_cast<long long>(at.bar), at.beat, at.row);
    return text;
}

// The arrangement of the sources, or none when there are none to watch.
std::string arrangementFileOf(const EditSettings& settings) {
    return settings.source.empty() ? std::string() : settings.source + "/choreography/arrangement.txt";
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

// The model loader prints a summary of every mesh on std::cout, some ninety lines a build of the scenes;
// among the edit mode's own lines (printf, on the same standard output) they would bury what an author
// reads, so std::cout is muted while the edit mode builds scenes. Its state is put back on destruction.
class MutedStandardStream {
  public:
    MutedStandardStream() : kept(std::cout.rdbuf(nullptr)) {}
    ~MutedStandardStream() { std::cout.rdbuf(kept); }
    MutedStandardStream(const MutedStandardStream&) = delete;
    MutedStandardStream& operator=(const MutedStandardStream&) = delete;

  private:
    std::streambuf* kept;
};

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
          quietStart(std::make_unique<MutedStandardStream>()),
          // The assets are rebuilt under the running mode, and a pack the scenes were built from may have to
          // be read again (a resize): held as a private copy, it reads as it was taken whatever the build
          // does to the file.
          timeline(display, settings.renderScale, ShowFiles::Music::InMemory,
                   pack::Packfile::Source::PrivateCopy),
          arrangementFile(arrangementFileOf(settings)),
          scoreFile(scoreFileOf(arrangementFile, timeline.showLayout().musicFile)),
          tracks(showTracks()),
          transport(initialSections()),
          atlas(std::make_unique<overlay::GlyphAtlas>(atlasSettings(display.getResolution().second))),
          target(renderer, display.getResolution()),
          canvas(*atlas, display.getResolution().first, display.getResolution().second),
          pass(renderer) {
        quietStart.reset();
        builtAssets = assetsPrint();
        builtScore = scorePrint();
        loadEnvelope(timeline.showLayout().music());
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
        for (const SDL_Point& click : events.clicks) {
            if (pointAt(click)) {
                say();
            }
        }
        zoom(events.wheel);
        if (events.resized) {
            resize.changed(start);
        }
        if (resize.due(start)) {
            const std::pair<int, int> size = display.getResolution();
            buildScenesFor(size, false);
            target.resize(size);
            if (overlayPixelSize(size.second) != atlas->getPixelSize()) {
                // The canvas draws from the new atlas before the old one goes.
                auto resized = std::make_unique<overlay::GlyphAtlas>(atlasSettings(size.second));
                canvas.setAtlas(*resized);
                atlas = std::move(resized);
            }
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
        if (assetsWatch.poll(std::chrono::milliseconds(200))) {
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
                return ShowSections(parseArrangement(
                    bytes::readText(arrangementFile, bytes::arrangementLimit), arrangementFile));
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
            sources.keep(arrangement, arrangementFile);
            builtChoreography = choreographyPrint();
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

    // A source folder deleted or moved away, or whose path no longer leads to a folder (a loop of symbolic
    // links in its place), is watched again once it can be (file_watch.h), and its return is a change like a
    // save; meanwhile the author is told, once for each reason, on standard error and in the overlay.
    void sayMissingSources() {
        std::vector<FileWatch::LostFolder> gone = watch.lost();
        for (const FileWatch* other : {&scoreWatch, &assetsWatch}) {
            for (FileWatch::LostFolder& folder : other->lost()) {
                gone.push_back(std::move(folder));
            }
        }
        if (gone != missingSources) {
            for (const FileWatch::LostFolder& folder : gone) {
                if (std::find(missingSources.begin(), missingSources.end(), folder) == missingSources.end()) {
                    report("cannot watch " + folder.path + ": " + folder.reason +
                           "; it is watched again once " +
                           (folder.reason == FileWatch::missingReason ? "it is back" : "it can be"));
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
                parseArrangement(bytes::readText(arrangementFile, bytes::arrangementLimit), arrangementFile);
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
    // own files, file by file (renames inside it): both are watched. The watch follows a folder replaced
    // under its path by itself (file_watch.h); one replaced through a symbolic link is found by renewing
    // the watches after each rebuild.
    void watchAssets() {
        const std::filesystem::path assets = timeline.showLayout().assets;
        const std::string showFolder = assets.has_parent_path() ? assets.parent_path().string() : ".";
        assetsWatch.watch(showFolder, {assets.filename().string()});
        assetsWatch.watch(assets.string(), {".glb", ".pack"});
    }

    // What `r` compares, each a hash of the files its reload reads: the choreography as it compiled last,
    // the score as the music playing (or being made) was made from, the assets as the scenes were built
    // from (the build's stamp lists the hash of every file it wrote; a show without one, by the pack's size
    // and time). An empty print is one that could not be read: it never matches, so `r` then tries.
    std::string choreographyPrint() const {
        if (arrangementFile.empty()) {
            return {};
        }
        try {
            const std::string text = bytes::readText(arrangementFile, bytes::arrangementLimit);
            std::string all = text;
            const std::filesystem::path folder = std::filesystem::path(arrangementFile).parent_path();
            for (const ArrangementSection& section : parseArrangement(text, arrangementFile).sections) {
                if (section.choreography != "-") {
                    all += '\0' +
                           bytes::readText((folder / section.choreography).string(), bytes::timelineLimit);
                }
            }
            return hashOf(all);
        } catch (const std::exception&) {
            return {};
        }
    }

    std::string scorePrint() const {
        try {
            return scoreFile.empty() ? std::string("none")
                                     : hashOf(bytes::readText(scoreFile, bytes::scoreLimit));
        } catch (const std::exception&) {
            return {};
        }
    }

    std::string assetsPrint() const {
        const ShowLayout& layout = timeline.showLayout();
        try {
            return hashOf(bytes::readText(layout.buildStamp(), bytes::buildStampLimit));
        } catch (const std::exception&) {
            std::error_code failed;
            const auto size = std::filesystem::file_size(layout.pack(), failed);
            const auto time = std::filesystem::last_write_time(layout.pack(), failed);
            return failed ? std::string()
                          : std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
        }
    }

    static std::string hashOf(const std::string& text) {
        return bytes::contentHash(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    // `r`: each of the three reloads whose files changed since it last ran, or a line that none did.
    void reloadWhatChanged() {
        bool any = false;
        if (const std::string print = choreographyPrint(); print.empty() || print != builtChoreography) {
            reload();
            any = true;
        }
        if (const std::string print = scorePrint(); print.empty() || print != builtScore) {
            remakeMusic();
            any = true;
        }
        if (const std::string print = assetsPrint(); print.empty() || print != builtAssets) {
            rebuildFromAssets();
            any = true;
        }
        if (!any) {
            std::printf("edit: nothing changed since the last reload\n");
            std::fflush(stdout);
        }
    }

    void rebuildFromAssets() {
        const Uint32 begun = SDL_GetTicks();
        const std::string print = assetsPrint();
        // At the window's size, which a resize that failed meanwhile left the old scenes short of.
        if (buildScenesFor(display.getResolution(), true)) {
            builtAssets = print;
            std::printf("edit: scenes rebuilt from the assets in %.1f s\n",
                        double(SDL_GetTicks() - begun) / 1000.0);
            std::fflush(stdout);
            error.clear();
        }
        assetsWatch.renew();
    }

    // The scenes built again for a window of `size`, from the pack held or, with freshAssets, from the
    // assets on disk; false, with the failure named and the scenes built before still drawn, when they
    // cannot be built. The models on disk may have changed since the scenes were built from them, so a
    // resize can fail as a reload can.
    bool buildScenesFor(std::pair<int, int> size, bool freshAssets) {
        try {
            const MutedStandardStream quiet;
            timeline.replaceScenes(renderer, size, freshAssets);
            return true;
        } catch (const std::exception& failure) {
            const std::string window = std::to_string(size.first) + "x" + std::to_string(size.second);
            report((freshAssets ? std::string() : "cannot build the scenes for " + window + ": ") +
                   bytes::describeError(failure));
            return false;
        }
    }

    // Starts making the music again from the score, on the arrangement that compiled last.
    void remakeMusic() {
        if (scoreFile.empty() || !current) {
            return;
        }
        builtScore = scorePrint();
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
        loadEnvelope(made->musicFile);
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
        // Paused, the music stands on the sample nearest the playhead, up to half a sample short of a row a
        // key sought to: the picture shows the playhead itself, so a key on that row is in it.
        const double heard = transport.isPaused() ? transport.position() : mixer.getMusicPosition();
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
                reloadWhatChanged();
                return false;
            case SDLK_TAB:
                overlayShown = !overlayShown;
                return false;
            case SDLK_v:
                trackViewShown = !trackViewShown;
                return false;
            case SDLK_h:
                helpShown = !helpShown;
                return false;
            case SDLK_c:
                printValues();
                return false;
            default:
                return trackViewShown && pressInView(key);
        }
    }

    // The keys of the track view: the track, and the keys of the selected track at the playhead.
    bool pressInView(const SDL_Keysym& key) {
        const bool shift = (key.mod & KMOD_SHIFT) != 0;
        const bool control = (key.mod & KMOD_CTRL) != 0;
        const int moveRows = control ? showclock::rowsPerBar : shift ? showclock::rowsPerBeat : 1;
        switch (key.sym) {
            case SDLK_UP:
            case SDLK_DOWN:
                selectNeighbour(key.sym == SDLK_UP ? -1 : 1);
                return false;
            case SDLK_i:
            case SDLK_INSERT:
                insertKeyAtPlayhead();
                return true;
            case SDLK_DELETE:
            case SDLK_BACKSPACE:
                deleteKeyAtPlayhead();
                return true;
            case SDLK_COMMA:
            case SDLK_PERIOD:
                moveKeyAtPlayhead(key.sym == SDLK_COMMA ? -moveRows : moveRows);
                return true;
            case SDLK_EQUALS:
            case SDLK_PLUS:
            case SDLK_KP_PLUS:
            case SDLK_MINUS:
            case SDLK_KP_MINUS:
                nudgeKeyAtPlayhead(key.sym == SDLK_MINUS || key.sym == SDLK_KP_MINUS ? -1 : 1, shift);
                return true;
            case SDLK_t:
                cycleInterpolation();
                return true;
            case SDLK_z:
                if (control) {
                    shift ? redo() : undo();
                }
                return control;
            case SDLK_y:
                if (control) {
                    redo();
                }
                return control;
            default:
                return false;
        }
    }

    void selectNeighbour(int direction) {
        const std::vector<std::string> names =
            sceneTracks(timeline.runtime().frameAt(transport.position()).code);
        if (names.empty()) {
            return;
        }
        const int index = selectedIndex(names);
        selectedTrack = names[std::size_t((index + direction + int(names.size())) % int(names.size()))];
    }

    // Where a key edit goes: the timeline of the section at the playhead and the playhead's row in it.
    struct EditPlace {
        const ArrangementSection* section = nullptr;
        std::string path;
        int row = 0;  // from the section's start
    };

    std::optional<EditPlace> editPlace() {
        if (arrangementFile.empty()) {
            report("no sources to edit: --source DIR names them");
            return std::nullopt;
        }
        const ArrangementSection* section = sectionAtPlayhead();
        if (section == nullptr || selectedTrack.empty()) {
            report("no track of a section at the playhead to edit");
            return std::nullopt;
        }
        if (section->choreography == "-") {
            report("section " + section->name + " has no timeline to edit");
            return std::nullopt;
        }
        return EditPlace{section, sources.pathOf(*section), int(playheadRow() - section->firstRow)};
    }

    // The selected track's key nearest the playhead within half a beat, a key exactly on its row first:
    // keys off the beat grid are reached without stepping row by row.
    std::optional<sync_key> keyUnderPlayhead(const EditPlace& place) {
        const std::optional<sync_key> nearest =
            sources.keyNear(*place.section, selectedTrack, place.row, showclock::rowsPerBeat / 2);
        if (!nearest) {
            report("no key of " + selectedTrack + " within half a beat of the playhead in " +
                   place.section->choreography);
        }
        return nearest;
    }

    std::string keyText(const EditPlace& place, const sync_key& key) const {
        return selectedTrack + " at " + formatRow(key.row) + " of " + place.section->name + " (" +
               formatTimelineValue(key.value) + " " + std::string(timelineInterpolationName(key.type)) + ")";
    }

    // Writes one edit to its file and takes it as a save is taken. An edit the show refuses (a key moved
    // out of its section, say) is put back at once, and the reason shown.
    void applyEdit(const EditPlace& place, const std::function<TimelineEdit(std::string_view)>& edit,
                   const std::string& what, std::optional<int> followRow = std::nullopt) {
        try {
            const KeyEdits::Change& change = keyEdits.apply(place.path, edit, what);
            if (change.file.empty()) {
                note = what + ": nothing to change";
                return;
            }
            const KeyEdits::Change made = change;
            if (!takeEdit()) {
                const std::string refused = error;
                keyEdits.undo();
                takeEdit();
                report(refused + " (the edit is undone)");
                return;
            }
            note = made.note.empty()
                       ? std::string()
                       : place.section->choreography + ":" + std::to_string(made.line) + " " + made.note;
            std::printf("edit: %s:%d %s%s%s\n", made.file.c_str(), made.line, made.what.c_str(),
                        made.note.empty() ? "" : ": ", made.note.c_str());
            std::fflush(stdout);
            if (followRow) {
                seek(transport.seek(showclock::rowToTime(place.section->firstRow + *followRow)));
            }
        } catch (const std::exception& failure) {
            report(failure.what());
        }
    }

    // The reload after the player wrote a source; the watch's news of that write is the same save, so it
    // is dropped. False when the reload failed.
    bool takeEdit() {
        watch.poll(std::chrono::milliseconds(0));
        error.clear();
        reload();
        return error.empty();
    }

    void insertKeyAtPlayhead() {
        const std::optional<EditPlace> place = editPlace();
        if (!place) {
            return;
        }
        orvo::SyncDevice& sync = timeline.syncDevice();
        sync_key key{place->row, sync.getValue(sync.getTrack(selectedTrack), double(playheadRow())), 1};
        // The new key goes on as the curve went on before it.
        if (const TimelineTrack* keyed = sources.track(place->section->choreography, selectedTrack)) {
            for (const sync_key& before : keyed->keys) {
                if (before.row < key.row) {
                    key.type = before.type;
                }
            }
        }
        const std::string track = selectedTrack;
        applyEdit(
            *place, [&](std::string_view text) { return insertKey(text, place->path, track, key); },
            "inserted " + keyText(*place, key));
    }

    void deleteKeyAtPlayhead() {
        const std::optional<EditPlace> place = editPlace();
        const std::optional<sync_key> key = place ? keyUnderPlayhead(*place) : std::nullopt;
        if (!key) {
            return;
        }
        const std::string track = selectedTrack;
        applyEdit(
            *place, [&](std::string_view text) { return deleteKey(text, place->path, track, key->row); },
            "deleted " + keyText(*place, *key));
    }

    void moveKeyAtPlayhead(int rows) {
        const std::optional<EditPlace> place = editPlace();
        const std::optional<sync_key> key = place ? keyUnderPlayhead(*place) : std::nullopt;
        if (!key) {
            return;
        }
        const std::string track = selectedTrack;
        const int to = key->row + rows;
        applyEdit(
            *place, [&](std::string_view text) { return moveKey(text, place->path, track, key->row, to); },
            "moved " + keyText(*place, *key) + " to " + formatRow(to), to);
    }

    // A coarse step is a tenth of the order of the track's values, a fine one a hundredth, and the value
    // lands on the step's grid, so nudged values stay short in the text.
    void nudgeKeyAtPlayhead(int direction, bool fine) {
        const std::optional<EditPlace> place = editPlace();
        const std::optional<sync_key> key = place ? keyUnderPlayhead(*place) : std::nullopt;
        if (!key) {
            return;
        }
        float low = key->value;
        float high = key->value;
        for (const sync_key& other : sources.track(place->section->choreography, selectedTrack)->keys) {
            low = std::min(low, other.value);
            high = std::max(high, other.value);
        }
        const double scale = std::max({double(std::abs(key->value)), double(high - low), 0.01});
        const double step = std::pow(10.0, std::floor(std::log10(scale))) / (fine ? 100.0 : 10.0);
        const float value = float(std::round((double(key->value) + direction * step) / step) * step);
        const std::string track = selectedTrack;
        applyEdit(
            *place,
            [&](std::string_view text) { return setKeyValue(text, place->path, track, key->row, value); },
            "set " + keyText(*place, *key) + " to " + formatTimelineValue(value));
    }

    void cycleInterpolation() {
        const std::optional<EditPlace> place = editPlace();
        const std::optional<sync_key> key = place ? keyUnderPlayhead(*place) : std::nullopt;
        if (!key) {
            return;
        }
        const int type = (key->type + 1) % 4;
        const std::string track = selectedTrack;
        applyEdit(
            *place,
            [&](std::string_view text) {
                return setKeyInterpolation(text, place->path, track, key->row, type);
            },
            "set " + keyText(*place, *key) + " to " + std::string(timelineInterpolationName(type)));
    }

    void undo() { stepHistory(false); }
    void redo() { stepHistory(true); }

    // An undo (or a redo) is taken as the edit it reverses was: reloaded at once.
    void stepHistory(bool forward) {
        const char* const verb = forward ? "redo" : "undo";
        try {
            const std::optional<KeyEdits::Change> change = forward ? keyEdits.redo() : keyEdits.undo();
            if (!change) {
                note = std::string("nothing to ") + verb;
                return;
            }
            takeEdit();
            note.clear();
            std::printf("edit: %s %s in %s\n", forward ? "redid" : "undid", change->what.c_str(),
                        change->file.c_str());
            std::fflush(stdout);
        } catch (const std::exception& failure) {
            report(failure.what());
        }
    }

    // The current scene's tracks at the playhead as timeline lines, each a key at the playhead's row of its
    // section with the interpolation of the key in force there, ready to paste into the section's file.
    void printValues() {
        const ShowFrame now = timeline.runtime().frameAt(transport.position());
        const ArrangementSection* section = sectionAtPlayhead();
        const ShowPlace place = transport.place();
        const std::int64_t row = playheadRow() - (section != nullptr ? section->firstRow : 0);
        std::printf("edit: the values at %s of %s as timeline lines%s:\n", formatRow(row).c_str(),
                    place.sectionIndex >= 0 ? std::string(place.sectionName).c_str() : "the end",
                    section != nullptr && section->choreography != "-"
                        ? (" for " + section->choreography).c_str()
                        : "");
        orvo::SyncDevice& sync = timeline.syncDevice();
        for (const std::string& name : sceneTracks(now.code)) {
            sync_key key{int(row), sync.getValue(sync.getTrack(name), double(playheadRow())), 1};
            if (section != nullptr) {
                if (const TimelineTrack* keyed = sources.track(section->choreography, name)) {
                    for (const sync_key& before : keyed->keys) {
                        if (before.row <= row) {
                            key.type = before.type;
                        }
                    }
                }
            }
            const std::string line = formatKeys({&key, 1});
            std::printf("track %s\n%s %s", name.c_str(), formatRow(row).c_str(),
                        line.substr(line.find(' ') + 1).c_str());
        }
        std::fflush(stdout);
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

    static overlay::GlyphAtlasSettings atlasSettings(int height) {
        overlay::GlyphAtlasSettings settings;
        settings.pixelSize = overlayPixelSize(height);
        return settings;
    }

    // The waveform is read off the file the mixer plays, away from the drawing: the first frames show
    // none.
    void loadEnvelope(const std::string& musicFile) {
        envelopeComing = std::async(std::launch::async, envelopeOf, musicFile);
    }

    void takeEnvelope() {
        if (envelopeComing.valid() &&
            envelopeComing.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            envelope = envelopeComing.get();
        }
    }

    // The whole row the playhead is on. The music's clock counts whole samples, so a playhead sought to a
    // row reads back up to half a sample (a sixtieth of a row) short of it: that much counts as on it.
    std::int64_t playheadRow() const {
        return std::int64_t(std::floor(timeToRow(transport.position()) + 1.0 / 64.0));
    }

    // The current scene's tracks, or none where no scene shows.
    std::vector<std::string> sceneTracks(float code) const {
        const SceneRow* row = findScene(sceneTable(), code);
        return row != nullptr ? row->content().tracks : std::vector<std::string>();
    }

    int selectedIndex(const std::vector<std::string>& names) {
        const auto found = std::find(names.begin(), names.end(), selectedTrack);
        if (found != names.end()) {
            return int(found - names.begin());
        }
        if (!names.empty()) {
            selectedTrack = names.front();
        }
        return 0;
    }

    // The section of the arrangement at the playhead, or null (no sources, the end of the show).
    const ArrangementSection* sectionAtPlayhead() const { return sources.sectionAt(playheadRow()); }

    void drawOverlay(const ShowFrame& now) {
        takeEnvelope();
        canvas.clear();
        const int line = canvas.getLineHeight();
        const int margin = line / 2;
        const int textWidth = canvas.getWidth() - 4 * margin;
        std::vector<std::pair<std::string, overlay::Colour>> lines;
        const auto add = [&](const std::string& text, overlay::Colour colour) {
            for (std::string& part : canvas.wrapText(text, textWidth)) {
                lines.emplace_back(std::move(part), colour);
            }
        };

        // Where the playhead is, in the section (as its timeline counts) and in the show.
        const ShowPlace place = transport.place();
        char position[64];
        std::snprintf(position, sizeof position, "%lld:%d:%02d", static_cast<long long>(place.at.bar),
                      place.at.beat, place.at.row);
        std::string where = place.sectionIndex >= 0 ? std::string(place.sectionName) : "the end";
        if (place.sectionIndex >= 0) {
            const ShowSection& section = transport.sections().list()[std::size_t(place.sectionIndex)];
            where += " " + formatRow(playheadRow() - section.firstRow);
        }
        add(where + "  show " + position + "  " + formatSeconds(now.seconds), textColour);
        const SceneRow* row = findScene(sceneTable(), now.code);
        std::string state = row != nullptr ? std::string(row->name) : std::string("no scene");
        state += transport.isPaused() ? "  paused" : "  playing";
        if (transport.isLooping()) {
            state += "  looping";
        }
        char frameTime[48];
        std::snprintf(frameTime, sizeof frameTime, "  frame %.1f ms", frameTimes.median());
        add(state + frameTime, textColour);

        const std::vector<std::string> names = sceneTracks(now.code);
        const int selected = selectedIndex(names);
        orvo::SyncDevice& sync = timeline.syncDevice();
        const auto valueText = [&](const std::string& name) {
            return formatValue(sync.getValue(sync.getTrack(name), now.row));
        };
        if (trackViewShown) {
            if (!names.empty()) {
                add(selectedTrack + " " + valueText(selectedTrack) + "  " +
                        sources.keyInForce(selectedTrack, playheadRow()),
                    textColour);
            }
        } else {
            for (const std::string& name : names) {
                add(name + " " + valueText(name), dimColour);
            }
        }
        if (helpShown) {
            add(helpText, dimColour);
        }
        if (music.busy()) {
            add("rendering music", textColour);
        }
        for (const FileWatch::LostFolder& folder : missingSources) {
            add("cannot watch " + folder.path + ": " + folder.reason, errorColour);
        }
        if (!error.empty()) {
            add(error, errorColour);
        }
        if (!note.empty()) {
            add(note, noteColour);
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

        strip = layoutSectionStrip(canvas, transport.sections().endRow());
        if (trackViewShown) {
            view = layoutTrackView(canvas, strip.height, now.row, trackViewBars[zoomStep], int(names.size()),
                                   selected);
            std::vector<TrackLane> lanes;
            for (const std::string& name : names) {
                const orvo::SyncTrack handle = sync.getTrack(name);
                lanes.push_back({name, valueText(name),
                                 [&sync, handle](double at) { return sync.getValue(handle, at); },
                                 sources.keysBetween(name, view.axis.firstRow, view.axis.lastRow)});
            }
            drawTrackView(canvas, view, lanes, now.row, transport.sections().list(), envelope);
        }
        drawSectionStrip(canvas, strip, transport.sections().list(), now.row, envelope);
    }

    // A click on the strip or in the track view seeks to the row under it (and on a lane selects its
    // track); true when it moved the playhead.
    bool pointAt(SDL_Point click) {
        if (!overlayShown) {
            return false;
        }
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &windowWidth, &windowHeight);
        const int x = windowWidth > 0 ? click.x * canvas.getWidth() / windowWidth : click.x;
        const int y = windowHeight > 0 ? click.y * canvas.getHeight() / windowHeight : click.y;
        if (strip.contains(y)) {
            seek(transport.seek(showclock::rowToTime(std::round(strip.axis.rowAt(x)))));
            return true;
        }
        if (!trackViewShown || !view.contains(x, y)) {
            return false;
        }
        if (const int lane = view.laneAt(y); lane >= 0) {
            const std::vector<std::string> names =
                sceneTracks(timeline.runtime().frameAt(transport.position()).code);
            if (std::size_t(lane) < names.size()) {
                selectedTrack = names[std::size_t(lane)];
            }
        }
        if (x < view.axis.left) {
            return false;
        }
        seek(transport.seek(showclock::rowToTime(std::max(0.0, std::round(view.axis.rowAt(x))))));
        return true;
    }

    // Wheel steps away from the user zoom in (fewer bars), towards zoom out.
    void zoom(int steps) {
        const int last = int(std::size(trackViewBars)) - 1;
        zoomStep = std::clamp(zoomStep - steps, 0, last);
    }

    rendo::GLWrapper gl;
    orvo::Display display;
    rendo::Renderer& renderer;
    std::unique_ptr<MutedStandardStream> quietStart;  // while the first scenes are built
    ShowTimeline timeline;
    std::string arrangementFile;
    std::string scoreFile;
    std::vector<std::string> tracks;
    std::optional<Arrangement> current;           // as it compiled last
    std::optional<Arrangement> musicArrangement;  // the one the music playing was made on
    std::optional<Arrangement> musicRequested;    // the one the music being made is made on
    MusicReload music;
    FileWatch scoreWatch;
    FileWatch assetsWatch;
    std::string error;
    Transport transport;
    FileWatch watch;
    std::vector<FileWatch::LostFolder> missingSources;  // as sayMissingSources last told
    // When a save left a source empty (aSourceIsEmpty), in SDL ticks; none: no such save waits.
    std::optional<Uint32> emptySourceSince;
    ResizeFollow resize;
    FrameTimes frameTimes;
    bool overlayShown = true;
    bool trackViewShown = false;
    bool helpShown = false;
    int zoomStep = 2;           // of trackViewBars: trackViewDefaultBars
    std::string selectedTrack;  // the track view's, by name, so it stays selected across scenes
    std::string note;           // what the last key edit did, until the next one
    ShowSources sources;        // the choreography as it compiled last, for the view and the key edits
    MusicEnvelope envelope;
    KeyEdits keyEdits;
    std::string builtChoreography;  // the prints of what the reloads last read (reloadWhatChanged)
    std::string builtScore;
    std::string builtAssets;
    std::future<MusicEnvelope> envelopeComing;
    TrackViewLayout view;  // as the last frame laid them out, for clicks
    SectionStripLayout strip;
    std::unique_ptr<overlay::GlyphAtlas> atlas;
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
