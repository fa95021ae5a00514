#include "timeline_edit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// One line of the text: its bytes, and the line end after them ("\n", "\r\n", or nothing on a last line
// without one).
struct TextLine {
    std::string content;
    std::string end;
};

// The text as lines, so that a line can be rewritten, removed or added while every other byte stays.
struct Document {
    std::string byteOrderMark;
    std::vector<TextLine> lines;  // line N is lines[N - 1], as the parser counts
    std::string newline;          // the line end a new line takes: the text's own

    std::string text() const {
        std::string text = byteOrderMark;
        for (const TextLine& line : lines) {
            text += line.content + line.end;
        }
        return text;
    }

    void remove(std::size_t index) {
        // A last line without a line end takes the previous line's end with it, so the text still ends
        // without one.
        if (index + 1 == lines.size() && index > 0) {
            lines[index - 1].end = lines[index].end;
        }
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // Puts `content` before lines[index], or after the last line when index is the number of lines.
    void insert(std::size_t index, std::string content) {
        if (index == lines.size()) {
            lines.back().end = newline;
            lines.push_back({std::move(content), ""});
            return;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), {std::move(content), newline});
    }
};

Document documentOf(std::string_view text) {
    Document document;
    if (text.starts_with(byteOrderMark)) {
        document.byteOrderMark = byteOrderMark;
        text.remove_prefix(byteOrderMark.size());
    }
    // splitLines, so that the lines are numbered as the parser numbers them.
    const std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::string_view content = lines[index];
        std::string end = index + 1 < lines.size() ? "\n" : "";
        if (content.ends_with('\r')) {
            content.remove_suffix(1);
            end.insert(0, "\r");
        }
        if (document.newline.empty() && end.ends_with('\n')) {
            document.newline = end;
        }
        document.lines.push_back({std::string(content), end});
    }
    if (document.newline.empty()) {
        document.newline = "\n";
    }
    return document;
}

// A word of a line, as offsets into it.
struct Word {
    std::size_t begin = 0;
    std::size_t size = 0;
    std::size_t end() const { return begin + size; }
};

// The words of a line before its comment, where the parser finds them.
std::vector<Word> wordsOf(std::string_view content) {
    const std::string_view beforeComment = content.substr(0, content.find('#'));
    std::vector<Word> words;
    for (const std::string_view word : splitWords(beforeComment)) {
        words.push_back({static_cast<std::size_t>(word.data() - beforeComment.data()), word.size()});
    }
    return words;
}

std::string_view wordOf(std::string_view content, const Word& word) {
    return content.substr(word.begin, word.size);
}

constexpr const char* validTypes = "none of 0 to 3 (step, linear, smooth, ramp)";

constexpr std::size_t noLine = static_cast<std::size_t>(-1);

struct KeyLine {
    std::size_t index = noLine;  // of its line in Document::lines; noLine for a key not yet written
    sync_key key{};
};

// The key lines since the track's line or its last repeat, and the repeat line that copies them, if any:
// the unit that a repeat's rules hold together.
struct Phrase {
    std::vector<KeyLine> keys;  // in row order
    std::size_t repeatIndex = noLine;
    std::int32_t every = 0;
    std::int32_t until = 0;
    bool repeated() const { return repeatIndex != noLine; }
};

// A key of the track as the parser makes it, with the key line that makes it.
struct Placed {
    sync_key key{};
    std::size_t phrase = 0;
    std::size_t source = 0;  // of the key in its phrase
    bool copy = false;
};

// The keys of one phrase and its copies, in the parser's order and by its rule (repeatPhrase).
void appendKeysOf(const Phrase& phrase, std::size_t phraseIndex, std::vector<Placed>& keys) {
    for (std::size_t source = 0; source < phrase.keys.size(); ++source) {
        keys.push_back({phrase.keys[source].key, phraseIndex, source, false});
    }
    if (!phrase.repeated() || phrase.keys.empty()) {
        return;
    }
    const std::int64_t front = phrase.keys.front().key.row;
    const std::int64_t copies = (std::int64_t{phrase.until} - 1 - front) / phrase.every;
    for (std::int64_t copy = 1; copy <= copies; ++copy) {
        for (std::size_t source = 0; source < phrase.keys.size(); ++source) {
            const std::int64_t row = phrase.keys[source].key.row + copy * phrase.every;
            if (row >= phrase.until) {
                break;
            }
            sync_key key = phrase.keys[source].key;
            key.row = static_cast<std::int32_t>(row);
            keys.push_back({key, phraseIndex, source, true});
        }
    }
}

std::vector<Placed> keysOf(const std::vector<Phrase>& phrases) {
    std::vector<Placed> keys;
    for (std::size_t index = 0; index < phrases.size(); ++index) {
        appendKeysOf(phrases[index], index, keys);
    }
    return keys;
}

std::int32_t lastRowOf(const Phrase& phrase) {
    std::vector<Placed> keys;
    appendKeysOf(phrase, 0, keys);
    return keys.back().key.row;
}

bool sameKey(const sync_key& a, const sync_key& b) {
    return a.row == b.row && std::bit_cast<std::uint32_t>(a.value) == std::bit_cast<std::uint32_t>(b.value) &&
           a.type == b.type;
}

// The text being edited, read: the parsed timeline, its lines, and the edited track's phrases and keys.
struct Source {
    std::string fileName;
    Timeline timeline;
    Document document;
    std::size_t trackIndex = 0;  // in timeline.tracks
    std::size_t trackLineIndex = 0;
    std::vector<Phrase> phrases;
    std::vector<Placed> keys;
    std::set<std::size_t> keyLineIndices;  // every key line of the file, of every track

    const std::string& trackName() const { return timeline.tracks[trackIndex].name; }

    [[noreturn]] void fail(std::size_t index, const std::string& message) const {
        throw TimelineError(fileName, static_cast<int>(index) + 1, "track " + trackName() + ": " + message);
    }

    // The line that makes a key, as the parser names it: a copy's is its repeat line.
    std::size_t lineIndexOf(const Placed& placed) const {
        const Phrase& phrase = phrases[placed.phrase];
        return placed.copy ? phrase.repeatIndex : phrase.keys[placed.source].index;
    }

    std::string describe(const Placed& placed) const {
        const std::string source = std::to_string(phrases[placed.phrase].keys[placed.source].index + 1);
        return placed.copy ? "a copy of line " + source : "line " + source;
    }

    const Placed* keyAt(std::int32_t row) const {
        const auto found =
            std::lower_bound(keys.begin(), keys.end(), row,
                             [](const Placed& key, std::int32_t at) { return key.key.row < at; });
        return found != keys.end() && found->key.row == row ? &*found : nullptr;
    }

    const Placed& existingKeyAt(std::int32_t row) const {
        const Placed* placed = keyAt(row);
        if (placed == nullptr) {
            fail(trackLineIndex, "no key at row " + std::to_string(row));
        }
        return *placed;
    }

    bool hasCopies(const std::vector<Placed>& of, std::size_t phrase, std::size_t source) const {
        return std::any_of(of.begin(), of.end(), [&](const Placed& key) {
            return key.copy && key.phrase == phrase && key.source == source;
        });
    }
};

Source read(std::string_view text, const std::string& fileName, const std::string& trackName) {
    Source source;
    source.fileName = fileName;
    source.timeline = parseTimeline(text, fileName);
    source.document = documentOf(text);
    const auto found = std::find_if(source.timeline.tracks.begin(), source.timeline.tracks.end(),
                                    [&](const TimelineTrack& track) { return track.name == trackName; });
    if (found == source.timeline.tracks.end()) {
        throw TimelineError(
            fileName, static_cast<int>(source.document.lines.size()),
            "no track " + trackName + " in the file (a 'track " + trackName + "' line declares it)");
    }
    source.trackIndex = static_cast<std::size_t>(found - source.timeline.tracks.begin());
    source.trackLineIndex = static_cast<std::size_t>(found->line - 1);

    std::map<std::size_t, sync_key> written;
    for (const TimelineTrack& track : source.timeline.tracks) {
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            const auto index = static_cast<std::size_t>(track.keySourceLines[i] - 1);
            source.keyLineIndices.insert(index);
            if (&track == &*found && track.keyLines[i] == track.keySourceLines[i]) {
                written.emplace(index, track.keys[i]);
            }
        }
    }
    // The text parsed, so every line of the track is a key, a repeat, a comment or blank, up to the next
    // track's line.
    const std::vector<TextLine>& lines = source.document.lines;
    for (std::size_t index = source.trackLineIndex + 1; index < lines.size(); ++index) {
        const std::string_view content = lines[index].content;
        const std::vector<Word> words = wordsOf(content);
        if (words.empty()) {
            continue;
        }
        const std::string_view first = wordOf(content, words[0]);
        if (first == "track") {
            break;
        }
        if (first == "repeat") {
            Phrase& phrase = source.phrases.back();
            phrase.repeatIndex = index;
            parseTimelinePosition(wordOf(content, words[1]), phrase.every);
            parseTimelinePosition(wordOf(content, words[2]), phrase.until);
            continue;
        }
        if (source.phrases.empty() || source.phrases.back().repeated()) {
            source.phrases.emplace_back();
        }
        source.phrases.back().keys.push_back({index, written.at(index)});
    }
    source.keys = keysOf(source.phrases);
    const std::vector<sync_key>& parsed = found->keys;
    if (source.keys.size() != parsed.size() ||
        !std::equal(parsed.begin(), parsed.end(), source.keys.begin(),
                    [](const sync_key& key, const Placed& placed) { return sameKey(key, placed.key); })) {
        source.fail(source.trackLineIndex, "the editor reads the track's keys otherwise than the parser");
    }
    return source;
}

// Throws unless the phrases, with phrases[edited] changed and its keys in row order, make keys as the
// parser requires them: the repeat's rules, and rows increasing into and out of the edited phrase.
void checkPhrase(const Source& source, const std::vector<Phrase>& phrases, std::size_t edited) {
    const Phrase& phrase = phrases[edited];
    const std::int32_t front = phrase.keys.front().key.row;
    const std::int32_t back = phrase.keys.back().key.row;
    if (phrase.repeated()) {
        const std::int64_t span = std::int64_t{back} - front;
        if (phrase.every <= span) {
            source.fail(phrase.repeatIndex, "period of " + std::to_string(phrase.every) +
                                                " rows would not be longer than the " + std::to_string(span) +
                                                " rows of the keys it repeats");
        }
        if (phrase.until <= back) {
            source.fail(phrase.repeatIndex, "end at row " + std::to_string(phrase.until) +
                                                " would not be after the last key it repeats, at row " +
                                                std::to_string(back));
        }
        const std::int64_t copies = (std::int64_t{phrase.until} - 1 - front) / phrase.every;
        if (static_cast<std::uint64_t>(copies) * phrase.keys.size() > maxRepeatedKeys) {
            source.fail(phrase.repeatIndex,
                        "the repeat would make more than " + std::to_string(maxRepeatedKeys) + " keys");
        }
    }
    if (edited > 0) {
        const Phrase& before = phrases[edited - 1];
        const std::int32_t last = lastRowOf(before);
        if (front <= last) {
            source.fail(before.repeatIndex,
                        "a key at row " + std::to_string(front) +
                            " would not come after the last key this repeat makes, at row " +
                            std::to_string(last));
        }
    }
    if (edited + 1 < phrases.size()) {
        const KeyLine& next = phrases[edited + 1].keys.front();
        const std::int32_t last = lastRowOf(phrase);
        if (last >= next.key.row) {
            source.fail(phrase.repeatIndex, "its copies would reach row " + std::to_string(last) +
                                                ", not before the key of line " +
                                                std::to_string(next.index + 1) + " at row " +
                                                std::to_string(next.key.row));
        }
    }
}

void sortByRow(Phrase& phrase) {
    std::stable_sort(phrase.keys.begin(), phrase.keys.end(),
                     [](const KeyLine& a, const KeyLine& b) { return a.key.row < b.key.row; });
}

// Where a key of `phrase` at `row` goes among the phrase's other lines: after the last one before
// it, else before the first one after it, so a comment above a phrase stays above it; in a phrase of no
// other lines, after the repeat or track line that opens it.
std::size_t placeFor(const Source& source, const Phrase& phrase, std::size_t phraseIndex, std::int32_t row,
                     std::size_t skipIndex) {
    std::optional<std::size_t> after;
    std::optional<std::size_t> before;
    for (const KeyLine& key : phrase.keys) {
        if (key.index == skipIndex || key.index == noLine) {
            continue;
        }
        if (key.key.row < row) {
            after = key.index;
        } else if (!before) {
            before = key.index;
        }
    }
    if (after) {
        return *after + 1;
    }
    if (before) {
        return *before;
    }
    return (phraseIndex > 0 ? source.phrases[phraseIndex - 1].repeatIndex : source.trackLineIndex) + 1;
}

// A key line for `key` laid out as `neighbour` (a key line): its indentation, its position style and its
// columns, so that the new line lines up with it. Separators with a tab are copied as they are, since
// where a tab lands is the editor's.
std::string keyLineLike(std::string_view neighbour, const sync_key& key) {
    const std::vector<Word> words = wordsOf(neighbour);
    const std::string value = formatTimelineValue(key.value);
    const std::string type(timelineInterpolationName(key.type));
    if (words.size() != 3) {
        return formatTimelinePosition(key.row, false) + " " + value + " " + type;
    }
    const bool barBeatRow = wordOf(neighbour, words[0]).find(':') != std::string_view::npos;
    std::string line(neighbour.substr(0, words[0].begin));
    line += formatTimelinePosition(key.row, barBeatRow);
    const auto separate = [&](const Word& from, const Word& to) {
        const std::string_view separator = neighbour.substr(from.end(), to.begin - from.end());
        if (separator.find('\t') != std::string_view::npos) {
            line += separator;
            return;
        }
        line.append(to.begin > line.size() ? to.begin - line.size() : 1, ' ');
    };
    separate(words[0], words[1]);
    line += value;
    separate(words[1], words[2]);
    line += type;
    return line;
}

// The key line nearest to line `index` for a new line to follow: of the track before it, else of the track
// after it, else of any track.
std::optional<std::size_t> neighbourOf(const Source& source, std::size_t index) {
    std::optional<std::size_t> before;
    std::optional<std::size_t> after;
    for (const Phrase& phrase : source.phrases) {
        for (const KeyLine& key : phrase.keys) {
            if (key.index < index) {
                before = key.index;
            } else if (!after) {
                after = key.index;
            }
        }
    }
    if (before || after) {
        return before ? before : after;
    }
    const auto next = source.keyLineIndices.lower_bound(index);
    if (next != source.keyLineIndices.begin()) {
        return *std::prev(next);
    }
    if (next != source.keyLineIndices.end()) {
        return *next;
    }
    return std::nullopt;
}

void rewriteWord(TextLine& line, std::size_t word, const std::string& text) {
    const Word at = wordsOf(line.content)[word];
    line.content.replace(at.begin, at.size, text);
}

std::string repeatNote(std::size_t keyLine, std::size_t repeatLine, const std::string& what) {
    return "line " + std::to_string(keyLine) + ", repeated by line " + std::to_string(repeatLine) + ": " +
           what;
}

// The edit, once its text reads back as exactly the keys intended: `phrases` for the edited track, every
// other track as it was.
TimelineEdit finish(const Source& source, const Document& document, const std::vector<Phrase>& phrases,
                    std::size_t lineIndex, std::string note) {
    TimelineEdit edit{document.text(), static_cast<int>(lineIndex) + 1, std::move(note)};
    const std::vector<Placed> intended = keysOf(phrases);
    std::string misread;
    try {
        const Timeline after = parseTimeline(edit.text, source.fileName);
        const std::vector<TimelineTrack>& tracks = source.timeline.tracks;
        bool same = after.tracks.size() == tracks.size();
        for (std::size_t t = 0; same && t < tracks.size(); ++t) {
            const std::vector<sync_key>& read = after.tracks[t].keys;
            same = after.tracks[t].name == tracks[t].name;
            if (t == source.trackIndex) {
                same = same && read.size() == intended.size() &&
                       std::equal(read.begin(), read.end(), intended.begin(),
                                  [](const sync_key& key, const Placed& placed) {
                                      return sameKey(key, placed.key);
                                  });
            } else {
                same = same && std::equal(read.begin(), read.end(), tracks[t].keys.begin(),
                                          tracks[t].keys.end(), sameKey);
            }
        }
        if (!same) {
            misread = "other keys";
        }
    } catch (const TimelineError& error) {
        misread = std::string("an error: ") + error.what();
    }
    if (!misread.empty()) {
        throw TimelineError(source.fileName, edit.line,
                            "track " + source.trackName() + ": the edited text reads back as " + misread +
                                " instead of the keys intended; the edit is refused");
    }
    return edit;
}

// Sets one word of the key line that makes the key at `row` to `newWord`, which reads as the key after
// `change`; `problem`, unless empty, refuses the new word at that line.
TimelineEdit setWord(std::string_view text, const std::string& fileName, const std::string& track,
                     std::int32_t row, std::size_t word, const std::string& newWord,
                     const std::string& problem, const std::function<void(sync_key&)>& change) {
    const Source source = read(text, fileName, track);
    const Placed& placed = source.existingKeyAt(row);
    std::vector<Phrase> phrases = source.phrases;
    KeyLine& keyLine = phrases[placed.phrase].keys[placed.source];
    if (!problem.empty()) {
        source.fail(keyLine.index, problem);
    }
    change(keyLine.key);
    Document document = source.document;
    TextLine& line = document.lines[keyLine.index];
    const std::string_view before = wordOf(line.content, wordsOf(line.content)[word]);
    // A word that already says the new thing stays as written (0.50 is not rewritten as 0.5).
    sync_key asWritten = keyLine.key;
    const bool same = word == 1 ? parseNumber(before, asWritten.value) && sameKey(asWritten, keyLine.key)
                                : before == newWord;
    if (!same) {
        rewriteWord(line, word, newWord);
    }
    std::string note;
    if (source.hasCopies(source.keys, placed.phrase, placed.source)) {
        note = repeatNote(keyLine.index + 1, phrases[placed.phrase].repeatIndex + 1, "every copy changes");
    }
    return finish(source, document, phrases, keyLine.index, std::move(note));
}

}  // namespace

TimelineEdit insertKey(std::string_view text, const std::string& fileName, const std::string& track,
                       sync_key key) {
    const Source source = read(text, fileName, track);
    if (key.row < 0) {
        source.fail(source.trackLineIndex, "row " + std::to_string(key.row) + " is before row 0");
    }
    if (!std::isfinite(key.value)) {
        source.fail(source.trackLineIndex, "value " + formatTimelineValue(key.value) + " is not finite");
    }
    if (timelineInterpolationName(key.type).empty()) {
        source.fail(source.trackLineIndex, "interpolation " + std::to_string(key.type) + " is " + validTypes);
    }
    if (const Placed* there = source.keyAt(key.row)) {
        source.fail(source.lineIndexOf(*there), "a key is already at row " + std::to_string(key.row) + " (" +
                                                    source.describe(*there) + ")");
    }
    // The phrase the key joins: the first whose keys (copies too) reach the row, or whose first key is
    // after it, since no line between two phrases lies outside both; past every phrase, the last one
    // unless a repeat ends it.
    std::vector<Phrase> phrases = source.phrases;
    std::size_t into = phrases.size();
    sync_key written = key;
    for (std::size_t index = 0; index < phrases.size(); ++index) {
        const Phrase& phrase = phrases[index];
        const std::int32_t front = phrase.keys.front().key.row;
        if (key.row < front) {
            into = index;
            break;
        }
        if (key.row <= lastRowOf(phrase)) {
            into = index;
            if (phrase.repeated()) {
                written.row =
                    static_cast<std::int32_t>(front + (std::int64_t{key.row} - front) % phrase.every);
            }
            break;
        }
    }
    if (into == phrases.size()) {
        if (phrases.empty() || phrases.back().repeated()) {
            phrases.emplace_back();
        } else {
            into = phrases.size() - 1;
        }
    }
    const std::size_t at = placeFor(source, phrases[into], into, written.row, noLine);
    phrases[into].keys.push_back({noLine, written});
    sortByRow(phrases[into]);
    checkPhrase(source, phrases, into);

    const std::optional<std::size_t> neighbour = neighbourOf(source, at);
    const std::string line =
        keyLineLike(neighbour ? std::string_view(source.document.lines[*neighbour].content) : "", written);
    Document document = source.document;
    document.insert(at, line);
    std::string note;
    const auto inserted = std::find_if(phrases[into].keys.begin(), phrases[into].keys.end(),
                                       [](const KeyLine& key) { return key.index == noLine; });
    if (source.hasCopies(keysOf(phrases), into,
                         static_cast<std::size_t>(inserted - phrases[into].keys.begin()))) {
        // The repeat line is after the new line, one further down now.
        note = repeatNote(at + 1, phrases[into].repeatIndex + 2, "every copy gets the key");
    }
    return finish(source, document, phrases, at, std::move(note));
}

TimelineEdit deleteKey(std::string_view text, const std::string& fileName, const std::string& track,
                       int row) {
    const Source source = read(text, fileName, track);
    const Placed& placed = source.existingKeyAt(row);
    std::vector<Phrase> phrases = source.phrases;
    Phrase& phrase = phrases[placed.phrase];
    const std::size_t index = phrase.keys[placed.source].index;
    if (phrase.repeated() && phrase.keys.size() == 1) {
        source.fail(phrase.repeatIndex, "nothing would be left to repeat without the key of line " +
                                            std::to_string(index + 1) + " (delete the repeat first)");
    }
    phrase.keys.erase(phrase.keys.begin() + static_cast<std::ptrdiff_t>(placed.source));
    Document document = source.document;
    document.remove(index);
    std::string note;
    if (source.hasCopies(source.keys, placed.phrase, placed.source)) {
        // The repeat line is after the removed line, one further up now.
        note = "deleted " + repeatNote(index + 1, phrase.repeatIndex, "every copy goes");
    }
    return finish(source, document, phrases, index, std::move(note));
}

TimelineEdit moveKey(std::string_view text, const std::string& fileName, const std::string& track, int row,
                     int toRow) {
    const Source source = read(text, fileName, track);
    const Placed& placed = source.existingKeyAt(row);
    std::vector<Phrase> phrases = source.phrases;
    Phrase& phrase = phrases[placed.phrase];
    const KeyLine moved = phrase.keys[placed.source];
    if (toRow == row) {
        return finish(source, source.document, phrases, moved.index, "");
    }
    if (toRow < 0) {
        source.fail(moved.index, "row " + std::to_string(toRow) + " is before row 0");
    }
    if (const Placed* there = source.keyAt(toRow)) {
        source.fail(source.lineIndexOf(*there), "a key is already at row " + std::to_string(toRow) + " (" +
                                                    source.describe(*there) + "), where the key at row " +
                                                    std::to_string(row) + " would move");
    }
    // A copy moves by moving its source: every copy moves the same rows.
    const std::int64_t sourceRow = std::int64_t{moved.key.row} + toRow - row;
    if (sourceRow < 0) {
        source.fail(moved.index, "moving the copy at row " + std::to_string(row) + " to row " +
                                     std::to_string(toRow) + " would move this key, its source, to row " +
                                     std::to_string(sourceRow) + ", before row 0");
    }
    for (const KeyLine& other : phrase.keys) {
        if (other.key.row == sourceRow) {
            source.fail(other.index, "a key is already at row " + std::to_string(sourceRow) +
                                         ", where the copy at row " + std::to_string(row) +
                                         " would move its source, line " + std::to_string(moved.index + 1));
        }
    }
    phrase.keys[placed.source].key.row = static_cast<std::int32_t>(sourceRow);
    sortByRow(phrase);
    checkPhrase(source, phrases, placed.phrase);
    const std::vector<Placed> after = keysOf(phrases);
    if (std::none_of(after.begin(), after.end(), [&](const Placed& key) { return key.key.row == toRow; })) {
        source.fail(phrase.repeatIndex, "the copy moved to row " + std::to_string(toRow) +
                                            " would be at or after this repeat's end, row " +
                                            std::to_string(phrase.until));
    }

    Document document = source.document;
    TextLine line = document.lines[moved.index];
    const Word position = wordsOf(line.content)[0];
    const bool barBeatRow = wordOf(line.content, position).find(':') != std::string_view::npos;
    rewriteWord(line, 0, formatTimelinePosition(static_cast<std::int32_t>(sourceRow), barBeatRow));
    std::size_t at = moved.index;
    const auto movedAt = std::find_if(phrase.keys.begin(), phrase.keys.end(),
                                      [&](const KeyLine& key) { return key.index == moved.index; });
    const auto newSource = static_cast<std::size_t>(movedAt - phrase.keys.begin());
    if (newSource == placed.source) {
        // Still between its neighbours: only its position word changes.
        document.lines[at] = line;
    } else {
        at = placeFor(source, phrase, placed.phrase, static_cast<std::int32_t>(sourceRow), moved.index);
        document.remove(moved.index);
        if (at > moved.index) {
            --at;
        }
        document.insert(at, line.content);
    }
    std::string note;
    if (source.hasCopies(source.keys, placed.phrase, placed.source) ||
        source.hasCopies(after, placed.phrase, newSource)) {
        note = repeatNote(at + 1, phrase.repeatIndex + 1, "every copy moves");
    }
    return finish(source, document, phrases, at, std::move(note));
}

TimelineEdit setKeyValue(std::string_view text, const std::string& fileName, const std::string& track,
                         int row, float value) {
    const std::string written = formatTimelineValue(value);
    return setWord(text, fileName, track, row, 1, written,
                   std::isfinite(value) ? "" : "value " + written + " is not finite",
                   [&](sync_key& key) { key.value = value; });
}

TimelineEdit setKeyInterpolation(std::string_view text, const std::string& fileName, const std::string& track,
                                 int row, int type) {
    const std::string_view name = timelineInterpolationName(type);
    return setWord(text, fileName, track, row, 2, std::string(name),
                   name.empty() ? "interpolation " + std::to_string(type) + " is " + validTypes : "",
                   [&](sync_key& key) { key.type = type; });
}
