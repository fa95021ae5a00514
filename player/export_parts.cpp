/*
 * Splits an export's frames into contiguous parts and carries each part's identity through its
 * file's tags and back. On the way out labelOf reduces the settings to a label and partTags writes
 * it as text. On the way in readPartLabel rebuilds the label, orderParts checks a set of them
 * against the first one and the show at hand, and exportOf turns one back into settings for the
 * joined video. Both directions share the keys and text forms below, so a change to how a value is
 * written needs the same change where it is read.
 */
#include "export_parts.h"

#include <cstdio>
#include <stdexcept>

namespace {

constexpr const char* partKey = "quillfen_part";
constexpr const char* showKey = "quillfen_show";
constexpr const char* sizeKey = "quillfen_size";
constexpr const char* fpsKey = "quillfen_fps";
constexpr const char* fromKey = "quillfen_from";
constexpr const char* toKey = "quillfen_to";
constexpr const char* renderScaleKey = "quillfen_render_scale";
// The span's end when the export runs to the show's end.
constexpr const char* showEnd = "end";

// Exact: the label is compared to the bit, and the frames' times are computed from it.
std::string exactText(double value) {
    char text[32];
    // Seventeen significant digits bring any finite double back unchanged: 0.1 is written as
    // 0.10000000000000001. Fewer would let a label read from a file differ from the one it was
    // made from.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string spanText(const PartLabel& label) {
    return exactText(label.from) + " s to " + (label.to ? exactText(*label.to) + " s" : "the end");
}

std::string partText(const PartLabel& label) {
    return std::to_string(label.part) + "/" + std::to_string(label.parts);
}

}  // namespace

PartFrames partFrames(long long frames, int part, int parts) {
    // The end of one part is the same expression as the start of the next, so no frame is lost or
    // drawn twice: 10 frames in 3 parts give [0, 3), [3, 6) and [6, 10). Multiplying before
    // dividing is what spreads the remainder. With fewer frames than parts some parts are empty,
    // and parts must not be 0.
    return {frames * (part - 1) / parts, frames * part / parts};
}

PartLabel labelOf(const ExportSettings& settings, const std::string& show) {
    PartLabel label;
    label.part = settings.part;
    label.parts = settings.parts;
    // orderParts replaces an empty build the same way; the two words must stay equal or unstamped
    // parts would be refused.
    label.show = show.empty() ? "unstamped" : show;
    label.width = settings.width;
    label.height = settings.height;
    label.fps = settings.fps;
    label.from = settings.from;
    label.to = settings.to;
    label.renderScale = settings.renderScale;
    return label;
}

ExportSettings exportOf(const PartLabel& label, const std::string& path) {
    // jobs, part, parts and joinedParts keep their defaults, which is what makes this the whole
    // export in one piece.
    ExportSettings settings;
    settings.output = ExportSettings::Output::Video;
    settings.path = path;
    settings.width = label.width;
    settings.height = label.height;
    settings.fps = label.fps;
    settings.from = label.from;
    settings.to = label.to;
    settings.renderScale = label.renderScale;
    return settings;
}

std::map<std::string, std::string> partTags(const PartLabel& label) {
    return {{partKey, partText(label)},
            {showKey, label.show},
            {sizeKey, sizeText(label.width, label.height)},
            {fpsKey, std::to_string(label.fps)},
            {fromKey, exactText(label.from)},
            {toKey, label.to ? exactText(*label.to) : showEnd},
            {renderScaleKey, exactText(label.renderScale)}};
}

PartLabel readPartLabel(const std::string& path, const std::map<std::string, std::string>& tags) {
    // Matroska's tags come back in capitals, an MP4's as written.
    std::map<std::string, std::string> found;
    for (const auto& [key, value] : tags) {
        std::string lower = key;
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        found[lower] = value;
    }
    const auto refuse = [&] {
        return std::runtime_error(path + " is not a part of an export (made with --part)");
    };
    // With every key known to be there, the lookups by [] further down cannot insert an empty
    // value.
    for (const char* key : {partKey, showKey, sizeKey, fpsKey, fromKey, toKey, renderScaleKey}) {
        if (found.count(key) == 0) {
            throw refuse();
        }
    }
    PartLabel label;
    label.show = found[showKey];
    try {
        // stoi sets this to the number of characters it read. For "2/4" it is 1, the character
        // there is the slash, and the rest from 2 on is "4". If the text stops after the first
        // number, at() throws and the catch below turns that into the refusal.
        std::size_t used = 0;
        const std::string& part = found[partKey];
        label.part = std::stoi(part, &used);
        if (part.at(used) != '/') {
            throw refuse();
        }
        label.parts = std::stoi(part.substr(used + 1));
        const std::string& size = found[sizeKey];
        label.width = std::stoi(size, &used);
        if (size.at(used) != 'x') {
            throw refuse();
        }
        label.height = std::stoi(size.substr(used + 1));
        label.fps = std::stoi(found[fpsKey]);
        label.from = std::stod(found[fromKey]);
        if (found[toKey] != showEnd) {
            label.to = std::stod(found[toKey]);
        }
        label.renderScale = std::stod(found[renderScaleKey]);
    } catch (const std::logic_error&) {
        // stoi, stod and at() report bad or out-of-range text with exceptions derived from
        // logic_error. The refusals thrown inside the try are runtime_error, so they pass this
        // catch by.
        throw refuse();
    }
    // orderParts uses part - 1 as an index into a list of parts entries, so this range must hold
    // for every label that gets there.
    if (label.parts < 1 || label.part < 1 || label.part > label.parts) {
        throw refuse();
    }
    return label;
}

std::vector<std::size_t> orderParts(const std::vector<std::string>& paths,
                                    const std::vector<PartLabel>& labels, const std::string& show,
                                    bool complete) {
    if (labels.empty()) {
        throw std::runtime_error("no parts to join");
    }
    const PartLabel& first = labels.front();
    const std::string here = show.empty() ? "unstamped" : show;
    // One slot for each part, holding the index of its file. paths.size() is no valid index and
    // marks a slot still empty.
    std::vector<std::size_t> order(static_cast<std::size_t>(first.parts), paths.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const PartLabel& label = labels[i];
        const std::string& path = paths[i];
        if (label.show != here) {
            throw std::runtime_error(path + " is a part of another show (build " + label.show +
                                     "; the show here is " + here + ")");
        }
        // Must come before the slot lookup below: the list is sized by the first label's count,
        // and a larger count could index past its end.
        if (label.parts != first.parts) {
            throw std::runtime_error(path + " is part " + partText(label) + ", of " +
                                     std::to_string(label.parts) + " parts, not " +
                                     std::to_string(first.parts) + " as " + paths[0]);
        }
        if (label.width != first.width || label.height != first.height) {
            throw std::runtime_error(path + " is at " + sizeText(label.width, label.height) + ", not " +
                                     sizeText(first.width, first.height) + " as " + paths[0]);
        }
        if (label.fps != first.fps) {
            throw std::runtime_error(path + " is at " + std::to_string(label.fps) + " fps, not " +
                                     std::to_string(first.fps) + " as " + paths[0]);
        }
        // Exact comparison of doubles works because the tags hold them with all their digits. Two
        // open ends compare equal; an open end and a given time do not.
        if (label.from != first.from || label.to != first.to) {
            throw std::runtime_error(path + " spans " + spanText(label) + ", not " + spanText(first) +
                                     " as " + paths[0]);
        }
        if (label.renderScale != first.renderScale) {
            throw std::runtime_error(path + " is drawn at render scale " + exactText(label.renderScale) +
                                     ", not " + exactText(first.renderScale) + " as " + paths[0]);
        }
        std::size_t& slot = order[static_cast<std::size_t>(label.part - 1)];
        if (slot != paths.size()) {
            throw std::runtime_error(path + " is part " + partText(label) + " again (as " + paths[slot] +
                                     ")");
        }
        slot = i;
    }
    std::vector<std::size_t> ordered;
    // Walks the slots in part order. Take 4 parts with complete false: files for 1 and 2 are both
    // placed when the empty slot 3 is reached, so the loop ends and returns them. Files for 1, 2
    // and 4 have only two of three placed there, so part 3 is reported missing.
    for (std::size_t part = 0; part < order.size(); ++part) {
        if (order[part] != paths.size()) {
            ordered.push_back(order[part]);
            continue;
        }
        // Stopped early, the parts from 1 on make the file; any after a gap would not follow in time.
        if (complete || ordered.size() < labels.size()) {
            throw std::runtime_error("part " + std::to_string(part + 1) + "/" + std::to_string(first.parts) +
                                     " is missing");
        }
        break;
    }
    return ordered;
}
