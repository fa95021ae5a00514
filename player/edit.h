// The edit mode: the show in a desktop window for the people who make it. The playhead moves by keys and
// the music follows it sample-exactly (transport.h), played from memory (memory_mixer.h): a looped section
// wraps in the sound from its last sample straight to its first, each wrap said on standard output as
// "edit: looped SECTION from BAR:BEAT:ROW", and music made again from a saved score (music_reload.h) goes
// on at the sample the old music had reached. An overlay says where the playhead is, what the scene's
// tracks read and what went wrong; a saved arrangement or timeline of the show's sources is compiled again
// and swapped in between two frames, at the same playhead (choreography_reload.h). Nothing of this reaches
// an exported picture: the exports draw without it.
//
// Keys: Space or p pause and resume; Left / Right a beat back / forward, with Shift a bar; Page Up / Page
// Down the previous / next section; Home the start; l loops the current section; r reloads what changed
// since it was last read (the choreography, the score, the assets); Tab shows and hides the overlay; v the
// track view; h the list of keys; c prints the current scene's values at the playhead as timeline lines;
// Escape (on release) or closing the window ends the mode with status 1. A click on the strip of sections
// or in the track view seeks there (on a track's lane it selects the track too); the wheel zooms the view.
//
// The track view (track_view.h) edits the keys of its selected track (Up / Down select) in the timeline of
// the section at the playhead, at the playhead's row: i or Insert adds a key holding the track's value
// there, Delete or Backspace removes the key under the playhead (the nearest within half a beat), , and .
// move it a row (with Shift a beat, with Ctrl a bar), + and - nudge its value (with Shift finely), t cycles
// its interpolation; Ctrl+Z undoes, Ctrl+Shift+Z or Ctrl+Y redoes. Each edit is written to the file as the
// smallest change of its text (choreography/timeline_edit.h, key_edits.h) and reloaded at once like a save;
// one the show refuses (a key moved out of its section) is put back and named. Each prints "edit:
// FILE:LINE WHAT" on standard output.
//
// The sources are the --source folder laid out like content/ (choreography/arrangement.txt and the timelines
// it names), else the content/ folder a build folder's player was built from (show_layout.h). A show played
// with --show and no --source, and an installed player without --source, have no sources to watch: the
// sections come from the "scene" track and nothing reloads.
//
// Failures while starting are exceptions, as in the play mode. A reload that fails prints one line on
// standard error ("FILE:LINE: message" for a compile error), shows it in red in the overlay until the next
// good reload, and changes nothing else.
#pragma once

#include <string>
#include <utility>

#include "render_scale.h"

struct EditSettings {
    std::pair<int, int> window{1280, 720};  // the window's size at start
    RenderScale renderScale;
    std::string from;    // --from POSITION as written (transport.h parsePosition); empty: the start
    std::string source;  // the sources' folder (main chooses it: editSources); empty: none, nothing reloads
    bool showGiven = false;  // started with --show DIR
};

// Runs the edit mode from the current folder (which holds assets/) and returns the exit status.
int runEdit(const EditSettings& settings);
