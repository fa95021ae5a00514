// The playhead of the edit mode: where the show is (seconds on the music clock), whether it plays or is
// paused, whether it loops the section it is in, and the key operations that move it over the show's
// sections. Pure logic on the show clock (show_clock.h): no window, no SDL, no music; the caller owns the
// music and seeks it to every position an operation returns.
//
// Call order: build a ShowSections (from the arrangement, or from the "scene" track when there is none),
// construct a Transport over it (it keeps its own copy), optionally seek to the --from position that
// parsePosition read, then every frame: the key operations the user pressed (each returns the new
// position: seek the music there), then advance with the position read from the music (seek only when it
// returns another value than it was given). Positions never leave 0 to the end of the show: every operation
// clamps there.
//
// The beat grid is the show clock's beats counted from row 0; a bar line is every fourth beat. A position
// within gridTolerance of a grid line counts as on it, so that a playhead sought to a beat (which the music
// reads back to within a sample) and a playhead a few samples off both step to the neighbouring line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arrangement_text.h"
#include "show_clock.h"

// One section of the show: a run of rows that shows one scene.
struct ShowSection {
    std::string name;
    int firstRow = 0;
    int rows = 0;

    int endRow() const { return firstRow + rows; }
};

// How to read the sections from the "scene" track when no arrangement is at hand.
struct SceneTrackReading {
    std::function<float(int row)> codeAt;           // the track's value at a whole row
    std::function<std::string(float code)> nameOf;  // a section's name from the code it shows
    float endCode = showclock::endSceneCode;        // the value that ends the show
    int rowsSearched = 0;                           // where the search stops when the end code never comes
};

// Where a position lies, for the overlay.
struct ShowPlace {
    int sectionIndex = -1;         // -1 at the end of the show, which no section holds
    std::string_view sectionName;  // empty at the end; valid as long as the ShowSections
    showclock::BarBeatRow at;      // the whole row at or before the position
};

// The show's sections in order: one after another from row 0, each at least one row long. The end of the
// show is the end of the last section (the row where the "scene" track takes the end code).
class ShowSections {
  public:
    // Throws std::invalid_argument with one line naming the section at fault when the list is empty, does
    // not start at row 0, leaves a gap or an overlap, or holds a section without rows.
    explicit ShowSections(std::vector<ShowSection> list);
    explicit ShowSections(const Arrangement& arrangement);
    // One section per run of rows holding one code, from row 0 up to the first row holding the end code (or
    // up to rowsSearched). A name that comes back for a second run gets "_2", then "_3", ..., so that every
    // section has a name of its own for --from.
    static ShowSections fromSceneTrack(const SceneTrackReading& reading);

    const std::vector<ShowSection>& list() const { return sections; }
    int endRow() const { return sections.back().endRow(); }
    double endTime() const { return showclock::rowToTime(endRow()); }
    // The index of the section holding `seconds`; -1 from the end on (and before 0).
    int indexAt(double seconds) const;
    ShowPlace placeOf(double seconds) const;
    // The section of that name, or null.
    const ShowSection* find(std::string_view name) const;

  private:
    std::vector<ShowSection> sections;
};

// Positions this close to a grid line (a beat or a bar line) count as on it: far more than a seek's error
// (one sample) and less than one frame of playback at 60 frames a second.
inline constexpr double gridTolerance = 0.005;

class Transport {
  public:
    // Starts at 0, playing, not looping.
    explicit Transport(ShowSections sections);

    double position() const { return playhead; }
    bool isPaused() const { return paused; }
    bool isLooping() const { return looping; }
    const ShowSections& sections() const { return show; }
    ShowPlace place() const { return show.placeOf(playhead); }

    // Moves the playhead to `seconds`, clamped to the show: for --from and any other jump.
    double seek(double seconds);
    // Pausing and looping do not move the playhead; they return it for uniformity.
    double togglePause();
    // Looping repeats the section the playhead is in; a jump to another section loops that one instead.
    double toggleLoop();

    // Back goes to the last grid line before the position, forward to the first after it (a position on a
    // line counts as on it, see gridTolerance): from between two beats, back lands on the beat just passed.
    // Back from inside the grid step the transport itself last landed on goes one line further, so that
    // presses while playing walk back a line each instead of returning to the same line. Bars step to bar
    // lines (every fourth beat from row 0), which also lie on the beat grid.
    double beatBack();
    double beatForward();
    double barBack();
    double barForward();
    // Previous goes to the start of the section the playhead is in when more than a beat in, else to the
    // start of the section before (0 from the first); from the end of the show, to the last section's start.
    // Next goes to the next section's start, from the last section to the end of the show.
    double previousSection();
    double nextSection();
    double home();

    // Takes the position read from the music this frame and returns where the show is: `now` itself,
    // unless looping and the music reached the end of the section the playhead was in (then that section's
    // start: seek there), or `now` lies outside the show (then 0 or the end: seek there). Reaching the end
    // without a loop pauses the transport: mirror isPaused() onto the music after every call.
    //
    // A music that wraps the loop by itself, from loopedSection's last sample straight to its first (the
    // edit mode's, memory_mixer.h), hands advance a position back inside the section, which advance takes as
    // it is: the transport then follows the music's wraps, and seeks back only for a music that ran past
    // the section's end (one whose loop was set a moment too late).
    double advance(double now);

    // The section a loop repeats: while looping, the one the playhead is in; null when not looping or at
    // the end of the show. Valid as long as the transport.
    const ShowSection* loopedSection() const;

  private:
    double step(int gridRows, int direction);
    double land(double seconds);

    ShowSections show;
    double playhead = 0.0;
    bool paused = false;
    bool looping = false;
    // Where the last operation put the playhead: the line back steps from while still inside its step.
    std::optional<double> landing;
};

// The --from POSITION of the edit mode: seconds ("93.75": finite and at least 0), BAR:BEAT counted from 0
// ("48:0", the beat 0 to 3) or a section's name ("drop_1"), tried in that order. Returns seconds. Throws
// std::invalid_argument with one line naming the text: "bad position 'TEXT' (seconds, BAR:BEAT or a
// section's name)", "bad position 'TEXT' (the beat is 0 to 3)" or "position TEXT is past the end of the
// show (END s)". The end itself is a position.
double parsePosition(std::string_view text, const ShowSections& sections);
