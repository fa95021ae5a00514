// A picture of sync tracks over time: one strip per track, its curve sampled the way the player reads it
// (sync_get_val at every pixel column), on a grid of bars with every eighth bar stronger, the
// track's name and its value range written at the strip's left. For seeing a show's choreography without
// playing it.
//
// Pure: builds an RGB picture in memory from tracks the caller holds; writing it as PNG is the caller's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "track.h"

struct PlottedTrack {
    std::string name;
    const sync_track* track = nullptr;  // borrowed for the call
};

struct PlotSettings {
    int width = 1600;      // pixels across the whole picture
    int stripHeight = 56;  // pixels per track
    int labelWidth = 240;  // pixels left of the curves for the names
    int rows = 0;          // rows shown from row 0; 0: up to two bars past the last key of any track
};

struct PlotPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, no padding
};

PlotPicture plotTracks(std::span<const PlottedTrack> tracks, const PlotSettings& settings = {});
