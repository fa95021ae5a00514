/*
 * Ties each scene class to a constant row holding its code, its name and two function pointers,
 * one that lists its content and one that builds it. Callers get the rows as a span and pass a
 * span back to the lookup and merging functions, so these also work on part of the table.
 * Separately, the "scene" track is scanned row by row into time spans, and sample times are then
 * spread over those spans. Nothing here keeps state between calls.
 */
#include "scene_table.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "bottle_scene.h"
#include "burger_scene.h"
#include "credits_scene.h"
#include "people_scene.h"
#include "room_scene.h"
#include "show_clock.h"
#include "toilet_scene.h"

namespace {

// Scenes that read no track take no sync device. The frame style is given to the constructor, so that the
// passes are made for it (a depth buffer only where it draws with depth).
template <typename SceneType>
BuiltScene build(SceneInputs const& in) {
    // Decided at compile time: the branch not taken is never instantiated, so a scene needs only
    // one of the two constructors. One that has both gets the sync device.
    if constexpr (std::is_constructible_v<SceneType, rendo::Renderer&, pack::Packfile const&,
                                          orvo::SyncDevice const&, std::pair<int, int>,
                                          sceno::SceneSettings>) {
        return BuiltScene(
            std::make_unique<SceneType>(in.renderer, in.pack, in.sync, in.resolution, in.settings()));
    } else {
        return BuiltScene(std::make_unique<SceneType>(in.renderer, in.pack, in.resolution, in.settings()));
    }
}

template <typename SceneType>
constexpr SceneRow row(float code, std::string_view name) {
    // `content` must be a static member, since its address has to convert to the plain function
    // pointer in SceneRow.
    return {code, name, &SceneType::content, &build<SceneType>};
}

constexpr SceneRow rows[] = {
    row<RoomScene>(4.0f, "room"),     row<BottleScene>(6.0f, "bottle"), row<BurgerScene>(7.0f, "burger"),
    row<PeopleScene>(9.0f, "people"), row<ToiletScene>(8.0f, "toilet"), row<CreditsScene>(5.0f, "credits"),
};

const char* roleName(ImageRole role) {
    switch (role) {
        case ImageRole::Colour:
            return "colour";
        case ImageRole::NormalMap:
            return "normal map";
        case ImageRole::Emissive:
            return "emissive";
        case ImageRole::Image:
            return "image";
    }
    return "?";
}

// Text for the conflict message, such as "2048x2048 colour with black as empty".
std::string describe(PackImage const& image) {
    return std::to_string(image.width) + "x" + std::to_string(image.height) + " " + roleName(image.role) +
           (image.blackIsEmpty ? " with black as empty" : "");
}

}  // namespace

sceno::SceneSettings SceneInputs::settings() const {
    sceno::SceneSettings settings(frameStyle);
    settings.targets = targets;
    settings.textures = textures;
    return settings;
}

std::span<const SceneRow> sceneTable() {
    return rows;
}

SceneRow const* findScene(std::span<const SceneRow> table, float code) {
    for (SceneRow const& candidate : table) {
        if (candidate.code == code) {
            return &candidate;
        }
    }
    return nullptr;
}

std::vector<SceneSpan> findSceneSpans(orvo::SyncDevice const& sync, orvo::SyncTrack const& sceneTrack,
                                      float code, int rows) {
    std::vector<SceneSpan> spans;
    int first = -1;
    // Ends the open run at `end`, the row after its last. Does nothing when no run is open, so it
    // can be called on every row of another code.
    const auto close = [&](int end) {
        if (first >= 0) {
            spans.push_back({showclock::rowToTime(first), showclock::rowToTime(end)});
            first = -1;
        }
    };
    // Declared outside the loop because the last close needs the row where the scan stopped: the
    // end code's row, or `rows`. A code held on rows 0 to 15 with the end code on row 16 gives the
    // span from row 0 to row 16.
    int row = 0;
    for (; row < rows; ++row) {
        const float value = sync.getValue(sceneTrack, row);
        if (value == endSceneCode) {
            break;
        }
        if (value == code) {
            if (first < 0) {
                first = row;
            }
        } else {
            close(row);
        }
    }
    close(row);
    return spans;
}

SceneContent showContent(std::span<const SceneRow> table) {
    SceneContent show;
    show.addTrack(showclock::sceneTrackName);
    for (SceneRow const& scene : table) {
        const SceneContent content = scene.content();
        // Looks go before models: the test asks whether an earlier scene already brought the
        // model. With this scene's models added first, its own looks would be dropped.
        for (auto const& look : content.looks) {
            if (std::find(show.models.begin(), show.models.end(), look.model) == show.models.end()) {
                show.looks.push_back(look);
            }
        }
        for (auto const& model : content.models) {
            show.addModel(model);
        }
        for (auto const& image : content.images) {
            for (auto const& held : show.images) {
                // The same entry may be declared by several scenes as long as size, role and
                // meaning of black agree.
                if (held.name == image.name &&
                    (held.width != image.width || held.height != image.height || held.role != image.role ||
                     held.blackIsEmpty != image.blackIsEmpty)) {
                    throw std::logic_error("pack entry " + image.name + " is read as " + describe(held) +
                                           " and by the " + std::string(scene.name) + " scene as " +
                                           describe(image));
                }
            }
            show.addImage(image);
        }
        for (auto const& track : content.tracks) {
            show.addTrack(track);
        }
    }
    return show;
}

std::vector<double> spreadOverSpans(std::vector<SceneSpan> const& spans, int count) {
    double total = 0.0;
    for (const SceneSpan& span : spans) {
        total += span.end - span.start;
    }
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        // Spans of 0 to 10 s and 20 to 30 s with a count of 4 give 2.5, 7.5, 12.5 and 17.5 s along
        // the joined length, hence the times 2.5, 7.5, 22.5 and 27.5.
        double along = total * (i + 0.5) / count;
        for (const SceneSpan& span : spans) {
            // The last span takes whatever remains, so rounding in the subtractions can't lose a
            // time.
            if (along <= span.end - span.start || &span == &spans.back()) {
                times.push_back(span.start + along);
                break;
            }
            along -= span.end - span.start;
        }
    }
    return times;
}

ArrangementRules arrangementRules(std::span<const SceneRow> table) {
    ArrangementRules rules;
    // Throws as showContent does when two scenes disagree about a pack entry.
    rules.tracks = showContent(table).tracks;
    for (const SceneRow& scene : table) {
        rules.sceneCodes.push_back(scene.code);
    }
    return rules;
}
