// The queue's text and its border, set in the display face by the text setter (text_pictures.h). Each
// image is a mask (every non-black texel becomes the shader's one light colour, black above a letter
// becomes its dark edge), full screen and upright, with a wave that scales it up to 4 % about the top left
// corner: margins keep wrapped edges empty.
#include "text_pictures.h"
#include "text_setter.h"
#include "toilet_makers.h"

using namespace texts;

namespace {

// The two lines of the queue, stacked in the left third of the picture about the band's middle, so that
// the toilet stands clear of them on the right while its lid lifts. The left side is also where the
// shader's scaling about the image's top left corner moves them least, and the lines keep clear of the 4 %
// it wraps in from the far edges.
void setQueueLines(PackImage const& declared, Coverage& fill, Coverage* ring) {
    const TextSetter setter;
    const float width = float(declared.width);
    const float height = float(declared.height);
    TextStyle large = capsOf(declared, 0.11f, 0.05f);
    drawCentred(setter, "NOW SERVING", large, width * 0.265f, height * 0.44f, fill, ring);
    drawCentred(setter, "NUMBER 99", large, width * 0.265f, height * 0.615f, fill, ring);
}

}  // namespace

RgbImage paintQueueText(PackImage const& declared) {
    Coverage fill(declared.width, declared.height);
    setQueueLines(declared, fill, nullptr);
    RgbImage image = blankImage(declared);
    inkLetters(image, fill, coral);
    return image;
}

RgbImage paintQueueBorder(PackImage const& declared) {
    // The outline of the queue's lines alone: the border that goes with the main text.
    Coverage fill(declared.width, declared.height);
    Coverage ring(declared.width, declared.height);
    setQueueLines(declared, fill, &ring);
    RgbImage image = blankImage(declared);
    inkLetters(image, ring, coral);
    return image;
}
