/*
 * Keeps the edits in one list with `done` as a cursor: entries before it are in the files, entries
 * from it on can be redone. Each operation reads the file first, writes it second and moves the
 * cursor last, so a read or write that throws leaves the record as it was. undo and redo mirror
 * each other, with the roles of before and after swapped.
 */
#include "key_edits.h"

#include <span>
#include <stdexcept>

#include "file_bytes.h"

namespace {

void writeText(const std::string& file, const std::string& text) {
    bytes::writeFile(
        file, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

const KeyEdits::Change& KeyEdits::apply(const std::string& file,
                                        const std::function<TimelineEdit(std::string_view text)>& edit,
                                        std::string what) {
    const std::string before = bytes::readText(file, bytes::timelineLimit);
    TimelineEdit made = edit(before);
    static const Change nothing;
    if (made.text == before) {
        return nothing;
    }
    writeText(file, made.text);
    // Drops the undone changes: with three recorded and two undone, done is 1, so one stays and
    // the new change becomes the second.
    changes.resize(done);
    changes.push_back({file, before, std::move(made.text), made.line, std::move(what), std::move(made.note)});
    ++done;
    return changes.back();
}

std::optional<KeyEdits::Change> KeyEdits::undo() {
    if (done == 0) {
        return std::nullopt;
    }
    // A copy, because the message below still needs the file name after changes is cleared.
    const Change change = changes[done - 1];
    if (bytes::readText(change.file, bytes::timelineLimit) != change.after) {
        changes.clear();
        done = 0;
        throw std::runtime_error(change.file + " changed since the edit: nothing undone");
    }
    writeText(change.file, change.before);
    --done;
    return change;
}

std::optional<KeyEdits::Change> KeyEdits::redo() {
    if (done == changes.size()) {
        return std::nullopt;
    }
    const Change change = changes[done];
    if (bytes::readText(change.file, bytes::timelineLimit) != change.before) {
        changes.clear();
        done = 0;
        throw std::runtime_error(change.file + " changed since the edit: nothing redone");
    }
    writeText(change.file, change.after);
    ++done;
    return change;
}
