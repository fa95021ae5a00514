// What the show's text pictures share (the title, the scroller past the bottles, the burger's words, the
// queue's lines and the people's banner): their inks, a black picture of the declared size, the capitals'
// style, lines centred by the text setter (text_setter.h) and the letters inked onto the picture.
//
// In the images where black is empty, every texel is exactly black or clearly coloured: coverage is cut at
// one half and the antialiased inner edge blends between two inks well above black, so neither the DXT1
// blocks nor the shaders' black tests see a near-black fringe.
//
// Beside the painted materials' kit (materials_kit.h), not part of it: colours here count 0 to 255 and go
// straight into an RgbImage instead of a paint::Canvas. Use: a blankImage (or a picture already painted),
// lines set into a Coverage with drawCentred, then inkLetters or inkOutlinedLetters, or put by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rgb_image.h"
#include "text_setter.h"

namespace texts {

struct Colour {
    float r, g, b;  // 0 to 255
};

// The show's accent, a warm coral, and the letters' other inks.
inline constexpr Colour coral{255.0f, 94.0f, 77.0f};
inline constexpr Colour white{255.0f, 255.0f, 255.0f};
// Deep navy for outlines: dark on every backdrop of the show, yet with one channel far enough above black
// that no edge texel reads as empty.
inline constexpr Colour outlineInk{22.0f, 28.0f, 82.0f};

Colour mix(Colour a, Colour b, float t);

// The kit sits below the scenes, so it knows a pack entry's declaration (PackImage) only by its width and
// height: `Declared` is any type that has them.
template <class Declared>
RgbImage blankImage(Declared const& declared) {
    return {declared.width, declared.height,
            std::vector<std::uint8_t>(std::size_t(declared.width) * std::size_t(declared.height) * 3, 0)};
}

std::uint8_t* pixel(RgbImage& image, int x, int y);

void put(std::uint8_t* target, Colour colour);

// Letters on an empty picture: a pixel is ink where the letter covers at least half of it; every other
// pixel stays black.
void inkLetters(RgbImage& image, Coverage const& fill, Colour letter);

// The same with an outline: ink where the letter or its outline covers at least half of a pixel, coloured
// from the outline ink (outside) to the letter ink (inside). The colours meet in a ramp `softness` texels
// either side of the letter's edge, so that the edge stays smooth on screen however the shader scales and
// moves the picture; the ramp keeps between the two inks, well above black.
void inkOutlinedLetters(RgbImage& image, Coverage const& fill, Coverage const& ring, Colour letter,
                        Colour edge, int softness);

// A line centred on centreX with its baseline at `baseline`.
void drawCentred(TextSetter const& setter, std::string_view line, TextStyle const& style, float centreX,
                 float baseline, Coverage& fill, Coverage* ring = nullptr);

// The show's one type system: one face (the setter's), three sizes given as the capitals' share of the
// screen's height, one tracking and one outline width as shares of the capitals, and two inks (white for the
// words, the coral accent for the one word a text stresses), always over the dark outline. Every text over
// a scene is set through it, so the show's texts read as one voice whatever picture carries them.
enum class TypeSize {
    Title,     // the show's name, once
    Headline,  // the words over a scene
    Caption,   // the credits and the small print
};

// The capitals' height as a share of the screen's height.
float capsShare(TypeSize size);
// Letter spacing and outline width, as shares of the capitals' height.
inline constexpr float trackingShare = 0.06f;
inline constexpr float outlineShare = 0.07f;

// The style of `size` for a picture that shows `rowsPerScreen` of its rows over the screen's height, set
// `stretch` times taller than the face's proportions (a square picture spread over a wide screen).
TextStyle typeStyle(TypeSize size, float rowsPerScreen, float stretch = 1.0f);

// A style whose capital letters are `fraction` of the image's height, with the system's tracking.
template <class Declared>
TextStyle capsOf(Declared const& declared, float fraction, float outline = 0.0f) {
    TextStyle style;
    style.capHeight = fraction * float(declared.height);
    style.outline = outline * style.capHeight;
    style.tracking = trackingShare * style.capHeight;
    return style;
}

// The letters in `ink` over the system's dark outline, with an edge ramp of `softness` texels
// (inkOutlinedLetters).
void inkTypeLetters(RgbImage& image, Coverage const& fill, Coverage const& ring, Colour ink, int softness);

}  // namespace texts
