// The record of the keys an author edits from the edit mode: each edit is a change of one timeline file's
// text (choreography/timeline_edit.h makes it), written to the file as an editor saves it (beside, then
// renamed over), so the text stays the one source and the reload that follows is a save's. Undo writes the
// text from before the edit back, byte for byte; redo writes the edit again.
//
// An edit or an undo is refused, and nothing is written, when the file no longer holds the text the record
// expects (the author saved it from an editor meanwhile): the record then starts again from what is there.
//
// Call order, from the thread that draws: apply for each edit; undo and redo as the author asks. The record
// owns copies of the texts and nothing else; it reads and writes only the files it is given.
//
// Errors: apply throws what the edit throws (TimelineError "FILE:LINE: message") and bytes' "cannot read
// PATH: ..." / "cannot write PATH: ..."; undo and redo throw std::runtime_error "FILE changed since the
// edit: nothing undone" (or "redone") and the bytes errors.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timeline_edit.h"

class KeyEdits {
  public:
    struct Change {
        std::string file;
        std::string before;  // the whole text before the edit
        std::string after;   // and after it
        int line = 0;        // the line the edit changed, in `after`
        std::string what;    // the author's words for it: "inserted camera_pos_x at 6:0:0"
        std::string note;    // the edit's note (a repeated key edited at its source line), or empty
    };

    // Reads `file`, makes the edit on its text and writes the result; returns the change recorded. An edit
    // that changes nothing is not recorded. Later changes that were undone are dropped.
    const Change& apply(const std::string& file,
                        const std::function<TimelineEdit(std::string_view text)>& edit, std::string what);
    // The change undone (its file written back to `before`), or none when there is nothing to undo.
    std::optional<Change> undo();
    // The change made again (its file written to `after`), or none when there is nothing to redo.
    std::optional<Change> redo();

    bool canUndo() const { return done > 0; }
    bool canRedo() const { return done < changes.size(); }

  private:
    std::vector<Change> changes;
    std::size_t done = 0;  // changes[0, done) are in the files
};
